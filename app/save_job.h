// The compilation of a finished recording on a thread of its own, so that the window keeps
// answering however long it takes. The thread touches nothing but this object: the window
// thread reads the progress from an atomic and collects the result once the thread has ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "gif/compile.h"

class save_job : private compile_progress {
  public:
    save_job() = default;
    // Waits for a thread that still runs: it reads this object.
    ~save_job();
    save_job(const save_job&) = delete;
    save_job& operator=(const save_job&) = delete;

    // Starts compiling into options.output; false when no thread could be started, and
    // nothing runs then.
    bool start(const compile_options& options);
    bool running() const { return thread_ != nullptr; }
    // True once the thread has ended; never waits.
    bool done() const;
    // Waits for the thread to end; afterwards succeeded and reason hold its result.
    void finish();

    // Frames taken so far of options().expected_frames; from any thread.
    uint32_t frames_done() const { return frames_done_.load(std::memory_order_relaxed); }
    const compile_options& options() const { return options_; }

    bool succeeded = false;
    std::string reason;  // one line naming the file and what was wrong

  private:
    static DWORD WINAPI thread_main(void* self);
    void on_frame(uint32_t frame_number, uint32_t expected) override;

    compile_options options_;
    HANDLE thread_ = nullptr;  // owned; closed by finish
    std::atomic<uint32_t> frames_done_{0};
};
