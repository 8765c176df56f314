// Lines a test reads back: those printed to a logger, and the last line of a program's output,
// where its reason for a failure stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/logger.h"

// Keeps every line printed to it as "level:text" and counts its destruction into *destroyed
// when given. Counted like every logger: made with new, let go with release().
class line_logger : public logger {
  public:
    explicit line_logger(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~line_logger() override;
    void print(int32_t level, const char* format, ...) override;
    void flush() override {}

    std::vector<std::string> lines;

  private:
    int* destroyed_;  // borrowed from the test; may be null
};

// A line_logger for one scope; the creator's reference goes with it.
struct line_logger_ref {
    line_logger* log = new line_logger;
    ~line_logger_ref() { log->release(); }
};

// The text's last line, without the line ends after it.
std::string last_line(const std::string& text);
