/*
 * Runs one thread per watchdog that waits on a condition variable for the destructor's signal; if
 * the limit passes first, it prints the failure line to standard error and ends the process.
 * current_test_name gives the text a test can pass as `what`.
 */
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#include <windows.h>
#endif

watchdog::watchdog(std::string what, std::chrono::seconds limit,
                   std::function<std::string()> detail)
    : what_(std::move(what)),
      detail_(std::move(detail)),
      thread_([this, limit] { watch(limit); }) {}

watchdog::~watchdog() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock so the watcher cannot check done_, miss this change and then sleep
        // until the limit.
        done_ = true;
    }
    woken_.notify_one();
    // The destructor returns only after the watcher has seen done_ and left.
    thread_.join();
}

void watchdog::watch(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate form rechecks done_ after every wake, so a spurious wake does not end the
    // wait, and returns true only when done_ was set in time.
    if (woken_.wait_for(hold, limit, [this] { return done_; })) {
        return;
    }
    // detail_ runs on the watcher thread, with lock_ still held.
    const std::string detail = detail_ ? detail_() : std::string();
    std::fprintf(stderr, "\nFAILED: waited %lld s for %s%s%s; the test program ends here\n",
                 static_cast<long long>(limit.count()), what_.c_str(), detail.empty() ? "" : "; ",
                 detail.c_str());
    std::fflush(stderr);
    // At once: the thread that hangs may hold locks that an orderly exit would wait for.
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 1);
#endif
    std::_Exit(1);
}

std::string current_test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test current_test_info is null, and the name is empty.
    return info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "";
}
