// Where the process looks for the DLLs it loads after start-up.
#pragma once

// From now on DLLs loaded by name (by the program, or by the shell and the system on its
// behalf) come from System32 only, never from the program's folder or the current directory,
// where a downloaded program often sits beside files of any name. Call it first thing in the
// entry point. False where the system cannot restrict the search (Windows 7 without its update
// KB2533623); the search then stays as it was.
bool restrict_dll_search_to_system32();
