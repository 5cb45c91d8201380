// The password and content-key encryptors and the segment key calculator
// against known answers computed with hashlib and the openssl command, and
// their refusals.
#include <gtest/gtest.h>

#include "SecurityPartSupport.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XSLCKEncryptor.h"
#include "drux/security/XSLPwdEncryptor.h"
#include "drux/security/XSLSecret.h"
#include "foundation/ColorValue.h"
#include "drux/security/XSLSegKeyCalculator.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using sectest::KnownAnswers;

Bytes EncUtf16(const std::wstring& text)
{
    CXSLSecret bytes;
    EXPECT_TRUE(XPLPasswordBytes(text.c_str(), bytes));
    return Bytes(bytes.Data(), bytes.Data() + bytes.Length());
}

// A password encryptor with the known answers' pad.
std::unique_ptr<CXSLPwdEncryptor> EncPaddedEncryptor(const KnownAnswers& answers)
{
    std::unique_ptr<CXSLPwdEncryptor> encryptor(XSLCreateStdPwdEncryptor(L"Standard"));
    const Bytes pad = answers.Hex("pad");
    EXPECT_EQ(0, encryptor->SetPad(pad.data(), static_cast<int32_t>(pad.size())));
    return encryptor;
}

Bytes EncMakeKey(CXSLPwdEncryptor& encryptor, const Bytes& password, int* code = nullptr)
{
    uint8_t* key = nullptr;
    int32_t length = 0;
    const int rc = encryptor.MakeKey(password.data(), static_cast<int32_t>(password.size()), &key, &length);
    if (code != nullptr)
        *code = rc;
    Bytes out(key, key + length);
    XSLFreeSecret(key, static_cast<size_t>(length));
    return out;
}

std::string EncHashKey(CXSLPwdEncryptor& encryptor, const Bytes& key, const Bytes* data = nullptr)
{
    char* text = nullptr;
    int32_t length = 0;
    const int rc = data == nullptr ? encryptor.HashKey(key.data(), static_cast<int32_t>(key.size()), &text, &length)
                                   : encryptor.HashKeyWithData(key.data(), static_cast<int32_t>(key.size()),
                                                               data->data(), static_cast<int32_t>(data->size()),
                                                               &text, &length);
    EXPECT_EQ(0, rc);
    std::string out(text != nullptr ? text : "", static_cast<size_t>(length));
    delete[] text;
    return out;
}

struct EncOpened {
    int Code;
    Bytes Key;
};

EncOpened EncOpen(CXSLCKEncryptor& encryptor, const Bytes& passwordKey, int32_t selector, const std::string& ownerHash,
            const std::string& userHash, const Bytes& rights, const std::string& keyText)
{
    uint8_t* key = nullptr;
    int32_t length = 0;
    EncOpened opened;
    opened.Code = encryptor.OpenContentKey(passwordKey.data(), static_cast<int32_t>(passwordKey.size()), selector,
                                           ownerHash.c_str(), static_cast<int32_t>(ownerHash.size()),
                                           userHash.c_str(), static_cast<int32_t>(userHash.size()), rights.data(),
                                           static_cast<int32_t>(rights.size()), keyText.c_str(),
                                           static_cast<int32_t>(keyText.size()), &key, &length);
    opened.Key.assign(key, key + length);
    XSLFreeSecret(key, static_cast<size_t>(length) + (key != nullptr ? 1 : 0));
    return opened;
}

std::unique_ptr<CXSLCKEncryptor> EncContentEncryptor(const KnownAnswers& answers, bool bind)
{
    std::unique_ptr<CXSLCKEncryptor> encryptor(XSLCreateCKEncryptor(L"Standard"));
    const Bytes pad = answers.Hex("pad");
    EXPECT_EQ(0, encryptor->Init(bind ? 1 : 0, pad.data(), static_cast<int32_t>(pad.size())));
    return encryptor;
}

std::string EncBase64Of(const Bytes& bytes)
{
    char* text = nullptr;
    int length = 0;
    EXPECT_EQ(0, CXPLBase64().Encode(bytes.data(), static_cast<int>(bytes.size()), &text, &length));
    std::string out(text, static_cast<size_t>(length));
    delete[] text;
    return out;
}

TEST(PasswordEncryptor, KeysAndHashesMatchTheKnownAnswers)
{
    const KnownAnswers answers;
    auto encryptor = EncPaddedEncryptor(answers);
    // 10 bytes take the pad three times and six bytes of a fourth; 64 and
    // 80 bytes give the same key (the last 16 are ignored); the empty
    // password is the pad four times.
    for (const char* name : {"password10", "password64", "password80", "password0"}) {
        SCOPED_TRACE(name);
        const Bytes password = EncUtf16(answers.Wide(name));
        EXPECT_EQ(answers.Hex(std::string(name) + ".key"), EncMakeKey(*encryptor, password));
    }
    EXPECT_EQ(answers.Hex("password64.key"), answers.Hex("password80.key"));

    const Bytes ownerKey = EncMakeKey(*encryptor, EncUtf16(answers.Wide("owner")));
    const Bytes userKey = EncMakeKey(*encryptor, EncUtf16(answers.Wide("user")));
    EXPECT_EQ(answers.Hex("owner.key"), ownerKey);
    EXPECT_EQ(answers.Text("owner.hash"), EncHashKey(*encryptor, ownerKey));
    EXPECT_EQ(answers.Text("user.hash.plain"), EncHashKey(*encryptor, userKey));
    const Bytes rights = EncUtf16(answers.Wide("rights"));
    EXPECT_EQ(answers.Text("user.hash.bound"), EncHashKey(*encryptor, userKey, &rights));
    EXPECT_EQ(44u, answers.Text("owner.hash").size());

    const Bytes owner = EncUtf16(answers.Wide("owner"));
    const std::string hash = answers.Text("owner.hash");
    EXPECT_EQ(0, encryptor->CheckPassword(owner.data(), static_cast<int32_t>(owner.size()), hash.c_str(), 44));
    const std::string bound = answers.Text("user.hash.bound");
    const Bytes user = EncUtf16(answers.Wide("user"));
    EXPECT_EQ(0, encryptor->CheckPasswordWithData(user.data(), static_cast<int32_t>(user.size()), rights.data(),
                                                  static_cast<int32_t>(rights.size()), bound.c_str(), 44));
}

TEST(ContentKeyEncryptor, TheKnownKeyTextOpensTheKnownDocumentKeys)
{
    const KnownAnswers answers;
    const std::string keyText = answers.Text("key.text");
    EXPECT_EQ(89u, keyText.size());
    const Bytes rights = EncUtf16(answers.Wide("rights"));
    const std::string owner = answers.Text("owner.hash");
    const std::string bound = answers.Text("user.hash.bound");
    auto encryptor = EncContentEncryptor(answers, true);
    for (const auto& [key, selector] : {std::pair{answers.Hex("owner.key"), kXSLCKOwnerSelector},
                                        std::pair{answers.Hex("user.key"), kXSLCKUserSelector}}) {
        const EncOpened opened = EncOpen(*encryptor, key, selector, owner, bound, rights, keyText);
        EXPECT_EQ(0, opened.Code);
        EXPECT_EQ(answers.Hex("document.key.bound"), opened.Key);
    }
    // Without binding only the rights data and the content key count.
    auto plain = EncContentEncryptor(answers, false);
    const EncOpened opened = EncOpen(*plain, answers.Hex("owner.key"), kXSLCKOwnerSelector, "other", "hashes", rights,
                               keyText);
    EXPECT_EQ(0, opened.Code);
    EXPECT_EQ(answers.Hex("document.key.plain"), opened.Key);
}

TEST(ContentKeyEncryptor, ACreatedKeyOpensWithEitherPasswordAndDependsOnTheRights)
{
    const KnownAnswers answers;
    const Bytes ownerKey = answers.Hex("owner.key");
    const Bytes userKey = answers.Hex("user.key");
    Bytes rights = EncUtf16(answers.Wide("rights"));
    const std::string owner = answers.Text("owner.hash");
    const std::string user = answers.Text("user.hash.bound");
    for (const bool bind : {true, false}) {
        SCOPED_TRACE(bind);
        auto encryptor = EncContentEncryptor(answers, bind);
        uint8_t* documentKey = nullptr;
        int32_t documentKeyLength = 0;
        char* text = nullptr;
        int32_t textLength = 0;
        ASSERT_EQ(0, encryptor->CreateContentKey(ownerKey.data(), 16, userKey.data(), 16, owner.c_str(), 44,
                                                 user.c_str(), 44, rights.data(), static_cast<int32_t>(rights.size()),
                                                 &documentKey, &documentKeyLength, &text, &textLength));
        const Bytes created(documentKey, documentKey + documentKeyLength);
        XSLFreeSecret(documentKey, static_cast<size_t>(documentKeyLength));
        const std::string keyText(text, static_cast<size_t>(textLength));
        delete[] text;
        EXPECT_EQ(16u, created.size());
        EXPECT_EQ(89u, keyText.size());
        EXPECT_EQ(1, std::count(keyText.begin(), keyText.end(), '|'));

        EXPECT_EQ(created, EncOpen(*encryptor, ownerKey, kXSLCKOwnerSelector, owner, user, rights, keyText).Key);
        EXPECT_EQ(created, EncOpen(*encryptor, userKey, kXSLCKUserSelector, owner, user, rights, keyText).Key);
        rights[3] ^= 1;
        const EncOpened changed = EncOpen(*encryptor, userKey, kXSLCKUserSelector, owner, user, rights, keyText);
        EXPECT_EQ(0, changed.Code);
        EXPECT_NE(created, changed.Key);
        rights[3] ^= 1;
    }
}

TEST(Encryptors, Refusals)
{
    const KnownAnswers answers;
    const Bytes ownerKey = answers.Hex("owner.key");
    const Bytes rights = EncUtf16(answers.Wide("rights"));
    const std::string owner = answers.Text("owner.hash");
    const std::string user = answers.Text("user.hash.bound");
    const std::string keyText = answers.Text("key.text");
    const size_t bar = keyText.find('|');
    const std::string ownerHalf = keyText.substr(0, bar);
    const std::string userHalf = keyText.substr(bar + 1);
    const std::string short31 = EncBase64Of(Bytes(31, 7));
    const std::string long33 = EncBase64Of(Bytes(33, 7));

    std::unique_ptr<CXSLPwdEncryptor> unpadded(XSLCreateStdPwdEncryptor(L"Standard"));
    int code = 0;
    EncMakeKey(*unpadded, Bytes(40, 'a'), &code);
    EXPECT_EQ(kXSLPwdDigestFailed, code);
    EncMakeKey(*unpadded, Bytes(64, 'a'), &code);
    EXPECT_EQ(0, code);

    auto padded = EncPaddedEncryptor(answers);
    const Bytes password = EncUtf16(L"owner-pass");
    for (const std::wstring& any : {std::wstring(L"owner-pass"), std::wstring(L"x")}) {
        const Bytes bytes = EncUtf16(any);
        EXPECT_EQ(kXSLPwdCheckLength, padded->CheckPassword(bytes.data(), static_cast<int32_t>(bytes.size()),
                                                           owner.c_str(), 43));
    }
    EXPECT_EQ(kXSLPwdCheckContent, padded->CheckPassword(password.data(), 20, user.c_str(), 44));
    EXPECT_EQ(kXSLPwdBadArgument, padded->SetPad(ownerKey.data(), 17));

    struct Case {
        const char* Name;
        std::string KeyText;
        int32_t Selector;
        int Code;
    };
    const Case cases[] = {
        {"bar first", "|" + ownerHalf + userHalf, kXSLCKOwnerSelector, kXSLCKBarMisplaced},
        {"bar last", ownerHalf + userHalf + "|", kXSLCKOwnerSelector, kXSLCKBarMisplaced},
        {"no bar", ownerHalf + userHalf, kXSLCKOwnerSelector, kXSLCKNoBar},
        {"selector 11", keyText, 11, kXSLCKBadArgument},
        {"owner half of 31 bytes", short31 + "|" + userHalf, kXSLCKOwnerSelector, kXSLCKBadOwnerHalf},
        {"owner half of 33 bytes", long33 + "|" + userHalf, kXSLCKOwnerSelector, kXSLCKBadOwnerHalf},
        {"user half of 31 bytes", ownerHalf + "|" + short31, kXSLCKUserSelector, kXSLCKBadUserHalf},
        {"user half of 33 bytes", ownerHalf + "|" + long33, kXSLCKUserSelector, kXSLCKBadUserHalf},
        {"user half not Base64", ownerHalf + "|" + "@@@@", kXSLCKUserSelector, kXSLCKBadUserHalf},
        {"text longer than 256", std::string(257, 'A'), kXSLCKOwnerSelector, kXSLCKBadArgument},
    };
    auto encryptor = EncContentEncryptor(answers, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const EncOpened opened = EncOpen(*encryptor, ownerKey, c.Selector, owner, user, rights, c.KeyText);
        EXPECT_EQ(c.Code, opened.Code);
        EXPECT_TRUE(opened.Key.empty());
    }
    EXPECT_EQ(kXSLCKBadArgument, EncOpen(*encryptor, ownerKey, 99, owner, user, Bytes(), keyText).Code);

    std::unique_ptr<CXSLSegKeyCalculator> calculator(XSLCreateStdSegKeyCalculator(L"Standard"));
    const CXSLMD5Digester md5;
    ASSERT_EQ(0, calculator->SetDigester(0, 0, &md5));
    uint8_t* key = nullptr;
    int32_t length = 0;
    EXPECT_EQ(kXSLSegKeyNoDocumentKey, calculator->CalcSegmentKey(1, &key, &length));
    EXPECT_EQ(nullptr, key);

    EXPECT_EQ(nullptr, XSLCreateStdPwdEncryptor(L"standard"));
    EXPECT_EQ(nullptr, XSLCreateCKEncryptor(L"Other"));
    EXPECT_EQ(nullptr, XSLCreateStdSegKeyCalculator(L""));
}

TEST(SegmentKeyCalculator, KeysMatchTheKnownAnswersUnderEachDigest)
{
    const KnownAnswers answers;
    const Bytes documentKey = answers.Hex("document.key.bound");
    struct Digest {
        const char* Name;
        const wchar_t* Method;
        size_t Length;
    };
    for (const Digest& digest : {Digest{"md5", L"MD5", 16}, Digest{"sha1", L"SHA-1", 20},
                                 Digest{"sha256", L"SHA-256", 32}}) {
        std::unique_ptr<CXSLDigester> digester(CreateXSLDigester(digest.Method));
        std::unique_ptr<CXSLSegKeyCalculator> calculator(XSLCreateStdSegKeyCalculator(L"Standard"));
        ASSERT_EQ(0, calculator->SetDigester(0, 0, digester.get()));
        // Only the second document key counts.
        const Bytes other(16, 0x55);
        ASSERT_EQ(0, calculator->SetDocumentKey(other.data(), 16));
        ASSERT_EQ(0, calculator->SetDocumentKey(documentKey.data(), 16));
        for (const int64_t id : {0, 1, 10}) {
            SCOPED_TRACE(std::string(digest.Name) + " " + std::to_string(id));
            uint8_t* key = nullptr;
            int32_t length = 0;
            ASSERT_EQ(0, calculator->CalcSegmentKey(id, &key, &length));
            EXPECT_EQ(digest.Length, static_cast<size_t>(length));
            EXPECT_EQ(answers.Hex("segment." + std::string(digest.Name) + "." + std::to_string(id)),
                      Bytes(key, key + length));
            XSLFreeSecret(key, static_cast<size_t>(length));
        }
        uint8_t* key = nullptr;
        int32_t length = 0;
        EXPECT_EQ(kXSLSegKeyBadArgument, calculator->CalcSegmentKey(-1, &key, &length));
    }
}

}  // namespace
