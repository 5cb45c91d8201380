// One accepted connection of the transfer service. It reads each request
// head line by line within hard limits (a request line past them is answered
// 414, a field line or a head past them 431), admits only requests that
// carry the server's Host and a granted access cookie, reads a body at a
// minimum rate after its first seconds, chooses the one reply of each
// request, and writes file replies whole or by byte ranges in chunks, one
// at a time. A kept-alive reply leads to the next request on the same
// socket; when the socket closes the connection posts HTTPConnectionDidDie
// and the server drops it.
//
// An upload (a multipart POST to the file routes) that ends without being
// stored, whether refused before its body, by the receiver or by the
// screen, slower than the minimum rate or cut off, is posted once as
// kUploadingFailed, and the browser, where it can still hear, gets the
// refusal's status with its sentence. One refused only for the uploads its
// client already sends (429) is told to come again and not posted. Main
// thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HTTPAuthentication.h"
#include "UploadReceiver.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Value.h"
#include "net/AsyncSocket.h"
#include "net/HttpMessage.h"

namespace ferrylink {

class FileResource;
class HTTPServer;

// Socket read and write tags.
enum HTTPTag : long {
    kTagRequestLine = 15,   // one line of a request head
    kTagRequestBody = 16,   // a chunk of a body that is not multipart
    kTagMultipartHead = 17, // the first chunk of a multipart body
    kTagMultipartBody = 18, // every later chunk of a multipart body
    kTagHead = 25,          // a head that a body follows, or a part head
    kTagWholeChunk = 26,    // a chunk of a whole-file body
    kTagRangeChunk = 28,    // a chunk of a single-range body
    kTagPartChunk = 29,     // a chunk of a multi-range body
    kTagLastKept = 30,      // the last write of a reply that keeps the connection
    kTagClosing = 45,       // a write of a reply after which the connection closes
};

// A byte range: start and length.
struct HTTPRange {
    uint64_t location = 0;
    uint64_t length = 0;
    friend bool operator==(const HTTPRange&, const HTTPRange&) = default;
};

class HTTPConnection : public plat::net::AsyncSocketDelegate, public std::enable_shared_from_this<HTTPConnection> {
public:
    // Limits on the loop's clock (seconds).
    static constexpr double kIdleTimeout = 60;      // no byte of a next request
    static constexpr double kHeadTimeout = 30;      // a head unfinished after its first byte
    // A body may come at any rate for its first kBodyGrace seconds; after
    // them each kRateWindow seconds must bring kMinBodyRate bytes a second
    // on average, or it is refused (408) and the connection closes.
    static constexpr double kBodyGrace = 10;
    static constexpr double kRateWindow = 10;
    static constexpr uint64_t kMinBodyRate = 1024;
    static constexpr double kWriteTimeout = 30;     // a head, part head or closing line not out
    static constexpr double kStallTimeout = 60;     // a reply of which not one byte goes out
    static constexpr size_t kMaxHeadLine = 8190;    // bytes of one head line with its CR LF
    static constexpr int kMaxHeadLines = 100;       // lines before the head's end
    static constexpr uint32_t kChunkSize = 524288;  // bytes of one body chunk
    static constexpr size_t kBodyReadSize = 8190;   // bytes of one request-body read
    static constexpr double kGiveWayAfter = 2;      // waiting for a request this long, a place may go
    static constexpr uint64_t kMaxFormBody = 65536; // bytes of a body that is not a multipart upload

    // Becomes the socket's delegate and asks for the first head line.
    static std::shared_ptr<HTTPConnection> initWithSocketForServer(std::shared_ptr<plat::net::AsyncSocket> socket,
                                                                   std::shared_ptr<HTTPServer> server);
    ~HTTPConnection() override;
    // Posts HTTPConnectionDidDie with this connection as its object.
    void die();

    // Socket callbacks.
    bool socketWillConnect(plat::net::AsyncSocket& socket);
    void socketDidReadData(plat::net::AsyncSocket& socket, std::string data, long tag) override;
    void socketDidWriteData(plat::net::AsyncSocket& socket, long tag) override;
    void socketDidReceiveBytes(plat::net::AsyncSocket& socket) override;
    void socketWillDisconnectWithError(plat::net::AsyncSocket& socket, int error) override;
    void socketDidDisconnect(plat::net::AsyncSocket& socket) override;

    // Request side.
    void replyToHTTPRequest();
    bool parseRangeRequestWithContentLength(std::string_view value, uint64_t contentLength);
    std::string dateAsString(plat::Date date) const;

    // The form values of the current request: the upload's field with its
    // file name and "tmpfilename" with its whole file, or the URL-encoded
    // pairs. Emptied when each head completes.
    const std::map<std::string, std::string>& params() const { return params_; }
    // The body parsers, by read tag (16, 17, 18).
    void parsePostBody(std::string_view chunk);
    void handleMultipartHeader(std::string_view chunk);
    void handleMultipartBody(std::string_view data);
    const UploadReceiver& upload() const { return upload_; }
    // Refuses the current request's upload: posts kUploadingFailed (once,
    // for an upload) and answers `status` (0: the failure's own) with `text`
    // (empty: the failure's own sentence), then closes.
    void refuseUpload(UploadFailure failure, const std::string& text = {}, int status = 0);
    // The screen stored the current request's upload: no failure follows.
    void uploadWasStored() { uploadReported_ = true; }
    // Whether the connection is reading the body of an upload.
    bool isReadingUpload() const { return readingUpload_; }
    // The access grant (the cookie's value) the last admitted request carried.
    const std::string& client() const { return client_; }
    // The bytes of a multipart body being read that are still to come (0
    // when none is read).
    uint64_t uploadBytesToCome() const;
    const plat::net::HttpMessage& request() const { return request_; }
    const std::optional<std::string>& serverfile() const { return serverfile_; }
    void setServerfile(std::optional<std::string> file) { serverfile_ = std::move(file); }
    const std::optional<std::string>& userAgent() const { return userAgent_; }
    const std::vector<HTTPRange>& ranges() const { return ranges_; }
    // Whether the connection may be closed to make room for a new client:
    // it has waited kGiveWayAfter seconds or more for a request or for the
    // rest of its head; never while a body is read or a reply goes out.
    bool canGiveWay() const;
    // Its last reply is out and the socket only reads out what the client
    // still sends before it closes (a few seconds at most).
    bool isClosing() const;
    // Waiting for a request or the rest of its head, for however long.
    bool isWaitingForRequest() const;
    // Since when the connection has been waiting for its request (loop time).
    plat::Seconds waitingSince() const { return waitingSince_; }

    // Protection and TLS hooks. These answers keep every path open and the
    // service on plain HTTP; a connection class that protects paths or
    // speaks TLS gives others.
    virtual bool isSecureServer() const { return false; }
    // The identity TLS is spoken with (none: no TLS).
    virtual std::optional<TLSIdentity> sslIdentityAndCertificates() const { return std::nullopt; }
    // `path` is the one routing uses: no query, and a file route's name in
    // lower case ("/FILES.x/a" is asked as "/files/a").
    virtual bool isPasswordProtected(const std::string& path) const { return false; }
    virtual bool useDigestAccessAuthentication() const { return true; }
    virtual std::string realm() const { return "Ferrylink"; }
    // The password of `user` (none: the user is unknown).
    virtual std::optional<plat::Secret> passwordForUser(const std::string& user) const { return std::nullopt; }

    // Whether the current request carries valid credentials: Digest while
    // useDigestAccessAuthentication answers yes, else Basic, which is taken
    // only over TLS. A Digest nonce count is used up even when the response
    // then turns out wrong.
    bool isAuthenticated();
    virtual void addDigestAuthChallenge(plat::net::HttpMessage& response);
    virtual void addBasicAuthChallenge(plat::net::HttpMessage& response);
    // A new nonce, listed in RecentNonces for its lifetime.
    std::string generateNonce() { return RecentNonces::issue(); }
    static void removeRecentNonce(const std::string& nonce) { RecentNonces::remove(nonce); }
    // The nonces any connection issued within their lifetime, oldest first.
    static std::vector<std::string> recentNonces() { return RecentNonces::list(); }
    // Whether this connection speaks TLS.
    bool isSecure() const { return secure_; }
    // The Digest nonce this connection has taken from a client, and the
    // count last accepted with it.
    const std::optional<std::string>& nonce() const { return nonce_; }
    int32_t lastNC() const { return lastNC_; }

    // Reply side.
    std::optional<std::string> filePathForURI(const std::string& path) const;
    std::unique_ptr<plat::net::FileResponse> httpResponseForURI(const std::string& path) const;
    // Sends the file whole or by the request's byte ranges (404 when it is
    // missing or empty); with `attachmentName` the browser is told to save
    // it under that name rather than show it.
    void handleResponseMethod(std::unique_ptr<plat::net::FileResponse> response, const std::string& method,
                              const std::optional<std::string>& attachmentName = std::nullopt);
    plat::net::HttpMessage prepareUniRangeResponse(uint64_t contentLength);
    plat::net::HttpMessage prepareMultiRangeResponse(uint64_t contentLength);
    std::string preprocessResponse(plat::net::HttpMessage& response);
    std::string preprocessErrorResponse(plat::net::HttpMessage& response);
    void handleVersionNotSupported(const std::optional<std::string>& version);
    void handleAuthenticationFailed();
    void handleInvalidRequest(const std::string& data);
    void handleUnknownMethod(const std::string& method);
    void handleResourceNotFound();
    void handleServiceUnavailable();
    void redirectoTo(const std::string& target);
    void sendStringMimeType(const std::string& text, const std::optional<std::string>& mimeType);

protected:
    HTTPConnection(std::shared_ptr<plat::net::AsyncSocket> socket, std::shared_ptr<HTTPServer> server);
    void start();
    // A request body: `data` none asks for the first chunk. The body is read
    // in chunks and set aside; replyToHTTPRequest runs once all of it is in.
    virtual void handleHTTPRequestBody(const std::string* data, long tag);
    // Whether the file routes take the request: when they do, a new
    // FileResource with the server's file-resource delegate has answered it.
    virtual bool routeToFileResource();

    std::shared_ptr<plat::net::AsyncSocket> socket() const { return asyncSocket_; }
    std::shared_ptr<HTTPServer> server() const { return server_.lock(); }

private:
    bool isDigestAuthenticated(const HTTPAuthorization& authorization);
    bool isBasicAuthenticated(const HTTPAuthorization& authorization) const;
    std::string protectionPath() const;
    // False, with the 401 sent, when a protected path lacks credentials.
    bool passesProtection();
    void readNextHeadLine();
    void headDidComplete();
    bool admitRequest();
    // Whether the request whose head just came is an upload.
    bool isUploadRequest() const;
    // Posts kUploadingFailed for the current upload, once.
    void reportUploadFailure(UploadFailure failure);
    // The minimum rate of the body being read: the grace, then each window.
    void startBodyRate();
    void armRateCheck(double seconds);
    void checkBodyRate();
    // A page of the bundle's web folder with `status`, then the close; a
    // missing page gives the status alone.
    void replyBundlePage(const std::string& path, int status);
    // An error reply with `text` as its body (none when empty), then the close.
    void replyRefusal(int status, std::string_view text = {});
    void sendRedirect(const std::string& target, const std::vector<std::pair<std::string, std::string>>& extra);
    void writeHead(const std::string& head, long tag);
    void finishReply();
    void sendNextChunk(long tag);
    void addSecurityHeaders(plat::net::HttpMessage& response, bool page);
    void armTimer(plat::TimerId& timer, double seconds);
    void cancelTimer(plat::TimerId& timer);
    void cancelTimers();

    std::shared_ptr<plat::net::AsyncSocket> asyncSocket_;
    std::weak_ptr<HTTPServer> server_;
    plat::net::HttpMessage request_ = plat::net::HttpMessage::request();
    std::map<std::string, std::string> params_;
    UploadReceiver upload_;
    int32_t bodyReadCount_ = 0;
    int32_t bodyLength_ = 0;
    int32_t numHeaderLines_ = 0;
    std::optional<std::string> userAgent_;
    std::unique_ptr<plat::net::FileResponse> httpResponse_;
    // The routes' resource of the current request, kept until the next.
    std::unique_ptr<FileResource> resource_;
    std::optional<std::string> serverfile_;
    std::vector<HTTPRange> ranges_;
    std::vector<std::string> ranges_headers_;
    std::string ranges_boundry_;
    int32_t rangeIndex_ = 0;

    // The bytes the current whole-file reply still owes.
    uint64_t wholeRemaining_ = 0;
    bool headStarted_ = false;
    plat::Seconds waitingSince_{0};
    bool replying_ = false;
    plat::TimerId idleTimer_ = 0;
    plat::TimerId headTimer_ = 0;
    plat::TimerId rateTimer_ = 0;
    bool rateGraceOver_ = false;
    uint64_t rateWindowStart_ = 0;  // the socket's received bytes when the window began

    // The current request is an upload; its failure or its storing has been
    // told; its body is being read.
    bool uploadRequest_ = false;
    bool uploadReported_ = false;
    bool readingUpload_ = false;
    std::string client_;

    std::optional<std::string> nonce_;
    double nonceIssued_ = 0;  // loop clock, when nonce_ was issued
    int32_t lastNC_ = 0;
    bool secure_ = false;
};

}  // namespace ferrylink
