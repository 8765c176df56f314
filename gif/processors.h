// How many processors this process may run on: the system's, less those its affinity leaves
// out (a process started as `taskset -c 0`, or with "start /affinity 1", gets one). Threads
// beyond that only take turns on the same processors.
#pragma once

unsigned usable_processors();
