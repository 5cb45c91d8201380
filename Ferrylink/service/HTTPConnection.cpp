// A connection's request side: creation and end, reading a head line by
// line, admitting the request (Host and access), the body, choosing the
// reply, byte ranges and the Date text.
#include "HTTPConnection.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <climits>

#include "FileResource.h"
#include "HTTPServer.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "core/Text.h"

namespace ferrylink {

using plat::net::AsyncSocket;
using plat::net::HttpMessage;

namespace {

// The value of `name` in a query ("a=1&code=X"), undecoded; nullopt when absent.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return std::string(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<HTTPConnection> HTTPConnection::initWithSocketForServer(std::shared_ptr<AsyncSocket> socket,
                                                                        std::shared_ptr<HTTPServer> server) {
    std::shared_ptr<HTTPConnection> connection(new HTTPConnection(std::move(socket), std::move(server)));
    connection->start();
    return connection;
}

HTTPConnection::HTTPConnection(std::shared_ptr<AsyncSocket> socket, std::shared_ptr<HTTPServer> server)
    : asyncSocket_(std::move(socket)), server_(server), upload_(HTTPServer::uploadFolder()) {}

void HTTPConnection::start() {
    if (!asyncSocket_) return;
    asyncSocket_->setDelegate(weak_from_this());
    // Body chunks have no time-out, so a slow browser only slows its
    // download; one that stops reading altogether loses the connection.
    asyncSocket_->setStallTimeout(plat::Seconds(kStallTimeout));
    socketWillConnect(*asyncSocket_);
    readNextHeadLine();
}

HTTPConnection::~HTTPConnection() {
    cancelTimers();
    if (asyncSocket_) {
        // Detached first: a connection that is dropped does not report its end.
        asyncSocket_->clearDelegate();
        asyncSocket_->disconnect();
    }
}

void HTTPConnection::die() { plat::NotificationCenter::defaultCenter().post(kHTTPConnectionDidDie, this); }

bool HTTPConnection::socketWillConnect(AsyncSocket& socket) {
    if (!isSecureServer()) return true;
    auto identity = sslIdentityAndCertificates();
    if (!identity || identity->certificates.empty()) return true;
    auto layer = MakeTLSServerLayer(*identity);
    if (!layer) {
        // A connection that was to speak TLS never falls back to plain HTTP.
        socket.disconnect();
        return true;
    }
    socket.setStreamLayer(std::move(layer));
    secure_ = true;
    return true;
}

void HTTPConnection::socketWillDisconnectWithError(AsyncSocket&, int) {}

void HTTPConnection::socketDidDisconnect(AsyncSocket&) {
    cancelTimers();
    if (readingUpload_) reportUploadFailure(UploadFailure::CutOff);
    // A body cut off leaves no file behind.
    upload_.reset();
    die();
}

void HTTPConnection::armTimer(plat::TimerId& timer, double seconds) {
    cancelTimer(timer);
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    plat::TimerId* slot = &timer;
    timer = plat::MainLoop::main().timer(plat::Seconds(seconds), false, [weak, slot](plat::TimerId) {
        auto self = weak.lock();
        if (!self) return;
        *slot = 0;
        // A client too slow or silent for too long loses its connection.
        if (self->asyncSocket_) self->asyncSocket_->disconnect();
    });
}

void HTTPConnection::cancelTimer(plat::TimerId& timer) {
    if (timer) plat::MainLoop::main().invalidate(timer);
    timer = 0;
}

void HTTPConnection::cancelTimers() {
    cancelTimer(idleTimer_);
    cancelTimer(headTimer_);
    cancelTimer(rateTimer_);
}

void HTTPConnection::readNextHeadLine() {
    if (!asyncSocket_) return;
    if (numHeaderLines_ == 0 && !headStarted_) {
        armTimer(idleTimer_, kIdleTimeout);
        waitingSince_ = plat::MainLoop::main().now();
    }
    // A line past the limit comes whole, so that it can be answered.
    asyncSocket_->readToData("\r\n", plat::Seconds(-1), kMaxHeadLine, kTagRequestLine,
                             AsyncSocket::AtMaxLength::Deliver);
}

void HTTPConnection::startBodyRate() {
    rateGraceOver_ = false;
    armRateCheck(kBodyGrace);
}

void HTTPConnection::armRateCheck(double seconds) {
    cancelTimer(rateTimer_);
    std::weak_ptr<HTTPConnection> weak = weak_from_this();
    rateTimer_ = plat::MainLoop::main().timer(plat::Seconds(seconds), false, [weak](plat::TimerId) {
        if (auto self = weak.lock()) {
            self->rateTimer_ = 0;
            self->checkBodyRate();
        }
    });
}

void HTTPConnection::checkBodyRate() {
    if (!asyncSocket_) return;
    const uint64_t received = asyncSocket_->receivedBytes();
    if (rateGraceOver_ && received - rateWindowStart_ < kMinBodyRate * static_cast<uint64_t>(kRateWindow)) {
        if (uploadRequest_) refuseUpload(UploadFailure::TooSlow);
        else replyRefusal(408);
        return;
    }
    rateGraceOver_ = true;
    rateWindowStart_ = received;
    armRateCheck(kRateWindow);
}

void HTTPConnection::socketDidReceiveBytes(AsyncSocket&) {
    if (replying_) return;
    if (!request_.isHeaderComplete() && !headStarted_) {
        headStarted_ = true;
        cancelTimer(idleTimer_);
        armTimer(headTimer_, kHeadTimeout);
    }
}

void HTTPConnection::socketDidReadData(AsyncSocket& socket, std::string data, long tag) {
    if (request_.isHeaderComplete()) {
        handleHTTPRequestBody(&data, tag);
        return;
    }
    if (!headStarted_) {
        // The line was already here when the read was issued.
        headStarted_ = true;
        cancelTimer(idleTimer_);
        armTimer(headTimer_, kHeadTimeout);
    }
    if (!data.ends_with("\r\n")) {
        // kMaxHeadLine bytes without the line's end: the request line holds
        // a target too long, or a field line is.
        replyRefusal(request_.hasRequestLine() ? 431 : 414);
        return;
    }
    if (!request_.appendBytes(data)) {
        cancelTimer(headTimer_);
        handleInvalidRequest(data);
        return;
    }
    if (!request_.isHeaderComplete()) {
        if (++numHeaderLines_ > kMaxHeadLines) {
            replyRefusal(431);
            return;
        }
        readNextHeadLine();
        return;
    }
    headDidComplete();
}

uint64_t HTTPConnection::uploadBytesToCome() const {
    if (upload_.requestBoundry().empty() || bodyReadCount_ >= bodyLength_) return 0;
    return static_cast<uint64_t>(bodyLength_ - bodyReadCount_);
}

bool HTTPConnection::isWaitingForRequest() const {
    return asyncSocket_ && !replying_ && !request_.isHeaderComplete();
}

bool HTTPConnection::isClosing() const {
    return asyncSocket_ && !asyncSocket_->isConnected() && !asyncSocket_->isClosed() &&
           asyncSocket_->pendingWriteBytes() == 0;
}

bool HTTPConnection::canGiveWay() const {
    // A client that has just connected or been answered is sending its
    // request: only one that has been slow for a while gives way.
    return isWaitingForRequest() && plat::MainLoop::main().now() - waitingSince_ >= plat::Seconds(kGiveWayAfter);
}

bool HTTPConnection::isUploadRequest() const {
    if (request_.method() != "POST" || !FileResource::canHandle(request_)) return false;
    auto type = request_.headerField("Content-Type");
    return type && MultipartDelimiter(*type);
}

void HTTPConnection::reportUploadFailure(UploadFailure failure) {
    readingUpload_ = false;
    if (!uploadRequest_ || uploadReported_) return;
    uploadReported_ = true;
    auto info = std::make_shared<plat::Dict>();
    info->set(kNotificationValueKey, plat::Value(plat::str::fromUtf8(upload_.fileName().value_or(""))));
    info->set(kUploadFailureReasonKey, plat::Value(plat::str::fromUtf8(UploadFailureKey(failure))));
    plat::NotificationCenter::defaultCenter().post(kUploadingFailed, nullptr, info);
}

void HTTPConnection::refuseUpload(UploadFailure failure, const std::string& text, int status) {
    reportUploadFailure(failure);
    replyRefusal(status ? status : UploadFailureStatus(failure),
                 text.empty() ? UploadFailureText(failure, upload_.fileName().value_or("")) : text);
}

void HTTPConnection::headDidComplete() {
    cancelTimer(headTimer_);
    cancelTimer(idleTimer_);
    // No longer one that could give way: the server may have to stop accepting.
    if (auto server = this->server()) server->updateListening();
    // Nothing of an earlier request's form or upload is taken for this one's.
    bodyLength_ = 0;
    params_.clear();
    upload_.reset();
    uploadRequest_ = false;
    uploadReported_ = false;
    readingUpload_ = false;
    if (!admitRequest()) return;
    if (!userAgent_) userAgent_ = request_.headerField("User-Agent");
    uploadRequest_ = isUploadRequest();
    auto refuse = [this](int status, UploadFailure failure) {
        if (uploadRequest_) refuseUpload(failure, {}, status);
        else replyRefusal(status);
    };
    // Bodies are read only with a plain length within the owner's limit;
    // anything else is refused before a body byte is read.
    if (request_.headerFieldCount("Transfer-Encoding") > 0) {
        refuse(411, UploadFailure::Malformed);
        return;
    }
    size_t lengths = request_.headerFieldCount("Content-Length");
    if (lengths > 0) {
        auto value = lengths == 1 ? plat::net::parsePlainDecimal(*request_.headerField("Content-Length"))
                                  : std::nullopt;
        if (!value) {
            refuse(400, UploadFailure::Malformed);
            return;
        }
        auto server = this->server();
        if (!server || *value > server->bodyLimit()) {
            refuse(413, UploadFailure::TooLarge);
            return;
        }
        // A body that is not a multipart upload is a form whose pairs are
        // all kept in memory: only a small one is read.
        auto type = request_.headerField("Content-Type");
        if (*value > kMaxFormBody && !(type && MultipartDelimiter(*type))) {
            replyRefusal(413);
            return;
        }
        // One client holds at most kMaxUploadsPerClient connections with an
        // upload body, and all together at most kMaxUploads, so that
        // uploads, however slow, leave places to every other request. An
        // upload refused for that is told to come again and is no failure:
        // nothing of it was received, and the reader's screen hears nothing.
        if (uploadRequest_ && *value > 0) {
            size_t mine = 0, all = 0;
            for (const auto& other : server->connections()) {
                if (other.get() == this || !other->isReadingUpload()) continue;
                ++all;
                if (other->client() == client_) ++mine;
            }
            if (mine >= HTTPServer::kMaxUploadsPerClient || all >= HTTPServer::kMaxUploads) {
                replyRefusal(UploadFailureStatus(UploadFailure::Busy), UploadFailureText(UploadFailure::Busy, ""));
                return;
            }
        }
        bodyLength_ = static_cast<int32_t>(*value);
        bodyReadCount_ = 0;
        auto info = std::make_shared<plat::Dict>();
        info->set(kNotificationValueKey, plat::Value(static_cast<int64_t>(bodyLength_)));
        plat::NotificationCenter::defaultCenter().post(kFileLength, nullptr, info);
    }
    if (bodyLength_ == 0) replyToHTTPRequest();
    else handleHTTPRequestBody(nullptr, kTagRequestLine);
}

bool HTTPConnection::admitRequest() {
    auto server = this->server();
    if (!server) {
        if (asyncSocket_) asyncSocket_->disconnect();
        return false;
    }
    // Only the names the service is reached by: a page of another origin
    // that made its name point here (DNS rebinding) names another Host.
    auto host = request_.headerField("Host");
    if (request_.headerFieldCount("Host") != 1 || !server->admitsHost(plat::net::trimHttpSpace(*host))) {
        replyRefusal(403);
        return false;
    }
    for (const auto& [name, value] : request_.headerFields()) {
        if (!plat::net::equalsIgnoringCase(name, "Cookie")) continue;
        if (auto grant = server->grantedCookie(value)) {
            client_ = std::move(*grant);
            return true;
        }
    }

    const std::string& method = request_.method();
    if (request_.path() == "/" && (method == "GET" || method == "HEAD")) {
        if (auto given = QueryValue(request_.query(), "code")) {
            auto decoded = plat::net::percentDecode(*given);
            auto cookie = server->redeemAccessCode(decoded ? *decoded : std::string("\x01"), this);
            if (cookie) {
                sendRedirect("/", {{"Set-Cookie", std::string(HTTPServer::kAccessCookieName) + "=" + *cookie +
                                                      "; HttpOnly; SameSite=Strict; Path=/"}});
            } else if (server->isLockedOut()) {
                // The try that stopped the service hears why.
                replyBundlePage(HTTPServer::stoppedPagePath(), 503);
            } else {
                replyBundlePage(HTTPServer::accessPagePath(), 403);
            }
            return false;
        }
        replyBundlePage(HTTPServer::accessPagePath(), 200);
        return false;
    }
    replyRefusal(403);
    return false;
}

void HTTPConnection::handleHTTPRequestBody(const std::string* data, long tag) {
    if (!asyncSocket_ || bodyLength_ <= 0) return;
    long nextTag = kTagRequestBody;
    if (!data) {
        auto type = request_.headerField("Content-Type");
        if (auto delimiter = type ? MultipartDelimiter(*type) : std::nullopt) {
            std::string folder = HTTPServer::uploadFolder();
            plat::fs::createDirectories(folder, 0700);
            // An upload that would fill the disk is refused before a byte is
            // read; what the uploads already running are still to write
            // counts as taken, so that together they keep the reserve too.
            uint64_t promised = 0;
            if (auto server = this->server())
                for (const auto& other : server->connections())
                    if (other.get() != this) promised += other->uploadBytesToCome();
            struct statvfs space {};
            if (::statvfs(folder.c_str(), &space) != 0 ||
                static_cast<uint64_t>(space.f_bavail) * space.f_frsize <=
                    static_cast<uint64_t>(bodyLength_) + promised + HTTPServer::kUploadReserve) {
                if (uploadRequest_) refuseUpload(UploadFailure::NoSpace);
                else replyRefusal(507);
                return;
            }
            upload_.begin(std::move(*delimiter));
            nextTag = kTagMultipartHead;
        }
        readingUpload_ = uploadRequest_;
        startBodyRate();
    } else {
        switch (tag) {
        case kTagRequestBody: parsePostBody(*data); break;
        case kTagMultipartHead:
            handleMultipartHeader(*data);
            nextTag = kTagMultipartBody;
            break;
        case kTagMultipartBody:
            handleMultipartBody(*data);
            nextTag = kTagMultipartBody;
            break;
        default: break;
        }
        bodyReadCount_ += static_cast<int32_t>(data->size());
    }
    int32_t remaining = bodyLength_ - bodyReadCount_;
    float progress = static_cast<float>(1.0 - (remaining * 1.0 / bodyLength_));
    auto info = std::make_shared<plat::Dict>();
    info->set(kNotificationValueKey, plat::Value(static_cast<double>(progress)));
    plat::NotificationCenter::defaultCenter().post(kUploadingProgress, nullptr, info);
    if (!asyncSocket_) return;
    if (remaining <= 0) {
        cancelTimer(rateTimer_);
        readingUpload_ = false;
        // Only a part whose delimiter came is handed on as an upload.
        upload_.finish(params_);
        auto self = shared_from_this();
        replyToHTTPRequest();
        // An upload the routes neither stored nor refused (a version or a
        // route that never reached them) was not stored all the same.
        if (uploadRequest_ && !uploadReported_)
            reportUploadFailure(upload_.failure().value_or(UploadFailure::NotStored));
        // A file the routes did not move into place goes.
        upload_.reset();
        return;
    }
    asyncSocket_->readToLength(std::min(kBodyReadSize, static_cast<size_t>(remaining)), plat::Seconds(-1), nextTag);
}

void HTTPConnection::parsePostBody(std::string_view chunk) { ParseFormBody(chunk, params_); }

void HTTPConnection::handleMultipartHeader(std::string_view chunk) {
    upload_.handleMultipartHeader(chunk, params_, userAgent_, [](const std::string& name) {
        auto info = std::make_shared<plat::Dict>();
        info->set(kNotificationValueKey, plat::Value(plat::str::fromUtf8(name)));
        plat::NotificationCenter::defaultCenter().post(kUploadingStarted, nullptr, info);
    });
}

void HTTPConnection::handleMultipartBody(std::string_view data) { upload_.handleMultipartBody(data); }

void HTTPConnection::replyToHTTPRequest() {
    replying_ = true;
    cancelTimers();
    const auto& version = request_.version();
    if (!version || *version != "HTTP/1.1") {
        handleVersionNotSupported(version);
        return;
    }
    bool routed = FileResource::canHandle(request_);
    if (routed && !passesProtection()) return;
    if (routeToFileResource()) return;
    const std::string& method = request_.method();
    if (method != "GET" && method != "HEAD") {
        handleUnknownMethod(method);
        return;
    }
    if (!routed && !passesProtection()) return;
    handleResponseMethod(httpResponseForURI(request_.target()), method);
}

bool HTTPConnection::passesProtection() {
    if (!isPasswordProtected(protectionPath()) || isAuthenticated()) return true;
    handleAuthenticationFailed();
    return false;
}

std::string HTTPConnection::protectionPath() const {
    std::string path = request_.path();
    if (!FileResource::canHandle(request_)) {
        // The document root serves a path with its "." and ".." segments,
        // repeated slashes and a missing leading slash folded away:
        // protection is asked about the folded path, so "/x/../private/a",
        // "//private/a" or "private/a" is judged as "/private/a". A closing
        // slash stays (it serves the folder's file).
        std::string folded = plat::fs::standardize("/" + path);
        if (!path.empty() && path.back() == '/' && folded != "/") folded += '/';
        return folded;
    }
    // The routes take "/Files.json/x" as "/files/x", and read the route
    // after the first slash whatever precedes it ("x/files/a" is "/files/a"):
    // protection is asked about the same path, so no spelling of a route
    // slips past it.
    size_t routeStart = path.find('/') + 1;
    size_t routeEnd = path.find('/', routeStart);
    std::string route =
        path.substr(routeStart, routeEnd == std::string::npos ? std::string::npos : routeEnd - routeStart);
    route = route.substr(0, route.find('.'));
    for (char& c : route)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return "/" + route + (routeEnd == std::string::npos ? std::string() : path.substr(routeEnd));
}

bool HTTPConnection::isAuthenticated() {
    auto field = request_.headerField("Authorization");
    if (!field) return false;
    HTTPAuthorization authorization = HTTPAuthorization::parse(*field);
    if (useDigestAccessAuthentication()) return isDigestAuthenticated(authorization);
    return isBasicAuthenticated(authorization);
}

bool HTTPConnection::isDigestAuthenticated(const HTTPAuthorization& a) {
    if (a.scheme != AuthorizationScheme::Digest || !a.username) return false;
    auto password = passwordForUser(*a.username);
    if (!password || password->empty()) return false;
    // The realm the client hashed must be this one: a response made for
    // another realm is not a proof for this.
    if (!a.realm || *a.realm != realm()) return false;
    if (!a.uri || *a.uri != request_.target()) return false;
    if (!a.nonce) return false;
    if (nonce_ && *a.nonce == *nonce_) {
        // An adopted nonce ages as a listed one does.
        if (RecentNonces::expired(nonceIssued_)) return false;
    } else if (auto issued = RecentNonces::issuedAt(*a.nonce)) {
        nonce_ = *a.nonce;
        nonceIssued_ = *issued;
        lastNC_ = 0;
    } else {
        return false;
    }
    // The count: up to eight hexadecimal digits within the signed 32-bit
    // range; anything else reads as 0, which is never above lastNC.
    int64_t count = 0;
    if (a.nc && !a.nc->empty() && a.nc->size() <= 8) {
        for (char c : *a.nc) {
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                count = 0;
                break;
            }
            count = count * 16 + digit;
        }
        if (count > INT32_MAX) count = 0;
    }
    if (count <= lastNC_) return false;
    lastNC_ = static_cast<int32_t>(count);
    if (!a.response) return false;
    std::string expected = DigestResponse(a, request_.method(), *password);
    return SameInConstantTime(expected, *a.response);
}

bool HTTPConnection::isBasicAuthenticated(const HTTPAuthorization& a) const {
    // A Basic password travels as it is typed: only TLS keeps it private.
    if (!secure_ || a.scheme != AuthorizationScheme::Basic) return false;
    auto decoded = plat::codec::base64Decode(a.credentials);
    if (!decoded || !plat::net::isValidUtf8(*decoded)) return false;
    plat::Secret credentials(*decoded);
    std::fill(decoded->begin(), decoded->end(), '\0');
    std::string_view text = credentials.reveal();
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    auto password = passwordForUser(std::string(text.substr(0, colon)));
    if (!password || password->empty()) return false;
    return password->equals(plat::Secret(text.substr(colon + 1)));
}

bool HTTPConnection::routeToFileResource() {
    if (!FileResource::canHandle(request_)) return false;
    auto server = this->server();
    resource_ = FileResource::initWithConnection(*this);
    if (server) resource_->setDelegate(server->fileResourceDelegate());
    resource_->handleRequest();
    return true;
}

bool HTTPConnection::parseRangeRequestWithContentLength(std::string_view value, uint64_t contentLength) {
    size_t equals = value.find('=');
    if (equals == std::string_view::npos) return false;
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                                 text.front() == '\n'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                                 text.back() == '\n'))
            text.remove_suffix(1);
        return text;
    };
    std::string_view unit = trim(value.substr(0, equals));
    std::string_view set = trim(value.substr(equals + 1));
    if (!plat::net::equalsIgnoringCase(unit, "bytes")) return false;

    std::vector<std::string_view> rangeTexts;
    for (;;) {
        size_t comma = set.find(',');
        rangeTexts.push_back(set.substr(0, comma));
        if (comma == std::string_view::npos) break;
        set = set.substr(comma + 1);
    }
    ranges_.clear();
    ranges_.reserve(rangeTexts.size());
    rangeIndex_ = 0;
    const uint64_t length = contentLength;
    for (std::string_view rangeText : rangeTexts) {
        size_t dash = rangeText.find('-');
        if (dash == std::string_view::npos) {
            auto n = plat::net::parseUnsignedDecimal(rangeText);
            if (!n || *n >= length) return false;
            ranges_.push_back({*n, 1});
            continue;
        }
        auto first = plat::net::parseUnsignedDecimal(rangeText.substr(0, dash));
        auto last = plat::net::parseUnsignedDecimal(rangeText.substr(dash + 1));
        if (!first && !last) return false;
        if (!first) {
            if (*last == 0 || *last > length) return false;
            ranges_.push_back({length - *last, *last});
        } else if (!last) {
            if (*first >= length) return false;
            ranges_.push_back({*first, length - *first});
        } else {
            if (*first > *last || *first >= length) return false;
            uint64_t end = std::min(*last, length - 1);
            ranges_.push_back({*first, end - *first + 1});
        }
    }
    for (size_t i = 0; i < ranges_.size(); ++i)
        for (size_t j = i + 1; j < ranges_.size(); ++j) {
            const HTTPRange& a = ranges_[i];
            const HTTPRange& b = ranges_[j];
            if (a.location < b.location + b.length && b.location < a.location + a.length) return false;
        }
    return true;
}

std::string HTTPConnection::dateAsString(plat::Date date) const { return plat::DateFormat::rfc1123(date); }

}  // namespace ferrylink
