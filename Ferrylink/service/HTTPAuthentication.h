// What a connection needs to protect paths with a password and to speak
// TLS: the parser of the Authorization field, MD5 digests as hexadecimal
// text, the process-wide list of recently issued Digest nonces, and the TLS
// layer a connection puts between its socket and its requests. The
// transfer service's own connections use none of it; a connection class
// that turns protection or TLS on does. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Secret.h"
#include "net/AsyncSocket.h"

namespace ferrylink {

enum class AuthorizationScheme { None, Basic, Digest };

// One Authorization field, read without regard to the scheme's letter case.
struct HTTPAuthorization {
    AuthorizationScheme scheme = AuthorizationScheme::None;
    // Basic: the credentials text after the scheme, white space trimmed.
    std::string credentials;
    // Digest: the parameters, each as the client sent it (quotes and
    // backslash escapes removed); none when absent.
    std::optional<std::string> username;
    std::optional<std::string> realm;
    std::optional<std::string> nonce;
    std::optional<std::string> uri;
    std::optional<std::string> qop;
    std::optional<std::string> nc;
    std::optional<std::string> cnonce;
    std::optional<std::string> response;

    static HTTPAuthorization parse(std::string_view field);
};

// The Digest response (qop "auth") that a client knowing `password` sends
// with `a` for `method`: the MD5 text of "HA1:nonce:nc:cnonce:qop:HA2",
// where HA1 is that of "username:realm:password" and HA2 that of
// "method:uri", every parameter as the client sent it (absent ones empty).
std::string DigestResponse(const HTTPAuthorization& a, std::string_view method, const plat::Secret& password);

// MD5 of `bytes` as 32 lower-case hexadecimal digits.
std::string MD5Hex(std::string_view bytes);

// Equality of two texts in time that depends only on their lengths.
bool SameInConstantTime(std::string_view a, std::string_view b);

// The nonces any connection issued within the last kNonceLifetime seconds
// of the loop's clock, oldest first. Each leaves the list when its timer
// fires; beyond kMaxRecentNonces the oldest goes at once.
class RecentNonces {
public:
    static constexpr double kNonceLifetime = 300;
    static constexpr size_t kMaxRecentNonces = 1024;

    // A new random nonce, registered, with the timer that removes it.
    static std::string issue();
    // When `nonce` was issued (loop clock, seconds), if it is still listed
    // and not yet past its lifetime.
    static std::optional<double> issuedAt(std::string_view nonce);
    static void remove(std::string_view nonce);
    static size_t count();
    // The listed nonces, oldest first.
    static std::vector<std::string> list();
    // Whether a nonce issued at `issued` is past its lifetime now.
    static bool expired(double issued);
};

// The server's identity for TLS: its certificate chain (PEM, the server's
// own first) and its private key (PEM).
struct TLSIdentity {
    std::vector<std::string> certificates;
    plat::Secret privateKey;
};

// A TLS server layer over `identity`, accepting TLS 1.2 or later only;
// nullptr when the identity does not load (the key and certificate are
// never logged).
std::unique_ptr<plat::net::StreamLayer> MakeTLSServerLayer(const TLSIdentity& identity);

}  // namespace ferrylink
