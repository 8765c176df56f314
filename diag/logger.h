// Reference-counted loggers. The system's only logger, a_null_logger, discards every line; one
// shared instance stands in wherever no logger is given.
#pragma once

#include <atomic>
#include <cstdint>

class ref_counted {
  public:
    ref_counted() = default;
    ref_counted(const ref_counted&) = delete;
    ref_counted& operator=(const ref_counted&) = delete;
    virtual ~ref_counted();

    virtual void add_ref();
    // True when this call dropped the last reference and destroyed the object.
    virtual bool release();

  protected:
    std::atomic<int32_t> count_{1};  // the creator's reference
};

class logger : public ref_counted {
  public:
    virtual void print(int32_t level, const char* format, ...) = 0;
    // Hands on what a logger that buffers its lines holds back.
    virtual void flush() = 0;
};

class a_null_logger : public logger {
  public:
    ~a_null_logger() override;
    void add_ref() override {}
    bool release() override { return false; }
    void print(int32_t, const char*, ...) override {}  // the line goes nowhere
    void flush() override {}
};

// Lives from program start to exit and is never freed through release.
logger& shared_null_logger();
