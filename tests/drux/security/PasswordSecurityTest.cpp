// Password security read from hand-written security parts of druxgen books:
// the access levels and document keys that passwords open, the binding of
// the user password to the rights data, and the editor that writes the
// local security back: unchanged without new passwords, re-keyed with both.
#include <gtest/gtest.h>

#include "SecurityPartSupport.h"
#include "drux/core/XEKDoc.h"
#include "drux/security/XPLRightsObject.h"

#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;
using sectest::KnownAnswers;
using sectest::SecurityBook;

// Copies the key out, so a value taken before another CheckPassword can still be compared with the
// key that follows it. While no password has opened a key, the result is an empty vector.
Bytes LocalKeyOf(const CXPLLocalSecurity* local)
{
    const uint8_t* key = nullptr;
    int32_t length = 0;
    local->GetContentKey(&key, &length);
    return Bytes(key, key + length);
}

// userHash is the name of an entry in the known answers, while rights is the XML text itself. With
// withKeyText false the ECK element is left out altogether, since LocalElement writes none for an
// empty key text.
std::string LocalPartWith(const KnownAnswers& answers, const std::string& userHash,
                     const std::string& rights = sectest::kPrintRights, bool withKeyText = true)
{
    return sectest::SecurityPart(sectest::LocalElement(answers.Text("owner.hash"), answers.Text(userHash), rights,
                                                       withKeyText ? answers.Text("key.text") : ""));
}

// Each case runs its checks in a fixed order: the wrong passwords, then the user, then the owner.
// The key is expected to be empty only before the first match, because a later failed check would
// leave an opened key in place.
TEST(PasswordSecurity, PasswordsOpenTheirLevelAndTheDocumentKey)
{
    const KnownAnswers answers;
    const std::wstring owner = answers.Wide("owner");
    const std::wstring user = answers.Wide("user");
    struct Case {
        const char* Name;
        const wchar_t* Version;
        const char* UserHash;
        // Null where the case can only say which key must not come out; the owner check then
        // compares against document.key.bound for inequality.
        const char* DocumentKey;
        // CheckPassword answers 99 for the owner password, 10 for the user password and 0 when
        // nothing was opened.
        int32_t OwnerLevel, UserLevel;
    };
    // Format 1.0 checks the user password against the plain hash of its
    // key, later formats against the hash bound to the rights data.
    const Case cases[] = {
        {"1.1 bound", L"1.1", "user.hash.bound", "document.key.bound", 99, 10},
        {"1.2 bound", L"1.2", "user.hash.bound", "document.key.bound", 99, 10},
        {"1.0 plain", L"1.0", "user.hash.plain", "document.key.plain", 99, 10},
        {"1.0 with a bound hash", L"1.0", "user.hash.bound", "document.key.plain", 99, 0},
        // The stored hashes are bound into the document key too.
        {"1.1 with a plain hash", L"1.1", "user.hash.plain", nullptr, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new book for every case, so that no key opened under one version or hash can satisfy
        // the checks of the next.
        SecurityBook book(c.Version, LocalPartWith(answers, c.UserHash));
        ASSERT_NE(nullptr, book.Local()) << book.Code;
        CXPLLocalSecurity* local = book.Local();
        EXPECT_EQ(0, local->CheckPassword(L"wrong"));
        EXPECT_EQ(0, local->CheckPassword(L""));
        EXPECT_TRUE(LocalKeyOf(local).empty());
        EXPECT_EQ(c.UserLevel, local->CheckPassword(user.c_str()));
        // A user level of 0 leaves no key to compare. In the case "1.0 with a bound hash" the user
        // gets 0, yet the owner still gets 99 and document.key.plain.
        if (c.UserLevel != 0) {
            EXPECT_EQ(answers.Hex(c.DocumentKey), LocalKeyOf(local));
        }
        EXPECT_EQ(c.OwnerLevel, local->CheckPassword(owner.c_str()));
        if (c.DocumentKey != nullptr)
            EXPECT_EQ(answers.Hex(c.DocumentKey), LocalKeyOf(local));
        else
            EXPECT_NE(answers.Hex("document.key.bound"), LocalKeyOf(local));
    }
}

TEST(PasswordSecurity, WhatTheKeyTextAndRightsDataMustHold)
{
    const KnownAnswers answers;
    const std::wstring owner = answers.Wide("owner");
    const std::wstring user = answers.Wide("user");
    {
        // Without ECK a matching password opens nothing.
        SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound", sectest::kPrintRights, false));
        ASSERT_NE(nullptr, book.Local());
        // Both passwords match their stored hashes here, so the 0 comes from the key text alone: a
        // level is granted when the key opens, not when the hash matches.
        EXPECT_EQ(0, book.Local()->CheckPassword(owner.c_str()));
        EXPECT_EQ(0, book.Local()->CheckPassword(user.c_str()));
    }
    {
        // A hand-edited RightsObject (another segment) fails the user
        // password; the owner's still matches but opens another key.
        std::string edited = sectest::kPrintRights;
        // Swaps the three characters of the Segment value and leaves Type as it is. "[1]" must
        // occur in kPrintRights: if find returned npos, replace would throw and end the test
        // before any check.
        edited.replace(edited.find("[1]"), 3, "[2]");
        SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound", edited));
        ASSERT_NE(nullptr, book.Local());
        EXPECT_EQ(0, book.Local()->CheckPassword(user.c_str()));
        EXPECT_EQ(99, book.Local()->CheckPassword(owner.c_str()));
        EXPECT_NE(answers.Hex("document.key.bound"), LocalKeyOf(book.Local()));
    }
    {
        // Attributes in another order and blanks between the elements give
        // the same rights data.
        const std::string spaced =
            "<RightsObject>\n  <Permission>\n    <Print>\n      <Constraint Segment=\"[1]\" Type=\"[Text]\"></Constraint>"
            "\n    </Print>\n  </Permission>\n</RightsObject>";
        SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound", spaced));
        ASSERT_NE(nullptr, book.Local());
        // Turns the known canonical text into bytes with the function used for passwords, so both
        // sides are compared in one encoding. The bytes are copied into a vector because the
        // CXSLSecret ends with the lambda.
        const Bytes expected = [&] {
            CXSLSecret bytes;
            XPLPasswordBytes(answers.Wide("rights").c_str(), bytes);
            return Bytes(bytes.Data(), bytes.Data() + bytes.Length());
        }();
        // The rights data is there before any password has been checked. The user check below then
        // shows that the bound hash, made for the compact form of the element, also fits the
        // spaced one.
        EXPECT_EQ(expected, book.Local()->GetRightsData());
        EXPECT_EQ(10, book.Local()->CheckPassword(user.c_str()));
    }
}

TEST(PasswordSecurity, ADocIDThatIsNotThirtyTwoCharactersDropsTheLocalSecurity)
{
    const KnownAnswers answers;
    // Cutting the first character leaves 31 of the 32, the smallest step away from a valid DocID.
    const std::wstring shortID = std::wstring(sectest::kDocID).substr(1);
    SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound"), shortID);
    // The part still names a local security that the parser dropped: no
    // descriptor, and the book stays protected.
    EXPECT_EQ(nullptr, book.Security);
    // The code is the one GetSecurity stored while the book was being built. It tells a dropped
    // local security apart from a document that names none, which a null descriptor alone would
    // not.
    EXPECT_EQ(kXPLSecurityDroppedLocal, book.Code);
    EXPECT_TRUE(book.Logged(kXPLDiagElementError));
    EXPECT_EQ(1, book.File->IsDocProtected(0));
    // The password given is the one whose hash the part holds, so the refusal with 50 cannot be
    // put down to a wrong password.
    IXEKDoc* document = nullptr;
    EXPECT_EQ(50, book.File->OpenDoc(&document, 0, answers.Wide("owner").c_str()));

    // The same short DocID given straight to the object, without the parser: InitEncryptors
    // reports it, and no password encryptor is left behind to be used by mistake.
    CXPLLocalSecurity local(CUnicodeString(shortID.c_str()), CUnicodeString(L"Standard"),
                            CUnicodeString(L"Standard"), nullptr);
    EXPECT_EQ(kXPLLocalSecurityBadDocID, local.InitEncryptors());
    EXPECT_EQ(nullptr, local.GetPwdEncryptor());
}

TEST(PasswordSecurity, AFailedUserCheckKeepsTheKeyOfAnEarlierOwnerCheck)
{
    const KnownAnswers answers;
    SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound"));
    CXPLLocalSecurity* local = book.Local();
    ASSERT_NE(nullptr, local);
    // Has to succeed before the key text is damaged, as the key it opens is the one that must
    // survive the failed check below.
    ASSERT_EQ(99, local->CheckPassword(answers.Wide("owner").c_str()));
    // The user password still matches its hash, but its key text no longer
    // opens.
    local->ECK = CUnicodeString(L"damaged");
    EXPECT_EQ(0, local->CheckPassword(answers.Wide("user").c_str()));
    // A result of 0 does not mean that the object holds no key. Callers have to go by the level
    // returned and not by whether GetContentKey yields something.
    EXPECT_EQ(answers.Hex("document.key.bound"), LocalKeyOf(local));
}

// The editor of a book's local security, granted through its owners.
CXPLLocalSecurityEditor* LocalEditorOf(CXPLLocalSecurity* local)
{
    // The cast is unchecked and passes a null editor through, so a caller that may be refused the
    // editor tests the result first.
    return static_cast<CXPLLocalSecurityEditor*>(local->GetEditor());
}

TEST(PasswordSecurityEditor, ACopyWrittenWithoutPasswordsKeepsHashesAndKeyText)
{
    const KnownAnswers answers;
    const std::string local = sectest::LocalElement(answers.Text("owner.hash"), answers.Text("user.hash.bound"),
                                                    sectest::kPrintRights, answers.Text("key.text"));
    SecurityBook book(L"1.1", sectest::SecurityPart(local));
    ASSERT_NE(nullptr, book.Local());
    // Opens the document key before the editor is asked for and the copy made; the copy is
    // expected to carry that key without a password check of its own.
    ASSERT_EQ(99, book.Local()->CheckPassword(answers.Wide("owner").c_str()));
    CXPLLocalSecurityEditor* editor = LocalEditorOf(book.Local());
    ASSERT_NE(nullptr, editor);
    // The clone belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CXPLLocalSecurity> copy(editor->CloneLocalSecurity());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(answers.Hex("document.key.bound"), LocalKeyOf(copy.get()));
    int code = -1;
    // The version is passed as major and minor byte, so 0x101 is 1.1. The result is compared with
    // the source text as a whole, which also pins the order of elements and attributes.
    const std::string written = sectest::WriteLocal(LocalEditorOf(copy.get()), 0x101, &code);
    EXPECT_EQ(0, code);
    EXPECT_EQ(local, written);
    // The copy opens as the original did.
    EXPECT_EQ(10, copy->CheckPassword(answers.Wide("user").c_str()));
    EXPECT_EQ(answers.Hex("document.key.bound"), LocalKeyOf(copy.get()));
}

TEST(PasswordSecurityEditor, ChangedRightsNeedBothPasswordsAndAreKeyedAnew)
{
    const KnownAnswers answers;
    SecurityBook book(L"1.1", LocalPartWith(answers, "user.hash.bound"));
    ASSERT_NE(nullptr, book.Local());
    std::unique_ptr<CXPLLocalSecurity> copy(LocalEditorOf(book.Local())->CloneLocalSecurity());
    ASSERT_NE(nullptr, copy);
    CXPLLocalSecurityEditor* editor = LocalEditorOf(copy.get());
    // Gives segment 2 the print permission (kind 3) for text (bit 0x1). The rights data no longer
    // fits what the stored user hash was bound to, so the old hashes cannot simply be written
    // back.
    ASSERT_EQ(0, copy->RightsObject->Permission->SetPermission(2, 3, 0x1));

    int code = -1;
    // A refused write yields an empty string, because WriteWith drops the partial output when the
    // code is not 0.
    EXPECT_EQ("", sectest::WriteLocal(editor, 0x101, &code));
    EXPECT_EQ(kXPLLocalEditorPasswordsNeeded, code);
    ASSERT_EQ(0, editor->SetAdminPassword(L"new owner"));
    sectest::WriteLocal(editor, 0x101, &code);
    EXPECT_EQ(kXPLLocalEditorPasswordsNeeded, code);
    // The new owner password is only pending: the stored hash stays the old one until a write
    // succeeds, so a refused write leaves the copy's owner hash as it was.
    EXPECT_EQ(answers.Text("owner.hash"), druxtest::Text(copy->AdminPassword));

    ASSERT_EQ(0, editor->SetUserPassword(L"new user"));
    const std::string local = sectest::WriteLocal(editor, 0x101, &code);
    ASSERT_EQ(0, code);
    EXPECT_NE(answers.Text("owner.hash"), druxtest::Text(copy->AdminPassword));

    // The part written anew opens with each new password, and the old ones
    // no longer open it.
    SecurityBook reread(L"1.1", sectest::SecurityPart(local));
    CXPLLocalSecurity* read = reread.Local();
    ASSERT_NE(nullptr, read) << reread.Code;
    EXPECT_EQ(0, read->CheckPassword(answers.Wide("owner").c_str()));
    EXPECT_EQ(0, read->CheckPassword(answers.Wide("user").c_str()));
    EXPECT_EQ(10, read->CheckPassword(L"new user"));
    // Kept before the owner check, so that the next comparison shows both passwords opening one
    // and the same document key. The copy that was written must hold that key as well.
    const Bytes userKey = LocalKeyOf(read);
    EXPECT_EQ(99, read->CheckPassword(L"new owner"));
    EXPECT_EQ(userKey, LocalKeyOf(read));
    EXPECT_EQ(LocalKeyOf(copy.get()), userKey);
    // Only 0x1 was set, but it is written as the target Text, and a 1.1 reader adds the body
    // content to it: 0x1 + 0x100 = 0x101.
    int32_t bits = 0;
    read->RightsObject->Permission->GetPermission(2, 3, &bits);
    EXPECT_EQ(0x101, bits);
}

TEST(PasswordSecurityEditor, NewProtectionAndItsPasswords)
{
    // The part has no LocalSecurity element, so the book supplies just the descriptor that will
    // own the new protection.
    SecurityBook book(L"1.1", sectest::SecurityPart(""));
    ASSERT_NE(nullptr, book.Security) << book.Code;
    // Builds a fresh local security for each case. It uses EXPECT throughout, since the ASSERT
    // macros return without a value and cannot stand in a lambda that returns one.
    auto make = [&] {
        auto local = std::make_unique<CXPLLocalSecurity>(CUnicodeString(sectest::kDocID), CUnicodeString(L"Standard"),
                                                         CUnicodeString(L"Standard"), nullptr);
        // Comes before the editor is fetched, because the editor is granted through the owners.
        local->SetOwner(book.Security);
        EXPECT_EQ(0, local->InitEncryptors());
        auto* editor = LocalEditorOf(local.get());
        // Must precede SetPermission, which goes through RightsObject->Permission. Segment 0 then
        // grants kind 1, View, for the whole document.
        EXPECT_EQ(0, editor->EnsurePermissions());
        EXPECT_EQ(0, local->RightsObject->Permission->SetPermission(0, 1, 1));
        return local;
    };
    struct Case {
        const char* Name;
        const wchar_t* Owner;
        const wchar_t* User;
        int Code;
    };
    // A character beyond U+FFFF and the one its low 16 bits name (U+D11E)
    // are different passwords.
    const Case cases[] = {
        {"one password for both", L"same", L"same", 0},
        {"beyond the Basic Multilingual Plane", L"\U0001D11Ekey", L"user", 0},
        {"empty owner beside a user password", L"", L"user", kXPLLocalEditorEmptyOwnerPassword},
        {"both empty", L"", L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto local = make();
        CXPLLocalSecurityEditor* editor = LocalEditorOf(local.get());
        // The results of both setters are left unchecked here: the code each case expects is the
        // one the write returns.
        editor->SetAdminPassword(c.Owner);
        editor->SetUserPassword(c.User);
        int code = -1;
        const std::string text = sectest::WriteLocal(editor, 0x101, &code);
        ASSERT_EQ(c.Code, code);
        // A refused write gives no text to read back. The case "both empty" does go on, and its
        // empty owner password must open the part with 99.
        if (c.Code != 0)
            continue;
        SecurityBook reread(L"1.1", sectest::SecurityPart(text));
        ASSERT_NE(nullptr, reread.Local());
        EXPECT_EQ(99, reread.Local()->CheckPassword(c.Owner));
        // With equal passwords the owner level wins, so "same" gives 99 on both checks. Building a
        // wstring makes this a comparison of the characters and not of two pointers.
        EXPECT_EQ(std::wstring(c.Owner) == c.User ? 99 : 10, reread.Local()->CheckPassword(c.User));
        // U+1D11E cut to 16 bits is 0xD11E, so this password would open the second case if
        // characters were truncated before hashing. In the other cases it is just one more wrong
        // password.
        EXPECT_EQ(0, reread.Local()->CheckPassword(L"\uD11Ekey"));
    }
}

}  // namespace
