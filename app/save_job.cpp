#include "app/save_job.h"

#include "text/require.h"

save_job::~save_job() {
    finish();
}

bool save_job::start(const compile_options& options) {
    REQUIRE(!running());
    options_ = options;
    succeeded = false;
    reason.clear();
    frames_done_ = 0;
    thread_ = CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
    return thread_ != nullptr;
}

bool save_job::done() const {
    return thread_ == nullptr || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
}

void save_job::finish() {
    if (thread_ == nullptr) {
        return;
    }
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

void save_job::on_frame(uint32_t frame_number, uint32_t) {
    frames_done_.store(frame_number, std::memory_order_relaxed);
}

DWORD WINAPI save_job::thread_main(void* self) {
    save_job& job = *static_cast<save_job*>(self);
    // The compilation tells its own failures, running out of memory included; anything else
    // that reached the top of this thread would end the program, and the recording with it.
    try {
        job.succeeded = compile_capture(job.options_, &job, &job.reason);
    } catch (...) {
        job.succeeded = false;
        job.reason.clear();
    }
    return 0;
}
