// The lectra program run in the background by a test: started with its
// arguments, standard input from /dev/null, its output in two files and its
// temporary folder (TMPDIR) in the test's folder, stopped and continued,
// waited for with a limit, and killed if it is still running when the test
// ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/Files.h"

extern "C" char** environ;

namespace apptest {

class AppProcess {
public:
    // How the program's display is set: the test's own, none, or `display`.
    enum class Display { Inherited, None, Named };

    // `environment` adds NAME=VALUE entries (replacing inherited ones of
    // those names); standard input reads `input`.
    AppProcess(std::vector<std::string> arguments, const std::string& folder, Display mode = Display::Inherited,
               const std::string& display = {}, const std::vector<std::string>& environment = {},
               const std::string& input = "/dev/null")
        : out(folder + "/stdout.txt"), err(folder + "/stderr.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const bool isDisplay = std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0;
            bool replaced = false;
            for (const auto& added : environment)
                replaced = replaced || std::strncmp(*e, added.c_str(), added.find('=') + 1) == 0;
            if ((mode == Display::Inherited || !isDisplay) && !replaced) env.push_back(*e);
        }
        if (mode == Display::Named) env.push_back("DISPLAY=" + display);
        env.insert(env.end(), environment.begin(), environment.end());
        // The program's temporary files go in the test's folder: a program
        // the test kills cannot remove them itself.
        const bool givenTemp = std::any_of(environment.begin(), environment.end(),
                                           [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; });
        if (!givenTemp) {
            plat::fs::createDirectories(folder + "/tmp", 0700);
            std::erase_if(env, [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; });
            env.push_back("TMPDIR=" + folder + "/tmp");
        }
        arguments.insert(arguments.begin(), LECTRA_APP_COMMAND);
        std::vector<char*> argv, envp;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~AppProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // The exit status; -1 when it has not ended within `seconds` (it keeps
    // running) or ended by a signal.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (pid <= 0) return m_status;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                Ended(status);
                return m_status;
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Stops the program (SIGSTOP) and answers once it has stopped; false
    // when it ended instead (Wait answers how).
    bool Pause() {
        if (pid <= 0 || kill(pid, SIGSTOP) != 0) return false;
        for (;;) {
            int status = 0;
            const pid_t seen = waitpid(pid, &status, WUNTRACED);
            if (seen < 0 && errno == EINTR) continue;
            if (seen != pid) return false;
            if (WIFSTOPPED(status)) return true;
            Ended(status);
            return false;
        }
    }
    // Lets a paused program go on.
    void Resume() {
        if (pid > 0) kill(pid, SIGCONT);
    }
    std::string Output() const { return plat::fs::readFile(out).value_or(""); }
    std::string Errors() const { return plat::fs::readFile(err).value_or(""); }

    pid_t pid = -1;
    const std::string out, err;

private:
    void Ended(int status) {
        pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int m_status = -1;
};

}  // namespace apptest
