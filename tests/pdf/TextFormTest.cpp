// The exact text forms through which objects are written back to a file.
#include "PDFTestSupport.h"

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/OLBoolean.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLDouble.h"
#include "pdf/parser/OLInteger.h"
#include "pdf/parser/OLName.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using pdftest::Array;
using pdftest::Dict;
using pdftest::TextOf;

namespace {

// The byte count is passed on its own, so strings with embedded zero bytes reach the object whole.
// The hex flag selects the written form: angle brackets with hex digits when set, parentheses with
// escapes otherwise.
CDPKObjectHandle StringObject(const std::string& bytes, bool hex = false)
{
    CDPKObjectHandle h = COLString::Create(nullptr, false, 0, 0,
                                           reinterpret_cast<const uint8_t*>(bytes.data()),
                                           int32_t(bytes.size()));
    // The cast is unchecked and relies on the handle having just been created as a string object.
    static_cast<COLString*>(h.GetObject())->SetHex(hex);
    return h;
}


}  // namespace

// Every value is checked twice, for its exact text and for the byte count reported with it.
// Numbers, names, keywords and references end in one space that separates them from what follows,
// while strings have closing delimiters and get none.
TEST(TextForm, ValuesAndBodies)
{
    CPDFParser parser;
    COLNameTable* names = parser.GetNameTable();
    // Keywords are set on an existing handle instead of being returned by a factory, so these two
    // are built ahead of the table.
    CDPKObjectHandle keyword;
    keyword.MakeKeyword("BT");
    CDPKObjectHandle emptyKeyword;
    emptyKeyword.MakeKeyword("");
    // Marked indirect as object 1, generation 0. It serves both as a table entry and for the body
    // check at the end.
    CDPKObjectHandle indirectSeven = COLInteger::Create(nullptr, true, 1, 0, 7);

    struct Case {
        const char* what;
        CDPKObjectHandle value;
        std::string text;
    };
    // Two real forms differ: an inline real has six fixed decimals, a real object at most three
    // with trailing zeros dropped, so 1234.5678 becomes 1234.568 and -0.0001 rounds to -0. Names
    // escape bytes with lowercase hex digits, hexadecimal strings use uppercase. In a literal
    // string byte 1 becomes \001, but after a leading FE FF it stays raw and only the parentheses
    // are escaped.
    const Case cases[] = {
        {"null", CDPKObjectHandle::Null(), "null "},
        {"integer", CDPKObjectHandle::Integer(-12), "-12 "},
        {"inline real", CDPKObjectHandle::Real(0.5), "0.500000 "},
        {"inline real in single precision", CDPKObjectHandle::Real(0.1), "0.100000 "},
        {"true", CDPKObjectHandle::Boolean(true), "true "},
        {"false object", COLBoolean::Create(nullptr, false, 0, 0, false), "false "},
        {"inline reference", CDPKObjectHandle::Reference(5, 0), "5 0 R "},
        {"reference object", COLRef::Create(40000, 65535), "40000 65535 R "},
        {"keyword", keyword, "BT "},
        {"empty keyword", emptyKeyword, ""},
        {"end of data", CDPKObjectHandle::End(), ""},
        {"error", CDPKObjectHandle::Error(), ""},
        {"real 2.5", COLDouble::Create(-1, 0, 2.5), "2.5 "},
        {"real 3.0", COLDouble::Create(-1, 0, 3.0), "3 "},
        {"real 0.0", COLDouble::Create(-1, 0, 0.0), "0 "},
        {"real -0.0001", COLDouble::Create(-1, 0, -0.0001), "-0 "},
        {"real 1234.5678", COLDouble::Create(-1, 0, 1234.5678), "1234.568 "},
        {"real 100", COLDouble::Create(-1, 0, 100.0), "100 "},
        {"real that is not a number", COLDouble::Create(-1, 0, std::nan("")), "0 "},
        {"direct integer", COLInteger::Create(nullptr, false, 0, 0, 7), "7 "},
        {"name A B", CDPKObjectHandle::Name(names->Intern("A B")), "/A#20B "},
        {"name with delimiters", CDPKObjectHandle::Name(names->Intern("#%()/<>[]{}")),
         "/#23#25#28#29#2f#3c#3e#5b#5d#7b#7d "},
        {"name with high byte", COLName::Create(nullptr, false, 0, 0, names->Intern("\xE9t\x7F")),
         "/#e9t#7f "},
        {"empty name", CDPKObjectHandle::Name(names->Intern("")), "/ "},
        {"literal escapes", StringObject(std::string("(\x01)\\\b\t\n\f\r ~", 11)),
         "(\\(\\001\\)\\\\\\b\\t\\n\\f\\r ~)"},
        {"literal after FE FF", StringObject(std::string("\xFE\xFF(\x01)", 5)), "(\xFE\xFF\\(\x01\\))"},
        {"high bytes without FE FF", StringObject("\xFF\x80"), "(\\377\\200)"},
        {"hexadecimal", StringObject(std::string("\x0A\xFF\x00", 3), true), "<0AFF00>"},
        {"empty hexadecimal", StringObject("", true), "<>"},
        {"indirect integer as a value", indirectSeven, "1 0 obj\r7\rendobj\r"},
    };
    for (const Case& c : cases) {
        // Starting at -1 keeps an unset count from passing for the cases whose text is empty,
        // where 0 is expected.
        int32_t count = -1;
        EXPECT_EQ(TextOf(c.value, &count), c.text) << c.what;
        EXPECT_EQ(count, int32_t(c.text.size())) << c.what;
    }

    // The body of the indirect integer alone.
    pdftest::CStringFileOp file;
    // Writing through the object gives only the value and its carriage return, two bytes; the
    // handle form tested above adds the "1 0 obj" and "endobj" lines around it.
    EXPECT_EQ(indirectSeven.GetObject()->Write(&file), 2);
    EXPECT_EQ(file.text, "7\r");
}

TEST(TextForm, ContainersWriteIndirectMembersAsReferences)
{
    CPDFParser parser;
    CDPKObjectHandle empty = COLDict::Create(&parser, false, 0, 0);
    // An empty dictionary has no trailing carriage return, unlike a filled one, which ends in
    // ">>\r".
    EXPECT_EQ(TextOf(empty), "<<>>");

    CDPKObjectHandle five = COLDict::Create(&parser, true, 5, 0);
    CDPKObjectHandle holder = COLDict::Create(&parser, false, 0, 0);
    Dict(holder)->Set("X", five);
    // Each entry ends in a carriage return. A reference to an indirect member drops its usual
    // trailing space before it, whereas a direct integer keeps its own, as in "/N 1 \r" below.
    EXPECT_EQ(TextOf(holder), "<</X 5 0 R\r>>\r");

    // An indirect dictionary as a value on its own is the whole object.
    EXPECT_EQ(TextOf(five), "5 0 obj\r<<>>endobj\r");

    CDPKArrayHandle array(&parser, false, 0, 0);
    array.GetArray()->Add(CDPKObjectHandle::Real(0.5));
    array.GetArray()->Add(five);
    array.GetArray()->Add(empty);
    array.GetArray()->Add(CDPKObjectHandle::Name(COLNameTable::FindWellKnown("Type")));
    // Members bring their own separators. The reference has its space here, and "/Type" directly
    // follows "<<>>" because the delimiters already keep them apart.
    EXPECT_EQ(TextOf(array.GetHandle()), "[ 0.500000 5 0 R <<>>/Type ] ");

    // A nested direct dictionary keeps its own closing.
    CDPKObjectHandle inner = COLDict::Create(&parser, false, 0, 0);
    Dict(inner)->Set("N", CDPKObjectHandle::Integer(1));
    CDPKObjectHandle outer = COLDict::Create(&parser, false, 0, 0);
    Dict(outer)->Set("D", inner);
    // The two carriage returns in a row are the inner dictionary's own ending and then the end of
    // the outer entry "D".
    EXPECT_EQ(TextOf(outer), "<</D <</N 1 \r>>\r\r>>\r");
}

TEST(TextForm, NamesOfAnyLengthAreWrittenWhole)
{
    // Empty and long names are written (escaped like any other), so the
    // surrounding syntax stays valid; long dictionary keys too.
    CPDFParser parser;
    const std::string longName(200, 'N');
    const std::string longKey(127, 'K');
    CDPKObjectHandle dict = COLDict::Create(&parser, false, 0, 0);
    Dict(dict)->Set(longKey.c_str(), CDPKObjectHandle::Name(parser.GetNameTable()->Intern(longName.c_str())));
    // The space after the long name belongs to the name value, and the carriage return ends the
    // entry.
    EXPECT_EQ(TextOf(dict), "<</" + longKey + " /" + longName + " \r>>\r");

    CDPKArrayHandle array(&parser, false, 0, 0);
    array.GetArray()->Add(CDPKObjectHandle::Name(parser.GetNameTable()->Intern("")));
    array.GetArray()->Add(CDPKObjectHandle::Integer(1));
    // The space after the empty name matters: without it the slash and the 1 would read back as
    // the single name "/1".
    EXPECT_EQ(TextOf(array.GetHandle()), "[ / 1 ] ");
}

TEST(TextForm, StreamOverMemoryWritesDictionaryDataAndEnd)
{
    CPDFParser parser;
    CDPKObjectHandle dict = COLDict::Create(&parser, false, 0, 0);
    Dict(dict)->Set("Length", CDPKObjectHandle::Integer(5));
    // The data is five bytes, counting the line feed, which matches the Length set above.
    pdftest::CMemoryStream* source = pdftest::CMemoryStream::Make("q Q\nx", dict, 2);
    CDPKObjectHandle stream = COLStream::CreateFromData(&parser, true, 9, 0, source);
    // The test gives up its own reference before writing, so the expected data below also shows
    // that the stream does not depend on the caller keeping the source.
    source->Release();
    int32_t count = 0;
    // The line feed before "endstream" is added by the writer and is not part of the five bytes in
    // Length.
    const std::string expected = "9 0 obj\r<</Length 5 \r>>\rstream\nq Q\nx\nendstream\rendobj\r";
    EXPECT_EQ(TextOf(stream, &count), expected);
    EXPECT_EQ(count, int32_t(expected.size()));

    // Without reachable data only the dictionary is written.
    CDPKObjectHandle inFile = COLStream::Create(&parser, false, 0, 0, dict, nullptr, 0, 5);
    // This stream is direct, so there are no "obj" and "endobj" lines either, and the Length entry
    // is written unchanged although no data follows.
    EXPECT_EQ(TextOf(inFile), "<</Length 5 \r>>\r");
}
