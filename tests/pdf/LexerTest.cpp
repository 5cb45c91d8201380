// The lexer: tokens of every kind with their edge cases, content arrays
// read as one token sequence, and the lexer's own byte-stream operations.
#include "PDFTestSupport.h"

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/OLDouble.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

using pdftest::CMemoryStream;

namespace {

// A short description of a token: "int:5", "real:0.5", "name:A", "str:ab",
// "hex:ab", "kw:BT", "sep:9", "bool:1", "null", "err".
std::string Describe(const CDPKObjectHandle& token)
{
    auto escaped = [](const uint8_t* bytes, int32_t length) {
        std::string out;
        for (int32_t i = 0; i < length; ++i) {
            const uint8_t c = bytes[i];
            if (c >= 32 && c < 127 && c != '\\') {
                out += char(c);
            } else {
                static const char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        return out;
    };
    switch (token.GetKind()) {
    case kOLKindInteger:
        return "int:" + std::to_string(token.GetInteger());
    case kOLKindReal + 1: {
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, token.GetNumber(),
                                  std::chars_format::general, 10).ptr;
        return "real:" + std::string(buffer, end);
    }
    case kOLKindName: {
        const char* name = token.GetName();
        return "name:" + escaped(reinterpret_cast<const uint8_t*>(name), int32_t(std::strlen(name)));
    }
    case kOLKindString + 1: {
        auto* string = static_cast<COLString*>(token.GetObject());
        return (string->IsHex() ? "hex:" : "str:") + escaped(string->GetBytes(), string->GetLength());
    }
    case kOLKindKeyword:
        return std::string("kw:") + token.GetKeyword();
    case kOLKindSeparator:
        return "sep:" + std::to_string(token.GetSeparatorCode());
    case kOLKindBoolean:
        return token.GetBoolean() ? "bool:1" : "bool:0";
    case kOLKindNull:
        return "null";
    case kOLKindError:
        return "err";
    default:
        return "kind:" + std::to_string(token.GetKind());
    }
}

std::vector<std::string> Describe(const std::vector<CDPKObjectHandle>& tokens)
{
    std::vector<std::string> out;
    for (const CDPKObjectHandle& token : tokens)
        out.push_back(Describe(token));
    return out;
}

struct LexCase {
    std::string input;
    std::vector<std::string> tokens;
};

void ExpectTokens(const std::vector<LexCase>& cases)
{
    for (const LexCase& c : cases) {
        // Whole reads, and one byte per read of the stream below the lexer.
        for (int32_t chunk : {INT32_MAX, 1}) {
            CPDFLexer* lexer = pdftest::MakeLexer(c.input, nullptr, chunk);
            EXPECT_EQ(Describe(pdftest::Tokens(lexer)), c.tokens) << "input: " << c.input << ", reads of " << chunk;
            lexer->Release();
        }
    }
}

}  // namespace

TEST(Lexer, Strings)
{
    ExpectTokens({
        {"(a(b)c)", {"str:a(b)c"}},
        {"(a\\)b)", {"str:a)b"}},
        {"(\\101\\60)", {"str:A0"}},
        {"(\\0053)", {"str:\\x053"}},
        {"(\\777)", {"str:\\xff"}},
        {"(\\n\\r\\t\\b\\f\\\\\\(\\q)", {"str:\\x0a\\x0d\\x09\\x08\\x0c\\x5c(q"}},
        {"(one\\\ntwo\\\r\nthree\\\rfour)", {"str:onetwothreefour"}},
        {"(unterminated", {"str:unterminated"}},
        {"(ends in a backslash\\", {"str:ends in a backslash"}},
        {"()", {"str:"}},
        {"<41 4 2>", {"hex:AB"}},
        {"<414>", {"hex:A@"}},
        {"<4G>", {"hex:@"}},
        {"<>", {"hex:"}},
        {"<61\n\t62>", {"hex:ab"}},
        {"<6", {"hex:`"}},
    });
    // A string longer than the lexer's buffer.
    const std::string longText(1000, 'x');
    ExpectTokens({{"(" + longText + ")", {"str:" + longText}}});
}

TEST(Lexer, Names)
{
    ExpectTokens({
        {"/A#20B", {"name:A B"}},
        {"/A#2", {"name:A\\x02"}},
        {"/A#2G", {"name:A\\x02G"}},
        {"/A#zz", {"name:A#zz"}},
        {"/a/b", {"name:a", "name:b"}},
        {"/", {"name:"}},
        {"/A\x0B\x0C" "B 1", {"name:A\\x0b\\x0cB", "int:1"}},
        {"/x%comment\n/y", {"name:x", "name:y"}},
        {"/\xE9t\xE9", {"name:\\xe9t\\xe9"}},
    });
    // Names keep more than 127 bytes; beyond the lexer's limit the rest of
    // the name is dropped and the name stays one token.
    const std::string name200(200, 'N');
    const std::string huge(CPDFLexer::kMaxNameLength + 50, 'M');
    ExpectTokens({
        {"/" + name200 + " 1", {"name:" + name200, "int:1"}},
        {"/" + huge + " 2", {"name:" + huge.substr(0, CPDFLexer::kMaxNameLength), "int:2"}},
    });
}

TEST(Lexer, Numbers)
{
    ExpectTokens({
        {".5", {"real:0.5"}},
        {"0.123456789", {"real:0.1234567"}},
        {"2147483648", {"int:-2147483648"}},
        {"-2147483648", {"int:-2147483648"}},
        {"4294967297", {"int:1"}},
        {"-", {"int:0"}},
        {"--5", {"int:0", "int:-5"}},
        {"1.2.3", {"real:1.2", "real:0.3"}},
        {"5-3", {"int:5", "int:-3"}},
        {"4.", {"real:4"}},
        {".", {"real:0"}},
        {"-.5", {"real:-0.5"}},
        {"-3.25", {"real:-3.25"}},
        {"007", {"int:7"}},
        // A leading plus sign is a sign, as PDF numbers allow.
        {"+5 +.5 +", {"int:5", "real:0.5", "int:0"}},
    });
}

TEST(Lexer, WordsSeparatorsAndWhiteSpace)
{
    ExpectTokens({
        {"1 0 obj", {"int:1", "int:0", "sep:9"}},
        {"1 R", {"int:1", "kw:R"}},
        {"true false null", {"bool:1", "bool:0", "null"}},
        {"stream endstream trailer startxref xref obj endobj",
         {"sep:4", "sep:5", "sep:6", "sep:7", "sep:8", "sep:9", "sep:10"}},
        {"<< >> [ ] <<>>", {"sep:0", "sep:1", "sep:2", "sep:3", "sep:0", "sep:1"}},
        {") { } >", {"err", "err", "err", "err"}},
        {"BT/F1 12 Tf", {"kw:BT", "name:F1", "int:12", "kw:Tf"}},
        {"abcdef truex", {"kw:abc", "kw:tru"}},
        {"% comment\n1 %x\r2%", {"int:1", "int:2"}},
        {"\f1\x0B" "2\r\n\t 3", {"int:1", "int:2", "int:3"}},
        {std::string("\0q", 2), {"kw:"}},
        {"", {}},
    });
    // 127 bytes make a word; the 128th is dropped and further bytes start
    // the next token.
    ExpectTokens({{std::string(130, 'x'), {"kw:xxx", "kw:xx"}}});
}

// A keyword keeps at most three characters and equals exactly those: a
// longer or shorter text, or another kind of token, is not it.
TEST(Lexer, KeywordsEqualTheirKeptCharactersOnly)
{
    struct Case {
        const char* word;
        const char* text;
        bool equal;
    } cases[] = {
        {"ID", "ID", true},     {"ID", "I", false},    {"ID", "IDx", false}, {"ID", "", false},
        {"abcdef", "abc", true}, {"abcdef", "abcd", false}, {"abcdef", "ab", false},
        {"scn", "scn", true},   {"scn", "sc", false},  {"q", "q", true},     {"q", "Q", false},
    };
    for (const Case& c : cases) {
        CDPKObjectHandle keyword;
        keyword.MakeKeyword(c.word);
        EXPECT_EQ(keyword.KeywordEquals(c.text), c.equal) << c.word << " / " << c.text;
    }
    CDPKObjectHandle empty;
    empty.MakeKeyword("");
    EXPECT_TRUE(empty.KeywordEquals(""));
    EXPECT_FALSE(empty.KeywordEquals("q"));
    EXPECT_FALSE(empty.KeywordEquals(nullptr));
    EXPECT_FALSE(CDPKObjectHandle::Name("ID").KeywordEquals("ID")) << "a name is no keyword";
}

TEST(Lexer, EndOfDataRepeatsAndSkipToNextLine)
{
    CPDFLexer* lexer = pdftest::MakeLexer("a\r\nb\rc\nd");
    EXPECT_EQ(Describe(lexer->NextToken()), "kw:a");
    lexer->SkipToNextLine();
    EXPECT_EQ(lexer->GetChar(), 'b');
    lexer->SkipToNextLine();
    EXPECT_EQ(lexer->GetChar(), 'c');
    lexer->SkipToNextLine();
    EXPECT_EQ(Describe(lexer->NextToken()), "kw:d");
    lexer->SkipToNextLine();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lexer->NextToken().IsEnd());
    EXPECT_EQ(lexer->GetChar(), -1);
    EXPECT_EQ(lexer->PeekChar(), -1);
    EXPECT_EQ(lexer->IsEOF(), 1);
    lexer->Release();
}

namespace {

// A content array of streams over the given texts; an empty text stands
// for an element that is not a stream.
CDPKObjectHandle ContentArray(CPDFParser* parser, const std::vector<std::string>& texts)
{
    CDPKArrayHandle array(parser, false, 0, 0);
    for (const std::string& text : texts) {
        if (text.empty()) {
            array.GetArray()->Add(CDPKObjectHandle::Integer(0));
            continue;
        }
        CMemoryStream* source = CMemoryStream::Make(text);
        array.GetArray()->Add(COLStream::CreateFromData(parser, false, 0, 0, source));
        source->Release();
    }
    return array.GetHandle();
}

std::vector<std::string> ArrayTokens(CPDFParser* parser, const CDPKObjectHandle& array)
{
    auto* lexer = new CPDFLexer(array, parser->GetNameTable());
    lexer->AddRef();
    std::vector<std::string> tokens = Describe(pdftest::Tokens(lexer));
    lexer->Release();
    return tokens;
}

}  // namespace

TEST(Lexer, ContentArrayStreamBoundariesSeparateTokens)
{
    CPDFParser parser;
    using Tokens = std::vector<std::string>;
    // "q" ending one stream and "Q" starting the next are two keywords.
    EXPECT_EQ(ArrayTokens(&parser, ContentArray(&parser, {"q", "Q"})), (Tokens{"kw:q", "kw:Q"}));
    // Operands carry across the boundary.
    EXPECT_EQ(ArrayTokens(&parser, ContentArray(&parser, {"1 0 0 1 5", "5 cm"})),
              (Tokens{"int:1", "int:0", "int:0", "int:1", "int:5", "int:5", "kw:cm"}));
    // Elements that are not streams are skipped, wherever they are.
    EXPECT_EQ(ArrayTokens(&parser, ContentArray(&parser, {"", "BT", "", "", "ET", ""})),
              (Tokens{"kw:BT", "kw:ET"}));
    EXPECT_EQ(ArrayTokens(&parser, ContentArray(&parser, {})), Tokens{});
    EXPECT_EQ(ArrayTokens(&parser, ContentArray(&parser, {"", ""})), Tokens{});

    // Elements given as references are resolved through the array's parser.
    CMemoryStream* source = CMemoryStream::Make("ET");
    parser.CacheObject(7, 0, COLStream::CreateFromData(&parser, true, 7, 0, source));
    source->Release();
    CDPKObjectHandle array = ContentArray(&parser, {"BT"});
    static_cast<COLArray*>(array.GetObject())->Add(CDPKObjectHandle::Reference(7, 0));
    EXPECT_EQ(ArrayTokens(&parser, array), (Tokens{"kw:BT", "kw:ET"}));

    // A lexer over something that is not an array reads nothing.
    EXPECT_EQ(ArrayTokens(&parser, CDPKObjectHandle::Integer(3)), Tokens{});
}

TEST(Lexer, ContentArrayReadsAndPositions)
{
    CPDFParser parser;
    auto* lexer = new CPDFLexer(ContentArray(&parser, {"ab", "", "cd"}), parser.GetNameTable());
    lexer->AddRef();
    EXPECT_EQ(lexer->GetPos(), 0);
    EXPECT_EQ(lexer->IsEOF(), 0);
    uint8_t bytes[16] = {};
    int32_t count = 0;
    // Raw reads see the same sequence as the tokens: one blank at the boundary.
    EXPECT_EQ(lexer->Read(bytes, 3, &count), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(count)), "ab ");
    EXPECT_EQ(lexer->GetPos(), 0);  // the position in the second stream
    EXPECT_EQ(lexer->Read(bytes, 16, &count), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(count)), "cd");
    EXPECT_EQ(lexer->Read(bytes, 16, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(lexer->IsEOF(), 1);
    EXPECT_EQ(lexer->GetKind(), kCommonStreamEOF);
    EXPECT_EQ(lexer->GetPos(), -1);
    lexer->Release();
}

TEST(Lexer, StreamOperations)
{
    // Positions count the bytes the lexer has handed out, not what it buffered.
    CPDFLexer* lexer = pdftest::MakeLexer("12 /Name rest of the data");
    EXPECT_EQ(lexer->GetKind(), kCommonStreamFile);
    EXPECT_EQ(lexer->GetLength(), 25);
    EXPECT_EQ(Describe(lexer->NextToken()), "int:12");
    EXPECT_EQ(lexer->GetPos(), 2);
    EXPECT_EQ(Describe(lexer->NextToken()), "name:Name");
    EXPECT_EQ(lexer->GetPos(), 8);
    // The base stream is moved to the lexer's logical position.
    ICommonStream* base = lexer->GetBaseStream();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetPos(), 8);
    EXPECT_EQ(lexer->GetChar(), ' ');
    lexer->SetPos(14);
    EXPECT_EQ(Describe(lexer->NextToken()), "kw:of");
    EXPECT_EQ(lexer->Reset(), 1);
    EXPECT_EQ(Describe(lexer->NextToken()), "int:12");
    lexer->Release();

    // Lines: CR, LF and CR LF end a line; a small buffer keeps the start.
    lexer = pdftest::MakeLexer("ab\r\ncd\ref\nlonger line\n");
    uint8_t line[8];
    std::vector<std::string> lines;
    while (lexer->GetLine(line, 5))
        lines.emplace_back(reinterpret_cast<char*>(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd", "ef", "long"}));
    lexer->Release();

    // Bits, most significant first; all ones when too few remain.
    lexer = pdftest::MakeLexer(std::string("\xA5\xFF\x0F", 3));
    EXPECT_EQ(lexer->GetBits(4), 0xAu);
    EXPECT_EQ(lexer->GetBits(8), 0x5Fu);
    EXPECT_EQ(lexer->GetBits(12), 0xF0Fu);
    EXPECT_EQ(lexer->GetBits(1), 0xFFFFFFFFu);
    lexer->Release();
    lexer = pdftest::MakeLexer(std::string("\x12\x34\x56\x78\x9A", 5));
    EXPECT_EQ(lexer->GetBits(32), 0x12345678u);
    EXPECT_EQ(lexer->GetBits(3), 0x4u);
    EXPECT_EQ(lexer->GetBits(6), 0xFFFFFFFFu);
    lexer->Release();
}
