/*
 * Makes, wraps and reopens the random content key of a document and derives the document key from
 * it. On creation the content key is encrypted once under the owner's key and once under the
 * user's, and both copies are joined into a key text. On opening, the copy that the selector names
 * is decrypted again. Both paths then meet: the access inputs are digested with MD5, and that
 * digest followed by the content key is digested into the document key. The steps hand results to
 * each other through member buffers, so their order matters and Init must come first. A second
 * implementation succeeds without producing anything.
 */
#include "drux/security/XSLCKEncryptor.h"

#include "foundation/ColorValue.h"
#include "crypto/XSLCrypto.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XSLSecret.h"

#include <cstdlib>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Length of the content key and also of each wrapped copy: counter mode adds no padding, so 32
// bytes go in and 32 come out.
constexpr int32_t kCKContentKeyLength = 32;
constexpr int32_t kCKMD5Length = 16;
constexpr int32_t kCKSHA1Length = 20;

// The IV of every key wrap: sixteen zero bytes.
const uint8_t kCKZeroIV[16] = {};

// Swaps the general result 1 for a code that tells which step of the caller failed. Any other
// code, 0 included, passes through, so a more precise code from the step itself is kept.
int CKSiteOf(int rc, int site)
{
    return rc == 1 ? site : rc;
}

// Frees a buffer the crypto facade handed out, wiped first.
void CKFreeFacadeBuffer(unsigned char* bytes, int length)
{
    // Facade buffers go back through free, while the Base64 buffers in this file are released with
    // delete[]; the two must not be mixed.
    if (bytes != nullptr && length > 0)
        XSLWipe(bytes, static_cast<size_t>(length));
    std::free(bytes);
}

// Decodes one Base64 half of a key text into a wrapped-key buffer, which
// must come out at exactly 32 bytes: a key text the writer made always
// does, and anything else is a damaged (or hostile) part.
bool CKDecodeWrappedHalf(const char* text, int32_t length, uint8_t* out, int32_t* outLength)
{
    unsigned char* decoded = nullptr;
    int decodedLength = 0;
    const int rc = CXPLBase64().Decode(text, length, &decoded, &decodedLength);
    // The length test also guards the copy below, which takes a fixed 32 bytes. On failure out and
    // outLength stay as they were.
    const bool ok = rc == CXPLBase64::kOK && decodedLength == kCKContentKeyLength;
    if (ok) {
        std::memcpy(out, decoded, kCKContentKeyLength);
        *outLength = kCKContentKeyLength;
    }
    delete[] decoded;
    return ok;
}

}  // namespace

CXSLStdCKEncryptor::~CXSLStdCKEncryptor()
{
    Clear();
    XSLWipe(m_documentID, sizeof m_documentID);
    delete m_digester;
}

// Wipes what one Create or Open run leaves behind. The document ID, the digester and the hash
// binding stay, so one Init serves several runs.
void CXSLStdCKEncryptor::Clear()
{
    XSLWipe(m_keyText, sizeof m_keyText);
    XSLWipe(m_documentKey, sizeof m_documentKey);
    XSLWipe(m_contentKey, sizeof m_contentKey);
    XSLWipe(m_ownerWrappedKey, sizeof m_ownerWrappedKey);
    XSLWipe(m_userWrappedKey, sizeof m_userWrappedKey);
    XSLWipe(m_inputsDigest, sizeof m_inputsDigest);
    m_keyTextLength = 0;
    m_documentKeyLength = 0;
    m_contentKeyLength = 0;
    m_ownerWrappedLength = 0;
    m_userWrappedLength = 0;
    m_inputsDigestLength = 0;
}

// Must succeed before a key is created or opened, since DigestInputs fails while there is no
// digester. A repeated call replaces the digester. The ID must hold at least one byte and fit
// m_documentID.
int CXSLStdCKEncryptor::Init(int32_t bindHashes, const uint8_t* documentID, int32_t idLength)
{
    m_bindHashes = bindHashes;
    if (documentID == nullptr || idLength < 1 || idLength > static_cast<int32_t>(sizeof m_documentID))
        return kXSLCKBadArgument;
    delete m_digester;
    m_digester = CreateXSLDigester(L"MD5");
    if (m_digester == nullptr)
        return 1;
    std::memcpy(m_documentID, documentID, static_cast<size_t>(idLength));
    m_documentIDLength = idLength;
    return 0;
}

int CXSLStdCKEncryptor::GenerateContentKey()
{
    unsigned char* random = nullptr;
    if (CryptoRandomBytes(&random, kCKContentKeyLength, nullptr, 0) != kCryptoOK || random == nullptr) {
        std::free(random);
        return kXSLCKFailed;
    }
    std::memcpy(m_contentKey, random, kCKContentKeyLength);
    m_contentKeyLength = kCKContentKeyLength;
    CKFreeFacadeBuffer(random, kCKContentKeyLength);
    return 0;
}

// Wraps m_contentKey under one password key; CreateContentKey calls it for the owner and again for
// the user. DecryptContentKey must use the same mode and IV, or existing key texts no longer open.
// The -1 is only a failure mark: the caller puts its own code in its place.
int CXSLStdCKEncryptor::EncryptContentKey(const uint8_t* passwordKey, int32_t keyLength, uint8_t* wrapped,
                                          int32_t* wrappedLength)
{
    unsigned char* out = nullptr;
    int outLength = 0;
    const int rc = CryptoEncrypt(m_contentKey, m_contentKeyLength, passwordKey, keyLength, kCKZeroIV,
                                 sizeof kCKZeroIV, &out, &outLength, kCryptoAESCTR);
    const bool ok = rc == kCryptoOK && out != nullptr && outLength > 0 && outLength <= kBuffer;
    if (ok) {
        std::memcpy(wrapped, out, static_cast<size_t>(outLength));
        *wrappedLength = outLength;
    }
    CKFreeFacadeBuffer(out, outLength);
    return ok ? 0 : -1;
}

// Joins the wrapped copies as owner half, bar, user half, the order ParseKeyText relies on. With
// 44 Base64 characters for each 32-byte copy, the bar lands at index 44 and the text is 89
// characters long.
int CXSLStdCKEncryptor::BuildKeyText()
{
    char* owner = nullptr;
    char* user = nullptr;
    int ownerLength = 0;
    int userLength = 0;
    CXPLBase64 base64;
    int rc = 0;
    // The room check counts the bar and the closing NUL, so halves of 44 need 90 bytes. It adds in
    // 64 bits so that the sum cannot overflow.
    if (base64.Encode(m_ownerWrappedKey, m_ownerWrappedLength, &owner, &ownerLength) != CXPLBase64::kOK)
        rc = kXSLCKEncodeOwnerHalf;
    else if (base64.Encode(m_userWrappedKey, m_userWrappedLength, &user, &userLength) != CXPLBase64::kOK)
        rc = kXSLCKEncodeUserHalf;
    else if (static_cast<int64_t>(ownerLength) + 1 + userLength + 1 > kKeyTextRoom)
        rc = kXSLCKFailed;
    if (rc == 0) {
        std::memcpy(m_keyText, owner, static_cast<size_t>(ownerLength));
        m_keyText[ownerLength] = '|';
        std::memcpy(m_keyText + ownerLength + 1, user, static_cast<size_t>(userLength));
        m_keyTextLength = ownerLength + 1 + userLength;
        // The NUL is stored but not counted in m_keyTextLength.
        m_keyText[m_keyTextLength] = 0;
    }
    delete[] owner;
    delete[] user;
    return rc;
}

// Digests the access inputs into m_inputsDigest, which ties the document key to them: other rights
// give another key. The hashes take part only when m_bindHashes is set, but their pointers must be
// non-null either way. Creating and opening must use the same setting and the same bytes, or the
// derived keys differ.
int CXSLStdCKEncryptor::DigestInputs(const char* ownerHash, int32_t ownerHashLength, const char* userHash,
                                     int32_t userHashLength, const uint8_t* rights, int32_t rightsLength)
{
    if (ownerHash == nullptr || userHash == nullptr || rights == nullptr || ownerHashLength < 0 ||
        userHashLength < 0 || rightsLength <= 0)
        return kXSLCKBadArgument;
    if (m_digester == nullptr)
        return kXSLCKDigestFailed;
    // With two hashes of 24 characters and 16 bytes of rights this is 64 when the hashes are bound
    // and 16 when they are not.
    const int64_t total = m_bindHashes != 0
                              ? static_cast<int64_t>(ownerHashLength) + userHashLength + rightsLength
                              : rightsLength;
    // The digester takes its length as an int.
    if (total > INT32_MAX)
        return kXSLCKDigestFailed;
    uint8_t* joined = new (std::nothrow) uint8_t[static_cast<size_t>(total)];
    if (joined == nullptr)
        return kXSLCKDigestFailed;
    size_t at = 0;
    if (m_bindHashes != 0) {
        std::memcpy(joined, ownerHash, static_cast<size_t>(ownerHashLength));
        at += static_cast<size_t>(ownerHashLength);
        std::memcpy(joined + at, userHash, static_cast<size_t>(userHashLength));
        at += static_cast<size_t>(userHashLength);
    }
    std::memcpy(joined + at, rights, static_cast<size_t>(rightsLength));
    const int written = m_digester->Digest(joined, static_cast<int>(total), m_inputsDigest, kBuffer);
    delete[] joined;
    if (written != kCKMD5Length)
        return kXSLCKDigestFailed;
    m_inputsDigestLength = written;
    return 0;
}

// Digests the 16-byte inputs digest followed by the 32-byte content key, 48 bytes in all, into a
// 16-byte document key. Both must already be in their members, so this runs last. Swapping the two
// parts would change the key of every existing document.
int CXSLStdCKEncryptor::DeriveDocumentKey()
{
    uint8_t joined[2 * kBuffer];
    std::memcpy(joined, m_inputsDigest, static_cast<size_t>(m_inputsDigestLength));
    std::memcpy(joined + m_inputsDigestLength, m_contentKey, static_cast<size_t>(m_contentKeyLength));
    const int length = m_inputsDigestLength + m_contentKeyLength;
    const int written =
        m_digester != nullptr && length > 0 ? m_digester->Digest(joined, length, m_documentKey, kBuffer) : -1;
    // Wiped before the result is looked at, so that the content key leaves the stack on failure
    // too.
    XSLWipe(joined, sizeof joined);
    if (written != kCKMD5Length)
        return kXSLCKDeriveDigest;
    m_documentKeyLength = written;
    return 0;
}

// Splits m_keyText at its first bar and decodes both halves, whichever copy is wanted later.
// Damage in the half that is not needed therefore fails the opening as well.
int CXSLStdCKEncryptor::ParseKeyText()
{
    const char* bar = static_cast<const char*>(std::memchr(m_keyText, '|', static_cast<size_t>(m_keyTextLength)));
    if (bar == nullptr)
        return kXSLCKNoBar;
    const int32_t at = static_cast<int32_t>(bar - m_keyText);
    // A bar at index 0 leaves no owner half, and one at the last index leaves no user half. In a
    // text of 89 characters, indexes 0 and 88 are refused here.
    if (at == 0 || at == m_keyTextLength - 1)
        return kXSLCKBarMisplaced;
    if (!CKDecodeWrappedHalf(m_keyText, at, m_ownerWrappedKey, &m_ownerWrappedLength))
        return kXSLCKBadOwnerHalf;
    if (!CKDecodeWrappedHalf(bar + 1, m_keyTextLength - at - 1, m_userWrappedKey, &m_userWrappedLength))
        return kXSLCKBadUserHalf;
    return 0;
}

// Recovers m_contentKey from the copy the selector names; ParseKeyText must have filled the
// copies. Only the length of the result is checked, so 0 does not say that passwordKey was the
// right one.
int CXSLStdCKEncryptor::DecryptContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector)
{
    const uint8_t* wrapped = nullptr;
    int32_t wrappedLength = 0;
    if (selector == kXSLCKUserSelector) {
        wrapped = m_userWrappedKey;
        wrappedLength = m_userWrappedLength;
    } else if (selector == kXSLCKOwnerSelector) {
        wrapped = m_ownerWrappedKey;
        wrappedLength = m_ownerWrappedLength;
    }
    // Also catches a selector that is neither user nor owner, since wrapped is then still null.
    if (wrapped == nullptr || wrappedLength == 0)
        return kXSLCKNoWrappedCopy;
    unsigned char* out = nullptr;
    int outLength = 0;
    const int rc = CryptoDecrypt(wrapped, wrappedLength, passwordKey, keyLength, kCKZeroIV, sizeof kCKZeroIV,
                                 &out, &outLength, kCryptoAESCTR);
    const bool ok = rc == kCryptoOK && out != nullptr && outLength == kCKContentKeyLength;
    if (ok) {
        std::memcpy(m_contentKey, out, kCKContentKeyLength);
        m_contentKeyLength = kCKContentKeyLength;
    }
    CKFreeFacadeBuffer(out, outLength);
    return ok ? 0 : kXSLCKFailed;
}

// Returns a new document key and a new key text, both owned by the caller and allocated with
// new[]. The outputs are emptied before the other arguments are checked and filled only at the
// end, so a failure past the first check leaves null pointers and zero lengths.
int CXSLStdCKEncryptor::CreateContentKey(const uint8_t* ownerKey, int32_t ownerKeyLength, const uint8_t* userKey,
                                         int32_t userKeyLength, const char* ownerHash, int32_t ownerHashLength,
                                         const char* userHash, int32_t userHashLength, const uint8_t* rights,
                                         int32_t rightsLength, uint8_t** documentKey, int32_t* documentKeyLength,
                                         char** keyText, int32_t* keyTextLength)
{
    if (documentKey == nullptr || documentKeyLength == nullptr || keyText == nullptr || keyTextLength == nullptr)
        return kXSLCKBadArgument;
    *documentKey = nullptr;
    *documentKeyLength = 0;
    *keyText = nullptr;
    *keyTextLength = 0;
    // The hashes are not checked here; DigestInputs refuses null or negative ones later.
    if (ownerKey == nullptr || ownerKeyLength < 0 || userKey == nullptr || userKeyLength < 0 || rights == nullptr ||
        rightsLength <= 0)
        return kXSLCKBadArgument;
    Clear();
    int rc = GenerateContentKey();
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKCreateGenerate);
    // Both wraps need the content key generated just before, and BuildKeyText needs both wraps.
    if (EncryptContentKey(ownerKey, ownerKeyLength, m_ownerWrappedKey, &m_ownerWrappedLength) != 0)
        return kXSLCKCreateWrapOwner;
    if (EncryptContentKey(userKey, userKeyLength, m_userWrappedKey, &m_userWrappedLength) != 0)
        return kXSLCKCreateWrapUser;
    rc = BuildKeyText();
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKCreateKeyText);
    rc = DigestInputs(ownerHash, ownerHashLength, userHash, userHashLength, rights, rightsLength);
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKCreateDigestInputs);
    rc = DeriveDocumentKey();
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKCreateDeriveKey);

    uint8_t* key = new (std::nothrow) uint8_t[static_cast<size_t>(m_documentKeyLength)];
    char* text = new (std::nothrow) char[static_cast<size_t>(m_keyTextLength) + 1];
    // Either allocation may have failed alone, so both pointers are released; the key goes through
    // XSLFreeSecret because it is secret, the text does not.
    if (key == nullptr || text == nullptr) {
        XSLFreeSecret(key, static_cast<size_t>(m_documentKeyLength));
        delete[] text;
        return 1;
    }
    std::memcpy(key, m_documentKey, static_cast<size_t>(m_documentKeyLength));
    std::memcpy(text, m_keyText, static_cast<size_t>(m_keyTextLength));
    text[m_keyTextLength] = 0;
    *documentKey = key;
    *documentKeyLength = m_documentKeyLength;
    *keyText = text;
    *keyTextLength = m_keyTextLength;
    return 0;
}

// Gives back the document key that CreateContentKey returned, provided the password key, hashes,
// rights and Init's binding match those used then. The caller owns the new[] buffer; the NUL after
// the key is not counted in documentKeyLength.
int CXSLStdCKEncryptor::OpenContentKey(const uint8_t* passwordKey, int32_t keyLength, int32_t selector,
                                       const char* ownerHash, int32_t ownerHashLength, const char* userHash,
                                       int32_t userHashLength, const uint8_t* rights, int32_t rightsLength,
                                       const char* keyText, int32_t keyTextLength, uint8_t** documentKey,
                                       int32_t* documentKeyLength)
{
    if (documentKey == nullptr || documentKeyLength == nullptr)
        return kXSLCKBadArgument;
    *documentKey = nullptr;
    *documentKeyLength = 0;
    if (rights == nullptr || rightsLength <= 0 || passwordKey == nullptr || keyLength < 0 || keyText == nullptr ||
        keyTextLength < 1 || keyTextLength > kKeyTextRoom ||
        (selector != kXSLCKUserSelector && selector != kXSLCKOwnerSelector))
        return kXSLCKBadArgument;
    Clear();
    // Copies exactly keyTextLength bytes, so the caller's text needs no NUL; ParseKeyText goes by
    // the length alone.
    std::memcpy(m_keyText, keyText, static_cast<size_t>(keyTextLength));
    m_keyTextLength = keyTextLength;
    int rc = ParseKeyText();
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKOpenParse);
    rc = DecryptContentKey(passwordKey, keyLength, selector);
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKOpenUnwrap);
    rc = DigestInputs(ownerHash, ownerHashLength, userHash, userHashLength, rights, rightsLength);
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKOpenDigestInputs);
    rc = DeriveDocumentKey();
    if (rc != 0)
        return CKSiteOf(rc, kXSLCKOpenDeriveKey);

    // The key and a NUL after it.
    uint8_t* key = new (std::nothrow) uint8_t[static_cast<size_t>(m_documentKeyLength) + 1];
    if (key == nullptr)
        return 1;
    std::memcpy(key, m_documentKey, static_cast<size_t>(m_documentKeyLength));
    key[m_documentKeyLength] = 0;
    *documentKey = key;
    *documentKeyLength = m_documentKeyLength;
    return 0;
}

// SHA-1 over the Base64 text of the key followed by the data, not over the raw key bytes. A
// 16-byte key thus puts 24 characters in front. It uses no member state, so it works without Init.
// Empty data is allowed, an empty key is not.
int CXSLStdCKEncryptor::DigestWithKeyText(const uint8_t* data, int32_t dataLength, const uint8_t* key,
                                          int32_t keyLength, uint8_t** digest, int32_t* digestLength)
{
    if (digest == nullptr || digestLength == nullptr)
        return kXSLCKBadArgument;
    *digest = nullptr;
    *digestLength = 0;
    if (key == nullptr || keyLength <= 0 || dataLength < 0 || (dataLength > 0 && data == nullptr))
        return kXSLCKBadArgument;
    char* text = nullptr;
    int textLength = 0;
    if (CXPLBase64().Encode(key, keyLength, &text, &textLength) != CXPLBase64::kOK)
        return kXSLCKDigestKeyText;
    const size_t total = static_cast<size_t>(textLength) + static_cast<size_t>(dataLength);
    uint8_t* joined = new (std::nothrow) uint8_t[total];
    // The buffer has kBuffer bytes, but only the first 20 are the digest, and digestLength reports
    // 20.
    uint8_t* out = new (std::nothrow) uint8_t[kBuffer]();
    int rc = joined != nullptr && out != nullptr ? 0 : 1;
    if (rc == 0) {
        std::memcpy(joined, text, static_cast<size_t>(textLength));
        if (dataLength > 0)
            std::memcpy(joined + textLength, data, static_cast<size_t>(dataLength));
        if (CXSLSHA1Digester().Digest(joined, static_cast<int>(total), out, kBuffer) != kCKSHA1Length)
            rc = kXSLCKDigestFailed;
    }
    // The joined bytes and the text both contain the key in readable form, so both are wiped on
    // success and failure alike.
    XSLFreeSecret(joined, total);
    XSLWipe(text, static_cast<size_t>(textLength));
    delete[] text;
    if (rc != 0) {
        delete[] out;
        return rc;
    }
    *digest = out;
    *digestLength = kCKSHA1Length;
    return 0;
}

int CXSLExtCKEncryptor::Init(int32_t, const uint8_t*, int32_t)
{
    return 0;
}

// Returns 0 with empty outputs, so a caller must look at the key pointer as well as the result.
// Unlike the standard class, it accepts a null pointer for each output.
int CXSLExtCKEncryptor::CreateContentKey(const uint8_t*, int32_t, const uint8_t*, int32_t, const char*, int32_t,
                                         const char*, int32_t, const uint8_t*, int32_t, uint8_t** documentKey,
                                         int32_t* documentKeyLength, char** keyText, int32_t* keyTextLength)
{
    if (documentKey != nullptr)
        *documentKey = nullptr;
    if (documentKeyLength != nullptr)
        *documentKeyLength = 0;
    if (keyText != nullptr)
        *keyText = nullptr;
    if (keyTextLength != nullptr)
        *keyTextLength = 0;
    return 0;
}

int CXSLExtCKEncryptor::OpenContentKey(const uint8_t*, int32_t, int32_t, const char*, int32_t, const char*,
                                       int32_t, const uint8_t*, int32_t, const char*, int32_t,
                                       uint8_t** documentKey, int32_t* documentKeyLength)
{
    if (documentKey != nullptr)
        *documentKey = nullptr;
    if (documentKeyLength != nullptr)
        *documentKeyLength = 0;
    return 0;
}

int CXSLExtCKEncryptor::DigestWithKeyText(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t** digest,
                                          int32_t* digestLength)
{
    if (digest != nullptr)
        *digest = nullptr;
    if (digestLength != nullptr)
        *digestLength = 0;
    return 0;
}

// Names are compared exactly, case included. Null means an unknown or null method, or a failed
// allocation. The caller owns the object and must call Init on a standard one before using its
// content key methods.
CXSLCKEncryptor* XSLCreateCKEncryptor(const wchar_t* method)
{
    if (method == nullptr)
        return nullptr;
    if (std::wcscmp(method, L"Standard") == 0)
        return new (std::nothrow) CXSLStdCKEncryptor();
    if (std::wcscmp(method, L"External") == 0)
        return new (std::nothrow) CXSLExtCKEncryptor();
    return nullptr;
}
