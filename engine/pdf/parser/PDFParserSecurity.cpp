// The parser's side of the standard security handler: the encryption
// dictionary with its permissions and crypt filters, the password test that
// sets the file key, and the decryption of strings.
#include "pdf/parser/PDFParser.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFCryptFilter.h"
#include "pdf/parser/PDFRC4State.h"
#include "pdf/parser/PDFStandardSecurity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

COLString* SecurityStringOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindString + 1 ? static_cast<COLString*>(handle.GetObject()) : nullptr;
}

bool VersionIs(double version, double value) { return std::fabs(version - value) < 0.0001; }

// The permission bits of P, numbered from 1.
enum : uint32_t {
    kPermitPrint = 1u << 2,     // bit 3
    kPermitModify = 1u << 3,    // bit 4
    kPermitCopy = 1u << 4,      // bit 5
    kPermitAssemble = 1u << 10, // bit 11
};

// The longest method name of a crypt filter that is read.
constexpr size_t kMaxMethodName = 127;
// Key lengths of crypt filters in bytes.
constexpr int32_t kAES128KeyBytes = 16;
constexpr int32_t kAES256KeyBytes = 32;

}  // namespace

void CPDFParser::ReadEncryption()
{
    COLDict* trailer = DPKDictOf(m_trailer);
    if (!trailer)
        trailer = DPKDictOf(m_xrefStreamDict);
    if (!trailer)
        return;
    const CDPKObjectHandle encrypt = trailer->Get("Encrypt");
    m_encrypted = encrypt.HasValue() ? 1 : 0;
    // An encrypted document is not the owner's until the owner password
    // matched.
    m_ownerAuthenticated = m_encrypted ? 0 : 1;
    COLDict* dict = DPKDictOf(encrypt);
    if (dict) {
        const CDPKObjectHandle revision = dict->Get("R");
        if (revision.IsInteger())
            m_revision = revision.GetInteger();
        const CDPKObjectHandle version = dict->Get("V");
        if (version.IsInteger())
            m_encryptVersion = version.GetInteger();
        if (m_encryptVersion >= 0.9 && m_encryptVersion <= 1.1)
            m_keyLength = 40;
        else
            m_keyLength = m_encryptVersion <= 4.1 ? 128 : 256;
        // Length counts bits; the crypt filters default to it.
        const CDPKObjectHandle length = dict->Get("Length");
        if (length.IsInteger())
            m_keyLength = length.GetInteger();
        // RC4 throughout (versions 1 and 2) takes 40 to 128 bits of key.
        if (m_encryptVersion < 2.1)
            m_keyLength = std::clamp(m_keyLength, 40, 128);
        if (m_encryptVersion >= 3.9 && m_encryptVersion <= 5.1)
            ReadCryptFilters(dict);
        const CDPKObjectHandle filter = dict->Get("Filter");
        if (filter.IsName()) {
            m_standardHandler = std::strcmp(filter.GetName(), "Standard") == 0 ? 1 : 0;
            ReadEncryptDict(dict);
        }
    }
    // Only the standard security handler can open an encrypted document.
    if (m_encrypted && !m_standardHandler)
        m_valid = 0;
}

void CPDFParser::ReadEncryptDict(COLDict* dict)
{
    m_owner = dict->Get("O");
    m_user = dict->Get("U");
    m_ownerKey = dict->Get("OE");
    m_userKey = dict->Get("UE");
    m_permissions = dict->Get("P");
    if (COLDict* trailer = DPKDictOf(m_trailer) ? DPKDictOf(m_trailer) : DPKDictOf(m_xrefStreamDict)) {
        m_idArray = trailer->Get("ID");
        if (m_idArray.GetKind() == kOLKindArray + 1)
            m_idFirst = static_cast<COLArray*>(m_idArray.GetObject())->GetAt(0);
    }
    if (m_permissions.IsInteger()) {
        const auto p = static_cast<uint32_t>(m_permissions.GetInteger());
        m_canModify = (p & kPermitModify) ? 1 : 0;
        m_canAssemble = (p & kPermitAssemble) ? 1 : 0;
        if (m_standardHandler) {
            m_canPrint = (p & kPermitPrint) ? 1 : 0;
            m_canCopy = (p & kPermitCopy) ? 1 : 0;
        }
    }
    const COLString* owner = SecurityStringOf(m_owner);
    if (!owner || owner->GetLength() == 0)
        m_canModify = m_canAssemble = m_canPrint = m_canCopy = 1;
}

void CPDFParser::ReadCryptFilters(COLDict* dict)
{
    if (COLDict* filters = DPKDictOf(dict->Get("CF")))
        filters->ForEach(&CPDFParser::AddCryptFilterEntry, this);
    const CDPKObjectHandle streams = dict->Get("StmF");
    const CDPKObjectHandle strings = dict->Get("StrF");
    SetCryptFilterNames(streams.IsName() ? streams.GetName() : nullptr, strings.IsName() ? strings.GetName() : nullptr);
    const CDPKObjectHandle metadata = dict->Get("EncryptMetadata");
    if (!metadata.HasValue())
        m_encryptMetadata = 1;
    else if (metadata.GetValueKind() == kOLKindBoolean)
        m_encryptMetadata = metadata.GetBoolean() ? 1 : 0;
}

int CPDFParser::AddCryptFilterEntry(const char* name, const CDPKObjectHandle& value, void* user)
{
    auto* parser = static_cast<CPDFParser*>(user);
    COLDict* entry = DPKDictOf(value);
    if (!name || !entry)
        return 1;
    const CDPKObjectHandle method = entry->Get("CFM");
    std::string methodName = "None";
    if (method.IsName())
        methodName.assign(method.GetName(), std::min(std::strlen(method.GetName()), kMaxMethodName));
    // Without a Length the method decides (an AES filter keyed by 5 bytes
    // would decrypt nothing); a Length above 32 counts bits, as some
    // writers give it.
    int32_t keyBytes = 0;
    const CDPKObjectHandle length = entry->Get("Length");
    if (length.IsInteger()) {
        keyBytes = length.GetInteger();
        if (keyBytes > kAES256KeyBytes)
            keyBytes /= 8;
    } else if (methodName == "AESV2") {
        keyBytes = kAES128KeyBytes;
    } else if (methodName == "AESV3") {
        keyBytes = kAES256KeyBytes;
    } else {
        keyBytes = parser->m_keyLength / 8;
    }
    keyBytes = std::clamp(keyBytes, 0, kAES256KeyBytes);
    auto filter = std::make_unique<CPDFCryptFilter>();
    if (filter->Init(methodName.c_str(), keyBytes, parser))
        parser->AddCryptFilter(name, std::move(filter));
    return 1;
}

int32_t CPDFParser::CheckPassword(const uint8_t* password, int32_t length)
{
    if (!password || length < 0)
        length = 0;
    const COLString* owner = SecurityStringOf(m_owner);
    const COLString* user = SecurityStringOf(m_user);
    if (!owner || !user || !m_permissions.IsInteger())
        return 0;
    m_permissionValue = m_permissions.GetInteger();

    CPDFSecurityValues values;
    values.owner = owner->GetBytes();
    values.ownerLength = owner->GetLength();
    values.user = user->GetBytes();
    values.userLength = user->GetLength();
    if (const COLString* ownerKey = SecurityStringOf(m_ownerKey)) {
        values.ownerKey = ownerKey->GetBytes();
        values.ownerKeyLength = ownerKey->GetLength();
    }
    if (const COLString* userKey = SecurityStringOf(m_userKey)) {
        values.userKey = userKey->GetBytes();
        values.userKeyLength = userKey->GetLength();
    }
    if (const COLString* identifier = SecurityStringOf(m_idFirst)) {
        values.identifier = identifier->GetBytes();
        values.identifierLength = identifier->GetLength();
    }
    values.permissions = m_permissionValue;
    values.keyBytes = m_keyLength / 8;
    values.encryptMetadata = true;

    using Test = int32_t (*)(const CPDFSecurityValues&, const uint8_t*, int32_t, uint8_t*, int32_t*);
    Test userTest = nullptr;
    Test ownerTest = nullptr;
    if (VersionIs(m_encryptVersion, 1)) {
        userTest = CheckUserPasswordR2;
        ownerTest = CheckOwnerPasswordR2;
    } else if (VersionIs(m_encryptVersion, 2) || VersionIs(m_encryptVersion, 4)) {
        userTest = CheckUserPasswordR3;
        ownerTest = CheckOwnerPasswordR3;
        if (VersionIs(m_encryptVersion, 4))
            values.encryptMetadata = m_encryptMetadata != 0;
    } else if (m_revision == 6) {
        // AES-256 with the iterated hash.
        userTest = CheckUserPasswordR6;
        ownerTest = CheckOwnerPasswordR6;
    } else {
        userTest = CheckUserPasswordR5;
        ownerTest = CheckOwnerPasswordR5;
    }

    // Both tests run, each with its own key: the owner's match decides the
    // owner flag, and a failed owner test must not spoil the key the user's
    // match made.
    uint8_t userKey[kPDFFileKeyMax] = {};
    int32_t userKeyLength = 0;
    const int32_t userMatch = userTest(values, password, length, userKey, &userKeyLength);
    uint8_t ownerKey[kPDFFileKeyMax] = {};
    int32_t ownerKeyLength = 0;
    const int32_t ownerMatch = ownerTest(values, password, length, ownerKey, &ownerKeyLength);
    if (ownerMatch || !userMatch)
        SetFileKey(ownerKey, ownerKeyLength);
    else
        SetFileKey(userKey, userKeyLength);
    m_ownerAuthenticated = ownerMatch ? 1 : 0;
    std::memset(userKey, 0, sizeof userKey);
    std::memset(ownerKey, 0, sizeof ownerKey);
    if (!userMatch && !ownerMatch)
        return 0;

    // The hint stream was read before the key was known.
    if (m_linearized) {
        for (CPDFXRefEntry& entry : m_entries) {
            if (entry.offset == m_hintOffset && entry.type == CPDFXRefEntry::kInUse)
                entry.cache = CDPKObjectHandle();
        }
        m_firstObjects.clear();
        ReadHintTables();
    }
    return 1;
}

void CPDFParser::SetFileKey(const uint8_t* key, int32_t length)
{
    m_fileKeyLength = key ? std::clamp(length, 0, int32_t(sizeof m_fileKey)) : 0;
    std::memset(m_fileKey, 0, sizeof m_fileKey);
    if (m_fileKeyLength > 0)
        std::memcpy(m_fileKey, key, static_cast<size_t>(m_fileKeyLength));
}

void CPDFParser::AddCryptFilter(const char* name, std::unique_ptr<CPDFCryptFilter> filter)
{
    if (name && filter)
        m_cryptFilters[name] = std::move(filter);
}

std::unique_ptr<CPDFCryptFilter> CPDFParser::FindCryptFilter(const char* name) const
{
    if (!name)
        return nullptr;
    const auto it = m_cryptFilters.find(name);
    return it == m_cryptFilters.end() ? nullptr : it->second->Copy();
}

void CPDFParser::SetCryptFilterNames(const char* streams, const char* strings)
{
    if (streams)
        m_stmF = streams;
    if (strings)
        m_strF = strings;
}

void CPDFParser::DecryptString(COLString* string, const uint8_t* key, int32_t number, int32_t generation)
{
    if (!string || !key || string->GetLength() < 1)
        return;
    uint8_t* bytes = string->GetMutableBytes();
    int32_t length = string->GetLength();
    if (UsesCryptFilters()) {
        std::unique_ptr<CPDFCryptFilter> filter = FindCryptFilter(GetStrF());
        if (!filter)
            return;  // no filter under that name ("Identity"): the string stays
        filter->SetObject(number, generation);
        filter->Decrypt(bytes, bytes, &length);
        string->Truncate(length);
        return;
    }
    CPDFRC4State cipher;
    cipher.InitForObject(key, number, generation, m_keyLength);
    cipher.Crypt(bytes, length);
}
