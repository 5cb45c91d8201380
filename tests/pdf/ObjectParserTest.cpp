// The object parser: references, containers, stream objects with their
// length check, inline image data, and hostile nesting.
#include "PDFTestSupport.h"

#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLInteger.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <string>

using pdftest::Array;
using pdftest::Dict;
using pdftest::ParserOver;

// Runs short PDF texts through the object parser and checks the handles it returns. ParserOver
// wraps the text, and each Next() consumes one object, keyword or separator, so the checks have to
// follow the order of the text. Tests that need references to resolve first put objects in a
// CPDFParser's cache and give the parser that document and its name table. Where a test needs an
// object number on the result, it calls ParseObject directly instead of Next().
TEST(ObjectParser, ReferencesNeedTwoIntegersAndR)
{
    ParserOver p("1 0 R 1 R 40000 0 R 7 65535 R [3 0 R 4]");
    CDPKObjectHandle ref = p.Next();
    EXPECT_EQ(ref.GetKind(), kOLKindRef);
    EXPECT_EQ(ref.GetRefNumber(), 1);
    EXPECT_EQ(ref.GetRefGeneration(), 0);

    // Only one integer stands before this R, so no reference forms: the 1 comes back as a plain
    // integer and R as a keyword.
    EXPECT_EQ(p.Next().GetInteger(), 1);
    EXPECT_TRUE(KeywordEquals(p.Next(), "R"));

    // Numbers beyond 16 bits keep their values.
    ref = p.Next();
    // The kind depends on the number: 1 0 R gives kOLKindRef, while 40000 0 R gives kOLKindRef +
    // 1. Code that compares with kOLKindRef alone misses the second form.
    EXPECT_EQ(ref.GetKind(), kOLKindRef + 1);
    EXPECT_EQ(ref.GetRefNumber(), 40000);
    ref = p.Next();
    EXPECT_EQ(ref.GetRefNumber(), 7);
    EXPECT_EQ(ref.GetRefGeneration(), 65535);

    CDPKObjectHandle array = p.Next();
    // The three tokens 3 0 R fold into one element, so [3 0 R 4] counts 2 and not 4. GetAtDirect
    // hands back the reference itself without following it.
    ASSERT_EQ(Array(array)->GetCount(), 2);
    EXPECT_EQ(Array(array)->GetAtDirect(0).GetKind(), kOLKindRef);
    EXPECT_EQ(Array(array)->GetAtDirect(1).GetInteger(), 4);
    EXPECT_TRUE(p.Next().IsEnd());
}

TEST(ObjectParser, LargeObjectNumbersResolveToTheRightObjects)
{
    CPDFParser document;
    ParserOver p("40000 0 obj (far) endobj 7 65535 obj (late) endobj << /A 40000 0 R /B 7 65535 R >>",
                 &document, document.GetNameTable());
    // Both objects must be in the cache before the dictionary's values are looked up, because Get
    // resolves A and B through the document. Number and generation are read in separate
    // statements, since each Next() moves on and their order matters.
    for (int i = 0; i < 2; ++i) {
        const int32_t number = p.Next().GetInteger();
        const int32_t generation = p.Next().GetInteger();
        EXPECT_TRUE(p.Next().IsSeparator(kOLSepObj));
        document.CacheObject(number, generation, p.parser->ParseObject(nullptr, true, number, generation));
        EXPECT_TRUE(p.Next().IsSeparator(kOLSepEndObj));
    }
    CDPKObjectHandle dict = p.Next();
    // A missing object gives an empty string, so a reference that did not resolve fails the
    // comparison below instead of dereferencing null.
    auto text = [](const CDPKObjectHandle& h) {
        auto* s = static_cast<COLString*>(h.GetObject());
        return s ? std::string(reinterpret_cast<const char*>(s->GetBytes()), size_t(s->GetLength())) : "";
    };
    EXPECT_EQ(text(Dict(dict)->Get("A")), "far");
    EXPECT_EQ(text(Dict(dict)->Get("B")), "late");
    EXPECT_EQ(Dict(dict)->Get("A").GetObject()->GetObjectNumber(), 40000);
}

TEST(ObjectParser, DictionariesEndAtAKeyThatIsNotAName)
{
    // After /A 1 a key is due, but a 2 comes, so the first dictionary closes with A alone. Neither
    // the 2 nor /B is returned: the next results are the 3 and then the unmatched >>, which
    // arrives as a separator.
    ParserOver p("<< /A 1 2 /B 3 >> << /C << /D [1 (x) /E] >> /F true >>");
    CDPKObjectHandle first = p.Next();
    ASSERT_EQ(first.GetKind(), kOLKindDict + 1);
    EXPECT_EQ(Dict(first)->GetCount(), 1);
    EXPECT_EQ(Dict(first)->Get("A").GetInteger(), 1);
    EXPECT_EQ(p.Next().GetInteger(), 3);  // parsing resumes at the 3
    EXPECT_TRUE(p.Next().IsSeparator(kOLSepDictClose));

    CDPKObjectHandle nested = p.Next();
    // F stands after the inner dictionary, so finding it here shows that the first >> closed only
    // the inner one.
    EXPECT_TRUE(Dict(nested)->Get("F").GetBoolean());
    CDPKObjectHandle inner = Dict(nested)->Get("C");
    CDPKObjectHandle array = Dict(inner)->Get("D");
    ASSERT_EQ(Array(array)->GetCount(), 3);
    EXPECT_STREQ(Array(array)->GetAt(2).GetName(), "E");
    EXPECT_TRUE(p.Next().IsEnd());
}

TEST(ObjectParser, EndOfDataLeavesPartialContainers)
{
    struct Case {
        const char* text;
        int32_t count;
    };
    // An unterminated string still counts as an element, giving 3 for the first text. A key
    // without a usable value is dropped: /B at the end of the data or before a stray ) leaves only
    // A, and /A alone leaves an empty dictionary.
    for (const Case& c : {Case{"[1 2 (three", 3}, Case{"[", 0}, Case{"<< /A 1 /B", 1}, Case{"<< /A", 0},
                          Case{"<< /A 1 /B )", 1}}) {
        ParserOver p(c.text);
        CDPKObjectHandle object = p.Next();
        ASSERT_TRUE(object.HoldsObject()) << c.text;
        const int32_t count = object.GetKind() == kOLKindArray + 1 ? Array(object)->GetCount()
                                                                   : Dict(object)->GetCount();
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(ObjectParser, DeepNestingStopsAtTheLimitWithThePartialObject)
{
    // 10,000 open brackets neither exhaust the stack nor hang: each call
    // returns a partial array at most kMaxDepth deep and the rest is read by
    // the next calls.
    for (const char* open : {"[", "<</K "}) {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += open;
        ParserOver p(text);
        CDPKObjectHandle object = p.Next();
        int32_t depth = 0;
        // Follows the first element or the K entry down until a handle holds no object, so depth
        // ends as the number of nested containers.
        for (CDPKObjectHandle h = object; h.HoldsObject(); ++depth) {
            if (h.GetKind() == kOLKindArray + 1)
                h = Array(h)->GetAtDirect(0);
            else
                h = Dict(h)->GetDirect("K");
        }
        EXPECT_EQ(depth, CPDFObjectParser::kMaxDepth) << open;
        // Starts at 1 for the object already read above. Each call takes about kMaxDepth openings,
        // so the total stays near 10000 / kMaxDepth; the 2 extra calls allow for what is left over
        // at the end.
        int calls = 1;
        while (!p.Next().IsEnd())
            ++calls;
        EXPECT_GE(calls, 10000 / CPDFObjectParser::kMaxDepth) << open;
        EXPECT_LE(calls, 10000 / CPDFObjectParser::kMaxDepth + 2) << open;
    }
}

TEST(ObjectParser, MakeIndirectAppliesToEveryKind)
{
    ParserOver p("5 (s) /N [1] 2.5");
    // The five numbers 10 to 14 go to the integer, string, name, array and real in turn. Simple
    // values must also come back as held objects here, since the number and generation are read
    // from the object.
    for (int32_t number = 10; number < 15; ++number) {
        CDPKObjectHandle object = p.parser->ParseObject(nullptr, true, number, 2);
        ASSERT_TRUE(object.HoldsObject()) << number;
        EXPECT_TRUE(object.GetObject()->IsIndirect());
        EXPECT_EQ(object.GetObject()->GetObjectNumber(), number);
        EXPECT_EQ(object.GetObject()->GetGeneration(), 2);
    }
}

TEST(ObjectParser, StreamLengthIsCheckedAgainstTheData)
{
    // The data is "0123456789" (10 bytes); the end of line before
    // "endstream" is at offset 10.
    struct Case {
        const char* what;
        std::string length;
        std::string tail;  // what follows the 10 data bytes
        int32_t expected;
    };
    // In the row with 200 x, the 10 digits and the x make 210 bytes, which replaces the declared
    // 4. With an empty tail there is no end word to find, so the 4 stays, and 500 is likewise kept
    // as declared.
    const Case cases[] = {
        {"exact, LF", "10", "\nendstream\nendobj", 10},
        {"exact, CR LF", "10", "\r\nendstream\nendobj", 10},
        {"exact, CR", "10", "\rendstream\nendobj", 10},
        {"2 bytes short", "8", "\nendstream\nendobj", 10},
        {"2 bytes into endstream", "13", "\nendstream\nendobj", 14},
        {"endstream without end of line", "10", "endstream\nendobj", 10},
        {"far too short", "2", "\nendstream\nendobj", 10},
        {"past the end of the data", "500", "\nendstream\nendobj", 500},
        {"nothing found: kept", "4", "", 4},
        {"short of data that runs past the words looked for: read to its endstream", "4",
         std::string(200, 'x') + "\nendstream\nendobj", 210},
        {"negative: found from the start", "-7", "\nendstream", 10},
        {"indirect length", "3 0 R", "\nendstream", 10},
    };
    for (const Case& c : cases) {
        CPDFParser document;
        // Cached in every case, but only the row with 3 0 R uses it: the reference resolves to 10.
        document.CacheObject(3, 0, COLInteger::Create(&document, true, 3, 0, 10));
        const std::string text = "<< /Length " + c.length + " >>\nstream\r\n0123456789" + c.tail;
        ParserOver p(text, &document, document.GetNameTable());
        CDPKObjectHandle object = p.parser->ParseObject(nullptr, true, 6, 0);
        ASSERT_EQ(object.GetKind(), kOLKindStream + 1) << c.what;
        auto* stream = static_cast<COLStream*>(object.GetObject());
        // The start is an offset into the whole text and falls after the CR LF that follows the
        // stream keyword, so neither byte counts as data.
        EXPECT_EQ(stream->GetStart(), int32_t(text.find("0123")) ) << c.what;
        EXPECT_EQ(stream->GetLength(), c.expected) << c.what;
        // The stream is the indirect object, not its dictionary.
        EXPECT_TRUE(stream->IsIndirect()) << c.what;
        EXPECT_EQ(stream->GetObjectNumber(), 6) << c.what;
        EXPECT_FALSE(stream->GetDict().GetObject()->IsIndirect()) << c.what;
        EXPECT_EQ(stream->GetDocument(), &document);
    }
}

TEST(ObjectParser, StreamWithoutIntegerLengthRunsToItsEndWord)
{
    // A Length that is missing, not a number or a reference to nothing:
    // the data "0123456789" ends before the first "endstream" or "endobj"
    // and its end of line, and the dictionary takes the length found.
    struct Case {
        const char* what;
        std::string dict;
        std::string tail;  // what follows the 10 data bytes
        int32_t expected;  // -1: no stream
    };
    // Whichever end word comes first decides, so endobj before endstream still gives 10. A real
    // does not count as a Length even when its value is right, and object 9 is never cached. The
    // long row expects 10 + 200000 = 200010.
    const Case cases[] = {
        {"no Length, LF", "<< >>", "\nendstream\nendobj", 10},
        {"a name, CR LF", "<< /Length /X >>", "\r\nendstream\nendobj", 10},
        {"a reference to nothing, CR", "<< /Length 9 0 R >>", "\rendstream", 10},
        {"a real", "<< /Length 10.0 >>", "endstream", 10},
        {"no endstream: endobj", "<< >>", "\nendobj 7 0 obj", 10},
        {"endobj before endstream", "<< >>", "\nendobj\nendstream", 10},
        {"a word past a long run of data", "<< >>", std::string(200000, 'x') + "\nendstream", 200010},
        {"neither word", "<< >>", "\n8 0 obj (no end)", -1},
    };
    for (const Case& c : cases) {
        CPDFParser document;
        const std::string text = c.dict + "\nstream\r\n0123456789" + c.tail;
        ParserOver p(text, &document, document.GetNameTable());
        CDPKObjectHandle object = p.parser->ParseObject(nullptr, true, 6, 0);
        // Without an end word the result is an error and not an empty stream, so the case must
        // stop before the cast below.
        if (c.expected < 0) {
            EXPECT_EQ(object.GetKind(), kOLKindError) << c.what;
            continue;
        }
        ASSERT_EQ(object.GetKind(), kOLKindStream + 1) << c.what;
        auto* stream = static_cast<COLStream*>(object.GetObject());
        EXPECT_EQ(stream->GetStart(), int32_t(text.find("0123"))) << c.what;
        EXPECT_EQ(stream->GetLength(), c.expected) << c.what;
        EXPECT_EQ(Dict(stream->GetDict())->Get("Length").GetInteger(), c.expected) << c.what;
    }
}

TEST(ObjectParser, TheSearchForAStreamsEndHasABoundPerDocument)
{
    // Once a document has read its allowance looking for the ends of
    // streams, a stream without a Length is an error again.
    CPDFParser document;
    const std::string text = "<< >>\nstream\nabc\nendstream";
    {
        // The same text parses as a stream while the allowance lasts, so the later error can only
        // come from the spent allowance.
        ParserOver p(text, &document, document.GetNameTable());
        EXPECT_EQ(p.Next().GetKind(), kOLKindStream + 1);
    }
    // The call itself does the work: each one takes up to 1048576 from the allowance, until
    // nothing more is granted.
    while (document.TakeStreamEndScan(1 << 20) > 0) {
    }
    // A new parser over the same document still fails, because the allowance belongs to the
    // document and not to the parser.
    ParserOver p(text, &document, document.GetNameTable());
    EXPECT_EQ(p.Next().GetKind(), kOLKindError);
    // A declared Length needs no search.
    ParserOver declared("<< /Length 3 >>\nstream\nabc\nendstream", &document, document.GetNameTable());
    EXPECT_EQ(declared.Next().GetKind(), kOLKindStream + 1);
}

TEST(ObjectParser, InlineImageDataIsLeftToTheCaller)
{
    // The data holds an opening parenthesis on purpose: read as a token it would start a string
    // and swallow the EI and Q after it.
    ParserOver p("BI /W 2 /H 1 ID \x01)( EI Q");
    EXPECT_TRUE(KeywordEquals(p.Next(), "BI"));
    EXPECT_STREQ(p.Next().GetName(), "W");
    EXPECT_EQ(p.Next().GetInteger(), 2);
    EXPECT_STREQ(p.Next().GetName(), "H");
    EXPECT_EQ(p.Next().GetInteger(), 1);
    // The state is already 1 before ID is returned, because the parser reads ahead.
    EXPECT_EQ(p.parser->GetInlineImageState(), 1);  // ID is the next token
    EXPECT_TRUE(KeywordEquals(p.Next(), "ID"));
    EXPECT_EQ(p.parser->GetInlineImageState(), 2);
    // With ID returned, the parser holds no further token. Reading ahead here would have consumed
    // image bytes as if they were syntax.
    EXPECT_TRUE(p.parser->GetSecondToken().IsNull());

    // The data bytes are still unread in the lexer, right after "ID ".
    CPDFLexer* lexer = p.parser->GetLexer();
    EXPECT_EQ(lexer->GetChar(), 0x01);
    EXPECT_EQ(lexer->GetChar(), ')');
    EXPECT_EQ(lexer->GetChar(), '(');
    // The caller has to take all the data bytes from the lexer before the next call to Next().
    // Parsing then resumes at EI, and the state returns to 0.
    EXPECT_TRUE(KeywordEquals(p.Next(), "EI"));
    EXPECT_EQ(p.parser->GetInlineImageState(), 0);
    EXPECT_TRUE(KeywordEquals(p.Next(), "Q"));
    EXPECT_TRUE(p.Next().IsEnd());
}

TEST(ObjectParser, LongNamesSurviveWritingAndParsingBack)
{
    CPDFParser document;
    const std::string name(200, 'L');
    CDPKObjectHandle dict = COLDict::Create(&document, false, 0, 0);
    Dict(dict)->Set("Key", CDPKObjectHandle::Name(document.GetNameTable()->Intern(name.c_str())));
    Dict(dict)->Set(name.c_str(), CDPKObjectHandle::Integer(1));
    // Stands after the 200-character key, so a name cut short or split on the way back would
    // disturb this entry or the count of 3.
    Dict(dict)->Set("Next", CDPKObjectHandle::Integer(2));
    const std::string text = pdftest::TextOf(dict);

    ParserOver p(text, &document, document.GetNameTable());
    CDPKObjectHandle back = p.Next();
    ASSERT_EQ(back.GetKind(), kOLKindDict + 1);
    EXPECT_EQ(Dict(back)->GetCount(), 3);
    EXPECT_EQ(std::string(Dict(back)->Get("Key").GetName()), name);
    EXPECT_EQ(Dict(back)->Get(name.c_str()).GetInteger(), 1);
    EXPECT_EQ(Dict(back)->Get("Next").GetInteger(), 2);
    // Writing the parsed dictionary again must give the identical text, which also pins the order
    // of the entries and the spelling of the names.
    EXPECT_EQ(pdftest::TextOf(back), text);
}

TEST(ObjectParser, NamesOutliveTheLexerWithoutADocument)
{
    // Without a document the lexer's own table holds the names; the
    // containers built from them keep it alive.
    CDPKObjectHandle dict;
    // Both handles are declared outside the block so that they live on after the parser and its
    // lexer are destroyed.
    CDPKObjectHandle array;
    {
        ParserOver p("<< /Private /Value /Type /Page >> [/Element]");
        dict = p.Next();
        array = p.Next();
    }
    EXPECT_STREQ(Dict(dict)->Get("Private").GetName(), "Value");
    // FindWellKnown needs no document, so the type check works although the parser was given none.
    EXPECT_TRUE(Dict(dict)->HasType(COLNameTable::FindWellKnown("Page")));
    EXPECT_STREQ(Array(array)->GetAt(0).GetName(), "Element");
}
