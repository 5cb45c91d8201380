// What the tests of the PDF annotations share: PDF values parsed from text,
// and files with one annotated page written with pdfgen.
#pragma once

#include "DocumentTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotation.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/PDFParser.h"
#include "PdfGenFile.h"
#include "RunProgram.h"
#include "TestTempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <iterator>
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

// The interface of the number, of an annotation, a list or an editor.
template <class Interface>
Interface* Query(IDPKUnknown* object, int32_t number)
{
    return static_cast<Interface*>(object->QueryInterface(number));
}

// The text of an annotation's dictionary after its save.
inline std::string SavedText(CDLAnnotation* annotation)
{
    annotation->Save();
    return pdftest::TextOf(annotation->GetDictionary());
}

// A document over bytes in memory whose saves append to them.
struct EditableBook {
    explicit EditableBook(std::string bytes) : file(std::move(bytes)) { opened = doc.OpenFileOp(&file, 0, 0); }
    CDLPage* Page(int32_t index) { return doc.GetCatalog() ? doc.GetCatalog()->GetPage(index) : nullptr; }
    pdfgen::MemoryFile file;
    CDLDoc doc;
    int32_t opened = 0;
};

inline bool HasProgram(const char* name)
{
    return lectrapdf::RunProgram({"sh", "-c", std::string("command -v ") + name}) == 0;
}

// Runs a program with its standard output into *output and its standard
// error into *errors; its exit code.
inline int RunCapturing(const std::vector<std::string>& args, const std::string& folder, std::string* output,
                        std::string* errors)
{
    const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
    std::vector<std::string> shell = {"sh", "-c", "o=\"$0\"; e=\"$1\"; shift; \"$@\" >\"$o\" 2>\"$e\"", out, err};
    shell.insert(shell.end(), args.begin(), args.end());
    const int code = lectrapdf::RunProgram(shell);
    std::ifstream outText(out), errText(err);
    output->assign(std::istreambuf_iterator<char>(outText), std::istreambuf_iterator<char>());
    errors->assign(std::istreambuf_iterator<char>(errText), std::istreambuf_iterator<char>());
    return code;
}

// Parts the written text of the annotation at index must hold, and parts it
// must not.
struct KeysWritten {
    int32_t index;
    std::vector<std::string> present, absent;
};

inline void ExpectWritten(CDLAnnotList* list, const std::vector<KeysWritten>& cases)
{
    for (const auto& w : cases) {
        const std::string text = SavedText(list->GetAnnotation(w.index));
        for (const std::string& part : w.present)
            EXPECT_NE(text.find(part), std::string::npos) << w.index << ": " << part << " in " << text;
        for (const std::string& part : w.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << w.index << ": " << part << " in " << text;
    }
}

// Writes the bytes into a private folder, expects qpdf's check to pass
// without a warning and answers qpdf's JSON of the file (empty when qpdf
// is missing or fails, with the test failed).
inline std::string QpdfCheckedJson(const std::string& bytes, const wchar_t* prefix)
{
    if (!HasProgram("qpdf")) {
        ADD_FAILURE() << "qpdf is missing: run scripts/install-deps.sh";
        return std::string();
    }
    const std::filesystem::path folder(testsupport::MakePrivateTestFolder(prefix));
    if (folder.empty()) {
        ADD_FAILURE() << "no test folder";
        return std::string();
    }
    const std::string path = (folder / "saved.pdf").string();
    std::ofstream(path, std::ios::binary) << bytes;
    std::string output, errors, json;
    EXPECT_EQ(RunCapturing({"qpdf", "--check", path}, folder.string(), &output, &errors), 0) << output << errors;
    EXPECT_EQ(errors, "");
    EXPECT_EQ(RunCapturing({"qpdf", "--json", path}, folder.string(), &json, &errors), 0) << errors;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return json;
}

}  // namespace annottest
