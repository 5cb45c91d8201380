// The answers to the web page: every call builder's text, what stands for a
// missing value, titles that try to break out of their string, and numbers
// under a comma locale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppTestSupport.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "support/CommaLocale.h"
#include "testkit/Harness.h"
#include "ui/Web.h"

using app::BridgeCommandNames;
using app::FileInfo;
using app::ScriptCall;

namespace {

// Null for `text1` or `cover` leaves that field unset, which lets a case tell a missing value from
// an empty one. `added` counts seconds from 1970, so 0 gives 1970-01-01T00:00:00Z.
FileInfo CallsBook(const char* name, const char* text1, double added, const char* cover) {
    FileInfo f;
    f.BookName = name;
    if (text1) f.InfoText1 = text1;
    // Empty rather than unset: the expected book calls carry null for it, just as for a text that
    // was never given.
    f.InfoText2 = "";
    f.AddedTime = plat::Date{added};
    if (cover) f.CoverPath = cover;
    return f;
}

// The arguments of a call's text, read back by the platform's JSON reader.
std::shared_ptr<plat::Array> ArgumentsOf(const std::string& text, std::string_view function) {
    // An empty text already fails the prefix comparison, so back() is not reached for it. Null
    // tells the caller that the text is not a call of this function.
    if (text.compare(0, function.size() + 1, std::string(function) + "(") != 0 || text.back() != ')') return nullptr;
    // Cuts off the name and both parentheses: for "f(1,2)" the size is 6 and the name's is 1, so 6
    // - 1 - 2 = 3 characters from index 2 give "1,2".
    std::string inner = text.substr(function.size() + 1, text.size() - function.size() - 2);
    // The brackets turn the argument list into one JSON array, so arguments can be read by index.
    // A title that ended its string early would make the parse fail or shift the arguments.
    auto parsed = plat::web::fromJson("[" + inner + "]");
    return parsed ? parsed->array() : nullptr;
}

}  // namespace

TEST(ScriptCalls, EveryBuilderCallsItsPageFunctionWithJsonArguments) {
    plat::test::Harness h;
    // Comes before the tables are filled, because the calls are built there and a cover address
    // needs the file service.
    apptest::RegisterFakeServices();
    const double kAdded = 1767225600.0;  // 2026-01-01T00:00:00Z
    FileInfo full = CallsBook("Title", "Author", kAdded, "c1");
    full.State = 2;
    app::FileNumbers numbers;
    // 0.1f must go out as 0.1. Widened to double first it would read 0.10000000149011612, so the
    // builder has to format it as a float.
    numbers.Decimal3 = 0.1f;
    // The middle book lacks its text and its cover; the last has an empty cover and was added one
    // second later. Both kinds of absent cover become null, and the arrays must stay in step, with
    // a null holding the place of a missing value.
    const std::vector<FileInfo> three = {CallsBook("A", "a", kAdded, "ca"), CallsBook("B", nullptr, kAdded, nullptr),
                                         CallsBook("C", "c", kAdded + 1, "")};
    struct Case {
        const char* what;
        ScriptCall call;
        std::string text;
    };
    // The first date belongs to a field CallsBook leaves at its default, which goes out as the
    // start of 1970; the second is kAdded.
    const std::string dates = "\"1970-01-01T00:00:00Z\",\"2026-01-01T00:00:00Z\"";
    // Progress goes out as a fraction: 1 of 2 is 0.5, 3 of -1 is -3, and 0 of 0 is no number and
    // becomes null, as infinity and NaN do elsewhere. A list starts with its count, followed by
    // seven parallel arrays, also when empty. A single book's cover starts with "book:", a listed
    // one's with "list:". Empty text becomes null in calls 11, 15 and the covers, but stays "" as
    // the message of call 22.
    const Case cases[] = {
        {"5", BridgeCommandNames::BuildCall5(), "lectra.answer5()"},
        {"6", BridgeCommandNames::BuildCall6(app::TransferProgress("a", 1, 2, "/x/a.epub", false)),
         "lectra.onTransferProgress(\"a\",0.5,false)"},
        {"6 total 0", BridgeCommandNames::BuildCall6(app::TransferProgress("a", 0, 0, "/x/a.epub", true)),
         "lectra.onTransferProgress(\"a\",null,true)"},
        {"6 no length", BridgeCommandNames::BuildCall6(app::TransferProgress("a", 3, -1, "/x/a.epub", false)),
         "lectra.onTransferProgress(\"a\",-3,false)"},
        {"6 none", BridgeCommandNames::BuildCall6(std::nullopt), "lectra.onTransferProgress(null)"},
        {"7", BridgeCommandNames::BuildCall7(full),
         "lectra.onBook(\"Title\",\"Author\",null,null," + dates + ",\"book:/covers/c1\")"},
        {"7 none", BridgeCommandNames::BuildCall7(std::nullopt), "lectra.onBook(null)"},
        {"8 empty", BridgeCommandNames::BuildCall8(std::vector<FileInfo>{}), "lectra.onBookList(0,[],[],[],[],[],[],[])"},
        {"8 one", BridgeCommandNames::BuildCall8(std::vector<FileInfo>{full}),
         "lectra.onBookList(1,[\"Title\"],[\"Author\"],[null],[null],[\"1970-01-01T00:00:00Z\"],"
         "[\"2026-01-01T00:00:00Z\"],[\"list:/covers/c1\"])"},
        {"8 three", BridgeCommandNames::BuildCall8(three),
         "lectra.onBookList(3,[\"A\",\"B\",\"C\"],[\"a\",null,\"c\"],[null,null,null],[null,null,null],"
         "[\"1970-01-01T00:00:00Z\",\"1970-01-01T00:00:00Z\",\"1970-01-01T00:00:00Z\"],"
         "[\"2026-01-01T00:00:00Z\",\"2026-01-01T00:00:00Z\",\"2026-01-01T00:00:01Z\"],"
         "[\"list:/covers/ca\",null,null])"},
        {"8 none", BridgeCommandNames::BuildCall8(std::nullopt), "lectra.onBookList(null)"},
        {"9", BridgeCommandNames::BuildCall9("n", numbers), "lectra.onBookNumbers(\"n\",0.1)"},
        {"9 none", BridgeCommandNames::BuildCall9("n", std::nullopt), "lectra.onBookNumbers(\"n\",null)"},
        {"10", BridgeCommandNames::BuildCall10("n", full), "lectra.onBookStatus(\"n\",2)"},
        {"10 none", BridgeCommandNames::BuildCall10("n", std::nullopt), "lectra.onBookStatus(\"n\",null)"},
        {"11 none", BridgeCommandNames::BuildCall11(std::nullopt), "lectra.onCommandUnavailable(null)"},
        {"11 empty", BridgeCommandNames::BuildCall11(""), "lectra.onCommandUnavailable(null)"},
        {"11", BridgeCommandNames::BuildCall11("runServiceA"), "lectra.onCommandUnavailable(\"runServiceA\")"},
        {"12", BridgeCommandNames::BuildCall12(true), "lectra.onWifiStatus(true)"},
        {"13", BridgeCommandNames::BuildCall13(), "lectra.onServiceValue()"},
        {"14", BridgeCommandNames::BuildCall14("list:/x"), "lectra.onFilePicked(\"list:/x\")"},
        {"15 empty", BridgeCommandNames::BuildCall15(""), "lectra.answer15(null)"},
        {"16", BridgeCommandNames::BuildCall16("t", 2.5), "lectra.answer16(\"t\",2.5)"},
        {"16 not finite", BridgeCommandNames::BuildCall16(std::nullopt, std::numeric_limits<double>::infinity()),
         "lectra.answer16(null,null)"},
        {"17", BridgeCommandNames::BuildCall17(), "lectra.answer17()"},
        {"18", BridgeCommandNames::BuildCall18(), "lectra.answer18()"},
        {"19", BridgeCommandNames::BuildCall19(0.1 + 0.2), "lectra.onServiceNumber(0.30000000000000004)"},
        {"19 NaN", BridgeCommandNames::BuildCall19(std::nan("")), "lectra.onServiceNumber(null)"},
        {"20", BridgeCommandNames::BuildCall20(), "lectra.answer20()"},
        {"21", BridgeCommandNames::BuildCall21(plat::Value(3)), "lectra.answer21(3)"},
        {"21 none", BridgeCommandNames::BuildCall21(plat::Value()), "lectra.answer21(null)"},
        {"22", BridgeCommandNames::BuildCall22("download", ""), "lectra.onCommandError(\"download\",\"\")"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and `what` tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(c.call.text(), c.text) << c.what;
}

TEST(ScriptCalls, CoversAreMissingWithoutAFileService) {
    // No fakes are registered here, so although the book names the cover "c1", the last argument
    // must be null.
    plat::test::Harness h;
    EXPECT_EQ(BridgeCommandNames::BuildCall7(CallsBook("T", "a", 0, "c1")).text(),
              "lectra.onBook(\"T\",\"a\",null,null,\"1970-01-01T00:00:00Z\",\"1970-01-01T00:00:00Z\",null)");
}

TEST(ScriptCalls, TitlesReachThePageAsTheSameString) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    // Holds what could end a string, a line or a script element: both quotes, a closing tag, a
    // backslash, control characters and the two Unicode line separators. It has no NUL, so passing
    // it through c_str() below keeps it whole.
    const std::string hostile = "'); x(\"</script>\\\n\t\x01 \u2028\u2029 end";
    // The same text is used as name, first text and cover, so whichever text argument a row reads,
    // the expected string is the same.
    FileInfo f = CallsBook(hostile.c_str(), hostile.c_str(), 0, hostile.c_str());
    struct Case {
        ScriptCall call;
        size_t index;  // the argument that holds the title
    };
    // Index 1 is the first text in onBook, the array of names after the count in onBookList, and
    // the message in onCommandError; onBookStatus has the name at 0.
    const Case cases[] = {
        {BridgeCommandNames::BuildCall7(f), 1},
        {BridgeCommandNames::BuildCall8(std::vector<FileInfo>{f, f}), 1},
        {BridgeCommandNames::BuildCall10(hostile, f), 0},
        {BridgeCommandNames::BuildCall22(hostile, hostile), 1},
    };
    for (const Case& c : cases) {
        std::string text = c.call.text();
        // Nothing that ends a string, a line or a script element stands raw.
        EXPECT_EQ(text.find("</"), std::string::npos) << text;
        // JSON allows this character raw inside a string, but JavaScript before ES2019 took it as
        // the end of a line, so plain JSON escaping would not be enough.
        EXPECT_EQ(text.find("\u2028"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        // Beyond the checks for raw characters, the text must read back as the right number of
        // intact arguments; null means that the call's form is broken.
        auto args = ArgumentsOf(text, c.call.function);
        ASSERT_NE(args, nullptr) << text;
        plat::Value arg = args->at(c.index);
        // The list call holds an array at its index, whose first element is taken; the other calls
        // hold the text itself.
        std::string title = arg.array() ? arg.array()->at(0).toUtf8() : arg.toUtf8();
        EXPECT_EQ(title, hostile) << text;
    }
}

// Numbers go out the same under a locale whose decimal separator is a comma.
TEST(ScriptCalls, NumbersIgnoreACommaLocale) {
    plat::test::Harness h;
    app::FileNumbers numbers;
    // 1.25 is exact as a float, so only the separator can make the text differ.
    numbers.Decimal3 = 1.25f;
    // Declared outside the block so that the texts are made under the comma locale but compared
    // after it has ended.
    std::string progress, pair, decimal;
    {
        testsupport::ScopedCommaLocale comma;
        // A system without such a locale could not show the difference, so the test is skipped
        // there instead of passing emptily.
        if (!comma.Active()) GTEST_SKIP() << testsupport::kCommaLocaleMissing;
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%0.1f", 0.5);
        EXPECT_STREQ(buffer, "0,5");  // the locale is really in force
        // Each of the three builders formats a fraction; with a comma, 0.5 would read as two
        // arguments, 0 and 5.
        progress = BridgeCommandNames::BuildCall6(app::TransferProgress("a", 1, 2, "", false)).text();
        pair = BridgeCommandNames::BuildCall16("t", 2.5).text();
        decimal = BridgeCommandNames::BuildCall9("n", numbers).text();
    }
    EXPECT_EQ(progress, "lectra.onTransferProgress(\"a\",0.5,false)");
    EXPECT_EQ(pair, "lectra.answer16(\"t\",2.5)");
    EXPECT_EQ(decimal, "lectra.onBookNumbers(\"n\",1.25)");
}
