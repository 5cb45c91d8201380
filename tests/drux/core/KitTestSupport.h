// Helpers of the DRUX kit's tests: a started kit over private folders and
// books written by druxgen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DruxGen.h"
#include "DruxTestSupport.h"
#include "drux/core/kit/DruxKit.h"
#include "ScriptedSecurity.h"

namespace druxtest {

// A file of the kit, released through the kit.
struct FileDeleter {
    void operator()(IXEKDRUXFile* file) const { DruxKitReleaseFile(file); }
};
using FilePtr = std::unique_ptr<IXEKDRUXFile, FileDeleter>;

// The kit started with a resource and a working folder below a private
// folder, stopped (as often as it is started) at the end of the test.
class KitSession {
public:
    KitSession()
    {
        EosCreateDirectory(Dir.WFile("resources").c_str());
        EosCreateDirectory(Dir.WFile("work").c_str());
        Resources = Dir.WFile("resources");
        Work = Dir.WFile("work");
        EXPECT_EQ(0, DruxKitInitialize(Resources.c_str(), Work.c_str(), nullptr));
    }
    ~KitSession()
    {
        while (DruxKitGetStartCount() > 0)
            DruxKitTerminate();
    }
    KitSession(const KitSession&) = delete;
    KitSession& operator=(const KitSession&) = delete;

    // Writes the book under the private folder and answers its path.
    std::wstring Book(const std::vector<druxgen::Book>& states, const std::string& name = "book.drux")
    {
        const std::wstring path = Dir.WFile(name);
        EXPECT_EQ("", druxgen::WriteFile(states, path));
        return path;
    }
    std::wstring Book(const druxgen::Book& book, const std::string& name = "book.drux")
    {
        return Book(std::vector<druxgen::Book>{book}, name);
    }

    TempDir Dir;
    std::wstring Resources;
    std::wstring Work;
};

// A book of two documents: the first with every field of its information,
// a cover and an extension part, the second with a DocID only.
inline druxgen::Book TwoDocumentBook()
{
    druxgen::Book book;
    druxgen::Document first;
    first.DocID = L"0123456789ABCDEF0123456789ABCDEF";
    first.Title = L"First & foremost";
    first.Author = L"Alice";
    first.Subject = L"Subject";
    first.Keywords = L"one two";
    first.DocType = L"Book";
    first.HasCreator = true;
    first.CreatorInfo = {L"Maker", L"2020-01-02", L"1.0", L"M-1"};
    first.HasModifier = true;
    first.ModifierInfo = {L"Editor", L"2021-03-04", L"2.0", L""};
    first.Custom = {{L"shelf", L"3"}, {L"colour", L"red"}};
    first.Cover = L"DocInfo/cover.jpg";
    first.CoverData = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    first.Extensions.push_back(
        {L"ReadingData", L"Reading", L"1.0", L"Lectra", L"Lectra", L"Extension/ReadingData.dat",
         {'<', 'n', '/', '>'}});
    druxgen::Document second;
    second.DocID = L"abcdef00000000000000000000000002";
    second.Title = L"Second";
    book.Documents = {first, second};
    return book;
}

}  // namespace druxtest
