// The listening side of the transfer service: it listens on one IPv4
// address (the one its screen shows, or the one it is told), turns every
// accepted connection into an HTTPConnection that it keeps until the
// connection reports its end, announces the service when a type is set and
// the environment allows it, and prepares the folder its built-in pages are
// served from. It also keeps the owner's one-time access code and the
// cookies that code has granted. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Notify.h"
#include "core/Runtime.h"
#include "net/AsyncSocket.h"
#include "net/ServiceAnnouncer.h"
#include "net/TcpListener.h"

namespace ferrylink {

class HTTPConnection;
class HTTPServer;
class WebFileResourceDelegate;

// Makes the connection object for an accepted socket (the server's
// connection class).
using ConnectionClass =
    std::function<std::shared_ptr<HTTPConnection>(std::shared_ptr<plat::net::AsyncSocket>, std::shared_ptr<HTTPServer>)>;

// Posted (object: the server) when too many wrong access codes stopped it.
inline constexpr const char* kFerrylinkAccessLocked = "FerrylinkAccessLocked";
// Posted by a connection (object: the connection) when its socket has closed.
inline constexpr const char* kHTTPConnectionDidDie = "HTTPConnectionDidDie";
// Posted when a request head with a Content-Length completes; the length is
// the integer under kNotificationValueKey of the user info.
inline constexpr const char* kFileLength = "FileLength";
inline constexpr const char* kNotificationValueKey = "value";
// Posted before the first chunk of a body and after each (the fraction
// received, a double holding a single-precision value, under
// kNotificationValueKey).
inline constexpr const char* kUploadingProgress = "UploadingProgress";
// Posted when an upload's part header is read (its file name, a string
// under kNotificationValueKey).
inline constexpr const char* kUploadingStarted = "UploadingStarted";

class HTTPServer : public plat::Object {
public:
    // Connections served at once. At the cap a new client takes the place
    // of the one that has waited longest for a request (idle, or with a
    // head that is slow to come), once it has waited a while; until then,
    // and while every connection is busy, the listener pauses and new
    // clients wait in the kernel's backlog. A connection whose last reply is
    // out and that only reads out what its client still sends before it
    // closes (HTTPConnection::isClosing) holds no place: of those at most
    // kMaxClosingConnections stay, the oldest going first past that.
    static constexpr size_t kMaxConnections = 16;
    static constexpr size_t kMaxClosingConnections = 4 * kMaxConnections;
    // Connections reading an upload's body at once: of one client (one
    // access grant), and of all together. An upload past either is refused
    // (429) before its body, so that uploads always leave places to the
    // other requests.
    static constexpr size_t kMaxUploadsPerClient = 4;
    static constexpr size_t kMaxUploads = kMaxConnections / 2;
    // Wrong access codes after which the server stops.
    static constexpr int kMaxWrongCodes = 5;
    // The largest body a request may announce.
    static constexpr uint64_t kMaxBodyLimit = 2147483647;
    // The cookie that carries a granted access.
    static constexpr const char* kAccessCookieName = "FerrylinkAccess";

    static std::shared_ptr<HTTPServer> init();
    ~HTTPServer() override;
    // Stops listening and drops every connection without hearing of their end.
    void teardown();

    std::weak_ptr<plat::Object> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<plat::Object> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebFileResourceDelegate> fileResourceDelegate() const { return fileResourceDelegate_.lock(); }
    void setFileResourceDelegate(std::weak_ptr<WebFileResourceDelegate> delegate) {
        fileResourceDelegate_ = std::move(delegate);
    }
    const std::optional<std::string>& documentRoot() const { return documentRoot_; }
    void setDocumentRoot(std::optional<std::string> root);
    const ConnectionClass& connectionClass() const { return connectionClass_; }
    void setConnectionClass(ConnectionClass make) { connectionClass_ = std::move(make); }
    const std::string& domain() const { return domain_; }
    void setDomain(std::string domain);
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> type);
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::optional<std::string>& serverfile() const { return serverfile_; }
    void setServerfile(std::optional<std::string> file);
    uint16_t port() const { return port_; }
    void setPort(uint16_t port) { port_ = port; }
    const std::optional<plat::net::TxtRecord>& TXTRecordDictionary() const { return txtRecordDictionary_; }
    void setTXTRecordDictionary(std::optional<plat::net::TxtRecord> txt);
    const std::vector<std::shared_ptr<HTTPConnection>>& connections() const { return connections_; }

    // Listens on the bind address (or the address hostName gives) at `port`;
    // false, with `error` set and `port` unchanged, when there is no address
    // or the port cannot be had.
    bool start(std::string* error);
    bool stop();
    // The service address: the first up, non-loopback IPv4 interface address,
    // wireless interfaces first; nullopt when there is none.
    std::optional<std::string> hostName() const;
    int32_t numberOfHTTPConnections() const { return static_cast<int32_t>(connections_.size()); }
    // The connections that hold a place: all but those only closing.
    size_t liveConnections() const;
    // Links the sandbox's tmp/Web to the bundle's Web folder and makes it
    // the document root.
    void setupBuiltInDocroot();
    void connectionDidDie(const plat::Notification& notification);
    // Listens while there is room, or a connection that can give way for a
    // new client; pauses the listener otherwise.
    void updateListening();
    // The listener's report of an accepted socket.
    void onSocketDidAcceptNewSocket(std::shared_ptr<plat::net::AsyncSocket> socket);

    // The address to listen on instead of hostName's (tests and development
    // bind 127.0.0.1); nullopt returns to hostName's.
    const std::optional<std::string>& bindAddress() const { return bindAddress_; }
    void setBindAddress(std::optional<std::string> address) { bindAddress_ = std::move(address); }
    // The address the server listens on (or would check the Host field
    // against before it listens): the bind address, else the last started one.
    std::string listenAddress() const;
    // The host name the service is announced under ("reader-pc.local")
    // while it is announced; nullopt otherwise.
    std::optional<std::string> announcedHostName() const;
    // Whether a request's Host field names this service: the address it
    // listens on or, while it is announced, the announced host name, each
    // with ":" and the port (letter case aside). Any other name, one a page
    // of another origin made point here among them, does not.
    bool admitsHost(std::string_view host) const;
    // The body a request may announce at most (at most kMaxBodyLimit).
    uint64_t bodyLimit() const { return bodyLimit_; }
    void setBodyLimit(uint64_t limit) { bodyLimit_ = std::min(limit, kMaxBodyLimit); }

    // The owner's access code: 8 characters without look-alikes. Setting one
    // forgets the wrong tries; an empty code admits nobody new.
    static std::string makeAccessCode();
    void setAccessCode(std::string code);
    bool hasAccessCode() const { return !accessCode_.empty(); }
    // The granted cookie value one of the request's cookies is (compared in
    // constant time); nullopt when none is.
    std::optional<std::string> grantedCookie(std::string_view cookieHeader) const;
    bool cookieGrantsAccess(std::string_view cookieHeader) const { return grantedCookie(cookieHeader).has_value(); }
    // Redeems a code: the value of a new access cookie when it is the
    // owner's code (which is then spent), nullopt otherwise. The
    // kMaxWrongCodes-th wrong code stops the server, forgets every grant and
    // posts kFerrylinkAccessLocked; tries while no code is set (spent, or
    // none given) do not count. The connection `asking` (when it is one of
    // the server's) outlives the stop, so that it can answer its request.
    std::optional<std::string> redeemAccessCode(std::string_view code, const HTTPConnection* asking = nullptr);
    bool isLockedOut() const { return lockedOut_; }

    // The folder (0700) uploads are written into until the screen moves
    // them: the sandbox's tmp/ferrylink. Emptied when the server starts.
    static std::string uploadFolder();
    // The free space a body must leave in the upload folder, beyond its
    // length, or it is refused with 507 unread.
    static constexpr uint64_t kUploadReserve = 64ull << 20;

    // The bundle's web folder, its access page and the page that says the
    // service stopped after too many wrong codes (empty when the bundle is
    // missing).
    static std::string builtInWebFolder();
    static std::string accessPagePath();
    static std::string stoppedPagePath();

private:
    HTTPServer() = default;
    void lockOut(const HTTPConnection* asking);

    std::shared_ptr<plat::net::TcpListener> listeningSocket_;
    std::weak_ptr<plat::Object> delegate_;
    std::weak_ptr<WebFileResourceDelegate> fileResourceDelegate_;
    std::optional<std::string> documentRoot_;
    ConnectionClass connectionClass_;
    std::shared_ptr<plat::net::ServiceAnnouncer> netService_;
    std::string domain_ = "local.";
    std::optional<std::string> type_;
    std::string name_;
    std::optional<std::string> serverfile_;
    uint16_t port_ = 0;
    std::optional<plat::net::TxtRecord> txtRecordDictionary_;
    std::vector<std::shared_ptr<HTTPConnection>> connections_;

    plat::ObserverToken didDieObserver_;
    std::optional<std::string> bindAddress_;
    std::string startedAddress_;
    uint64_t bodyLimit_ = kMaxBodyLimit;
    std::string accessCode_;
    int wrongCodes_ = 0;
    bool lockedOut_ = false;
    std::vector<std::string> grantedCookies_;
    bool tornDown_ = false;
    // Runs updateListening when a waiting connection comes to be one that can give way.
    plat::TimerId listenCheck_ = 0;
};

}  // namespace ferrylink
