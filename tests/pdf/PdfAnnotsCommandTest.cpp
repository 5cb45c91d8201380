// lectra-pdf annots: the corpus's annotated file lists its highlight, ink
// and note; --resave keeps every old byte and the saved file passes qpdf's
// check; a page out of range and a file that is no PDF give one-line errors.
#include "RunProgram.h"
#include "TestTempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The command's exit code with its standard output and error.
int RunAnnots(const std::vector<std::string>& args, const fs::path& folder, std::string* out, std::string* err)
{
    const fs::path outPath = folder / "out.txt", errPath = folder / "err.txt";
    std::vector<std::string> shell = {"sh", "-c", "o=\"$0\"; e=\"$1\"; shift; \"$@\" >\"$o\" 2>\"$e\"", outPath.string(), errPath.string(),
                                      LECTRA_PDF_COMMAND, "annots"};
    shell.insert(shell.end(), args.begin(), args.end());
    const int code = lectrapdf::RunProgram(shell);
    std::ifstream o(outPath), e(errPath);
    out->assign(std::istreambuf_iterator<char>(o), std::istreambuf_iterator<char>());
    err->assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return code;
}

std::string AnnotsFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PdfAnnotsCommand, ListsAndResavesTheCorpusFile)
{
    const fs::path source = fs::path(LECTRA_PDF_CORPUS) / "annotated_pdf.pdf";
    if (!fs::exists(source))
        GTEST_SKIP() << "no corpus at " << source;
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"annots"));
    ASSERT_FALSE(folder.empty());
    const fs::path book = folder / "annotated.pdf";
    fs::copy_file(source, book);
    std::string out, err;
    ASSERT_EQ(RunAnnots({book.string()}, folder, &out, &err), 0) << err;
    EXPECT_NE(out.find("page 1 annotation 0 Text "), std::string::npos) << out;
    EXPECT_NE(out.find("page 1 annotation 1 Highlight "), std::string::npos) << out;
    EXPECT_NE(out.find("page 1 annotation 2 Ink "), std::string::npos) << out;
    EXPECT_NE(out.find("contents \"Highlight comment\""), std::string::npos) << out;

    const std::string before = AnnotsFileBytes(book);
    ASSERT_EQ(RunAnnots({book.string(), "--resave"}, folder, &out, &err), 0) << err;
    EXPECT_NE(out.find("saved 3 annotations"), std::string::npos) << out;
    const std::string after = AnnotsFileBytes(book);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    if (lectrapdf::RunProgram({"qpdf", "--version"}) == 0)
        EXPECT_EQ(lectrapdf::RunProgram({"qpdf", "--check", book.string()}), 0);
    else
        ADD_FAILURE() << "qpdf is missing: run scripts/install-deps.sh";

    EXPECT_EQ(RunAnnots({book.string(), "--page", "2"}, folder, &out, &err), 1);
    EXPECT_NE(err.find("no page 2"), std::string::npos) << err;
    std::ofstream(folder / "text.pdf") << "no PDF at all";
    EXPECT_EQ(RunAnnots({(folder / "text.pdf").string()}, folder, &out, &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
