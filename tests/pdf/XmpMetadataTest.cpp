// The document information of files without an Info dictionary, read from
// the catalogue's XMP metadata: element and attribute forms, the first
// occurrence of each property, UTF-8 text with entities and character
// references, raw and Flate-compressed streams, and the Info dictionary
// winning where there is one; pdfkit-info tells which it read.
#include "DocumentTestSupport.h"
#include "PdfGen.h"
#include "PdfGenFile.h"
#include "PdfKitInfo.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DLXmpMetadata.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

// A one-page file whose catalogue has a Metadata stream (object 4) of the
// packet, Flate-compressed when asked, and a trailer with Info (object 5)
// when info is not empty.
std::string XmpFile(const std::string& packet, bool flate, const std::string& info = "")
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    if (flate)
        file.Stream(4, "<< /Type /Metadata /Subtype /XML /Filter /FlateDecode >>", pdfgen::Deflate(packet));
    else
        file.Stream(4, "<< /Type /Metadata /Subtype /XML >>", packet);
    if (!info.empty())
        file.Object(5, info);
    file.Trailer(info.empty() ? "/Root 1 0 R" : "/Root 1 0 R /Info 5 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

std::string XmpUtf8(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        const char32_t c = static_cast<char32_t>(*text);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The fields as UTF-8, "-" where absent.
std::vector<std::string> XmpFields(const CPDFDocInfo& info)
{
    std::vector<std::string> fields;
    for (int32_t i = 0; i < CPDFDocInfo::kCount; ++i)
        fields.push_back(info.fields[i] ? XmpUtf8(info.fields[i].get()) : "-");
    return fields;
}

const std::string kXmpEveryField =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF>"
    "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
    "<pdf:Title>\xC3\x89t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC</pdf:Title><pdf:Creator>Ann &amp; Bo</pdf:Creator>"
    "<pdf:Description>A &lt;tale&gt; &#233;&#x4E2D;</pdf:Description><pdf:Keywords>one, two</pdf:Keywords>"
    "<pdf:CreatorTool>Writer</pdf:CreatorTool><pdf:Producer>Maker 1.0</pdf:Producer>"
    "<pdf:CreateDate>2026-01-01T12:00:00Z</pdf:CreateDate><pdf:ModifyDate>2026-02-02T08:00:00Z</pdf:ModifyDate>"
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";

TEST(XmpMetadata, PacketsOfEachForm)
{
    const struct {
        const char* what;
        std::string packet;
        std::vector<std::string> fields;
    } cases[] = {
        {"every field as an element, UTF-8 with entities and references", kXmpEveryField,
         {"\xC3\x89t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC", "Ann & Bo", "A <tale> \xC3\xA9\xE4\xB8\xAD", "one, two",
          "Writer", "Maker 1.0", "2026-01-01T12:00:00Z", "2026-02-02T08:00:00Z"}},
        // pdf:Creator first meets pdf:CreatorTool: the character after it is
        // "T", so the attribute form reads two characters on, to the next
        // apostrophe.
        {"CreatorTool before Creator", "<pdf:CreatorTool>Tool</pdf:CreatorTool><pdf:Creator>Ann</pdf:Creator>'",
         {"-", "ol>Tool</pdf:CreatorTool><pdf:Creator>Ann</pdf:Creator>", "-", "-", "Tool", "-", "-", "-"}},
        {"attribute form with apostrophes", "<rdf:Description pdf:Producer='X' pdf:Title='It&apos;s'/>",
         {"It's", "-", "-", "-", "-", "X", "-", "-"}},
        // With double quotes the value runs to the next apostrophe, or is
        // absent without one.
        {"attribute form with double quotes", "<rdf:Description pdf:Producer=\"X\" pdf:Title=\"Y\"/>",
         {"-", "-", "-", "-", "-", "-", "-", "-"}},
        {"empty values and unknown references", "<pdf:Title></pdf:Title><pdf:Keywords>&bogus; &#xD800; &#0;</pdf:Keywords>",
         {"-", "-", "-", "&bogus; &#xD800; &#0;", "-", "-", "-", "-"}},
        {"bytes that are no UTF-8", "<pdf:Title>a\xFF\xC0\xAF" "b\xE6\x9D</pdf:Title>",
         {"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD", "-", "-", "-", "-", "-", "-", "-"}},
        {"a tag at the very end", "<pdf:Title", {"-", "-", "-", "-", "-", "-", "-", "-"}},
        {"an unclosed value", "<pdf:Title>runs on", {"-", "-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        CPDFDocInfo info;
        const bool any = DLParseXmpInfo(c.packet, &info);
        EXPECT_EQ(XmpFields(info), c.fields) << c.what;
        EXPECT_EQ(any, c.fields != std::vector<std::string>(8, "-")) << c.what;
    }
}

TEST(XmpMetadata, DocumentsWithoutInfoReadTheirMetadata)
{
    for (bool flate : {false, true}) {
        pdfdoc::MemoryDoc document(XmpFile(kXmpEveryField, flate));
        ASSERT_EQ(document.Opened(), 1);
        const CPDFDocInfo* info = nullptr;
        ASSERT_EQ(document.Doc().GetDocInfo(&info), 1) << flate;
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(document.Doc().GetDocInfoSource(), CDLDoc::kDocInfoXmp);
        const std::vector<std::string> fields = XmpFields(*info);
        EXPECT_EQ(fields[CPDFDocInfo::kTitle], "\xC3\x89t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC") << flate;
        EXPECT_EQ(fields[CPDFDocInfo::kModDate], "2026-02-02T08:00:00Z") << flate;
        EXPECT_EQ(std::count(fields.begin(), fields.end(), "-"), 0) << flate;
    }
    // An Info dictionary wins, also over a richer packet.
    pdfdoc::MemoryDoc both(XmpFile(kXmpEveryField, true, "<< /Title (From Info) >>"));
    ASSERT_EQ(both.Opened(), 1);
    const CPDFDocInfo* info = nullptr;
    ASSERT_EQ(both.Doc().GetDocInfo(&info), 1);
    EXPECT_EQ(both.Doc().GetDocInfoSource(), CDLDoc::kDocInfoDictionary);
    EXPECT_EQ(XmpFields(*info)[CPDFDocInfo::kTitle], "From Info");
    EXPECT_EQ(XmpFields(*info)[CPDFDocInfo::kProducer], "-");
    // A packet without any of the properties is no information.
    pdfdoc::MemoryDoc none(XmpFile("<x:xmpmeta/>", false));
    ASSERT_EQ(none.Opened(), 1);
    EXPECT_EQ(none.Doc().GetDocInfo(&info), 0);
    EXPECT_EQ(none.Doc().GetDocInfoSource(), CDLDoc::kDocInfoNone);
}

TEST(XmpMetadata, PdfKitInfoTellsTheSource)
{
    for (const bool withInfo : {false, true}) {
        pdfdoc::MemoryDoc document(XmpFile(kXmpEveryField, true, withInfo ? "<< /Title (From Info) >>" : ""));
        ASSERT_EQ(document.Opened(), 1);
        std::ostringstream out;
        pdfkitinfo::Report(document.Doc(), out);
        const std::string report = out.str();
        const std::vector<std::string> lines =
            withInfo ? std::vector<std::string>{"information: Info dictionary\n", "Title: From Info\n"}
                     : std::vector<std::string>{"information: XMP metadata\n",
                                                "Title: \xC3\x89t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC\n",
                                                "Author: Ann & Bo\n", "Producer: Maker 1.0\n"};
        for (const std::string& line : lines)
            EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    }
}

}  // namespace
