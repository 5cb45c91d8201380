// The HTTP client of the application's transfers (downloads for the web page,
// requests to the application's servers), on libcurl. `send` returns as soon
// as the answer's head has arrived; its body is then read in pieces, so a
// download never holds more than one piece. A request body whose length is
// not known ahead goes out chunked, without Content-Length. Only http and
// https addresses are fetched (redirects included), with named time-outs.
// Calls block: they are made on a worker (runOnWorker), never on main.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Runtime.h"

namespace plat::net {

// Header fields in their order; names compare without regard to ASCII case.
class HttpHeaders {
public:
    void add(std::string name, std::string value);
    // Replaces every field of that name.
    void set(std::string name, std::string value);
    void remove(std::string_view name);
    bool has(std::string_view name) const;
    // The first value of `name`.
    std::optional<std::string> get(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& items() const { return m_items; }
    bool empty() const { return m_items.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> m_items;
};

// A request body: its own header fields (Content-Type, Content-Encoding),
// its length when known, and its bytes, pulled in pieces while the request
// goes out.
class HttpContent {
public:
    virtual ~HttpContent();
    HttpHeaders& headers() { return m_headers; }
    const HttpHeaders& headers() const { return m_headers; }
    // The length in bytes, or nullopt when it is not known ahead (the body
    // then goes out chunked, without Content-Length).
    virtual std::optional<uint64_t> length() const = 0;
    // Copies the next bytes of the body into `buffer`, at most `capacity`;
    // 0 at the end. A failure is thrown, and aborts the request.
    virtual size_t read(char* buffer, size_t capacity) = 0;

private:
    HttpHeaders m_headers;
};

// A text body with Content-Type "<mediaType>; charset=utf-8".
class StringContent final : public HttpContent {
public:
    explicit StringContent(std::string text, std::string_view mediaType = "text/plain");
    std::optional<uint64_t> length() const override { return m_text.size(); }
    size_t read(char* buffer, size_t capacity) override;

private:
    std::string m_text;
    size_t m_position = 0;
};

// How long an exchange may take. A zero duration means no limit.
struct HttpTimeouts {
    Seconds connect{30};  // to reach the server (name, connection, TLS)
    Seconds stall{60};    // longest time in which no byte moves either way
    Seconds total{0};     // the whole exchange, body included
};

class HttpError : public std::runtime_error {
public:
    enum class Kind {
        Refused,    // not an http or https address
        BadAddress, // malformed address
        Connect,    // the server could not be reached
        Timeout,
        Cancelled,  // stopped through the stop token
        TooLarge,   // a body past the reader's limit
        Transfer,   // anything else: a dropped connection, a short body, a protocol fault
    };
    HttpError(Kind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::shared_ptr<HttpContent> content;  // none: no body
};

// An answer whose head has arrived; the body is read from it.
class HttpResponse {
public:
    ~HttpResponse();
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    int status() const;
    // 200 to 299.
    bool isSuccess() const;
    const HttpHeaders& headers() const;
    // Content-Length, when the answer declares one.
    std::optional<uint64_t> contentLength() const;
    // The file name of Content-Disposition, when the answer declares one.
    std::optional<std::string> fileName() const;
    // Copies the next bytes of the body into `buffer`, at most `capacity`;
    // 0 at its end. Throws HttpError when the transfer fails (a dropped
    // connection, a body shorter than its declared length, a time-out, a
    // stop request).
    size_t read(char* buffer, size_t capacity);
    // The rest of the body; HttpError TooLarge past `maxBytes`.
    std::string readAll(size_t maxBytes);

private:
    friend class HttpClient;
    struct Impl;
    explicit HttpResponse(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

class HttpClient {
public:
    HttpClient();
    // Fields sent with every request of this client.
    HttpHeaders& defaultHeaders() { return m_defaultHeaders; }
    void setTimeouts(const HttpTimeouts& timeouts) { m_timeouts = timeouts; }
    const HttpTimeouts& timeouts() const { return m_timeouts; }

    // Sends `request` and returns once the head of the final answer has
    // arrived (at most 5 redirects, to http or https only). Throws HttpError.
    // A stop request through `stop` ends the exchange with Kind::Cancelled,
    // also later while the body is read.
    std::unique_ptr<HttpResponse> send(const HttpRequest& request, std::stop_token stop = {});

    // Whether `url` is an http:// or https:// address.
    static bool isAllowedUrl(std::string_view url);

private:
    HttpHeaders m_defaultHeaders;
    HttpTimeouts m_timeouts;
};

// The file name a Content-Disposition value declares: the extended form
// (filename*=UTF-8''..., or ISO-8859-1, percent-decoded) before the plain
// one (a token or a quoted string); nullopt when neither is there or the
// name is empty. The name comes back as sent, path separators included: the
// caller checks it (fs::isPlainName).
std::optional<std::string> contentDispositionFileName(std::string_view value);

}  // namespace plat::net
