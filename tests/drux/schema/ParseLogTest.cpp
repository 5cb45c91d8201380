/*
 * Drives a CXPLParseLog directly, with no parser involved, and checks which calls leave an entry
 * and how its message is worded. A log starts disabled, so the tests call Enable before they
 * record. An entry takes its wording from the message table, one text or number argument and the
 * part name current at that moment; SetXPath then extends the newest entry. Call order therefore
 * matters: the part name is set before an entry is added, the path after it.
 */
#include "TestModel.h"

#include "drux/schema/ParseLog.h"

#include <string>

using namespace schematest;

namespace {

// Copies the message so that it compares as a string. A missing entry gives "(none)", which keeps
// it apart from an entry whose message is empty, as code 4242 has further down.
std::wstring MessageOf(CXPLParseLog& log, uint32_t index)
{
    const XPLParseLogEntry* entry = log.GetLogEntry(index);
    return entry != nullptr ? std::wstring(entry->Message.GetBuffer()) : L"(none)";
}

TEST(ParseLog, RecordsNothingWhileDisabled)
{
    CXPLParseLog log;
    EXPECT_FALSE(log.IsEnabled());
    log.SetPartName(L"/Doc_0/Document.xml");
    log.AddNotice(kXPLDiagDeprecatedElement, L"Foo");
    log.AddWarning(kXPLDiagUnexpectedElement, L"Foo");
    log.AddError(kXPLDiagInvalidRoot, nullptr);
    log.AddNoticeNumber(1211, 3);
    log.AddWarningNumber(1171, 4);
    log.SetXPath(L"/a");
    EXPECT_EQ(log.GetCount(), 0u);
    // Setting the part name is dropped as well, so nothing given to a disabled log can turn up in
    // a later entry.
    EXPECT_TRUE(log.GetPartName().IsEmpty());
}

TEST(ParseLog, MessagesTableIsCompleteAndOrdered)
{
    ASSERT_EQ(XPLParseMessageCount, 105u);
    // Comparing strictly with the predecessor also rules out a code listed twice.
    for (uint32_t i = 1; i < XPLParseMessageCount; ++i)
        EXPECT_LT(XPLParseMessageTable[i - 1].Code, XPLParseMessageTable[i].Code);
    EXPECT_EQ(XPLParseMessageTable[0].Code, 1001);
    EXPECT_EQ(XPLParseMessageTable[104].Code, 1261);
}

TEST(ParseLog, FormatsMessagesOnceWithTheirArgument)
{
    CXPLParseLog log;
    log.Enable(true);
    struct Case {
        int level;
        int64_t code;
        const wchar_t* text;
        int64_t number;
        const wchar_t* message;
    };
    // Covers both kinds of argument and their edges. 5000000000 does not fit in 32 bits. The
    // messages of 1075, 1260 and 1261 have no place for the number 12 and leave it out. The text
    // "%d %ls" must come out literally, not be read as a format. 4242 is not in the table, yet
    // still gets an entry, with an empty message.
    const Case cases[] = {
        {kXPLLevelWarning, 1003, L"Foo", 0, L"XML element \"Foo\" is unexpected."},
        {kXPLLevelError, 1012, nullptr, 0, L"XML file is not well-formed."},
        {kXPLLevelWarning, 1171, nullptr, 5000000000LL,
         L"Resource contains duplicate Unit ID 5000000000."},
        {kXPLLevelNotice, 1211, nullptr, -7, L"ColorSpace -7 has invalid BPC. Using default BPC."},
        {kXPLLevelWarning, 1075, nullptr, 12, L"Shading object has invalid sample point."},
        {kXPLLevelWarning, 1260, nullptr, 12, L"Annotation has no Modify Date."},
        {kXPLLevelWarning, 1261, nullptr, 12, L"Annotation has no Creator."},
        {kXPLLevelWarning, 1151, L"%d %ls", 0, L"ControlStyle \"%d %ls\" is invalid."},
        {kXPLLevelWarning, 4242, L"x", 0, L""},
    };
    for (const Case& c : cases) {
        // A case counts as a number case when it has no text and a number other than 0. Code 1012
        // has neither, so it goes to AddError with a null text.
        if (c.text != nullptr || c.number == 0) {
            if (c.level == kXPLLevelError)
                log.AddError(c.code, c.text);
            else
                log.AddWarning(c.code, c.text);
        } else if (c.level == kXPLLevelNotice) {
            log.AddNoticeNumber(c.code, c.number);
        } else {
            log.AddWarningNumber(c.code, c.number);
        }
    }
    ASSERT_EQ(log.GetCount(), std::size(cases));
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        EXPECT_EQ(MessageOf(log, i), cases[i].message) << cases[i].code;
        EXPECT_EQ(log.GetLogEntry(i)->Level, cases[i].level);
    }
    // A number entry keeps an empty text argument, a text entry number 0.
    EXPECT_TRUE(log.GetLogEntry(2)->Argument.IsEmpty());
    // Index 2 is the 1171 case and index 0 the 1003 case, so these checks depend on the order of
    // the table above.
    EXPECT_EQ(log.GetLogEntry(2)->Number, 5000000000LL);
    EXPECT_EQ(log.GetLogEntry(0)->Number, 0);
}

TEST(ParseLog, XPathIsAttachedToTheLatestEntryOnlyWhenItHasNone)
{
    CXPLParseLog log;
    log.Enable(true);
    // With no entry to attach it to, the path is dropped rather than kept for the next entry:
    // entry 0 still has none after the calls below.
    log.SetXPath(L"/ignored");
    EXPECT_EQ(log.GetCount(), 0u);

    log.AddWarning(kXPLDiagUnexpectedAttribute, L"a");
    log.AddWarning(kXPLDiagMissingElement, L"B");
    log.SetXPath(L"/Root/X");
    log.SetXPath(L"/Root/Y");  // never overwrites
    EXPECT_TRUE(log.GetLogEntry(0)->XPath.IsEmpty());
    EXPECT_EQ(log.GetLogEntry(1)->XPath, L"/Root/X");
    EXPECT_EQ(MessageOf(log, 1), L"Missing required XML element \"B\". XPath: \"/Root/X\".");

    // A code outside the table still gets the path.
    log.AddWarning(9999, nullptr);
    // The path part brings its own leading space, which shows here because the message before it
    // is empty.
    log.SetXPath(L"/Root");
    EXPECT_EQ(MessageOf(log, 2), L" XPath: \"/Root\".");
}

TEST(ParseLog, LongMessagesAreCutBeforeThePath)
{
    CXPLParseLog log;
    log.Enable(true);
    const std::wstring name(3000, L'n');
    log.AddWarning(kXPLDiagUnexpectedElement, name.c_str());
    log.SetXPath(L"/R");
    const std::wstring message = MessageOf(log, 0);
    const std::wstring suffix = L" XPath: \"/R\".";
    // The 13 characters before the name and 1010 of its 3000 n's fill the 1023 that are kept. The
    // closing quote and the rest of the sentence are lost, but the path is appended whole.
    ASSERT_EQ(message.size(), 1023 + suffix.size());
    EXPECT_EQ(message.substr(0, 14), L"XML element \"n");
    EXPECT_EQ(message.substr(1023), suffix);
}

TEST(ParseLog, PartNamesAreTakenWhenRecorded)
{
    CXPLParseLog log;
    log.Enable(true);
    log.SetPartName(L"/Doc_0/Document.xml");
    log.AddWarning(kXPLDiagUnexpectedElement, L"A");
    log.AddWarning(kXPLDiagUnexpectedElement, L"B", L"/Doc_0/Pages/Page_0/Content.xml");
    // An empty part name counts as none given, so the entry falls back to the log's current name,
    // just as the first one does.
    log.AddWarning(kXPLDiagUnexpectedElement, L"C", L"");
    log.SetPartName(L"/Doc_0/Res/Res.xml");
    log.AddWarningNumber(1171, 3);

    XPLParseDiagnostic diagnostic;
    const wchar_t* expected[] = {L"/Doc_0/Document.xml", L"/Doc_0/Pages/Page_0/Content.xml",
                                 L"/Doc_0/Document.xml", L"/Doc_0/Res/Res.xml"};
    for (uint32_t i = 0; i < 4; ++i) {
        // GetEntry hands out arrays that the caller frees with delete[], so each round releases
        // both.
        log.GetEntry(i, &diagnostic);
        ASSERT_NE(diagnostic.PartName, nullptr);
        EXPECT_STREQ(diagnostic.PartName, expected[i]);
        EXPECT_EQ(diagnostic.Level, kXPLLevelWarning);
        delete[] diagnostic.PartName;
        delete[] diagnostic.Message;
    }
    log.GetEntry(3, &diagnostic);
    EXPECT_EQ(diagnostic.Code, 1171);
    EXPECT_STREQ(diagnostic.Message, L"Resource contains duplicate Unit ID 3.");
    delete[] diagnostic.PartName;
    delete[] diagnostic.Message;

    // Filled with other values first, so that the call with index 4, one past the last entry, is
    // shown to reset all four fields.
    diagnostic = {kXPLLevelError, 77, nullptr, nullptr};
    log.GetEntry(4, &diagnostic);
    EXPECT_EQ(diagnostic.Level, kXPLLevelWarning);
    EXPECT_EQ(diagnostic.Code, 0);
    EXPECT_EQ(diagnostic.PartName, nullptr);
    EXPECT_EQ(diagnostic.Message, nullptr);

    // The log's part name changes only while it is enabled.
    log.Enable(false);
    log.SetPartName(L"/other.xml");
    EXPECT_EQ(log.GetPartName(), L"/Doc_0/Res/Res.xml");
}

}  // namespace
