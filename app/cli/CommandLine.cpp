/*
 * Settles what a command-line program needs before it opens a book: where the resources lie, which
 * password applies and whether the path can be read. Environment variables come first, so a script
 * can run without a prompt. The prompt goes to standard error, which leaves standard output to the
 * program's results.
 */
#include "cli/CommandLine.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace app::cli {

std::string ResourcesFolder() {
    if (const char* folder = std::getenv("LECTRA_RESOURCES"); folder && *folder) return folder;
    return LECTRA_APP_BUILD_RESOURCES;
}

std::optional<plat::Secret> ReadPassword() {
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool given = static_cast<bool>(std::getline(std::cin, line));
    // The saved terminal modes go back before the result is looked at, so echo returns even when
    // input ended early.
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!given) return std::nullopt;
    // A line ended by "\r\n" leaves "abc\r" after getline; the password is "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    plat::Secret password(line);
    if (!line.empty()) explicit_bzero(line.data(), line.size());
    return password;
}

std::optional<plat::Secret> GivenPassword() {
    // Unlike LECTRA_RESOURCES, a variable set to an empty text counts: it gives the empty password
    // without asking.
    if (const char* given = std::getenv("LECTRA_PASSWORD")) return plat::Secret(given);
    return ReadPassword();
}

std::string UnreadableBook(const std::string& path) {
    // Opened without waiting, so that a pipe at the path does not hold the
    // command up.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG) return "is not a file";
        return std::string("is unreadable (") + strerror(error) + ")";
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular ? "" : "is not a file";
}

}  // namespace app::cli
