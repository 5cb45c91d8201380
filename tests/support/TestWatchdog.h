// A watchdog for tests whose fault is a hang (a deadlock, a loop that never
// ends): it ends the test process with a message when the scope it guards
// has not finished in time. A hung thread cannot be unwound, and the rest
// of the suite must still run, so the test fails by its exit status instead.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class TestWatchdog {
public:
    explicit TestWatchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(60))
        : m_what(std::move(what)), m_thread([this, limit] {
              std::unique_lock<std::mutex> hold(m_mutex);
              if (m_cv.wait_for(hold, limit, [this] { return m_done; }))
                  return;
              std::fprintf(stderr, "%s did not finish within %lld s\n", m_what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(1);
          })
    {
    }
    ~TestWatchdog()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;  // last: it reads the members above
};

}  // namespace testsupport
