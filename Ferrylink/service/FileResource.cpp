// The file routes: which requests they take, the routing table, the list
// and progress texts, downloads, deletions and the end of an upload.
#include "FileResource.h"

#include <charconv>
#include <cmath>

#include "HTTPConnection.h"
#include "core/Files.h"

namespace ferrylink {

namespace {

bool SameCaseless(std::string_view a, std::string_view b) { return plat::net::equalsIgnoringCase(a, b); }

// The pieces of a path split at every '/': the first is the empty text
// before the leading '/', the second the route, the third the file name.
std::vector<std::string_view> PathPieces(std::string_view path) {
    std::vector<std::string_view> pieces;
    for (;;) {
        size_t slash = path.find('/');
        pieces.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return pieces;
}

void AppendHex4(std::string& out, unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

std::string ListString(const std::optional<std::string>& text) {
    return text ? FileListEscaped(*text) : std::string("(null)");
}

}  // namespace

std::string FileListEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\'' || c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex4(out, c);
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line inside a script's string.
            AppendHex4(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> FileNameFromPath(std::string_view encoded) {
    auto name = plat::net::percentDecode(encoded);
    if (!name || !plat::fs::isPlainName(*name)) return std::nullopt;
    return name;
}

std::string FileListText(WebFileResourceDelegate& delegate) {
    std::string text = "[";
    // The count is asked again before every entry: the list is the screen's.
    for (int64_t i = 0; i < delegate.numberOfFiles(); ++i) {
        auto info = delegate.fileNameAtIndex(i);
        text += "{\"name\":\"" + ListString(info ? info->strFileName() : std::nullopt) + "\", \"modification\":\"" +
                ListString(info ? info->strModification() : std::nullopt) + "\", \"size\":\"" +
                ListString(info ? info->strFileSize() : std::nullopt) +
                "\", \"id\":" + std::to_string(static_cast<int32_t>(i)) + "},";
    }
    if (text.size() > 1) text.back() = ']';
    else text += ']';
    return text;
}

std::string UploadProgressText(const WebFileInfo* info, float progress) {
    double value = std::isfinite(progress) ? static_cast<double>(progress) : 0.0;
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::string number = error == std::errc() ? std::string(digits, end) : std::string("0.000000");
    return "{\"fileName\":\"" + ListString(info ? info->strFileName() : std::nullopt) + "\",\"size\":\"" +
           ListString(info ? info->strFileSize() : std::nullopt) + "\",\"progress\":" + number + "}";
}

bool FileResource::canHandle(const plat::net::HttpMessage& request) {
    const std::string path = request.path();
    auto pieces = PathPieces(path);
    if (pieces.size() < 2) return false;
    std::string_view route = pieces[1].substr(0, pieces[1].find('.'));
    return SameCaseless(route, "files") || SameCaseless(route, "progress");
}

std::unique_ptr<FileResource> FileResource::initWithConnection(HTTPConnection& connection) {
    return std::unique_ptr<FileResource>(new FileResource(connection));
}

FileResource::FileResource(HTTPConnection& connection)
    : request_(connection.request()), parameters_(connection.params()), connection_(connection) {}

void FileResource::handleRequest() {
    const std::string path = request_.path();
    const std::string& method = request_.method();
    auto pieces = PathPieces(path);
    std::optional<std::string> fileName;
    // A file's address ends with its name: with a slash after it, the path
    // names a folder of that name, which no file is.
    if (pieces.size() >= 3 && path.back() != '/') fileName = std::string(pieces[2]);
    if (method == "GET") {
        if (SameCaseless(path, "/files")) actionList();
        else if (SameCaseless(path, "/progress")) getProgress();
        else if (fileName) actionShow(*fileName);
        else connection_.handleResourceNotFound();
        return;
    }
    if (method == "POST") {
        auto mode = parameters_.find("_method");
        if (mode != parameters_.end() && SameCaseless(mode->second, "delete")) {
            if (fileName) {
                actionDelete(*fileName);
            } else {
                // Nothing to delete without a name.
                connection_.redirectoTo("/");
            }
        } else {
            actionNew();
        }
        return;
    }
    connection_.handleUnknownMethod(method);
}

void FileResource::actionList() {
    auto delegate = this->delegate();
    if (!delegate) {
        connection_.handleResourceNotFound();
        return;
    }
    connection_.sendStringMimeType(FileListText(*delegate), std::nullopt);
}

void FileResource::getProgress() {
    auto delegate = this->delegate();
    if (!delegate) {
        connection_.handleResourceNotFound();
        return;
    }
    auto info = delegate->getCurUploadFileInfo();
    connection_.sendStringMimeType(UploadProgressText(info.get(), delegate->getProgressFloat()), std::nullopt);
}

std::optional<std::string> FileResource::listedName(WebFileResourceDelegate& delegate,
                                                    const std::string& encoded) const {
    auto name = FileNameFromPath(encoded);
    if (!name) return std::nullopt;
    // Only what the list offers: a file of the folder the screen does not
    // show (its own data, a foreign kind) is never reached from outside.
    for (int64_t i = 0; i < delegate.numberOfFiles(); ++i) {
        auto info = delegate.fileNameAtIndex(i);
        if (info && info->strFileName() == *name) return name;
    }
    return std::nullopt;
}

void FileResource::actionShow(const std::string& encoded) {
    auto delegate = this->delegate();
    auto name = delegate ? listedName(*delegate, encoded) : std::nullopt;
    auto path = name ? delegate->filePathForFileName(*name) : std::nullopt;
    // Opened relative to its folder and never through a link, so only a
    // regular file that lies in the folder itself is sent.
    auto response = path ? plat::net::FileResponse::openInFolder(plat::fs::parent(*path), plat::fs::fileName(*path))
                         : nullptr;
    if (!response) {
        connection_.handleResourceNotFound();
        return;
    }
    connection_.handleResponseMethod(std::move(response), "GET", *name);
}

void FileResource::actionDelete(const std::string& encoded) {
    auto delegate = this->delegate();
    if (!delegate) {
        connection_.handleServiceUnavailable();
        return;
    }
    auto name = listedName(*delegate, encoded);
    auto path = name ? delegate->filePathForFileName(*name) : std::nullopt;
    // A folder or a link under a listed name is never handed on for removal.
    if (path && plat::fs::File::openInFolder(plat::fs::parent(*path), plat::fs::fileName(*path)))
        delegate->fileShouldDelete(*name);
    connection_.redirectoTo("/");
}

void FileResource::actionNew() {
    auto delegate = this->delegate();
    if (!delegate) {
        connection_.handleServiceUnavailable();
        return;
    }
    auto value = [this](const char* key) -> std::optional<std::string> {
        auto found = parameters_.find(key);
        if (found == parameters_.end()) return std::nullopt;
        return found->second;
    };
    // The receiver's own refusal first: a name refused, a failed write, a
    // body without its file or its closing delimiter.
    const UploadReceiver& upload = connection_.upload();
    if (upload.failure()) {
        connection_.refuseUpload(*upload.failure());
        return;
    }
    std::optional<std::string> tempPath = value("tmpfilename");
    std::optional<std::string> name = value("newfile");
    // Only the file this request's body wrote, whole, is an upload.
    if (tempPath && (!upload.complete() || *tempPath != upload.tmpPath())) tempPath.reset();
    if (!name || !tempPath) {
        connection_.refuseUpload(UploadFailure::NoFile);
        return;
    }
    if (auto refusal = delegate->newFileDidUpload(name, tempPath)) {
        connection_.refuseUpload(refusal->failure, refusal->text);
        return;
    }
    connection_.uploadWasStored();
    connection_.redirectoTo("/");
}

}  // namespace ferrylink
