// HTTP/1.x message heads: a request head read line by line by a parser that
// refuses what it cannot parse, and response heads serialised with the
// RFC 2616 reason phrases in the order their fields were set. With the small
// utilities an HTTP service needs: upper-case UUID text from getrandom,
// strict UTF-8 percent decoding, percent encoding of one URL component,
// locale-free decimal numbers, and a file
// read by 64-bit offset.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Files.h"

namespace plat::net {

class HttpMessage {
public:
    // An empty request, to be filled by appendBytes.
    static HttpMessage request();
    // A response head with `status` and `version` ("HTTP/1.1").
    static HttpMessage response(int status, std::string version);

    // Adds head bytes (whole lines end in CR LF; a partial line waits for its
    // end). False when the parser refuses them: a request line that is not
    // "METHOD SP TARGET [SP HTTP/d.d]" with a token method and a target of
    // visible characters; a field line without a token name and a colon, with
    // control characters in its value, or folded onto the line before; any
    // bytes after the head is complete. Empty lines before the request line
    // are skipped.
    bool appendBytes(std::string_view bytes);
    bool isHeaderComplete() const { return m_complete; }
    // Whether the request line has been read (the lines after it are fields).
    bool hasRequestLine() const { return m_sawRequestLine; }

    // The request line's parts: the version is nullopt when the line named none.
    const std::string& method() const { return m_method; }
    const std::string& target() const { return m_target; }  // as sent: neither decoded nor cut
    const std::optional<std::string>& version() const { return m_version; }
    // The target up to its '?', undecoded.
    std::string path() const;
    // The target after its '?', undecoded; empty without one.
    std::string query() const;

    // Fields in order; names are matched without regard to ASCII case.
    const std::vector<std::pair<std::string, std::string>>& headerFields() const { return m_fields; }
    std::optional<std::string> headerField(std::string_view name) const;
    size_t headerFieldCount(std::string_view name) const;
    // Replaces the value of the first field of that name in its place, or
    // appends the field.
    void setHeaderField(std::string name, std::string value);

    int statusCode() const { return m_status; }
    // The head as bytes: the status line, the fields in order, the empty
    // line, every line ending in CR LF.
    std::string serialize() const;

private:
    bool parseLine(std::string_view line);

    bool m_isRequest = true;
    bool m_complete = false;
    bool m_sawRequestLine = false;
    std::string m_partial;
    std::string m_method;
    std::string m_target;
    std::optional<std::string> m_version;
    int m_status = 0;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

// The reason phrase RFC 2616 gives for `status` ("Partial Content"), or for
// 429, 431 and 507 the one of the RFC that added the code; "Unknown"
// for a code it does not list.
const char* reasonPhrase(int status);

// Whether two texts are equal ignoring ASCII case (field names, tokens).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// The text without the spaces and tabs at both ends.
std::string_view trimHttpSpace(std::string_view text);

// A new random (version 4) UUID as 36 upper-case characters in groups of 8,
// 4, 4, 4 and 12 joined by '-'; the bytes come from getrandom.
std::string newUuidString();
// `count` random bytes from getrandom (never a weaker source).
std::string randomBytes(size_t count);

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8(std::string_view text);
// Percent decoding of URL text: every '%' must start two hexadecimal digits
// and the result must be valid UTF-8 without NUL; nullopt otherwise. '+' stays.
std::optional<std::string> percentDecode(std::string_view text);
// One URL component (a path segment or a query value) in percent coding:
// every byte but the unreserved ones (letters, digits, '-', '.', '_', '~')
// becomes '%' and two upper-case hexadecimal digits, so the component can
// never add a separator ('/', '?', '&', '#', '=') to the URL it goes into.
std::string percentEncode(std::string_view component);

// An unsigned decimal number: white space before the digits is skipped and
// text after them ignored; nullopt without digits or past 2^64 - 1.
std::optional<uint64_t> parseUnsignedDecimal(std::string_view text);
// A number that is all decimal digits (no sign, space or other text);
// nullopt otherwise or past 2^64 - 1.
std::optional<uint64_t> parsePlainDecimal(std::string_view text);

// A regular file read by offset and length. The size is asked at each call.
class FileResponse {
public:
    // Opens a regular file for reading; null when it is not one or cannot be opened.
    static std::unique_ptr<FileResponse> open(const std::string& path);
    // The regular file `name` directly in `folder` (fs::File::openInFolder).
    static std::unique_ptr<FileResponse> openInFolder(const std::string& folder, std::string_view name);
    FileResponse(const FileResponse&) = delete;
    FileResponse& operator=(const FileResponse&) = delete;

    uint64_t contentLength() const;
    uint64_t offset() const { return m_offset; }
    void setOffset(uint64_t offset) { m_offset = offset; }
    // At most `length` bytes from the offset (fewer at the end of the file,
    // none at or past it); the offset moves by what was read.
    std::string readDataOfLength(uint32_t length);
    const std::string& filePath() const { return m_path; }

private:
    FileResponse(fs::File file, std::string path) : m_file(std::move(file)), m_path(std::move(path)) {}
    fs::File m_file;
    std::string m_path;
    uint64_t m_offset = 0;
};

}  // namespace plat::net
