/*
 * Reports a failed requirement as file:line on stderr, flushes it, then aborts.
 */
#include "text/require.h"

#include <cstdio>
#include <cstdlib>

void stop_program(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: requirement failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}
