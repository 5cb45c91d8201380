// The Authorization parser, MD5 text, the recent-nonce list on the main
// loop's timers, and the TLS server layer over memory BIOs.
#include "HTTPAuthentication.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <deque>

#include "core/Env.h"
#include "core/Runtime.h"
#include "net/HttpMessage.h"

namespace ferrylink {

namespace {

// Parses an Authorization field into HTTPAuthorization, computes the Digest response to compare
// with the client's, keeps the process-wide nonce list, and builds a TLS server layer that does no
// socket I/O of its own. Nonces sit in one static list, oldest first; issue() appends an entry and
// sets the timer that later removes it. MakeTLSServerLayer loads the identity, ties an SSL object
// to two memory BIOs and hands all three to TLSServerLayer. That layer takes the peer's bytes in
// receive() and returns decrypted text and bytes for the peer through its out parameters.
bool HasCaselessPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && plat::net::equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the Digest parameters "name=value" or name="quoted value", parted by
// commas. A parameter named twice keeps its first value; a quoted value
// left open ends the list.
void ParseDigestParameters(std::string_view text, HTTPAuthorization& out) {
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) ++at;
        size_t nameStart = at;
        while (at < text.size() && text[at] != '=' && text[at] != ',' && !IsSpace(text[at])) ++at;
        std::string_view name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsSpace(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') continue;  // a name without a value is skipped
        ++at;
        while (at < text.size() && IsSpace(text[at])) ++at;
        std::string value;
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                char c = text[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, so `a\"b` reads as a"b and the
                // inner quote does not end the value.
                if (c == '\\' && at < text.size()) c = text[at++];
                value += c;
            }
            if (!closed) return;
        } else {
            // An unquoted value may be empty: `uri=,` stores an empty text, which is distinct from
            // an absent parameter.
            size_t valueStart = at;
            while (at < text.size() && text[at] != ',' && !IsSpace(text[at])) ++at;
            value = std::string(text.substr(valueStart, at - valueStart));
        }
        std::optional<std::string>* slot = nullptr;
        struct Named {
            const char* name;
            std::optional<std::string> HTTPAuthorization::*member;
        };
        static const Named kNames[] = {
            {"username", &HTTPAuthorization::username}, {"realm", &HTTPAuthorization::realm},
            {"nonce", &HTTPAuthorization::nonce},       {"uri", &HTTPAuthorization::uri},
            {"qop", &HTTPAuthorization::qop},           {"nc", &HTTPAuthorization::nc},
            {"cnonce", &HTTPAuthorization::cnonce},     {"response", &HTTPAuthorization::response},
        };
        // A name outside the table leaves `slot` null, and its value is read but dropped.
        for (const Named& named : kNames)
            if (plat::net::equalsIgnoringCase(name, named.name)) slot = &(out.*named.member);
        if (slot && !*slot) *slot = std::move(value);
    }
}

struct NonceEntry {
    std::string nonce;
    double issued = 0;
};

// New entries go to the back, so the front is the oldest. Eviction and list() rely on that order.
struct NonceList {
    std::deque<NonceEntry> entries;
    bool registered = false;
};

NonceList& Nonces() {
    static NonceList list;
    if (!list.registered) {
        list.registered = true;
        // A test's nonces do not outlive it.
        plat::SingletonRegistry::add("recentNonces", [] {
            // `registered` is reset last: while it is still true, these calls to Nonces() do not
            // register the callback again. The next use after the reset does.
            Nonces().entries.clear();
            Nonces().registered = false;
        });
    }
    return list;
}

double LoopNow() { return plat::MainLoop::main().now().count(); }

}  // namespace

// A field with neither prefix comes back with scheme None and no parameters. The prefix includes
// the space, so a bare "Basic" is None too.
HTTPAuthorization HTTPAuthorization::parse(std::string_view field) {
    HTTPAuthorization out;
    if (HasCaselessPrefix(field, "Basic ")) {
        out.scheme = AuthorizationScheme::Basic;
        out.credentials = std::string(plat::net::trimHttpSpace(field.substr(6)));
    } else if (HasCaselessPrefix(field, "Digest ")) {
        out.scheme = AuthorizationScheme::Digest;
        ParseDigestParameters(field.substr(7), out);
    }
    return out;
}

std::string MD5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The steps stop at the first failure, a null context included; the free below accepts null.
    bool done = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1 &&
                EVP_DigestUpdate(context, bytes.data(), bytes.size()) == 1 &&
                EVP_DigestFinal_ex(context, digest, &length) == 1;
    EVP_MD_CTX_free(context);
    // Failure gives an empty text, never a partial digest.
    if (!done) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF gives 10 and 15, hence "af".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string DigestResponse(const HTTPAuthorization& a, std::string_view method, const plat::Secret& password) {
    // The one text that holds the password is wiped once hashed.
    std::string text;
    // The whole size is reserved up front, the 2 being the colons, so that appending never
    // reallocates and leaves an unwiped copy of the password in freed memory. Anything added to
    // this text must be counted here.
    text.reserve(a.username.value_or("").size() + a.realm.value_or("").size() + password.size() + 2);
    text.append(a.username.value_or("")).append(":").append(a.realm.value_or("")).append(":");
    text.append(password.reveal());
    std::string ha1 = MD5Hex(text);
    // OPENSSL_cleanse is used because the compiler may drop an ordinary clearing of memory that is
    // not read again.
    OPENSSL_cleanse(text.data(), text.size());
    std::string ha2 = MD5Hex(std::string(method) + ":" + a.uri.value_or(""));
    return MD5Hex(ha1 + ":" + a.nonce.value_or("") + ":" + a.nc.value_or("") + ":" + a.cnonce.value_or("") + ":" +
                  a.qop.value_or("") + ":" + ha2);
}

bool SameInConstantTime(std::string_view a, std::string_view b) {
    // Differing lengths return at once, so the length is not hidden; CRYPTO_memcmp needs equal
    // sizes.
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RecentNonces::issue() {
    NonceList& list = Nonces();
    std::string nonce = plat::net::newUuidString();
    list.entries.push_back({nonce, LoopNow()});
    // Every 401 issues one: a flood of them cannot grow the list for ever.
    while (list.entries.size() > kMaxRecentNonces) list.entries.pop_front();
    // The callback holds its own copy of the nonce. If the entry was evicted or removed earlier,
    // the timer finds nothing to erase.
    plat::MainLoop::main().after(plat::Seconds(kNonceLifetime), [nonce] { RecentNonces::remove(nonce); });
    return nonce;
}

std::optional<double> RecentNonces::issuedAt(std::string_view nonce) {
    for (const NonceEntry& entry : Nonces().entries)
        if (entry.nonce == nonce) {
            // The age is checked here as well, so a late timer does not prolong a nonce. One
            // issued at 100 is refused from 400 on, even if still listed.
            if (expired(entry.issued)) return std::nullopt;
            return entry.issued;
        }
    return std::nullopt;
}

// `nonce` must not view a text inside the list, because remove_if moves entries while it is still
// comparing. An unknown nonce changes nothing.
void RecentNonces::remove(std::string_view nonce) {
    auto& entries = Nonces().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const NonceEntry& entry) { return entry.nonce == nonce; }),
                  entries.end());
}

// Counts entries as they stand, including one past its lifetime whose timer has not yet fired.
size_t RecentNonces::count() { return Nonces().entries.size(); }

std::vector<std::string> RecentNonces::list() {
    std::vector<std::string> out;
    for (const NonceEntry& entry : Nonces().entries) out.push_back(entry.nonce);
    return out;
}

bool RecentNonces::expired(double issued) { return LoopNow() - issued >= kNonceLifetime; }

// ---- TLS ----

namespace {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Ciphertext from the peer enters through m_in, and whatever OpenSSL wants sent gathers in m_out
// until collect() moves it to the caller. A failure is final: both public calls then return false.
class TLSServerLayer final : public plat::net::StreamLayer {
public:
    explicit TLSServerLayer(std::unique_ptr<SSL, SslFree> ssl, BIO* in, BIO* out)
        : m_ssl(std::move(ssl)), m_in(in), m_out(out) {}

    // True with `plain` still empty is normal, during the handshake or when a record is
    // incomplete. `toPeer` may hold bytes even when the result is false, such as an alert.
    bool receive(std::string_view bytes, std::string& plain, std::string& toPeer) override {
        if (m_failed) return false;
        if (!bytes.empty() && BIO_write(m_in, bytes.data(), static_cast<int>(bytes.size())) <= 0) return fail();
        if (!SSL_is_init_finished(m_ssl.get())) {
            int result = SSL_do_handshake(m_ssl.get());
            if (result != 1) {
                int error = SSL_get_error(m_ssl.get(), result);
                collect(toPeer);  // an alert for the peer, or the handshake's next flight
                // The handshake needs more bytes from the client; the next receive() resumes it.
                if (error == SSL_ERROR_WANT_READ) return true;
                return fail();
            }
            // Writes asked for before the handshake ended go out now.
            if (!m_held.empty()) {
                std::string held = std::move(m_held);
                // A moved-from string has an unspecified value, so it is emptied explicitly.
                m_held.clear();
                if (!encrypt(held)) return fail();
            }
        }
        char buffer[16384];
        // Reads until OpenSSL has nothing more to give: one call may bring several records, or
        // application data right behind the end of the handshake.
        for (;;) {
            int n = SSL_read(m_ssl.get(), buffer, sizeof buffer);
            if (n > 0) {
                plain.append(buffer, static_cast<size_t>(n));
                continue;
            }
            int error = SSL_get_error(m_ssl.get(), n);
            if (error == SSL_ERROR_WANT_READ) break;
            if (error == SSL_ERROR_ZERO_RETURN) break;  // the peer's close notice
            collect(toPeer);
            return fail();
        }
        collect(toPeer);
        return true;
    }

    bool send(std::string_view plain, std::string& toPeer) override {
        if (m_failed) return false;
        if (!SSL_is_init_finished(m_ssl.get())) {
            // Nothing is put in `toPeer` yet; receive() encrypts the held text, in order, once the
            // handshake completes.
            m_held.append(plain);
            return true;
        }
        if (!encrypt(plain)) return fail();
        collect(toPeer);
        return true;
    }

private:
    bool encrypt(std::string_view plain) {
        while (!plain.empty()) {
            // SSL_write takes an int length, so long text goes in pieces of at most 1048576 bytes:
            // 2500000 bytes are offered as 1048576, 1048576 and 402848. Empty text makes no call
            // at all.
            int chunk = static_cast<int>(std::min<size_t>(plain.size(), 1 << 20));
            int n = SSL_write(m_ssl.get(), plain.data(), chunk);
            if (n <= 0) return false;
            plain.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    void collect(std::string& toPeer) {
        char buffer[16384];
        int n;
        while ((n = BIO_read(m_out, buffer, sizeof buffer)) > 0) toPeer.append(buffer, static_cast<size_t>(n));
    }
    bool fail() {
        m_failed = true;
        // SSL_get_error also looks at the thread's error queue, so entries left here could distort
        // the result for another connection on this thread.
        ERR_clear_error();
        return false;
    }

    std::unique_ptr<SSL, SslFree> m_ssl;
    BIO* m_in;   // owned by m_ssl
    BIO* m_out;  // owned by m_ssl
    std::string m_held;
    bool m_failed = false;
};

}  // namespace

std::unique_ptr<plat::net::StreamLayer> MakeTLSServerLayer(const TLSIdentity& identity) {
    if (identity.certificates.empty() || identity.privateKey.empty()) return nullptr;
    std::unique_ptr<SSL_CTX, SslContextFree> context(SSL_CTX_new(TLS_server_method()));
    if (!context) return nullptr;
    // Older protocol versions are refused, whatever the system allows.
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    bool loaded = true;
    for (size_t i = 0; i < identity.certificates.size() && loaded; ++i) {
        const std::string& pem = identity.certificates[i];
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
        // The BIO reads `pem` in place without copying it. One certificate is read per entry, so
        // each link of the chain needs its own string.
        X509* certificate = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
        if (!certificate) {
            loaded = false;
        } else if (i == 0) {
            // The context takes its own reference here, so ours is released either way, unlike for
            // the chain certificates below.
            loaded = SSL_CTX_use_certificate(context.get(), certificate) == 1;
            X509_free(certificate);
        } else if (SSL_CTX_add_extra_chain_cert(context.get(), certificate) != 1) {  // takes it on success
            X509_free(certificate);
            loaded = false;
        }
    }
    if (loaded) {
        std::string_view key = identity.privateKey.reveal();
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(key.data(), static_cast<int>(key.size())));
        EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
        // The last check refuses a key that does not belong to the server certificate, which is
        // why the certificates are loaded first.
        loaded = pkey && SSL_CTX_use_PrivateKey(context.get(), pkey) == 1 &&
                 SSL_CTX_check_private_key(context.get()) == 1;
        EVP_PKEY_free(pkey);
    }
    if (!loaded) {
        ERR_clear_error();
        return nullptr;
    }
    // The SSL object keeps its own reference to the context, so `context` may be released when
    // this function returns.
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!ssl || !in || !out) {
        // The SSL object does not own the BIOs yet, so both are freed by hand; BIO_free accepts
        // null.
        BIO_free(in);
        BIO_free(out);
        return nullptr;
    }
    // An empty memory BIO means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    BIO_set_mem_eof_return(out, -1);
    // Ownership of both BIOs passes to the SSL object here. The layer's raw pointers stay valid as
    // long as its m_ssl does.
    SSL_set_bio(ssl.get(), in, out);
    // Sets the server role, which SSL_do_handshake needs to know before its first call.
    SSL_set_accept_state(ssl.get());
    return std::make_unique<TLSServerLayer>(std::move(ssl), in, out);
}

}  // namespace ferrylink
