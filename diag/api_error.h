// The record of a failed platform call, the callback that receives such records, and
// api_error_logger, which keeps the latest record and describes each failure to a logger.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

#include "diag/logger.h"

// A failure without a system error code.
inline constexpr uint32_t no_system_code = 0xFFFFFFFFu;

struct api_error {
    std::string operation;  // platform function without its W suffix; empty when clear
    uint32_t code = 0;      // GetLastError (errno on POSIX), or no_system_code
    std::string details;

    // details = format_string(format, ...) when a non-empty format is given.
    void set(const char* operation_name, uint32_t error_code, const char* format, ...);
    void vset(const char* operation_name, uint32_t error_code, const char* format, va_list args);
    void clear() { set(nullptr, 0, nullptr); }
    // "CreateFile() failed with 2, details"; the operation must not be empty.
    std::string to_text() const;
};

class api_error_cb {
  public:
    virtual ~api_error_cb() = default;
    virtual void on_error(const api_error& record) = 0;
    void report(const char* operation, uint32_t code, const char* format, ...);
};

class api_error_logger : public api_error_cb {
  public:
    explicit api_error_logger(logger* log = nullptr);
    ~api_error_logger() override;
    api_error_logger(const api_error_logger&) = delete;
    api_error_logger& operator=(const api_error_logger&) = delete;

    void on_error(const api_error& record) override;

    api_error last_error;  // read after a failure; written under the lock

  private:
    logger* log_;  // counted reference, released by the destructor
    std::mutex lock_;
    int32_t level_ = 0;
};
