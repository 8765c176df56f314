// Programming errors: a violated precondition stops the program at once, in every build.
// Expected failures never come here; they return false and keep an error record.
#pragma once

[[noreturn]] void stop_program(const char* what, const char* file, int line);

#define REQUIRE(condition) \
    ((condition) ? static_cast<void>(0) : stop_program(#condition, __FILE__, __LINE__))
