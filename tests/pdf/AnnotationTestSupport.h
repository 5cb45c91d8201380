// What the tests of the PDF annotations share: PDF values parsed from text,
// and files with one annotated page written with pdfgen.
#pragma once

#include "DocumentTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotation.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/PDFParser.h"

#include <string>
#include <vector>

namespace annottest {

// A value parsed from its text, its names interned in the parser's table.
inline CDPKObjectHandle Value(CPDFParser& parser, const std::string& text)
{
    pdftest::ParserOver over(text, &parser, parser.GetNameTable());
    return over.Next();
}

// A file whose page (object 3) has "/Annots " + annots, a content stream
// (object 4) with the content given, and the further objects numbered from
// 5 in order; the page's extra entries go into its dictionary.
inline std::string AnnotatedFile(const std::string& annots, const std::vector<std::string>& objects,
                                 const std::string& content = "", const std::string& pageExtra = "")
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R " +
                       (annots.empty() ? std::string() : "/Annots " + annots) + " " + pageExtra + " >>");
    file.Stream(4, "<< >>", content);
    for (size_t i = 0; i < objects.size(); ++i)
        file.Object(static_cast<int32_t>(i + 5), objects[i]);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// The annotation list of the first page of a document, or null.
inline CDLAnnotList* ListOf(pdfdoc::MemoryDoc& document)
{
    CDLPage* page = document.Page(0);
    return page ? page->GetAnnotListObject() : nullptr;
}

}  // namespace annottest
