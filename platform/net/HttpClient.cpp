// The HTTP client on libcurl's multi interface, driven by the calling
// worker: `send` pumps the transfer until the final answer's head is in,
// `read` pumps it until body bytes are buffered. The body buffer is bounded:
// past its limit the transfer pauses until the reader has caught up.
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

#include "core/ProgramExit.h"
#include "net/HttpMessage.h"

namespace plat::net {

namespace {

// Body bytes held before the transfer pauses for the reader.
constexpr size_t kHttpBodyBufferLimit = 256 * 1024;
// How long one wait for the sockets lasts before the stop token is looked at.
constexpr int kHttpPollMilliseconds = 50;
// A sixth redirect fails the transfer, which fail() reports as Transfer.
constexpr long kHttpMaxRedirects = 5;

// curl's global set-up is not thread-safe in every libcurl build, so clients made on different
// threads go through one call_once.
void HttpGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HttpStartsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// A header line without its line end and the blanks around it.
std::string_view HttpTrim(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return trimHttpSpace(text);
}

// Rounds to the nearest millisecond: 0.25 s gives 250, 1.0006 s gives 1001. Zero and negative
// times give 0, which curl takes as no limit on the whole transfer and as its own default limit
// for connecting.
long HttpMilliseconds(Seconds s) { return s.count() <= 0 ? 0L : static_cast<long>(s.count() * 1000.0 + 0.5); }

}  // namespace

// Header fields -------------------------------------------------------------

void HttpHeaders::add(std::string name, std::string value) { m_items.emplace_back(std::move(name), std::move(value)); }

// Drops every field of that name, in whatever case it was written, and puts the new one at the
// end. remove has to run while `name` still holds its text, since add moves it away.
void HttpHeaders::set(std::string name, std::string value) {
    remove(name);
    add(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
    std::erase_if(m_items, [&](const auto& item) { return equalsIgnoringCase(item.first, name); });
}

bool HttpHeaders::has(std::string_view name) const { return get(name).has_value(); }

std::optional<std::string> HttpHeaders::get(std::string_view name) const {
    for (const auto& [key, value] : m_items)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [key, value] : m_items)
        if (equalsIgnoringCase(key, name)) found.push_back(value);
    return found;
}

// Bodies --------------------------------------------------------------------

HttpContent::~HttpContent() = default;

StringContent::StringContent(std::string text, std::string_view mediaType) : m_text(std::move(text)) {
    headers().set("Content-Type", std::string(mediaType) + "; charset=utf-8");
}

// Each call continues where the last one stopped; once the text is used up it returns 0, which
// curl takes as the end of the upload.
size_t StringContent::read(char* buffer, size_t capacity) {
    size_t n = std::min(capacity, m_text.size() - m_position);
    std::memcpy(buffer, m_text.data() + m_position, n);
    m_position += n;
    return n;
}

// The exchange ----------------------------------------------------------------

struct HttpResponse::Impl {
    // The curl objects are owned here. Impl must stay at one address while they live: curl holds
    // raw pointers to it for the callbacks, to errorText and to the header list.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* fields = nullptr;
    bool attached = false;
    std::shared_ptr<HttpContent> content;
    // What content->read threw, kept until fail() can rethrow it, because an exception must not
    // unwind through curl's C code.
    std::exception_ptr contentError;
    std::stop_token stop;
    // The program's way out, once its wait for the workers has run out.
    std::stop_token exitStop = ExitStopToken();

    bool stopAsked() const { return stop.stop_requested() || exitStop.stop_requested(); }

    int status = 0;
    // The head being received (a redirect's or a 1xx answer's is replaced).
    std::vector<std::pair<std::string, std::string>> incoming;
    HttpHeaders headers;   // the final answer's head
    bool headDone = false;

    std::string body;
    size_t bodyPosition = 0;
    bool paused = false;
    bool finished = false;
    CURLcode result = CURLE_OK;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Impl() {
        // The order matters: the easy handle leaves the multi handle before either is cleaned up,
        // and the header list goes last because curl uses it without copying it.
        if (attached) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(fields);
    }

    bool hasIncoming(std::string_view name) const {
        return std::any_of(incoming.begin(), incoming.end(), [&](const auto& f) { return equalsIgnoringCase(f.first, name); });
    }

    // Makes the fields gathered so far the final head and ends the wait in send. It normally runs
    // at the head's blank line; OnBody and send call it when body bytes or the end came without
    // that.
    void takeHead() {
        headers = HttpHeaders();
        for (auto& [name, value] : incoming) headers.add(name, value);
        headDone = true;
    }

    // curl calls this once per header line, in order: the status line resets the head, field lines
    // fill `incoming`, and the blank line decides whether the head is final. Returning anything
    // but n would make curl abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        size_t n = size * count;
        std::string_view line(data, n);
        if (HttpStartsNoCase(line, "HTTP/")) {
            // A new answer (after a redirect or a 1xx): its head starts over.
            self->incoming.clear();
            self->status = 0;
            size_t space = line.find(' ');
            if (space != std::string_view::npos) {
                // For "HTTP/1.1 404 Not Found" the space is at 8, and the three characters from 9
                // give 404. If no number can be read, status stays 0 and send asks curl for the
                // code.
                std::string_view code = line.substr(space + 1, 3);
                std::from_chars(code.data(), code.data() + code.size(), self->status);
            }
            return n;
        }
        std::string_view trimmed = HttpTrim(line);
        if (trimmed.empty()) {
            // These codes count as a redirect only with a Location to follow: a 302 without one is
            // the final answer. Heads of 1xx answers and of redirects are passed over, and
            // headDone stays false until a later head.
            bool redirect = (self->status == 301 || self->status == 302 || self->status == 303 || self->status == 307 ||
                             self->status == 308) &&
                            self->hasIncoming("Location");
            if (self->status >= 200 && !redirect) self->takeHead();
            return n;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !self->incoming.empty()) {
            // A folded continuation of the previous field.
            std::string& value = self->incoming.back().second;
            value += ' ';
            value += trimmed;
            return n;
        }
        // Splits at the first colon, so "X: a:80" gives "X" and "a:80". A line without a colon is
        // dropped.
        size_t colon = trimmed.find(':');
        if (colon != std::string_view::npos)
            self->incoming.emplace_back(std::string(HttpTrim(trimmed.substr(0, colon))),
                                        std::string(HttpTrim(trimmed.substr(colon + 1))));
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        if (!self->headDone) self->takeHead();
        // Only unread bytes count, and the test comes before the append, so the buffer may pass
        // the limit by one chunk: with 262143 bytes unread, a chunk of 16384 still goes in and the
        // next one pauses.
        if (self->body.size() - self->bodyPosition >= kHttpBodyBufferLimit) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;  // delivered again once unpaused
        }
        self->body.append(data, size * count);
        return size * count;
    }

    static size_t OnUpload(char* buffer, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        try {
            return self->content->read(buffer, size * count);
        } catch (...) {
            self->contentError = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // Nonzero makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, so a stop can also
        // take effect inside a perform call.
        return static_cast<Impl*>(user)->stopAsked() ? 1 : 0;
    }

    // Moves the transfer on as far as it goes without waiting.
    void perform() {
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        // When the multi handle itself fails, no finished message can be counted on. Ending the
        // transfer here with an error result keeps the loops in send and read from pumping on, and
        // fail() reports it as Transfer.
        if (code != CURLM_OK) {
            finished = true;
            result = CURLE_FAILED_INIT;
            return;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                finished = true;
                result = message->data.result;
            }
        }
    }

    // Returns early when a socket is ready. curl_multi_poll also waits when curl has no socket to
    // watch yet, so the pumping loops do not spin.
    void waitForSockets() { curl_multi_poll(multi, nullptr, 0, kHttpPollMilliseconds, nullptr); }

    void checkStop() {
        if (stopAsked()) throw HttpError(HttpError::Kind::Cancelled, "the HTTP transfer was stopped");
    }

    [[noreturn]] void fail() {
        // Comes first because an upload ended by OnUpload also finishes as
        // CURLE_ABORTED_BY_CALLBACK and would otherwise be reported as Cancelled.
        if (contentError) std::rethrow_exception(contentError);
        // The progress callback aborts a transfer whose stop was asked: it
        // reports as a stop, whichever of the two noticed it first.
        if (result == CURLE_ABORTED_BY_CALLBACK) checkStop();
        HttpError::Kind kind = HttpError::Kind::Transfer;
        switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL: kind = HttpError::Kind::Refused; break;
        case CURLE_URL_MALFORMAT: kind = HttpError::Kind::BadAddress; break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: kind = HttpError::Kind::Connect; break;
        case CURLE_OPERATION_TIMEDOUT: kind = HttpError::Kind::Timeout; break;
        case CURLE_ABORTED_BY_CALLBACK: kind = HttpError::Kind::Cancelled; break;
        default: break;
        }
        std::string message = std::string("HTTP transfer failed: ") + curl_easy_strerror(result);
        if (errorText[0]) message += std::string(" (") + errorText + ")";
        throw HttpError(kind, message);
    }
};

HttpResponse::HttpResponse(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
HttpResponse::~HttpResponse() = default;

int HttpResponse::status() const { return m->status; }
bool HttpResponse::isSuccess() const { return m->status >= 200 && m->status <= 299; }
const HttpHeaders& HttpResponse::headers() const { return m->headers; }

// The length the head claims, or nothing when the field is missing, holds more than digits or
// overflows 64 bits: "12" gives 12, "12, 12" gives nothing.
std::optional<uint64_t> HttpResponse::contentLength() const {
    auto text = m->headers.get("Content-Length");
    if (!text) return std::nullopt;
    std::string_view digits = HttpTrim(*text);
    uint64_t length = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return length;
}

std::optional<std::string> HttpResponse::fileName() const {
    auto value = m->headers.get("Content-Disposition");
    return value ? contentDispositionFileName(*value) : std::nullopt;
}

// Blocks until at least one byte is there and may return less than `capacity`; 0 means the end, or
// a capacity of 0. Buffered bytes are handed out before the result is looked at, so a broken
// transfer first yields what it received and then throws, on further calls too.
size_t HttpResponse::read(char* buffer, size_t capacity) {
    if (capacity == 0) return 0;
    for (;;) {
        if (m->bodyPosition < m->body.size()) {
            size_t n = std::min(capacity, m->body.size() - m->bodyPosition);
            std::memcpy(buffer, m->body.data() + m->bodyPosition, n);
            m->bodyPosition += n;
            if (m->bodyPosition == m->body.size()) {
                m->body.clear();
                m->bodyPosition = 0;
            }
            return n;
        }
        if (m->finished) {
            if (m->result != CURLE_OK) m->fail();
            return 0;
        }
        m->checkStop();
        if (m->paused) {
            // Cleared before the call, because curl may hand over the held chunk from inside
            // curl_easy_pause and OnBody may pause again. Clearing it afterwards would lose that
            // pause, and the transfer would stand still. The next round then looks at the buffer
            // first.
            m->paused = false;
            curl_easy_pause(m->easy, CURLPAUSE_CONT);
            continue;
        }
        m->perform();
        if (m->bodyPosition == m->body.size() && !m->finished) m->waitForSockets();
    }
}

std::string HttpResponse::readAll(size_t maxBytes) {
    std::string all;
    char buffer[16384];
    for (;;) {
        size_t n = read(buffer, sizeof buffer);
        if (n == 0) return all;
        // Checked before appending, so `all` stays within maxBytes; an answer of exactly maxBytes
        // passes.
        if (all.size() + n > maxBytes)
            throw HttpError(HttpError::Kind::TooLarge, "the HTTP answer is longer than " + std::to_string(maxBytes) + " bytes");
        all.append(buffer, n);
    }
}

// The client ------------------------------------------------------------------

HttpClient::HttpClient() { HttpGlobalInit(); }

bool HttpClient::isAllowedUrl(std::string_view url) {
    return HttpStartsNoCase(url, "http://") || HttpStartsNoCase(url, "https://");
}

std::unique_ptr<HttpResponse> HttpClient::send(const HttpRequest& request, std::stop_token stop) {
    if (!isAllowedUrl(request.url))
        throw HttpError(HttpError::Kind::Refused, "only http and https addresses are fetched");
    auto impl = std::make_unique<HttpResponse::Impl>();
    impl->stop = stop;
    impl->content = request.content;
    impl->easy = curl_easy_init();
    impl->multi = curl_multi_init();
    if (!impl->easy || !impl->multi) throw HttpError(HttpError::Kind::Transfer, "the HTTP client could not start");
    CURL* easy = impl->easy;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // isAllowedUrl sees only the first address. The curl handle holds redirects to the same two
    // schemes as well, and one that leads to another scheme fails as Refused.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kHttpMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Lectra");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl->errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpResponse::Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpResponse::Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpResponse::Impl::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, impl.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, HttpMilliseconds(m_timeouts.connect));
    // This limit runs from the start to the last body byte, so the time a reader takes between
    // reads counts too.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, HttpMilliseconds(m_timeouts.total));
    if (m_timeouts.stall.count() > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Less than 1 byte per second for this long ends the transfer as Timeout. curl takes whole
        // seconds here, and 0 would switch the check off: 2.5 s becomes 3, 0.2 s becomes 1.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(m_timeouts.stall.count() + 0.5)));
    }

    const std::string& method = request.method;
    if (method == "HEAD") {
        // Setting only the method name would leave curl waiting for a body that a HEAD answer does
        // not bring.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.content) {
        std::optional<uint64_t> length = request.content->length();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HttpResponse::Impl::OnUpload);
        curl_easy_setopt(easy, CURLOPT_READDATA, impl.get());
        // A size of -1 tells curl that the length is unknown; the chunked field added further down
        // goes with it.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, length ? static_cast<curl_off_t>(*length) : curl_off_t(-1));
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (method != "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    auto addField = [&](const std::string& name, const std::string& value) {
        // A line break in a field would start another field or the body.
        auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
        if (name.empty() || std::any_of(name.begin(), name.end(), bad) || std::any_of(value.begin(), value.end(), bad) ||
            name.find(':') != std::string::npos)
            throw HttpError(HttpError::Kind::BadAddress, "an HTTP header field holds a line break or a bad name");
        // "Name;" is curl's way of sending a field with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure curl returns null and leaves the old list as it was, so impl->fields is
        // replaced only after the check and the destructor can still free it.
        curl_slist* grown = curl_slist_append(impl->fields, line.c_str());
        if (!grown) throw HttpError(HttpError::Kind::Transfer, "out of memory for HTTP header fields");
        impl->fields = grown;
    };
    for (const auto& [name, value] : m_defaultHeaders.items()) addField(name, value);
    for (const auto& [name, value] : request.headers.items()) addField(name, value);
    if (request.content) {
        // curl writes Content-Length itself from the size given above, so the content's own field
        // is left out.
        for (const auto& [name, value] : request.content->headers().items())
            if (!equalsIgnoringCase(name, "Content-Length")) addField(name, value);
        if (!request.content->length()) addField("Transfer-Encoding", "chunked");
        // No "Expect: 100-continue" round trip before the body.
        curl_slist* grown = curl_slist_append(impl->fields, "Expect:");
        if (!grown) throw HttpError(HttpError::Kind::Transfer, "out of memory for HTTP header fields");
        impl->fields = grown;
    }
    if (impl->fields) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl->fields);

    if (curl_multi_add_handle(impl->multi, easy) != CURLM_OK)
        throw HttpError(HttpError::Kind::Transfer, "the HTTP client could not start");
    // Set only after the handle was added, so the destructor removes nothing that never went in.
    impl->attached = true;

    // Each wait lasts 50 ms at most, so a stop is noticed about that quickly. Body bytes that
    // arrive together with the head stay in impl->body for the first read.
    while (!impl->headDone && !impl->finished) {
        impl->checkStop();
        impl->perform();
        if (!impl->headDone && !impl->finished) impl->waitForSockets();
    }
    // A transfer that broke after the head still answers: its reader gets
    // the bytes that came and then the failure.
    if (!impl->headDone) {
        if (impl->result != CURLE_OK) impl->fail();
        impl->takeHead();
    }
    if (impl->status == 0) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        impl->status = static_cast<int>(code);
    }
    // Only the pointer moves; the Impl stays where it is, so the addresses curl holds remain
    // valid.
    return std::unique_ptr<HttpResponse>(new HttpResponse(std::move(impl)));
}

// Content-Disposition ---------------------------------------------------------

namespace {

// %XX sequences decoded to bytes, whatever they are; nullopt on a malformed
// sequence.
std::optional<std::string> HttpPercentBytes(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%4" at the end gives nullopt. "%E4" gives 14 * 16 + 4 = 228.
        if (i + 2 >= text.size() || hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) return std::nullopt;
        out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
        i += 2;
    }
    return out;
}

// Latin-1 bytes as UTF-8.
std::string HttpLatin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Values up to 0xFF fit in two bytes, the top two bits in the first and the lower six
            // in the second: 0xE4 becomes 0xC3 0xA4.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// charset'language'percent-encoded-bytes
std::optional<std::string> HttpExtendedValue(std::string_view value) {
    // "UTF-8'en'a%20b" splits at 5 and 8 into the charset, a language that is ignored and "a%20b".
    // Both quote marks are required, but the language may be empty.
    size_t first = value.find('\'');
    if (first == std::string_view::npos) return std::nullopt;
    size_t second = value.find('\'', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::string_view charset = value.substr(0, first);
    std::string_view encoded = value.substr(second + 1);
    // UTF-8 text must decode to valid UTF-8 without NUL.
    if (equalsIgnoringCase(charset, "UTF-8")) return percentDecode(encoded);
    if (equalsIgnoringCase(charset, "ISO-8859-1")) {
        auto bytes = HttpPercentBytes(encoded);
        if (bytes) return HttpLatin1ToUtf8(*bytes);
    }
    // A malformed Latin-1 sequence or another charset gives nothing, so the plain file name can
    // still be used.
    return std::nullopt;
}

}  // namespace

// Walks the parameters after the disposition type. Each round starts with i on a ';' and leaves it
// on the next one or at the end, so the walk moves forward. `filename*` wins over `filename`
// wherever it stands, unless it is empty or cannot be decoded; of several plain names the last
// complete one counts.
std::optional<std::string> contentDispositionFileName(std::string_view value) {
    constexpr size_t kLongestValue = 8192;
    if (value.size() > kLongestValue) return std::nullopt;
    std::optional<std::string> plain, extended;
    size_t i = value.find(';');  // the disposition type comes first
    while (i != std::string_view::npos && i < value.size()) {
        ++i;  // past ';'
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        size_t nameStart = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
        std::string_view name = HttpTrim(value.substr(nameStart, i - nameStart));
        if (i >= value.size() || value[i] == ';') continue;
        ++i;  // past '='
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        std::string parameter;
        bool complete = true;
        if (i < value.size() && value[i] == '"') {
            // Stays false when the closing quote is missing, and the parameter is then dropped.
            complete = false;
            for (++i; i < value.size(); ++i) {
                // A backslash takes the next character as it is, so a\"b between quotes gives a"b.
                // A ';' between the quotes belongs to the value and does not end it.
                if (value[i] == '\\' && i + 1 < value.size()) {
                    parameter += value[++i];
                } else if (value[i] == '"') {
                    complete = true;
                    ++i;
                    break;
                } else {
                    parameter += value[i];
                }
            }
            while (i < value.size() && value[i] != ';') ++i;
        } else {
            size_t start = i;
            while (i < value.size() && value[i] != ';') ++i;
            parameter = std::string(HttpTrim(value.substr(start, i - start)));
        }
        if (!complete) continue;
        if (equalsIgnoringCase(name, "filename*")) {
            if (auto decoded = HttpExtendedValue(parameter)) extended = std::move(decoded);
        } else if (equalsIgnoringCase(name, "filename")) {
            plain = std::move(parameter);
        }
    }
    if (extended && !extended->empty()) return extended;
    if (plain && !plain->empty()) return plain;
    return std::nullopt;
}

}  // namespace plat::net
