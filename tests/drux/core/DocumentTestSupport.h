// Helpers of the document tests: druxgen books with a number of pages,
// opened through the kit, with the document they hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "KitTestSupport.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocument.h"

namespace druxtest {

struct FileReleaser {
    void operator()(IXEKDRUXFile* file) const { DruxKitReleaseFile(file); }
};
using DruxFilePtr = std::unique_ptr<IXEKDRUXFile, FileReleaser>;

// A document of `pages` pages, page n in "Doc_1/Pages/Page_n.xml" with a
// physical box of 100 x 200 units; pages listed in `missing` name a part
// that is not written.
inline druxgen::Book PagedBook(int pages, const std::vector<int>& missing = {})
{
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"0.1";
    for (int n = 1; n <= pages; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n), path, {}, {}, {}});
        if (std::find(missing.begin(), missing.end(), n) != missing.end())
            continue;
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        page.HasArea = true;
        page.Area.PhysicalBox = L"0 0 100 200";
        page.Area.ApplicationBox.clear();
        page.Area.ContentBox.clear();
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(pages);
    book.Documents = {document};
    return book;
}

// A book opened through the kit, and its first document.
class OpenedBook {
public:
    explicit OpenedBook(const druxgen::Book& book, const wchar_t* password = nullptr)
        : OpenedBook(std::vector<druxgen::Book>{book}, password)
    {
    }
    explicit OpenedBook(const std::vector<druxgen::Book>& states, const wchar_t* password = nullptr)
    {
        Path = Kit.Book(states);
        IXEKDRUXFile* file = nullptr;
        EXPECT_EQ(0, DruxKitCreateFile(&file));
        File.reset(file);
        EXPECT_EQ(0, File->OpenFile(Path.c_str(), 0));
        OpenCode = File->OpenDoc(&Face, 0, password);
        if (Face != nullptr)
            Doc = static_cast<CXPLDocument*>(Face->QueryInterface(kXEKSelf));
    }

    KitSession Kit;
    std::wstring Path;
    DruxFilePtr File;
    int OpenCode = -1;
    IXEKDoc* Face = nullptr;
    CXPLDocument* Doc = nullptr;
};

// A book file opened through the kit, and its first document opened with
// the password.
class OpenedBookFile {
public:
    OpenedBookFile(const std::wstring& path, const wchar_t* password)
    {
        IXEKDRUXFile* raw = nullptr;
        EXPECT_EQ(0, DruxKitCreateFile(&raw));
        m_file.reset(raw);
        EXPECT_EQ(0, m_file->OpenFile(path.c_str(), 0));
        File = static_cast<CXPLDRUXFile*>(m_file->QueryInterface(kXEKSelf));
        OpenCode = m_file->OpenDoc(&m_doc, 0, password);
        if (m_doc != nullptr)
            Doc = static_cast<CXPLDocument*>(m_doc->QueryInterface(kXEKSelf));
    }
    void Close()
    {
        if (m_doc != nullptr)
            m_file->CloseDoc(m_doc);
        m_doc = nullptr;
        Doc = nullptr;
    }

    CXPLDRUXFile* File = nullptr;
    CXPLDocument* Doc = nullptr;
    int OpenCode = -1;

private:
    DruxFilePtr m_file;
    IXEKDoc* m_doc = nullptr;
};

}  // namespace druxtest
