// A request answered with a status other than 2xx: the failure of the
// server transport's and the transfers' tasks, its message a fixed pattern
// with the numeric status in place of "{0}".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace app {

class HttpStatusError : public std::runtime_error {
public:
    HttpStatusError(std::string_view pattern, int status) : std::runtime_error(Fill(pattern, status)), m_status(status) {}
    int status() const { return m_status; }

private:
    static std::string Fill(std::string_view pattern, int status) {
        std::string text(pattern);
        size_t at = text.find("{0}");
        if (at != std::string::npos) text.replace(at, 3, std::to_string(status));
        return text;
    }
    int m_status;
};

}  // namespace app
