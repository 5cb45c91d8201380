// What the tests of the PDF document layer share: a document opened over
// bytes in memory or from a fixture path, and small page-tree files written
// with pdfgen.
#pragma once

#include "PDFFileTestSupport.h"

#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pdfdoc {

// A document opened over bytes held in memory.
class MemoryDoc {
public:
    explicit MemoryDoc(std::string bytes) : m_file(std::move(bytes)) { m_opened = m_doc.OpenFileOp(&m_file, 0, 0); }
    int32_t Opened() const { return m_opened; }
    CDLDoc& Doc() { return m_doc; }
    CDLCatalog* Catalog() { return m_doc.GetCatalog(); }
    // The page (from 0) as the catalogue makes it.
    CDLPage* Page(int32_t index) { return Catalog() ? Catalog()->GetPage(index) : nullptr; }

private:
    pdfgen::MemoryFile m_file;
    CDLDoc m_doc;
    int32_t m_opened = 0;
};

// The wide path of a file of tests/data.
inline std::wstring FixturePath(const std::string& relative)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string path = std::string(root ? root : "tests/data") + "/" + relative;
    return std::wstring(path.begin(), path.end());
}

// A file whose catalogue is object 1 (with extra catalogue entries), whose
// page tree root is object 2 with the given body, and whose further objects
// are numbered from 3 in the order given.
inline std::string TreeFile(const std::string& rootBody, const std::vector<std::string>& objects,
                            const std::string& catalogExtra = {})
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    file.Object(2, rootBody);
    for (size_t i = 0; i < objects.size(); ++i)
        file.Object(static_cast<int32_t>(i + 3), objects[i]);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// A page dictionary under the parent object with extra entries.
inline std::string PageBody(const std::string& extra = {}, int32_t parent = 2)
{
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " + extra + " >>";
}

}  // namespace pdfdoc
