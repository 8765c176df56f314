// A deadline for a test, or for one call in it that may never return. When it passes, the test
// program ends at once with a line naming what was waited for (and what `detail` adds, such as
// a message box left open), so a hang in the program under test fails that test instead of
// stopping the whole run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class watchdog {
  public:
    watchdog(std::string what, std::chrono::seconds limit,
             std::function<std::string()> detail = {});
    // Called in time: nothing happens.
    ~watchdog();
    watchdog(const watchdog&) = delete;
    watchdog& operator=(const watchdog&) = delete;

  private:
    void watch(std::chrono::seconds limit);

    std::string what_;
    std::function<std::string()> detail_;
    std::mutex lock_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;  // last: starts once the rest is set
};

// The name of the running test, "suite.test", for a watchdog's line.
std::string current_test_name();
