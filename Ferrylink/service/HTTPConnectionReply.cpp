// A connection's reply side: the file below the document root for a path,
// whole-file and byte-range replies written a chunk at a time, the error
// replies (with the sentence of a refused upload), the redirect, text
// replies and the bundle's access and stopped pages, and the finish of a
// kept-alive reply.
#include <stdlib.h>

#include <climits>

#include "HTTPConnection.h"
#include "HTTPServer.h"
#include "core/Files.h"

namespace ferrylink {

using plat::net::FileResponse;
using plat::net::HttpMessage;

namespace {

constexpr plat::Seconds kNoTimeout(-1);
constexpr size_t kMaxBundlePageBytes = 64 * 1024;
// When a client refused for sending too many uploads at once may try again.
constexpr const char* kBusyRetryAfter = "5";
constexpr const char* kPageSecurityPolicy =
    "default-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// The resolved form of an existing path; empty when it cannot be resolved.
std::string ResolvedPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return std::string();
    std::string out(resolved);
    free(resolved);
    return out;
}

bool LiesBelow(const std::string& root, const std::string& path) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root == "/" || path[root.size()] == '/');
}

}  // namespace

// ---- Paths and files ----

std::optional<std::string> HTTPConnection::filePathForURI(const std::string& uri) const {
    auto server = this->server();
    if (!server || !server->documentRoot()) return std::nullopt;
    const std::string& root = *server->documentRoot();
    std::string path = uri;
    while (path.size() > 1 && path[0] == '/') path.erase(0, 1);
    if (!path.empty() && path.back() == '/') path += serverfile_.value_or("");
    std::string candidate = plat::fs::standardize(root + "/" + path);
    std::string cleanRoot = plat::fs::standardize(root);
    if (candidate == cleanRoot || LiesBelow(cleanRoot, candidate)) return candidate;
    return std::nullopt;
}

std::unique_ptr<FileResponse> HTTPConnection::httpResponseForURI(const std::string& uri) const {
    auto path = filePathForURI(uri);
    auto server = this->server();
    if (!path || !server || !server->documentRoot()) return nullptr;
    // The lexical rule above keeps ".." inside; links must stay inside too.
    std::string root = ResolvedPath(*server->documentRoot());
    std::string resolved = ResolvedPath(*path);
    if (!LiesBelow(root, resolved) || !plat::fs::isRegularFile(resolved)) return nullptr;
    return FileResponse::open(resolved);
}

// ---- Heads ----

void HTTPConnection::addSecurityHeaders(HttpMessage& response, bool page) {
    response.setHeaderField("X-Content-Type-Options", "nosniff");
    if (page) response.setHeaderField("Content-Security-Policy", kPageSecurityPolicy);
}

std::string HTTPConnection::preprocessResponse(HttpMessage& response) {
    response.setHeaderField("Date", dateAsString(plat::Date::now()));
    response.setHeaderField("Accept-Ranges", "bytes");
    return response.serialize();
}

std::string HTTPConnection::preprocessErrorResponse(HttpMessage& response) {
    response.setHeaderField("Date", dateAsString(plat::Date::now()));
    response.setHeaderField("Accept-Ranges", "bytes");
    addSecurityHeaders(response, false);
    return response.serialize();
}

void HTTPConnection::writeHead(const std::string& head, long tag) {
    if (asyncSocket_) asyncSocket_->writeData(head, plat::Seconds(kWriteTimeout), tag);
}

HttpMessage HTTPConnection::prepareUniRangeResponse(uint64_t contentLength) {
    HttpMessage response = HttpMessage::response(206, "HTTP/1.1");
    const HTTPRange& range = ranges_.front();
    response.setHeaderField("Content-Length", std::to_string(range.length));
    response.setHeaderField("Content-Range", "bytes " + std::to_string(range.location) + "-" +
                                                 std::to_string(range.location + range.length - 1) + "/" +
                                                 std::to_string(contentLength));
    return response;
}

HttpMessage HTTPConnection::prepareMultiRangeResponse(uint64_t contentLength) {
    HttpMessage response = HttpMessage::response(206, "HTTP/1.1");
    ranges_headers_.clear();
    ranges_headers_.reserve(ranges_.size());
    ranges_boundry_ = plat::net::newUuidString();
    uint64_t total = 0;
    for (const HTTPRange& range : ranges_) {
        std::string value = "bytes " + std::to_string(range.location) + "-" +
                            std::to_string(range.location + range.length - 1) + "/" + std::to_string(contentLength);
        std::string head = "\r\n--" + ranges_boundry_ + "\r\nContent-Range: " + value + "\r\n\r\n";
        total += head.size() + range.length;
        ranges_headers_.push_back(std::move(head));
    }
    total += ("\r\n--" + ranges_boundry_ + "--\r\n").size();
    response.setHeaderField("Content-Length", std::to_string(total));
    response.setHeaderField("Content-Type", "multipart/byteranges; boundary=" + ranges_boundry_);
    return response;
}

// ---- File replies ----

void HTTPConnection::handleResponseMethod(std::unique_ptr<FileResponse> response, const std::string& method,
                                          const std::optional<std::string>& attachmentName) {
    httpResponse_ = std::move(response);
    uint64_t contentLength = httpResponse_ ? httpResponse_->contentLength() : 0;
    if (contentLength == 0) {
        handleResourceNotFound();
        httpResponse_.reset();
        return;
    }
    bool rangeReply = false;
    if (auto range = request_.headerField("Range")) rangeReply = parseRangeRequestWithContentLength(*range, contentLength);
    if (!rangeReply) ranges_.clear();

    HttpMessage head = HttpMessage::response(200, "HTTP/1.1");
    bool page = false;
    if (!rangeReply) {
        std::string path = Lowered(httpResponse_->filePath());
        std::string webFolder = ResolvedPath(HTTPServer::builtInWebFolder());
        const char* type = nullptr;
        if (EndsWith(path, ".epub")) type = "application/epub+zip";
        else if (EndsWith(path, ".txt")) type = "text/plain";
        else if (EndsWith(path, ".drux")) type = "application/x-drux";
        else if (EndsWith(path, ".css")) type = "text/css";
        else if (EndsWith(path, ".js") && LiesBelow(webFolder, httpResponse_->filePath()))
            type = "text/javascript; charset=utf-8";  // the pages' own script, which nosniff needs typed
        else if (EndsWith(path, ".html") && LiesBelow(webFolder, httpResponse_->filePath())) {
            // The bundle's own pages, and no other HTML, are shown as pages.
            type = "text/html; charset=utf-8";
            page = true;
        } else {
            type = "application/octet-stream";
        }
        head.setHeaderField("Content-Type", type);
        head.setHeaderField("Content-Length", std::to_string(contentLength));
        wholeRemaining_ = contentLength;
    } else if (ranges_.size() == 1) {
        head = prepareUniRangeResponse(contentLength);
    } else {
        head = prepareMultiRangeResponse(contentLength);
    }
    // The name goes out percent-encoded (RFC 5987), so no byte of it can
    // end the field or add one.
    if (attachmentName)
        head.setHeaderField("Content-Disposition",
                            "attachment; filename*=UTF-8''" + plat::net::percentEncode(*attachmentName));
    std::string bytes = preprocessResponse(head);
    addSecurityHeaders(head, page);
    bytes = head.serialize();

    if (method == "HEAD") {
        writeHead(bytes, kTagLastKept);
        return;
    }
    writeHead(bytes, kTagHead);
    if (!rangeReply) {
        sendNextChunk(kTagWholeChunk);
    } else if (ranges_.size() == 1) {
        httpResponse_->setOffset(ranges_.front().location);
        sendNextChunk(kTagRangeChunk);
    } else {
        if (asyncSocket_) asyncSocket_->writeData(ranges_headers_.front(), plat::Seconds(kWriteTimeout), kTagHead);
        httpResponse_->setOffset(ranges_.front().location);
        sendNextChunk(kTagPartChunk);
    }
}

// Writes the next chunk of the current body, or moves the reply on when the
// body (or the range) is complete. A file that ends before the length the
// head announced closes the connection: the reply cannot be completed.
void HTTPConnection::sendNextChunk(long tag) {
    if (!asyncSocket_ || !httpResponse_) return;
    uint64_t left = 0;
    const HTTPRange* range = nullptr;
    if (tag == kTagWholeChunk) {
        left = wholeRemaining_;
    } else {
        range = tag == kTagRangeChunk ? &ranges_.front() : &ranges_[static_cast<size_t>(rangeIndex_)];
        left = range->location + range->length - httpResponse_->offset();
    }
    if (left == 0) {
        if (tag == kTagPartChunk && static_cast<size_t>(++rangeIndex_) < ranges_.size()) {
            const HTTPRange& next = ranges_[static_cast<size_t>(rangeIndex_)];
            asyncSocket_->writeData(ranges_headers_[static_cast<size_t>(rangeIndex_)], plat::Seconds(kWriteTimeout),
                                    kTagHead);
            httpResponse_->setOffset(next.location);
            sendNextChunk(kTagPartChunk);
        } else if (tag == kTagPartChunk) {
            asyncSocket_->writeData("\r\n--" + ranges_boundry_ + "--\r\n", plat::Seconds(kWriteTimeout), kTagLastKept);
        } else {
            finishReply();
        }
        return;
    }
    uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(left, kChunkSize));
    std::string data = httpResponse_->readDataOfLength(want);
    if (data.empty()) {
        asyncSocket_->disconnect();
        return;
    }
    if (tag == kTagWholeChunk) wholeRemaining_ -= data.size();
    asyncSocket_->writeData(std::move(data), kNoTimeout, tag);
}

void HTTPConnection::socketDidWriteData(plat::net::AsyncSocket&, long tag) {
    switch (tag) {
        case kTagWholeChunk:
        case kTagRangeChunk:
        case kTagPartChunk:
            sendNextChunk(tag);
            break;
        case kTagLastKept:
            finishReply();
            break;
        case kTagClosing: {
            // Once its last write is out the connection only waits to close
            // and holds no place: a server that stopped accepting looks
            // again, on the next pass, when the close after writing has begun.
            std::weak_ptr<HTTPServer> weak = server_;
            plat::MainLoop::main().post([weak] {
                if (auto server = weak.lock()) server->updateListening();
            });
            break;
        }
        default:
            break;
    }
}

void HTTPConnection::finishReply() {
    httpResponse_.reset();
    ranges_.clear();
    ranges_headers_.clear();
    ranges_boundry_.clear();
    wholeRemaining_ = 0;
    request_ = HttpMessage::request();
    numHeaderLines_ = 0;
    headStarted_ = false;
    replying_ = false;
    readNextHeadLine();
    // Waiting now, the connection may give way to a client the server
    // stopped accepting for.
    if (auto server = this->server()) server->updateListening();
}

// ---- Error replies ----

namespace {

HttpMessage EmptyReply(int status, std::string version) {
    HttpMessage response = HttpMessage::response(status, std::move(version));
    response.setHeaderField("Content-Length", "0");
    return response;
}

}  // namespace

void HTTPConnection::handleVersionNotSupported(const std::optional<std::string>& version) {
    HttpMessage response = EmptyReply(505, version.value_or("HTTP/1.1"));
    writeHead(preprocessErrorResponse(response), kTagLastKept);
}

void HTTPConnection::handleAuthenticationFailed() {
    HttpMessage response = EmptyReply(401, "HTTP/1.1");
    if (useDigestAccessAuthentication()) addDigestAuthChallenge(response);
    else addBasicAuthChallenge(response);
    writeHead(preprocessErrorResponse(response), kTagLastKept);
}

void HTTPConnection::addDigestAuthChallenge(HttpMessage& response) {
    response.setHeaderField("WWW-Authenticate", "Digest realm=\"" + realm() + "\", qop=\"auth\", nonce=\"" +
                                                    generateNonce() + "\"");
}

void HTTPConnection::addBasicAuthChallenge(HttpMessage& response) {
    response.setHeaderField("WWW-Authenticate", "Basic realm=\"" + realm() + "\"");
}

void HTTPConnection::handleInvalidRequest(const std::string&) { replyRefusal(400); }

void HTTPConnection::handleUnknownMethod(const std::string&) {
    HttpMessage response = EmptyReply(405, "HTTP/1.1");
    writeHead(preprocessErrorResponse(response), kTagLastKept);
}

void HTTPConnection::handleResourceNotFound() {
    HttpMessage response = EmptyReply(404, "HTTP/1.1");
    writeHead(preprocessErrorResponse(response), kTagLastKept);
}

void HTTPConnection::handleServiceUnavailable() {
    HttpMessage response = EmptyReply(503, "HTTP/1.1");
    writeHead(preprocessErrorResponse(response), kTagLastKept);
}

void HTTPConnection::replyRefusal(int status, std::string_view text) {
    replying_ = true;
    cancelTimers();
    HttpMessage response = HttpMessage::response(status, "HTTP/1.1");
    response.setHeaderField("Content-Length", std::to_string(text.size()));
    if (!text.empty()) {
        response.setHeaderField("Content-Type", "text/plain; charset=utf-8");
        response.setHeaderField("Cache-Control", "no-store");
    }
    if (status == 429) response.setHeaderField("Retry-After", kBusyRetryAfter);
    writeHead(preprocessErrorResponse(response), kTagClosing);
    if (asyncSocket_) {
        if (!text.empty() && request_.method() != "HEAD")
            asyncSocket_->writeData(std::string(text), kNoTimeout, kTagClosing);
        asyncSocket_->disconnectAfterWriting();
    }
}

// ---- Closing replies ----

void HTTPConnection::sendRedirect(const std::string& target,
                                  const std::vector<std::pair<std::string, std::string>>& extra) {
    replying_ = true;
    cancelTimers();
    std::string body = "<html><body>You are being <a href=\"" + target + "\">redirected</a>.</body></html>";
    HttpMessage response = HttpMessage::response(302, "HTTP/1.1");
    response.setHeaderField("Content-Length", std::to_string(body.size()));
    response.setHeaderField("Content-Type", "text/html; charset=utf-8");
    response.setHeaderField("Location", target);
    for (const auto& [name, value] : extra) response.setHeaderField(name, value);
    addSecurityHeaders(response, false);
    writeHead(response.serialize(), kTagClosing);
    if (asyncSocket_) {
        asyncSocket_->writeData(std::move(body), kNoTimeout, kTagClosing);
        asyncSocket_->disconnectAfterWriting();
    }
}

void HTTPConnection::redirectoTo(const std::string& target) { sendRedirect(target, {}); }

void HTTPConnection::sendStringMimeType(const std::string& text, const std::optional<std::string>& mimeType) {
    replying_ = true;
    cancelTimers();
    HttpMessage response = HttpMessage::response(200, "HTTP/1.1");
    response.setHeaderField("Content-Length", std::to_string(text.size()));
    response.setHeaderField("Content-Type", mimeType.value_or("text/plain") + "; charset=utf-8");
    response.setHeaderField("Cache-Control", "private, max-age=0, must-revalidate");
    preprocessResponse(response);
    addSecurityHeaders(response, false);
    writeHead(response.serialize(), kTagClosing);
    if (asyncSocket_) {
        asyncSocket_->writeData(text, kNoTimeout, kTagClosing);
        asyncSocket_->disconnectAfterWriting();
    }
}

void HTTPConnection::replyBundlePage(const std::string& path, int status) {
    replying_ = true;
    cancelTimers();
    auto page = path.empty() ? std::nullopt : plat::fs::readFile(path, kMaxBundlePageBytes);
    if (!page) {
        replyRefusal(status == 200 ? 404 : status);
        return;
    }
    HttpMessage response = HttpMessage::response(status, "HTTP/1.1");
    response.setHeaderField("Content-Type", "text/html; charset=utf-8");
    response.setHeaderField("Content-Length", std::to_string(page->size()));
    response.setHeaderField("Cache-Control", "no-store");
    preprocessResponse(response);
    addSecurityHeaders(response, true);
    writeHead(response.serialize(), kTagClosing);
    if (asyncSocket_) {
        if (request_.method() != "HEAD") asyncSocket_->writeData(std::move(*page), kNoTimeout, kTagClosing);
        asyncSocket_->disconnectAfterWriting();
    }
}

}  // namespace ferrylink
