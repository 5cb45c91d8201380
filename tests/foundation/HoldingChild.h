// A child process that takes hold of a file (and so of a lock on it) and
// keeps it until the parent lets go: the other process of the lock tests.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class HoldingChild {
public:
    // take runs in the child and answers whether it got hold.
    template <class Take>
    explicit HoldingChild(Take take)
    {
        if (pipe(m_ready) != 0 || pipe(m_release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(m_ready[0]);
            close(m_release[1]);
            char c = take() ? 'y' : 'n';
            (void)!write(m_ready[1], &c, 1);
            (void)!read(m_release[0], &c, 1);  // returns when the parent lets go
            _exit(0);
        }
        close(m_ready[1]);
        close(m_release[0]);
        char c = 0;
        m_holding = m_pid > 0 && read(m_ready[0], &c, 1) == 1 && c == 'y';
    }
    ~HoldingChild()
    {
        if (m_pid > 0) {
            close(m_release[1]);
            close(m_ready[0]);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    bool Holding() const { return m_holding; }

private:
    int m_ready[2] = {-1, -1};
    int m_release[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_holding = false;
};
