// The kit's XML parser base: events in 32-bit text, stops, the second parse
// of documents in legacy code pages, and the name helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EpubTestSupport.h"
#include "epub/container/EntryLoader.h"
#include "epub/xhtml/EKXMLParser.h"

using epubtest::MemoryStream;
using epubtest::Utf8;

namespace {

// Records every event as one line of UTF-8 text: "<name a=v>", "</name>" or
// the text itself; with a pass number while a code page is recorded.
class Recorder : public CEKXMLParser {
public:
    std::vector<std::string> events;
    bool ignoreCase = false;
    // Stop after the start tag with this name; with a code page when set.
    std::wstring stopAfter;
    int stopCodePage = 0;
    std::vector<std::wstring> texts;

    int Run(const std::string& document)
    {
        IEosStream* stream = MemoryStream(document);
        const int rc = Parse(stream);
        EXPECT_FALSE(stream->IsOpen());
        ReleaseEosStream(&stream);
        return rc;
    }

protected:
    int OnStartElement(const wchar_t* name, const wchar_t* const* attributes) override
    {
        std::string line = Mark() + "<" + Utf8(std::wstring(name));
        for (const wchar_t* const* a = attributes; a[0]; a += 2)
            line += ' ' + Utf8(std::wstring(a[0])) + "=" + Utf8(std::wstring(a[1]));
        events.push_back(line + ">");
        if (!stopAfter.empty() && stopAfter == name && !HasCodePage()) {
            if (stopCodePage)
                StopWithCodePage(stopCodePage);
            else
                Stop();
        }
        return 0;
    }
    int OnEndElement(const wchar_t* name) override
    {
        events.push_back(Mark() + "</" + Utf8(std::wstring(name)) + ">");
        return 0;
    }
    int OnCharacterData(const wchar_t* text, int length) override
    {
        texts.emplace_back(text, static_cast<size_t>(length));
        if (!events.empty() && events.back().rfind(Mark() + "\"", 0) == 0 && events.back().back() == '"') {
            events.back().pop_back();
            events.back() += Utf8(texts.back()) + "\"";
        } else {
            events.push_back(Mark() + "\"" + Utf8(texts.back()) + "\"");
        }
        return 0;
    }
    bool IgnoreCase() override { return ignoreCase; }

private:
    std::string Mark() { return HasCodePage() ? "2:" : ""; }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(XMLParser, StreamsAndWellFormedness)
{
    Recorder r;
    EXPECT_EQ(kEKXMLBadStream, r.Parse(nullptr));
    EXPECT_EQ(0, r.Run(""));
    EXPECT_TRUE(r.events.empty());

    // A vertical tab inside text arrives as a space.
    EXPECT_EQ(0, r.Run("<a>x\x0By</a>"));
    EXPECT_EQ((Events{"<a>", "\"x y\"", "</a>"}), r.events);

    // No final piece is given: a document cut after a complete tag is fine,
    // a broken one is not.
    r.events.clear();
    EXPECT_EQ(0, r.Run("<a><b x=\"1\">text</b><c"));
    EXPECT_EQ((Events{"<a>", "<b x=1>", "\"text\"", "</b>"}), r.events);
    EXPECT_EQ(kEKXMLNotWellFormed, r.Run("<a></b>"));
    EXPECT_EQ(kEKXMLNotWellFormed, r.Run("<a><b></a>"));

    // The same parser goes on to the next document.
    r.events.clear();
    EXPECT_EQ(0, r.Run("<?xml version=\"1.0\"?><z/>"));
    EXPECT_EQ((Events{"<z>", "</z>"}), r.events);
}

// Characters outside the Basic Multilingual Plane arrive as one character,
// in text and in attribute values, whatever piece boundary they straddle.
TEST(XMLParser, WideCharacters)
{
    Recorder r;
    // U+1F600 (an emoji) and U+20000 (CJK Extension B) in UTF-8.
    const std::string emoji = "\xF0\x9F\x98\x80", extB = "\xF0\xA0\x80\x80";
    std::string document = "<a t=\"" + emoji + "\">";
    // The Extension B character straddles the first 1024-byte piece's end.
    const size_t spaces = 1021 - document.size();
    document += std::string(spaces, ' ');
    document += extB + emoji + "</a>";
    ASSERT_EQ(0, r.Run(document));
    std::wstring text;
    for (const std::wstring& t : r.texts)
        text += t;
    EXPECT_EQ(std::wstring(spaces, L' ') + L"\U00020000\U0001F600", text);
    EXPECT_EQ("<a t=" + emoji + ">", r.events.front());
}

// A stop asked for by the reader ends the parse with 0, also when the
// document goes on for more pieces and is broken after the stop.
TEST(XMLParser, ReaderStopEndsWithSuccess)
{
    Recorder r;
    r.stopAfter = L"stop";
    std::string document = "<a><stop/><after/>";
    document += std::string(3000, ' ') + "<late/></broken>";
    EXPECT_EQ(0, r.Run(document));
    EXPECT_EQ((Events{"<a>", "<stop>"}), r.events);
}

// A document that declares GBK (in any letter case) is delivered in full,
// converted, by the second parse; shift_jis is not a name expat or the base
// reads, so nothing is delivered.
TEST(XMLParser, LegacyCodePages)
{
    const std::string gbk = epubtest::ReadFile(epubtest::FixturePath("gbk.xml"));
    ASSERT_FALSE(gbk.empty());
    for (const std::string& declared : {std::string("GBK"), std::string("gbk"), std::string("Gb2312")}) {
        SCOPED_TRACE(declared);
        std::string document = gbk;
        document.replace(document.find("GBK"), 3, declared);
        Recorder r;
        ASSERT_EQ(0, r.Run(document));
        EXPECT_EQ((Events{"2:<doc>", "2:<p>", "2:\"\u4e2d\u6587\u6587\u672c\uff0c\u7b2c\u4e8c\u7ae0\"",
                          "2:</p>", "2:<p>", "2:\"\u7ed3\u675f\"", "2:</p>", "2:</doc>"}),
                  r.events);
        EXPECT_FALSE(r.HasCodePage());
    }

    Recorder r;
    EXPECT_EQ(kEKXMLNotWellFormed,
              r.Run("<?xml version=\"1.0\" encoding=\"shift_jis\"?><doc>text</doc>"));
    EXPECT_TRUE(r.events.empty());
}

// A reader that names a code page from its first start tag gets no further
// event of the first pass; the whole document then arrives again, converted
// from that code page.
TEST(XMLParser, StopWithCodePageReplaysTheDocument)
{
    Recorder r;
    r.stopAfter = L"doc";
    r.stopCodePage = 950;
    ASSERT_EQ(0, r.Run(epubtest::ReadFile(epubtest::FixturePath("big5.xml"))));
    EXPECT_EQ((Events{"<doc>", "2:<doc>", "2:<p>", "2:\"\u7e41\u9ad4\u4e2d\u6587\"", "2:</p>",
                      "2:</doc>"}),
              r.events);
}

// Both passes are bounded by the document cap: the second holds the
// document whole, and in the first expat holds an unfinished token whole (a
// bomb made of one endless attribute value).
TEST(XMLParser, DocumentsAreCapped)
{
    std::string document = "<?xml version=\"1.0\" encoding=\"gbk\"?><doc>";
    document.resize(static_cast<size_t>(kOCFMaxDocumentBytes) + 1, ' ');
    Recorder r;
    EXPECT_EQ(kOCFEntryTooLarge, r.Run(document));
    EXPECT_TRUE(r.events.empty());

    std::string endless = "<doc><p a=\"";
    endless.resize(static_cast<size_t>(kOCFMaxDocumentBytes) + 1, 'x');
    EXPECT_EQ(kOCFEntryTooLarge, r.Run(endless));
    EXPECT_EQ((Events{"<doc>"}), r.events);

    std::string withinCap = "<doc>";
    withinCap.resize(static_cast<size_t>(kOCFMaxDocumentBytes) - 6, ' ');
    withinCap += "</doc>";
    CEKXMLParser plain;
    IEosStream* stream = MemoryStream(withinCap);
    EXPECT_EQ(0, plain.Parse(stream));
    ReleaseEosStream(&stream);
}

// No DTD is read: an undeclared entity is skipped where the document names
// an external subset and refused where it does not; entity expansion stays
// bounded by expat's protection.
TEST(XMLParser, Entities)
{
    Recorder r;
    EXPECT_EQ(0, r.Run("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                       "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                       "<html>a&nbsp;b&amp;&#x4E2D;</html>"));
    EXPECT_EQ((Events{"<html>", "\"ab&\u4e2d\"", "</html>"}), r.events);
    EXPECT_EQ(kEKXMLNotWellFormed, r.Run("<html>a&nbsp;b</html>"));

    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY l0 \"lollollollollol\">";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" +
                  [&] { std::string s; for (int k = 0; k < 10; ++k) s += "&l" + std::to_string(i - 1) + ";"; return s; }() +
                  "\">";
    laughs += "]><l>&l9;</l>";
    // The parser's own handlers: the refusal is what counts, and a recorder
    // would keep every piece of the text expat expands before it stops.
    CEKXMLParser bomb;
    IEosStream* stream = MemoryStream(laughs);
    EXPECT_EQ(kEKXMLNotWellFormed, bomb.Parse(stream));
    EXPECT_FALSE(stream->IsOpen());
    ReleaseEosStream(&stream);
}

TEST(XMLParser, AttributesAndNames)
{
    Recorder r;
    const wchar_t* const attributes[] = {L"id", L"one", L"href", L"a.xhtml", L"opf:role", L"aut", nullptr};
    EXPECT_EQ(nullptr, r.GetAttribute(attributes, L"HREF"));
    EXPECT_EQ(std::wstring(L"a.xhtml"), r.GetAttribute(attributes, L"href"));
    EXPECT_EQ(attributes[1], r.GetAttribute(attributes, attributes[0]));
    EXPECT_EQ(nullptr, r.GetAttribute(attributes, nullptr));
    EXPECT_EQ(nullptr, r.GetAttribute(nullptr, L"id"));
    r.ignoreCase = true;
    EXPECT_EQ(std::wstring(L"a.xhtml"), r.GetAttribute(attributes, L"HREF"));
    EXPECT_TRUE(r.NamesEqual(L"NavPoint", L"navpoint"));
    EXPECT_TRUE(r.NameEndsWith(L"OPF:ITEM", L"item"));
    // Only A to Z fold.
    EXPECT_FALSE(r.NamesEqual(L"\u00C9", L"\u00E9"));
    r.ignoreCase = false;

    struct EndsCase {
        const wchar_t* name;
        const wchar_t* local;
        bool ends;
    } ends[] = {
        {L"opf:item", L"item", true}, {L"item", L"item", true},     {L"item", L"opf:item", false},
        {L"xitem", L"item", false},   {L"opf:Item", L"item", false}, {nullptr, L"item", false},
        {L"item", nullptr, false},
    };
    for (const EndsCase& k : ends)
        EXPECT_EQ(k.ends, r.NameEndsWith(k.name, k.local))
            << (k.name ? Utf8(std::wstring(k.name)) : "null") << " / " << (k.local ? Utf8(std::wstring(k.local)) : "null");

    struct SplitCase {
        const wchar_t* name;
        const wchar_t* prefix;
        bool split;
        const wchar_t* rest;
    } splits[] = {
        {L"dc:title", L"dc", true, L"title"},   {L"dc", L"dc", false, L"dc"},
        {L"dcx:title", L"dc", false, L"dcx:title"}, {L"DC:title", L"dc", false, L"DC:title"},
        {L"title", L"dc", false, L"title"},     {L"dc:", L"dc", true, L""},
    };
    for (const SplitCase& k : splits) {
        const wchar_t* rest = nullptr;
        EXPECT_EQ(k.split, r.SplitPrefix(k.name, k.prefix, &rest)) << Utf8(std::wstring(k.name));
        EXPECT_EQ(std::wstring(k.rest), rest);
    }
    const wchar_t* same = L"dc";
    const wchar_t* rest = nullptr;
    EXPECT_FALSE(r.SplitPrefix(same, same, &rest));
    EXPECT_FALSE(r.SplitPrefix(L"dc:x", nullptr, &rest));
    r.ignoreCase = true;
    EXPECT_TRUE(r.SplitPrefix(L"DC:title", L"dc", &rest));
    EXPECT_EQ(std::wstring(L"title"), rest);
}
