// The server: listening, accepting, the connection list, the announcement,
// the built-in document root and the access code.
#include "HTTPServer.h"

#include <cerrno>

#include "HTTPConnection.h"
#include "core/Env.h"
#include "core/Files.h"
#include "net/HttpMessage.h"
#include "net/Interfaces.h"

namespace ferrylink {

namespace {

// Characters of an access code: no 0/O, 1/I/L look-alikes.
constexpr std::string_view kAccessCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr size_t kAccessCodeLength = 8;
// Grants kept; the oldest goes first.
constexpr size_t kMaxGrantedCookies = 16;

// Compares without stopping at the first difference.
bool SameBytesConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::shared_ptr<HTTPServer> HTTPServer::init() {
    std::shared_ptr<HTTPServer> server(new HTTPServer());
    server->listeningSocket_ = plat::net::TcpListener::create();
    server->connectionClass_ = [](std::shared_ptr<plat::net::AsyncSocket> socket, std::shared_ptr<HTTPServer> owner) {
        return HTTPConnection::initWithSocketForServer(std::move(socket), std::move(owner));
    };
    std::weak_ptr<HTTPServer> weak = server;
    server->didDieObserver_ = plat::ObserverToken(plat::NotificationCenter::defaultCenter().addObserver(
        kHTTPConnectionDidDie, nullptr, [weak](const plat::Notification& notification) {
            if (auto self = weak.lock()) self->connectionDidDie(notification);
        }));
    return server;
}

HTTPServer::~HTTPServer() { teardown(); }

void HTTPServer::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    didDieObserver_ = plat::ObserverToken();
    stop();
}

void HTTPServer::setDocumentRoot(std::optional<std::string> root) {
    if (documentRoot_ != root) documentRoot_ = std::move(root);
}

void HTTPServer::setDomain(std::string domain) {
    if (domain_ != domain) domain_ = std::move(domain);
}

void HTTPServer::setType(std::optional<std::string> type) {
    if (type_ != type) type_ = std::move(type);
}

void HTTPServer::setName(std::string name) {
    if (name_ != name) name_ = std::move(name);
}

void HTTPServer::setServerfile(std::optional<std::string> file) {
    if (serverfile_ != file) serverfile_ = std::move(file);
}

void HTTPServer::setTXTRecordDictionary(std::optional<plat::net::TxtRecord> txt) {
    if (txtRecordDictionary_ == txt) return;
    txtRecordDictionary_ = std::move(txt);
    if (netService_ && txtRecordDictionary_) netService_->updateTxtRecord(*txtRecordDictionary_);
}

std::optional<std::string> HTTPServer::hostName() const {
    auto list = plat::net::interfaces();
    if (!list) return std::nullopt;
    return plat::net::serviceAddress(*list);
}

std::string HTTPServer::listenAddress() const {
    if (bindAddress_) return *bindAddress_;
    return startedAddress_;
}

std::optional<std::string> HTTPServer::announcedHostName() const {
    if (!netService_ || !netService_->isPublished()) return std::nullopt;
    return netService_->hostName();
}

bool HTTPServer::admitsHost(std::string_view host) const {
    std::string port(1, ':');
    port += std::to_string(port_);
    const std::string address = listenAddress();
    if (!address.empty() && plat::net::equalsIgnoringCase(host, address + port)) return true;
    auto name = announcedHostName();
    return name && !name->empty() && plat::net::equalsIgnoringCase(host, *name + port);
}

bool HTTPServer::start(std::string* error) {
    PLAT_ASSERT_MAIN();
    if (listeningSocket_->isListening()) {
        if (error) *error = "the server is already listening";
        return false;
    }
    std::optional<std::string> address = bindAddress_ ? bindAddress_ : hostName();
    if (!address) {
        if (error) *error = "no network interface with an IPv4 address is up";
        return false;
    }
    std::weak_ptr<HTTPServer> weak = std::static_pointer_cast<HTTPServer>(shared_from_this());
    if (!listeningSocket_->listen({*address}, port_,
                                  [weak](std::shared_ptr<plat::net::AsyncSocket> socket) {
                                      if (auto self = weak.lock()) self->onSocketDidAcceptNewSocket(std::move(socket));
                                  },
                                  error))
        return false;
    port_ = listeningSocket_->port();
    startedAddress_ = *address;
    // Files of uploads an earlier run never finished.
    std::string uploads = uploadFolder();
    plat::fs::removeTree(uploads);
    plat::fs::createDirectories(uploads, 0700);
    if (type_) {
        netService_ = plat::net::ServiceAnnouncer::create();
        // A failed announcement leaves the service serving by address.
        netService_->publish(domain_, *type_, name_, port_, txtRecordDictionary_.value_or(plat::net::TxtRecord()));
    }
    return true;
}

bool HTTPServer::stop() {
    if (listenCheck_) plat::MainLoop::main().invalidate(listenCheck_);
    listenCheck_ = 0;
    if (netService_) {
        netService_->stop();
        netService_.reset();
    }
    listeningSocket_->close();
    // Each connection detaches from its socket as it goes, so none reports its end.
    std::vector<std::shared_ptr<HTTPConnection>> dropped;
    dropped.swap(connections_);
    dropped.clear();
    return true;
}

void HTTPServer::onSocketDidAcceptNewSocket(std::shared_ptr<plat::net::AsyncSocket> socket) {
    auto self = std::static_pointer_cast<HTTPServer>(shared_from_this());
    auto connection = connectionClass_(std::move(socket), self);
    if (!connection) return;
    connection->setServerfile(serverfile_);
    HTTPConnection* added = connection.get();
    connections_.push_back(std::move(connection));
    if (liveConnections() > kMaxConnections) {
        // Idle or slow clients cannot hold every place: the one that has
        // waited longest for its request goes, dropped as a stopped server
        // drops its connections (it does not report its end).
        auto victim = connections_.end();
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->get() == added || (*it)->isClosing() || !(*it)->canGiveWay()) continue;
            if (victim == connections_.end() || (*it)->waitingSince() < (*victim)->waitingSince()) victim = it;
        }
        if (victim != connections_.end()) connections_.erase(victim);
    }
    updateListening();
}

size_t HTTPServer::liveConnections() const {
    return static_cast<size_t>(std::count_if(connections_.begin(), connections_.end(),
                                             [](const std::shared_ptr<HTTPConnection>& c) { return !c->isClosing(); }));
}

void HTTPServer::updateListening() {
    // Past their own bound the oldest of those only closing go, their
    // replies out: nobody can make the service keep sockets without end.
    while (connections_.size() - liveConnections() > kMaxClosingConnections) {
        auto oldest = std::find_if(connections_.begin(), connections_.end(),
                                   [](const std::shared_ptr<HTTPConnection>& c) { return c->isClosing(); });
        connections_.erase(oldest);
    }
    auto& loop = plat::MainLoop::main();
    if (listenCheck_) loop.invalidate(listenCheck_);
    listenCheck_ = 0;
    if (!listeningSocket_->isListening()) return;
    bool room = liveConnections() < kMaxConnections ||
                std::any_of(connections_.begin(), connections_.end(), [](const std::shared_ptr<HTTPConnection>& c) {
                    return !c->isClosing() && c->canGiveWay();
                });
    listeningSocket_->setPaused(!room);
    if (room) return;
    // Full: look again when the longest-waiting connection may give way.
    std::optional<plat::Seconds> first;
    for (const auto& c : connections_)
        if (c->isWaitingForRequest() && (!first || c->waitingSince() < *first)) first = c->waitingSince();
    if (!first) return;
    plat::Seconds wait = *first + plat::Seconds(HTTPConnection::kGiveWayAfter) - loop.now();
    std::weak_ptr<HTTPServer> weak = std::static_pointer_cast<HTTPServer>(shared_from_this());
    listenCheck_ = loop.timer(std::max(wait, plat::Seconds(0.01)), false, [weak](plat::TimerId) {
        if (auto self = weak.lock()) {
            self->listenCheck_ = 0;
            self->updateListening();
        }
    });
}

void HTTPServer::connectionDidDie(const plat::Notification& notification) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->get() != notification.object) continue;
        // The notice comes from inside the dying connection's own callback:
        // the last reference goes on the next pass of the loop.
        std::shared_ptr<HTTPConnection> dying = std::move(*it);
        connections_.erase(it);
        plat::MainLoop::main().post([dying]() mutable { dying.reset(); });
        break;
    }
    updateListening();
}

std::string HTTPServer::uploadFolder() { return plat::fs::join(plat::Sandbox::current().tmp(), "ferrylink"); }

std::string HTTPServer::builtInWebFolder() {
    auto bundle = plat::Bundle::named("FerrylinkResources");
    if (!bundle) return std::string();
    return plat::fs::join(bundle->resourcePath(), "Web");
}

std::string HTTPServer::accessPagePath() {
    std::string web = builtInWebFolder();
    return web.empty() ? web : plat::fs::join(web, "access.html");
}

std::string HTTPServer::stoppedPagePath() {
    std::string web = builtInWebFolder();
    return web.empty() ? web : plat::fs::join(web, "stopped.html");
}

void HTTPServer::setupBuiltInDocroot() {
    const std::string& home = plat::Env::current().home;
    if (home.empty()) return;
    std::string webPath = plat::fs::join(home, "tmp/Web");
    // Only a link or an empty folder is replaced: a folder with files in it,
    // or a file, stays, and then nothing is served from there.
    if (plat::fs::isSymlink(webPath) ||
        (plat::fs::isDirectory(webPath) && plat::fs::listDirectory(webPath).empty()))
        plat::fs::remove(webPath);
    std::string target = builtInWebFolder();
    plat::fs::createDirectories(plat::fs::parent(webPath), 0700);
    if (!target.empty()) plat::fs::symlink(target, webPath);
    if (plat::fs::isSymlink(webPath)) setDocumentRoot(webPath);
}

std::string HTTPServer::makeAccessCode() {
    std::string code;
    // Rejection sampling keeps every character equally likely.
    const size_t limit = 256 - 256 % kAccessCodeAlphabet.size();
    while (code.size() < kAccessCodeLength) {
        for (unsigned char b : plat::net::randomBytes(16)) {
            if (b >= limit) continue;
            code += kAccessCodeAlphabet[b % kAccessCodeAlphabet.size()];
            if (code.size() == kAccessCodeLength) break;
        }
    }
    return code;
}

void HTTPServer::setAccessCode(std::string code) {
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    accessCode_ = std::move(code);
    wrongCodes_ = 0;
    lockedOut_ = false;
}

std::optional<std::string> HTTPServer::grantedCookie(std::string_view header) const {
    const std::string* granted = nullptr;
    while (!header.empty()) {
        size_t end = header.find(';');
        std::string_view pair = plat::net::trimHttpSpace(header.substr(0, end));
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        size_t equals = pair.find('=');
        if (equals == std::string_view::npos || plat::net::trimHttpSpace(pair.substr(0, equals)) != kAccessCookieName) continue;
        std::string_view value = plat::net::trimHttpSpace(pair.substr(equals + 1));
        for (const std::string& cookie : grantedCookies_)
            if (SameBytesConstantTime(value, cookie)) granted = &cookie;
    }
    if (!granted) return std::nullopt;
    return *granted;
}

std::optional<std::string> HTTPServer::redeemAccessCode(std::string_view code, const HTTPConnection* asking) {
    if (lockedOut_) return std::nullopt;
    std::string given(code);
    for (char& c : given)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!accessCode_.empty() && SameBytesConstantTime(given, accessCode_)) {
        accessCode_.clear();  // spent
        wrongCodes_ = 0;
        static const char kHex[] = "0123456789abcdef";
        std::string cookie;
        for (unsigned char b : plat::net::randomBytes(16)) {
            cookie += kHex[b >> 4];
            cookie += kHex[b & 15];
        }
        if (grantedCookies_.size() >= kMaxGrantedCookies) grantedCookies_.erase(grantedCookies_.begin());
        grantedCookies_.push_back(cookie);
        return cookie;
    }
    // Once the code is spent there is nothing left to guess: a try then is
    // refused without counting, so that nobody on the network can stop the
    // service under the browser that got in.
    if (accessCode_.empty()) return std::nullopt;
    if (++wrongCodes_ >= kMaxWrongCodes) lockOut(asking);
    return std::nullopt;
}

void HTTPServer::lockOut(const HTTPConnection* asking) {
    lockedOut_ = true;
    accessCode_.clear();
    grantedCookies_.clear();
    auto keep = shared_from_this();
    std::shared_ptr<HTTPConnection> spared;
    for (const auto& connection : connections_)
        if (connection.get() == asking) spared = connection;
    stop();
    // Kept until it reports its end, after its answer is out; nothing
    // listens, so no other connection comes.
    if (spared) connections_.push_back(std::move(spared));
    plat::NotificationCenter::defaultCenter().post(kFerrylinkAccessLocked, this);
}

}  // namespace ferrylink
