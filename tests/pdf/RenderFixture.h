// The pages of filled, stroked and clipped paths that the page render,
// graphics-item and image-walk tests share (tests/data/pdf/render/paths.txt),
// as a file's bytes and as an opened document.
#pragma once

#include "PDFFileTestSupport.h"
#include "PdfGen.h"
#include "PdfGenFile.h"

#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"

#include <gtest/gtest.h>

#include <string>

namespace renderfixture {

// The file's bytes; empty (with a test failure) when the description fails.
inline std::string PathsPdf()
{
    std::string error;
    const std::string bytes = pdfgen::Build(pdffile::LoadFixture("pdf/render/paths.txt"), &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// The file opened as the kit's document from memory.
class PathsDocument {
public:
    PathsDocument() : m_file(PathsPdf()) { m_open = m_document.OpenFileOpWithPassword(&m_file, nullptr, 0) != 0; }

    bool IsOpen() const { return m_open; }
    CDLDoc& Document() { return m_document; }
    // The page numbered from 1, or null.
    CDLPage* Page(int32_t number)
    {
        IDPKPage* page = m_open ? m_document.GetPage(number) : nullptr;
        return page ? static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject)) : nullptr;
    }

private:
    pdfgen::MemoryFile m_file;  // declared first: the document reads it to its end
    CDLDoc m_document;
    bool m_open = false;
};

}  // namespace renderfixture
