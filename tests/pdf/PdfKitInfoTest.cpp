// pdfkit-info's report: its page counts agree with what qpdf listed for the
// committed fixtures, and it tells pages, boxes and permissions.
#include "DocumentTestSupport.h"
#include "EncryptedFixtures.h"
#include "PdfKitInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A file that fails to open yields the text "not opened". It holds no "pages: " line, so
// ReportedPages returns -1 for it and the caller's comparison fails with the fixture's name in the
// trace.
std::string ReportOf(const std::string& name, const std::string& password)
{
    CDLDoc document;
    const std::wstring path = pdfdoc::FixturePath("pdf/" + name + ".pdf");
    if (!document.Open(path.c_str(), pdffile::Bytes(password), pdffile::Length(password)))
        return "not opened";
    std::ostringstream out;
    pdfkitinfo::Report(document, out);
    return out.str();
}

// The pages line of a report and the page lines after it.
int32_t ReportedPages(const std::string& report, int32_t* pageLines)
{
    std::istringstream in(report);
    // Stays -1 when the report has no "pages: " line, which no expected count can equal.
    int32_t pages = -1;
    *pageLines = 0;
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 can match only at the line's start, so it is a prefix test.
        // "pages: 3" gives 3 after the seven characters of the prefix. A page line must also hold
        // ": media [", as "page 1: media [0 400 300 0]" does.
        if (line.rfind("pages: ", 0) == 0)
            pages = std::stoi(line.substr(7));
        else if (line.rfind("page ", 0) == 0 && line.find(": media [") != std::string::npos)
            ++*pageLines;
    }
    return pages;
}

TEST(PdfKitInfo, PageCountsAgreeWithQpdf)
{
    for (const std::string name : {"qpdf_objstm", "qpdf_linearized", "qpdf_linearized_objstm",
                                   "qpdf_linearized_inherited", "enc_r4_aes_128_linearized"}) {
        SCOPED_TRACE(name);
        std::istringstream listing(pdffile::LoadFixture("pdf/" + name + ".pages"));
        int32_t expected = 0;
        // The comparison adds 1 for a line that begins with "page " and 0 for another.
        for (std::string line; std::getline(listing, line);)
            expected += line.rfind("page ", 0) == 0;
        // Without this a listing with no page lines would set an expected count of 0.
        ASSERT_GT(expected, 0);
        int32_t lines = 0;
        EXPECT_EQ(ReportedPages(ReportOf(name, "owner"), &lines), expected);
        EXPECT_EQ(lines, expected);
    }
    // Here the expected count comes from the fixture table, and the user password opens the file.
    for (const pdffile::EncryptedFixture& f : pdffile::EncryptedFixtures()) {
        SCOPED_TRACE(f.name);
        int32_t lines = 0;
        EXPECT_EQ(ReportedPages(ReportOf(f.name, f.user), &lines), f.pages);
        EXPECT_EQ(lines, f.pages);
    }
}

TEST(PdfKitInfo, ReportsFlagsBoxesAndInformation)
{
    // Opened with the user password, so the report shows "owner: 0" and the refused permissions.
    // The closing newline in each expected text pins the end of the value; the order of the lines
    // is not checked.
    const std::string report = ReportOf("enc_r3_deny_all", "user");
    for (const char* line : {"version: 1.4\n", "encrypted: 1\n", "encryption: V 2 R 3 key bits 128\n", "owner: 0\n",
                             "print: 0\n", "copy: 0\n", "modify: 0\n", "assemble: 0\n",
                             "page 1: media [0 400 300 0] crop - rotate 0 unit 1\n", "Title: Three pages\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "in\n" << report;
    EXPECT_EQ(pdfkitinfo::Number(0.1), "0.1");
    EXPECT_EQ(pdfkitinfo::Number(-612), "-612");
}

}  // namespace
