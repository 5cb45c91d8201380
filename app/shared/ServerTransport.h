// The traffic of the application's two servers: fetch a text, post a local
// file (gzip-compressed, chunked), post a JSON text. Each call makes its own
// HTTP client, works on the worker pool and completes on main. A status
// other than 2xx fails the task with HttpStatusError; network failures fail
// it with plat::net::HttpError.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/Task.h"

namespace app {

class ServerTransport {
public:
    // A server's answer to a post that succeeded contains this.
    static constexpr std::string_view SuccessReply = "\"success\":true";
    // The encoding entry of a posted JSON text: it goes uncompressed.
    static constexpr std::string_view JsonEncodingEntry = "identity";
    // The media type of a posted file.
    static constexpr std::string_view FileMediaType = "text/plain";
    // The field every JSON post carries: it names the client, it is no
    // credential.
    static constexpr std::string_view ClientHeaderName = "X-Client";
    static constexpr std::string_view ClientHeaderValue = "Lectra";
    static constexpr std::string_view FetchFailureFormat = "fetching from the server failed with HTTP status {0}";
    static constexpr std::string_view PostFailureFormat = "posting to the server failed with HTTP status {0}";
    // The longest answer read as text.
    static constexpr size_t kLongestReply = 16u << 20;

    static plat::Task<std::string> GetTextAsync(std::string url);
    // False, with no request sent, when FileService says there is no file at
    // `path`; otherwise whether the server's answer contains SuccessReply.
    // The file is read whole as text.
    static plat::Task<bool> PostFileAsync(std::string url, std::string path);
    static plat::Task<bool> PostJsonAsync(std::string url, std::string json);
};

}  // namespace app
