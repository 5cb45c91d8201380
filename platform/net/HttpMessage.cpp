// The head parser and serialiser, and the HTTP utilities.
#include "net/HttpMessage.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>

namespace plat::net {

namespace {

// A partial line longer than this is refused; the service reads whole lines
// of at most 8190 bytes anyway.
constexpr size_t kMaxPartialLine = 64 * 1024;

bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!IsTokenChar(c)) return false;
    return true;
}

bool IsVisibleAscii(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// "HTTP/" digit "." digit.
bool IsHttpVersion(std::string_view text) {
    return text.size() == 8 && text.substr(0, 5) == "HTTP/" && text[5] >= '0' && text[5] <= '9' &&
           text[6] == '.' && text[7] >= '0' && text[7] <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            value = (value << 6) | (d & 0x3F);
        }
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF)) ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

HttpMessage HttpMessage::request() { return HttpMessage(); }

HttpMessage HttpMessage::response(int status, std::string version) {
    HttpMessage message;
    message.m_isRequest = false;
    message.m_status = status;
    message.m_version = std::move(version);
    message.m_complete = true;
    return message;
}

bool HttpMessage::appendBytes(std::string_view bytes) {
    if (!m_isRequest || m_complete) return bytes.empty();
    m_partial.append(bytes);
    for (;;) {
        size_t end = m_partial.find("\r\n");
        if (end == std::string::npos) break;
        std::string line = m_partial.substr(0, end);
        m_partial.erase(0, end + 2);
        if (!parseLine(line)) return false;
        if (m_complete) return m_partial.empty();
    }
    return m_partial.size() <= kMaxPartialLine;
}

bool HttpMessage::parseLine(std::string_view line) {
    if (!m_sawRequestLine) {
        if (line.empty()) return true;  // stray line ends before a request
        size_t first = line.find(' ');
        if (first == std::string_view::npos) return false;
        std::string_view method = line.substr(0, first);
        std::string_view rest = line.substr(first + 1);
        size_t second = rest.find(' ');
        std::string_view target = rest.substr(0, second);
        std::optional<std::string_view> version;
        if (second != std::string_view::npos) version = rest.substr(second + 1);
        if (!IsToken(method) || !IsVisibleAscii(target)) return false;
        if (version && !IsHttpVersion(*version)) return false;
        m_method = std::string(method);
        m_target = std::string(target);
        if (version) m_version = std::string(*version);
        m_sawRequestLine = true;
        return true;
    }
    if (line.empty()) {
        m_complete = true;
        return true;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = line.substr(0, colon);
    if (!IsToken(name)) return false;  // also refuses folded lines and space before the colon
    std::string_view value = line.substr(colon + 1);
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    value = trimHttpSpace(value);
    m_fields.emplace_back(std::string(name), std::string(value));
    return true;
}

std::string HttpMessage::path() const { return m_target.substr(0, m_target.find('?')); }

std::string HttpMessage::query() const {
    size_t mark = m_target.find('?');
    return mark == std::string::npos ? std::string() : m_target.substr(mark + 1);
}

std::optional<std::string> HttpMessage::headerField(std::string_view name) const {
    for (const auto& [key, value] : m_fields)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

size_t HttpMessage::headerFieldCount(std::string_view name) const {
    size_t count = 0;
    for (const auto& field : m_fields)
        if (equalsIgnoringCase(field.first, name)) ++count;
    return count;
}

void HttpMessage::setHeaderField(std::string name, std::string value) {
    for (auto& field : m_fields)
        if (equalsIgnoringCase(field.first, name)) {
            field.second = std::move(value);
            return;
        }
    m_fields.emplace_back(std::move(name), std::move(value));
}

std::string HttpMessage::serialize() const {
    std::string out;
    if (m_isRequest) {
        out = m_method + " " + m_target;
        if (m_version) out += " " + *m_version;
    } else {
        out = m_version.value_or("HTTP/1.1") + " " + std::to_string(m_status) + " " + reasonPhrase(m_status);
    }
    out += "\r\n";
    for (const auto& [name, value] : m_fields) out += name + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string_view trimHttpSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non-Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Time-out";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Request Entity Too Large";
        case 414: return "Request-URI Too Large";
        case 415: return "Unsupported Media Type";
        case 416: return "Requested range not satisfiable";
        case 417: return "Expectation Failed";
        // Later RFCs: 6585 (429, 431) and 4918 (507).
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Time-out";
        case 505: return "HTTP Version not supported";
        case 507: return "Insufficient Storage";
        default: return "Unknown";
    }
}

std::string randomBytes(size_t count) {
    std::string out(count, '\0');
    size_t done = 0;
    while (done < count) {
        ssize_t n = getrandom(out.data() + done, count - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // No weaker source stands in: without the kernel's randomness
            // nothing that needs it can be made safely.
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    return out;
}

std::string newUuidString() {
    std::string bytes = randomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool isValidUtf8(std::string_view text) { return IsValidUtf8(text); }

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (out.find('\0') != std::string::npos || !IsValidUtf8(out)) return std::nullopt;
    return out;
}

std::string percentEncode(std::string_view component) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(component.size());
    for (char c : component) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                          byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        }
    }
    return out;
}

std::optional<uint64_t> parseUnsignedDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value, 10);
    if (error != std::errc() || end == text.data() + i) return std::nullopt;
    return value;
}

std::optional<uint64_t> parsePlainDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::unique_ptr<FileResponse> FileResponse::open(const std::string& path) {
    auto file = fs::File::open(path);
    if (!file) return nullptr;
    return std::unique_ptr<FileResponse>(new FileResponse(std::move(*file), path));
}

std::unique_ptr<FileResponse> FileResponse::openInFolder(const std::string& folder, std::string_view name) {
    auto file = fs::File::openInFolder(folder, name);
    if (!file) return nullptr;
    return std::unique_ptr<FileResponse>(new FileResponse(std::move(*file), fs::join(folder, name)));
}

uint64_t FileResponse::contentLength() const { return m_file.size(); }

std::string FileResponse::readDataOfLength(uint32_t length) {
    std::string out = m_file.readAt(m_offset, length);
    m_offset += out.size();
    return out;
}

}  // namespace plat::net
