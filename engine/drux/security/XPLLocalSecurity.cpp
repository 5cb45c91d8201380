/*
 * Checks the passwords of a document, opens the document key behind them and, on saving, renews
 * the stored hashes and key text when they have to change. On reading, OnParsed makes the two
 * encryptors, LoadBindingData fills the rights data, and CheckPassword works with both. On
 * writing, the editor changes the private state of the same object: it compares the canonical
 * rights with m_rightsData and runs ComputeHashes, then ComputeKeyText, on a difference or a new
 * password. The rights bytes from the DOM and those from the model must therefore agree byte for
 * byte.
 */
#include "drux/security/XPLLocalSecurity.h"

#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLText.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLPermission.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XSLCKEncryptor.h"
#include "drux/security/XSLPwdEncryptor.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Each pad byte takes two characters of the DocID, so this must stay twice kLocalPadLength.
constexpr uint32_t kLocalDocIDLength = 32;
constexpr int32_t kLocalPadLength = 16;

// Gives the general failure 1 the code of the place where it happened and passes every other
// result on. With site 20810096, 1 becomes 20810096, while 8 stays 8 and 0 stays 0.
int LocalSiteOf(int rc, int site)
{
    return rc == 1 ? site : rc;
}

// The stored hash and key texts are Base64, so ASCII; any other character
// becomes one that never matches.
std::string LocalNarrowASCII(const CUnicodeString& text)
{
    std::string narrow;
    narrow.reserve(text.GetLength());
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        // The test c > 0 also catches negative values where wchar_t is signed. The question mark
        // is not in the Base64 alphabet, and replacing instead of dropping keeps the length of the
        // text.
        narrow.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    }
    return narrow;
}

// The encryptors take 32-bit signed lengths, so a longer text is cut to INT32_MAX instead of
// wrapping to a negative number.
int32_t LocalLength(const std::string& text)
{
    return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
}

// ReleaseEosStream wants the address of a pointer, so a local copy is passed. With this deleter
// each early return releases the stream.
struct LocalStreamReleaser {
    void operator()(IEosStream* stream) const
    {
        IEosStream* s = stream;
        ReleaseEosStream(&s);
    }
};
using LocalStreamPtr = std::unique_ptr<IEosStream, LocalStreamReleaser>;

}  // namespace

// Works in two passes, first counting the UTF-16 units and then writing them into a buffer of
// exactly that size. A null or empty text succeeds with no bytes, which is the empty password;
// false means too long or out of memory.
bool XPLPasswordBytes(const wchar_t* password, CXSLSecret& bytes)
{
    bytes.Reset();
    if (password == nullptr || password[0] == 0)
        return true;
    size_t units = 0;
    for (const wchar_t* p = password; *p != 0; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        // Where wchar_t has 32 bits, a character beyond U+FFFF needs two units. Where it has 16
        // bits, the surrogates arrive as separate units and count one each, so both platforms
        // reach the same bytes.
        units += c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
    }
    // Keeps the byte count within int32_t: at most 1073741823 units, which make 2147483646 bytes.
    if (units > INT32_MAX / 2)
        return false;
    const size_t length = units * 2;
    uint8_t* out = new (std::nothrow) uint8_t[length];
    if (out == nullptr)
        return false;
    size_t at = 0;
    // Low byte first: the letter A, 0x41, becomes the bytes 41 00.
    auto put = [&](uint32_t unit) {
        out[at++] = static_cast<uint8_t>(unit & 0xFF);
        out[at++] = static_cast<uint8_t>((unit >> 8) & 0xFF);
    };
    for (const wchar_t* p = password; *p != 0; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        // This test must stay the same as in the counting pass, or the writes would run past the
        // buffer. For U+1F600 the offset is 0xF600, which gives 0xD83D and 0xDE00, stored as 3D D8
        // 00 DE.
        if (c > 0xFFFF && c <= 0x10FFFF) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c & 0xFFFF);
        }
    }
    bytes.Adopt(out, static_cast<int32_t>(length));
    return true;
}

// ---- Local security -----------------------------------------------------------

CXPLLocalSecurity::CXPLLocalSecurity() = default;

// Only stores the names and the DocID. InitEncryptors has to run before a password can be checked
// or a hash made.
CXPLLocalSecurity::CXPLLocalSecurity(const CUnicodeString& docID, const CUnicodeString& pwdMethod,
                                     const CUnicodeString& ckMethod, const CXSLDigester* digester)
    : DocIDText(docID), Digester(digester), PwdMethod(pwdMethod), CKEncryptMethod(ckMethod)
{
}

CXPLLocalSecurity::~CXPLLocalSecurity()
{
    ReleaseEncryptors();
    delete RightsObject;
}

CXPLEditorObject* CXPLLocalSecurity::GetEditor()
{
    return EnsureEditor<CXPLLocalSecurityEditor>(this);
}

void CXPLLocalSecurity::ReleaseEncryptors()
{
    // The pointers are set to null because InitEncryptors refuses to run over an encryptor still
    // held, and the other methods take null to mean that there is none.
    delete m_pwdEncryptor;
    m_pwdEncryptor = nullptr;
    delete m_ckEncryptor;
    m_ckEncryptor = nullptr;
}

// The steps form one else-if chain, so the first failure skips the rest and reaches the common
// release at the end. Run it once per object: a call while encryptors are held is refused and
// releases those as well.
int CXPLLocalSecurity::InitEncryptors()
{
    if (DocIDText.GetLength() != kLocalDocIDLength) {
        ReleaseEncryptors();
        return kXPLLocalSecurityBadDocID;
    }
    // Two hexadecimal digits per byte, the high one first.
    uint8_t pad[kLocalPadLength];
    // The length check above keeps the highest index, 31, inside the text. A DocID that begins
    // with 0A1F gives the pad bytes 0x0A and 0x1F.
    for (int32_t i = 0; i < kLocalPadLength; ++i)
        pad[i] = static_cast<uint8_t>(HexDigitValue(DocIDText[2 * i]) << 4 | HexDigitValue(DocIDText[2 * i + 1]));

    int rc = 0;
    if (m_pwdEncryptor != nullptr) {
        rc = kXPLLocalSecurityPwdEncryptorExists;
    } else if ((m_pwdEncryptor = XSLCreateStdPwdEncryptor(PwdMethod.GetBuffer())) == nullptr) {
        rc = kXPLLocalSecurityNoMethod;
    } else if ((rc = m_pwdEncryptor->SetPad(pad, kLocalPadLength)) != 0) {
        rc = LocalSiteOf(rc, kXPLLocalSecuritySetPad);
    } else if (m_ckEncryptor != nullptr) {
        rc = kXPLLocalSecurityCKEncryptorExists;
    } else if ((m_ckEncryptor = XSLCreateCKEncryptor(CKEncryptMethod.GetBuffer())) == nullptr) {
        rc = kXPLLocalSecurityNoMethod;
    } else {
        // Format 1.0 binds the document key to the rights data alone.
        const bool bind = XPLSecurityVersionOf(this) != kXPLSecurityVersion1_0;
        // The mode is fixed here from the security version of this object, so the object must
        // already be able to tell its version when the encryptors are made.
        rc = m_ckEncryptor->Init(bind ? 1 : 0, pad, kLocalPadLength);
        if (rc != 0)
            rc = LocalSiteOf(rc, bind ? kXPLLocalSecurityInitBound : kXPLLocalSecurityInitPlain);
    }
    // Both are released even when only the second failed, so after this call the pair is either
    // complete or absent.
    if (rc != 0)
        ReleaseEncryptors();
    return rc;
}

// Finds the level from the stored hashes first, then proves it by opening the document key with
// the key made from the password. Missing encryptors and every failure on the way give 0, so a
// caller cannot tell a wrong password from another error.
int32_t CXPLLocalSecurity::CheckPassword(const wchar_t* password)
{
    if (m_pwdEncryptor == nullptr || m_ckEncryptor == nullptr)
        return kXPLLocalAccessNone;
    CXSLSecret bytes;
    if (!XPLPasswordBytes(password, bytes))
        return kXPLLocalAccessNone;
    const std::string owner = LocalNarrowASCII(AdminPassword);
    const std::string user = LocalNarrowASCII(UserPassword);
    const std::string keyText = LocalNarrowASCII(ECK);
    // Empty rights data is passed as null with length 0.
    const uint8_t* rights = m_rightsData.empty() ? nullptr : m_rightsData.data();
    const int32_t rightsLength = static_cast<int32_t>(m_rightsData.size());

    int32_t level = kXPLLocalAccessNone;
    // The owner hash is tried first, so when both passwords are the same the result is 99 and not
    // 10. The encryptor returns 0 for a match.
    if (m_pwdEncryptor->CheckPassword(bytes.Data(), bytes.Length(), owner.c_str(), LocalLength(owner)) == 0) {
        level = kXPLLocalAccessOwner;
    } else {
        // The branch must mirror ComputeHashes: in format 1.0 the user hash covers the password
        // alone, later also the rights data. Taking the wrong branch would turn down the right
        // user password.
        const int rc = XPLSecurityVersionOf(this) == kXPLSecurityVersion1_0
                           ? m_pwdEncryptor->CheckPassword(bytes.Data(), bytes.Length(), user.c_str(),
                                                           LocalLength(user))
                           : m_pwdEncryptor->CheckPasswordWithData(bytes.Data(), bytes.Length(), rights,
                                                                   rightsLength, user.c_str(), LocalLength(user));
        if (rc == 0)
            level = kXPLLocalAccessUser;
    }
    if (level == kXPLLocalAccessNone)
        return kXPLLocalAccessNone;

    uint8_t* key = nullptr;
    int32_t keyLength = 0;
    // A matching hash is not enough for access; the key made from the same password bytes must
    // also open ECK below.
    if (m_pwdEncryptor->MakeKey(bytes.Data(), bytes.Length(), &key, &keyLength) != 0)
        return kXPLLocalAccessNone;
    CXSLSecret passwordKey;
    passwordKey.Adopt(key, keyLength);
    uint8_t* documentKey = nullptr;
    int32_t documentKeyLength = 0;
    // The selector follows the level found above and tells the encryptor whose password key it
    // gets. The hash texts and the rights data are the same inputs that ComputeKeyText hands to
    // CreateContentKey.
    const int rc = m_ckEncryptor->OpenContentKey(
        passwordKey.Data(), passwordKey.Length(),
        level == kXPLLocalAccessOwner ? kXSLCKOwnerSelector : kXSLCKUserSelector, owner.c_str(),
        LocalLength(owner), user.c_str(), LocalLength(user), rights, rightsLength, keyText.c_str(),
        LocalLength(keyText), &documentKey, &documentKeyLength);
    if (rc != 0) {
        // The key held (from an earlier check) stays.
        XSLFreeSecret(documentKey, static_cast<size_t>(documentKeyLength));
        return kXPLLocalAccessNone;
    }
    m_documentKey.Adopt(documentKey, documentKeyLength);
    return level;
}

// Either argument may be null when the caller does not want that value. The pointer is good only
// until a later CheckPassword or ComputeKeyText replaces the document key, so it should not be
// kept across them.
int CXPLLocalSecurity::GetContentKey(const uint8_t** key, int32_t* length) const
{
    if (key != nullptr)
        *key = m_documentKey.Data();
    if (length != nullptr)
        *length = m_documentKey.Length();
    return 0;
}

int CXPLLocalSecurity::LoadBindingData(const CXMLDOMNode* element)
{
    if (element == nullptr || !element->IsValid())
        return 5;
    // Without a rights object there is nothing to bind, so the rights data stays as it is and the
    // call succeeds. OnParsed is where missing rights are reported.
    if (RightsObject == nullptr)
        return 0;
    CXMLDOMNode rights;
    int rc = element->GetChildElement(CUnicodeString(L"RightsObject"), &rights, 1);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalSecurityBindingNoRights);
    std::wstring text;
    rc = XPLSerializeElement(rights, text);
    // Success with an empty text is first turned into the general failure 1, so that it comes out
    // as 21130881; a specific serializer error keeps its own code.
    if (rc != 0 || text.empty())
        return LocalSiteOf(rc != 0 ? rc : 1, kXPLLocalSecurityEmptyRightsData);
    std::string units;
    // The bytes kept here are what the user hash is checked against and what WriteXML compares
    // with CanonicalRights. A change of the serialized form would make unchanged rights look
    // changed.
    AppendUTF16LE(units, text.data(), text.size());
    m_rightsData.assign(units.begin(), units.end());
    return 0;
}

// Must run after the children of the element were read, because it expects the rights object and
// the method names to be in place.
int CXPLLocalSecurity::OnParsed(CXPLSecurity* parent)
{
    if (parent == nullptr)
        return 5;
    if (RightsObject == nullptr)
        return kXPLLocalSecurityNoRightsObject;
    DocIDText = parent->GetDocID();
    return LocalSiteOf(InitEncryptors(), kXPLLocalSecurityInitEncryptors);
}

// ---- Editor -------------------------------------------------------------------

int CXPLLocalSecurityEditor::Changed()
{
    // The flag is set before the notification, so whoever asks IsModified during it already gets
    // true.
    m_changed = true;
    NotifyChanged();
    return 0;
}

int CXPLLocalSecurityEditor::SetAdminPassword(const wchar_t* text)
{
    if (!XPLPasswordBytes(text, m_ownerPassword))
        return 8;
    // Kept apart from the bytes because an empty password is a valid choice: WriteXML has to tell
    // a password set to empty from one never given.
    m_ownerSet = true;
    return Changed();
}

int CXPLLocalSecurityEditor::SetUserPassword(const wchar_t* text)
{
    if (!XPLPasswordBytes(text, m_userPassword))
        return 8;
    m_userSet = true;
    return Changed();
}

// Makes only what is missing, so it can be called again after a failure and carries on from there.
// It does not mark the editor as changed; WriteXML finds new rights by comparing their canonical
// text.
int CXPLLocalSecurityEditor::EnsurePermissions()
{
    CXPLLocalSecurity* security = Security();
    if (security->RightsObject == nullptr) {
        security->RightsObject = new (std::nothrow) CXPLRightsObject();
        if (security->RightsObject == nullptr)
            return 8;
        security->RightsObject->SetOwner(security);
    }
    CXPLRightsObject* rights = security->RightsObject;
    if (rights->Permission == nullptr) {
        rights->Permission = new (std::nothrow) CXPLPermissions();
        if (rights->Permission == nullptr)
            return 8;
        rights->Permission->SetOwner(rights);
    }
    return 0;
}

CXPLLocalSecurity* CXPLLocalSecurityEditor::CloneLocalSecurity()
{
    const CXPLLocalSecurity* security = Security();
    std::unique_ptr<CXPLLocalSecurity> copy(new (std::nothrow) CXPLLocalSecurity(
        security->DocIDText, security->PwdMethod, security->CKEncryptMethod, security->Digester));
    if (copy == nullptr)
        return nullptr;
    // Owner and context come before InitEncryptors, which chooses the binding by the security
    // version of the copy.
    copy->Owner = security->Owner;
    copy->Context = security->Context;
    if (copy->InitEncryptors() != 0)
        return nullptr;
    // The hashes are copied as text, since they cannot be made again without both passwords.
    copy->AdminPassword = security->AdminPassword;
    copy->UserPassword = security->UserPassword;
    copy->ECK = security->ECK;
    copy->m_rightsData = security->m_rightsData;
    if (!copy->m_documentKey.Assign(security->m_documentKey.Data(), security->m_documentKey.Length()))
        return nullptr;
    if (security->RightsObject != nullptr) {
        copy->RightsObject = security->RightsObject->Clone();
        if (copy->RightsObject == nullptr)
            return nullptr;
        // The cloned rights must point to the copy, not to the source, which may be gone before
        // the copy is.
        copy->RightsObject->SetOwner(copy.get());
    }
    // An editor is attached only when there is pending state to carry over. The set flags travel
    // with the password bytes, because WriteXML on the copy goes by the flags.
    if (m_ownerSet || m_userSet || m_changed) {
        auto* editor = new (std::nothrow) CXPLLocalSecurityEditor(copy.get());
        if (editor == nullptr)
            return nullptr;
        copy->Editor = editor;
        editor->m_changed = m_changed;
        editor->m_ownerSet = m_ownerSet;
        editor->m_userSet = m_userSet;
        editor->m_keyText = m_keyText;
        if (!editor->m_ownerPassword.Assign(m_ownerPassword.Data(), m_ownerPassword.Length()) ||
            !editor->m_userPassword.Assign(m_userPassword.Data(), m_userPassword.Length()))
            return nullptr;
    }
    return copy.release();
}

int CXPLLocalSecurityEditor::WriteRightsObject(IEosStream** stream, int32_t saveMode, int32_t version,
                                               bool keepProlog, uint32_t encoding, int32_t form)
{
    if (stream == nullptr)
        return 5;
    *stream = nullptr;
    const CXPLLocalSecurity* security = Security();
    if (security->RightsObject == nullptr)
        return kXPLLocalEditorNoRights;
    IEosStream* made = nullptr;
    int rc = CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeWrite);
    // A creator that reports success but gives no stream is treated as the general failure 1 and
    // so returns 20820175.
    if (rc != kEosOK || made == nullptr) {
        ReleaseEosStream(&made);
        return LocalSiteOf(rc != kEosOK ? rc : 1, kXPLLocalEditorRightsStream);
    }
    LocalStreamPtr owned(made);
    {
        // The inner scope destroys the writer before the stream is handed to the caller, and on an
        // error return before the stream under it is released.
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(made, CUnicodeString(L"")));
        if (writer == nullptr)
            return 8;
        EosXMLWriterOptions options;
        // The canonical form ignores keepProlog and encoding. Its options are fixed because the
        // bytes are hashed and compared: the same rights must give the same bytes on every save.
        if (form == kXPLRightsCanonical) {
            options.encoding = 1;
            options.noBOM = 1;
            options.noDeclaration = 1;
            options.noAttributeSeparator = 1;
            options.rawText = 1;
            options.sortedAttributes = 1;
            options.fullEndTags = 1;
        } else {
            options.encoding = encoding;
            options.noBOM = keepProlog ? 0 : 1;
            options.noDeclaration = keepProlog ? 0 : 1;
        }
        rc = writer->StartDocument(&options);
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorRightsStart);
        if (writer->StartElement(L"RightsObject", nullptr) != 0)
            return kXPLLocalEditorRightsElement;
        rc = security->RightsObject->WriteXML(writer.get(), saveMode, version);
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorRightsWrite);
        if (writer->EndElement(L"RightsObject", nullptr) != 0)
            return kXPLLocalEditorRightsEnd;
        rc = writer->EndDocument();
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorRightsEndDocument);
    }
    *stream = owned.release();
    return 0;
}

int CXPLLocalSecurityEditor::CanonicalRights(int32_t saveMode, int32_t version, std::vector<uint8_t>& bytes)
{
    // Cleared first, so a caller never finds the bytes of an earlier call after a failure.
    bytes.clear();
    IEosStream* made = nullptr;
    int rc = WriteRightsObject(&made, saveMode, version, false, 1, kXPLRightsCanonical);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorCanonicalRights);
    LocalStreamPtr stream(made);
    // The stream comes back closed after writing and has to be opened for reading before its
    // content can be fetched.
    rc = stream->Open(kEosModeRead);
    if (rc != kEosOK)
        return LocalSiteOf(rc, kXPLLocalEditorRewindRights);
    uint8_t* buffer = nullptr;
    int64_t length = 0;
    rc = ReadEosStreamToBuffer(stream.get(), &buffer, &length);
    if (rc != kEosOK)
        return LocalSiteOf(rc, kXPLLocalEditorReadRights);
    if (buffer != nullptr && length > 0)
        bytes.assign(buffer, buffer + length);
    delete[] buffer;
    // Empty rights are an error here, so that WriteXML does not go on to bind a hash or a key to
    // nothing.
    return bytes.empty() ? kXPLLocalEditorEmptyRights : 0;
}

// Turns each password into a key and hashes that key. m_rightsData must already hold the rights
// being saved, since the user hash is made over it after format 1.0.
int CXPLLocalSecurityEditor::ComputeHashes(int32_t version)
{
    CXPLLocalSecurity* security = Security();
    CXSLPwdEncryptor* encryptor = security->m_pwdEncryptor;
    if (encryptor == nullptr)
        return kXPLLocalEditorHashNoEncryptor;
    uint8_t* key = nullptr;
    int32_t keyLength = 0;
    int rc = encryptor->MakeKey(m_ownerPassword.Data(), m_ownerPassword.Length(), &key, &keyLength);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorOwnerKey);
    CXSLSecret ownerKey;
    ownerKey.Adopt(key, keyLength);
    char* text = nullptr;
    int32_t textLength = 0;
    rc = encryptor->HashKey(ownerKey.Data(), ownerKey.Length(), &text, &textLength);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorOwnerHash);
    // Held in a local for now: text is used again for the user hash, and AdminPassword must not
    // change before that has succeeded too.
    const CUnicodeString ownerHash(text, 1);
    delete[] text;

    rc = encryptor->MakeKey(m_userPassword.Data(), m_userPassword.Length(), &key, &keyLength);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorUserKey);
    CXSLSecret userKey;
    userKey.Adopt(key, keyLength);
    const std::vector<uint8_t>& rights = security->m_rightsData;
    // Counterpart of the branch in CheckPassword; the two must change together, or a document just
    // saved would refuse its user password.
    if (version == kXPLSecurityVersion1_0) {
        rc = encryptor->HashKey(userKey.Data(), userKey.Length(), &text, &textLength);
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorUserHash);
    } else {
        rc = encryptor->HashKeyWithData(userKey.Data(), userKey.Length(), rights.empty() ? nullptr : rights.data(),
                                        static_cast<int32_t>(rights.size()), &text, &textLength);
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorUserHashWithData);
    }
    // Both hashes are stored together at the end, so a failure above leaves the old pair in place.
    security->AdminPassword = ownerHash;
    security->UserPassword = CUnicodeString(text, 1);
    delete[] text;
    return 0;
}

// Must follow ComputeHashes, because the new hash texts go into the making of the content key. The
// password keys are made again here, as those in ComputeHashes ended with that call.
int CXPLLocalSecurityEditor::ComputeKeyText()
{
    CXPLLocalSecurity* security = Security();
    const std::vector<uint8_t>& rights = security->m_rightsData;
    if (rights.empty())
        return kXPLLocalEditorKeyEmptyRights;
    if (security->m_pwdEncryptor == nullptr || security->m_ckEncryptor == nullptr)
        return kXPLLocalEditorKeyNoEncryptor;
    uint8_t* key = nullptr;
    int32_t keyLength = 0;
    int rc = security->m_pwdEncryptor->MakeKey(m_ownerPassword.Data(), m_ownerPassword.Length(), &key, &keyLength);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorKeyOwnerKey);
    CXSLSecret ownerKey;
    ownerKey.Adopt(key, keyLength);
    rc = security->m_pwdEncryptor->MakeKey(m_userPassword.Data(), m_userPassword.Length(), &key, &keyLength);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorKeyUserKey);
    CXSLSecret userKey;
    userKey.Adopt(key, keyLength);

    const std::string owner = LocalNarrowASCII(security->AdminPassword);
    const std::string user = LocalNarrowASCII(security->UserPassword);
    uint8_t* documentKey = nullptr;
    int32_t documentKeyLength = 0;
    char* text = nullptr;
    int32_t textLength = 0;
    rc = security->m_ckEncryptor->CreateContentKey(ownerKey.Data(), ownerKey.Length(), userKey.Data(), userKey.Length(),
                                                   owner.c_str(), LocalLength(owner), user.c_str(),
                                                   LocalLength(user), rights.data(),
                                                   static_cast<int32_t>(rights.size()), &documentKey,
                                                   &documentKeyLength, &text, &textLength);
    if (rc != 0) {
        XSLFreeSecret(documentKey, static_cast<size_t>(documentKeyLength));
        delete[] text;
        return LocalSiteOf(rc, kXPLLocalEditorCreateKey);
    }
    // From here on GetContentKey gives the new key, so parts saved with this security data have to
    // take their keys after this point.
    security->m_documentKey.Adopt(documentKey, documentKeyLength);
    if (text != nullptr)
        m_keyText.assign(text, text + textLength);
    else
        m_keyText.clear();
    // Without a text ECK becomes empty, and WriteXML then leaves the element out.
    security->ECK = text != nullptr ? CUnicodeString(text, 1) : CUnicodeString();
    delete[] text;
    return 0;
}

int CXPLLocalSecurityEditor::WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLLocalSecurity* security = Security();
    if (security->PwdMethod.IsEmpty())
        return kXPLLocalEditorNoPwdMethod;
    if (security->RightsObject == nullptr)
        return kXPLLocalEditorNoRights;

    IEosStream* made = nullptr;
    // Made before the first element is written, so that a failure in the rights leaves the output
    // untouched. There is no prolog, because the text is placed inside another document.
    int rc = WriteRightsObject(&made, saveMode, version, false, 0, kXPLRightsPlain);
    if (rc != 0)
        return LocalSiteOf(rc, kXPLLocalEditorPlainRights);
    LocalStreamPtr plain(made);

    // Stored hashes and key text are kept as long as nothing they depend on
    // changed: recomputing them with a password not given here would lock
    // the document to the empty password and make a new content key that no
    // part written before was encrypted with.
    std::vector<uint8_t> canonical;
    rc = CanonicalRights(saveMode, version, canonical);
    if (rc != 0)
        return rc;
    // Any one of the three reasons makes hashes and key new, and that takes both passwords.
    // Setting only the user password gives 20820225; an empty owner password beside the user
    // password "a" gives 20820226; two empty passwords that were both set are accepted.
    if (m_ownerSet || m_userSet || canonical != security->m_rightsData) {
        if (!m_ownerSet || !m_userSet)
            return kXPLLocalEditorPasswordsNeeded;
        if (m_ownerPassword.Empty() && !m_userPassword.Empty())
            return kXPLLocalEditorEmptyOwnerPassword;
        // The order matters: ComputeHashes reads the new rights data, and ComputeKeyText reads
        // both the rights data and the new hashes.
        security->m_rightsData = canonical;
        rc = ComputeHashes(version);
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorHashes);
        rc = ComputeKeyText();
        if (rc != 0)
            return LocalSiteOf(rc, kXPLLocalEditorKeyText);
    }

    if (XPLWriteTextElement(writer, L"PwdMethod", security->PwdMethod, kXPLLocalEditorWritePwdMethod) != 0)
        return kXPLLocalEditorWritePwdMethod;
    if (XPLWriteTextElement(writer, L"AdminPassword", security->AdminPassword, kXPLLocalEditorWriteAdmin) != 0)
        return kXPLLocalEditorWriteAdmin;
    if (XPLWriteTextElement(writer, L"UserPassword", security->UserPassword, kXPLLocalEditorWriteUser) != 0)
        return kXPLLocalEditorWriteUser;
    // Copies in the rights text made at the start instead of writing the model a second time.
    if (writer->WriteStream(plain.get()) != 0)
        return kXPLLocalEditorWriteRights;
    if (security->CKEncryptMethod.IsEmpty())
        return kXPLLocalEditorNoCKMethod;
    if (XPLWriteTextElement(writer, L"CKEncryptMethod", security->CKEncryptMethod, kXPLLocalEditorWriteCKMethod) !=
        0)
        return kXPLLocalEditorWriteCKMethod;
    if (!security->ECK.IsEmpty() &&
        XPLWriteTextElement(writer, L"ECK", security->ECK, kXPLLocalEditorWriteECK) != 0)
        return kXPLLocalEditorWriteECK;
    // Reached only when the whole element was written; after any earlier return the editor keeps
    // its modified state.
    m_changed = false;
    return 0;
}
