// Multipart and URL-encoded request bodies: the header matchers, the
// streaming of the first part into its file and the form pairs.
#include "UploadReceiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/Files.h"
#include "net/HttpMessage.h"

namespace ferrylink {

namespace {

// A name is stored only when it is a plain name every common file system
// takes as it came, and still one once percent-decoded, so that a page or a
// program decoding it again never reads a path ("%2e%2e%2fx", "a%5Cb") or a
// hidden name out of it. A name that does not decode ("100%.epub") is taken
// as it came.
bool IsPlainUploadName(const std::string& name) {
    if (!plat::fs::isPortableName(name)) return false;
    auto decoded = plat::net::percentDecode(name);
    return !decoded || plat::fs::isPortableName(*decoded);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsCaseless(std::string_view text, size_t at, std::string_view word) {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (LowerAscii(text[at + i]) != LowerAscii(word[i])) return false;
    return true;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The end of the line that starts at `from` (the first CR or LF, else the end).
size_t LineEnd(std::string_view text, size_t from) {
    while (from < text.size() && !IsLineEnd(text[from])) ++from;
    return from;
}

// The positions just after each caseless `word` that lies wholly in
// [from, lineEnd), last first, passed to `tryAt` until it answers true.
template <class Try>
bool LastOnLine(std::string_view text, size_t from, size_t lineEnd, std::string_view word, Try tryAt) {
    if (lineEnd < from + word.size()) return false;
    for (size_t at = lineEnd - word.size() + 1; at-- > from;)
        if (StartsCaseless(text, at, word) && tryAt(at + word.size())) return true;
    return false;
}

// Matches "Content-Disposition:.* <word>" with the greedy ".*" staying on
// one line: from the first Content-Disposition line that has the word, its
// last occurrence on that line at which `rest` matches.
template <class Rest>
bool MatchDisposition(std::string_view header, std::string_view word, Rest rest) {
    constexpr std::string_view kDisposition = "Content-Disposition:";
    for (size_t start = 0; start + kDisposition.size() <= header.size(); ++start) {
        if (!StartsCaseless(header, start, kDisposition)) continue;
        size_t from = start + kDisposition.size();
        if (LastOnLine(header, from, LineEnd(header, from), word, rest)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> MultipartDelimiter(std::string_view contentType) {
    constexpr std::string_view kType = "multipart/form-data";
    constexpr std::string_view kBoundary = "boundary=";
    if (!StartsCaseless(contentType, 0, kType)) return std::nullopt;
    size_t from = kType.size();
    size_t lineEnd = LineEnd(contentType, from);
    std::optional<std::string> found;
    LastOnLine(contentType, from, lineEnd, kBoundary, [&](size_t at) {
        if (at < contentType.size() && contentType[at] == '"') ++at;
        size_t end = at;
        while (end < contentType.size() && contentType[end] != '"' && contentType[end] != ';' &&
               contentType[end] != ',')
            ++end;
        if (end == at) return false;
        found = "--" + std::string(contentType.substr(at, end - at));
        return true;
    });
    return found;
}

std::optional<std::string> PartFileName(std::string_view header) {
    std::optional<std::string> found;
    // The unquoted alternative always matches, so the last " filename=" of
    // the line decides: quoted there, or no file name at all.
    MatchDisposition(header, " filename=", [&](size_t at) {
        if (at >= header.size() || header[at] != '"') return true;
        ++at;
        size_t i = at;
        size_t lastEscapedQuote = std::string_view::npos;
        while (i < header.size()) {
            char c = header[i];
            if (c == '"') {
                found = std::string(header.substr(at, i - at));
                return true;
            }
            if (c == '\\' && i + 1 < header.size() && !IsLineEnd(header[i + 1])) {
                if (header[i + 1] == '"') lastEscapedQuote = i;
                i += 2;
            } else {
                ++i;
            }
        }
        // No unescaped closing quote: the last escaped one closes instead,
        // its backslash taken as a plain character.
        if (lastEscapedQuote != std::string_view::npos)
            found = std::string(header.substr(at, lastEscapedQuote + 1 - at));
        return true;
    });
    return found;
}

std::optional<std::string> PartFieldName(std::string_view header) {
    std::optional<std::string> found;
    MatchDisposition(header, " name=", [&](size_t at) {
        if (at < header.size() && header[at] == '"') ++at;
        size_t end = at;
        while (end < header.size() && header[end] != '"' && header[end] != ';') ++end;
        found = std::string(header.substr(at, end - at));
        return true;
    });
    return found;
}

std::string UploadName(std::string fileName, const std::optional<std::string>& userAgent) {
    auto oldWindowsBrowser = [&] {
        if (!userAgent) return false;
        std::string_view agent = *userAgent;
        size_t msie = agent.find("MSIE ");
        if (msie == std::string_view::npos) return false;
        size_t windows = agent.rfind("Windows ");
        return windows != std::string_view::npos && windows >= msie + 5 &&
               agent.substr(msie, windows - msie).find_first_of("\r\n") == std::string_view::npos;
    };
    bool windowsPath = (fileName.size() >= 3 &&
                        ((fileName[0] >= 'a' && fileName[0] <= 'z') || (fileName[0] >= 'A' && fileName[0] <= 'Z')) &&
                        fileName[1] == ':' && fileName[2] == '\\') ||
                       fileName.starts_with("\\\\");
    if (windowsPath && oldWindowsBrowser()) fileName = fileName.substr(fileName.rfind('\\') + 1);
    size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) fileName = fileName.substr(slash + 1);
    if (fileName == "." || fileName == "..") fileName.clear();
    return fileName;
}

void ParseFormBody(std::string_view chunk, FormParams& params) {
    if (!plat::net::isValidUtf8(chunk)) return;
    while (true) {
        size_t amp = chunk.find('&');
        std::string_view piece = chunk.substr(0, amp);
        size_t equals = piece.find('=');
        if (equals != std::string_view::npos && piece.find('=', equals + 1) == std::string_view::npos) {
            std::string key(piece.substr(0, equals));
            for (char& c : key) c = LowerAscii(c);
            if (key != "tmpfilename") params[key] = std::string(piece.substr(equals + 1));
        }
        if (amp == std::string_view::npos) break;
        chunk.remove_prefix(amp + 1);
    }
}

UploadReceiver::~UploadReceiver() { reset(); }

void UploadReceiver::begin(std::string delimiter) {
    reset();
    requestBoundry_ = std::move(delimiter);
    mark_ = "\r\n" + requestBoundry_;
}

void UploadReceiver::reset() {
    dropFile();
    requestBoundry_.clear();
    mark_.clear();
    remainBody_.clear();
    fieldName_.reset();
    fileName_.reset();
    failure_.reset();
    complete_ = false;
}

void UploadReceiver::closeFile() {
    if (tmpUploadFileHandle_ >= 0) ::close(tmpUploadFileHandle_);
    tmpUploadFileHandle_ = -1;
}

void UploadReceiver::dropFile() {
    closeFile();
    // Gone already when the screen moved it into place.
    if (!tmpPath_.empty()) ::unlink(tmpPath_.c_str());
    tmpPath_.clear();
    complete_ = false;
}

bool UploadReceiver::writeOut(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(tmpUploadFileHandle_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Storage full or failing: the upload ends here and its file goes.
            dropFile();
            failure_ = UploadFailure::WriteFailed;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void UploadReceiver::handleMultipartHeader(std::string_view chunk, FormParams& params,
                                           const std::optional<std::string>& userAgent, const StartedHook& started) {
    if (requestBoundry_.empty()) return;
    std::string opening = requestBoundry_ + "\r\n";
    if (!chunk.starts_with(opening)) return;
    chunk.remove_prefix(opening.size());
    size_t headerEnd = chunk.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) return;
    std::string_view header = chunk.substr(0, headerEnd);
    if (!plat::net::isValidUtf8(header)) return;
    auto fileName = PartFileName(header);
    auto fieldName = PartFieldName(header);
    if (!fileName || !fieldName) return;

    std::string name = UploadName(std::move(*fileName), userAgent);
    params[*fieldName] = name;
    fieldName_ = *fieldName;
    fileName_ = name;
    if (started) started(name);
    // Nothing could be stored under a name refused; an empty one is a form
    // sent without a chosen file.
    if (!IsPlainUploadName(name)) {
        failure_ = name.empty() ? UploadFailure::NoFile : UploadFailure::Name;
        return;
    }

    std::string path = plat::fs::join(folder_, plat::net::newUuidString());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure_ = UploadFailure::WriteFailed;
        return;
    }
    tmpUploadFileHandle_ = fd;
    tmpPath_ = path;
    params["tmpfilename"] = path;
    handleMultipartBody(chunk.substr(headerEnd + 4));
}

void UploadReceiver::handleMultipartBody(std::string_view data) {
    if (tmpUploadFileHandle_ < 0) return;
    std::string buffer = std::move(remainBody_);
    remainBody_.clear();
    buffer.append(data);
    const size_t m = mark_.size();
    for (size_t at = buffer.find('\r'); at != std::string::npos && at + m <= buffer.size();
         at = buffer.find('\r', at + 1)) {
        if (std::string_view(buffer).substr(at, m) != mark_) continue;
        if (!writeOut(std::string_view(buffer).substr(0, at))) return;
        closeFile();
        complete_ = true;
        return;
    }
    if (buffer.size() <= m) {
        remainBody_ = std::move(buffer);
        return;
    }
    if (!writeOut(std::string_view(buffer).substr(0, buffer.size() - m))) return;
    remainBody_ = buffer.substr(buffer.size() - m);
}

void UploadReceiver::finish(FormParams& params) {
    remainBody_.clear();
    if (complete_) return;
    // The body ended before the part's delimiter, its file could not be
    // written or its name was refused: not an upload.
    if (!requestBoundry_.empty() && !failure_)
        failure_ = fieldName_ ? UploadFailure::Incomplete : UploadFailure::NoFile;
    dropFile();
    if (!fieldName_) return;
    params.erase("tmpfilename");
    params.erase(*fieldName_);
}

}  // namespace ferrylink
