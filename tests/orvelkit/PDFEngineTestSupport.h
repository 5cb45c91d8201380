// Helpers of the PDF engine tests: the PDF kit started as the SDK starts it
// (over the build's resource bundle, with the default fonts), PDF books
// written with pdfgen into a private folder, the kit's test fixtures and the
// shared corpus, probes of page images, and a fake document whose page
// answers a search with the matches a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PdfGen.h"
#include "director/CMKKitStartup.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKOutline.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"
#include "ui/Draw.h"

namespace orvelpdf {

// The PDF kit started through the SDK's start function, over the build's
// resource bundle, and a private folder for books; the kit is stopped (as
// often as it was started) at the end. Make it after the harness.
class OrvelPdfKit {
public:
    OrvelPdfKit() : folder_("lectra-orvelpdf-") {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        started_ = CMKKitStartup::start(CMKKitStartup::kPDFKit, plat::Str(), plat::Str()) == CMKKitStartup::kPDFKit;
        EXPECT_TRUE(started_);
    }
    ~OrvelPdfKit() {
        while (CMKKitStartup::startCount(CMKKitStartup::kPDFKit) > 0) CMKKitStartup::stop(CMKKitStartup::kPDFKit);
    }
    OrvelPdfKit(const OrvelPdfKit&) = delete;
    OrvelPdfKit& operator=(const OrvelPdfKit&) = delete;

    // Writes the bytes into the private folder and answers the path.
    plat::Str Write(const std::string& bytes, const std::string& name = "book.pdf") {
        const std::string path = folder_.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return plat::str::fromUtf8(path);
    }
    const std::string& folder() const { return folder_.path(); }

private:
    plat::fs::TempFolder folder_;
    bool started_ = false;
};

// A file of the kit's test fixtures (tests/data/pdf).
inline plat::Str PdfFixture(const std::string& name) {
    return plat::str::fromUtf8(std::string(LECTRA_TEST_DATA_DIR) + "/pdf/" + name);
}

// A file of the shared corpus, or empty when the corpus is not there.
inline plat::Str PdfCorpus(const std::string& name) {
    const std::string path = std::string(LECTRA_PDF_CORPUS) + "/" + name;
    return std::filesystem::exists(path) ? plat::str::fromUtf8(path) : plat::Str();
}

// One page of a test book: its MediaBox and other entries, and its content.
struct PdfTestPage {
    std::string box = "[0 0 300 400]";
    std::string extra;
    std::string content;
};

// A book of the pages, with catalogue entries (an outline's objects are
// numbered from 1000 on: outline[i] is object 1000 + i); page n is object
// 2 n + 1 and its content object 2 n + 2.
inline std::string PdfTestBook(const std::vector<PdfTestPage>& pages, const std::string& catalogExtra = "",
                               const std::vector<std::string>& outline = {}) {
    pdfgen::Builder file;
    // The kit reads no object numbered beyond the file's length: a comment
    // makes room for the numbers used here.
    file.Raw("%" + std::string(1200, '.') + "\n");
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(2 * i + 3) + " 0 R ";
    file.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto number = static_cast<int32_t>(2 * i + 3);
        file.Object(number, "<< /Type /Page /Parent 2 0 R /Resources << >> /MediaBox " + pages[i].box + " " +
                                pages[i].extra + " /Contents " + std::to_string(number + 1) + " 0 R >>");
        file.Stream(number + 1, "<< >>", pages[i].content);
    }
    for (size_t i = 0; i < outline.size(); ++i) file.Object(static_cast<int32_t>(1000 + i), outline[i]);
    file.Trailer("/Root 1 0 R /Info 999 0 R");
    file.Object(999, "<< /Title (A Test Book) /Author <FEFF004D00E9> >>");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// Content filling a rectangle of user space with an RGB colour.
inline std::string PdfFill(double x, double y, double w, double h, const std::string& rgb) {
    return rgb + " rg " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
           std::to_string(h) + " re f\n";
}

// The pixel of a page buffer (blue, green, red, ignored) as 0xRRGGBB.
inline uint32_t PdfPixel(const uint8_t* pixels, int64_t width, int64_t x, int64_t y) {
    const uint8_t* p = pixels + (y * width + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Whether a colour is near another (each component within 40).
inline bool PdfNear(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 40 || d < -40) return false;
    }
    return true;
}

// A page whose search answers the matches a test gives it, 600 × 800 units.
class FakeSearchPage : public IDPKPage {
public:
    void* QueryInterface(int32_t) override { return this; }
    int32_t GetBox(int32_t, DPKBox* box) override {
        *box = DPKBox{0, 800, 600, 0};
        return 1;
    }
    int32_t GetReserved() override { return 0; }
    int32_t GetRotation() override { return 0; }
    double GetUnitSize() override { return 1.0 / 72; }
    int32_t GetAnnotationInfos(DPKAnnotationInfo**, int32_t*) override { return 0; }
    int32_t FreeAnnotationInfos(DPKAnnotationInfo*, int32_t) override { return 0; }
    void UnitsToInches(double*) override {}
    void PointToInches(DPKPos*) override {}
    void RectToInches(DPKBox*) override {}
    void UnitsToMillimetres(double*) override {}
    void PointToMillimetres(DPKPos*) override {}
    void RectToMillimetres(DPKBox*) override {}
    void InchesToUnits(double*) override {}
    void PointFromInches(DPKPos*) override {}
    void RectFromInches(DPKBox*) override {}
    void MillimetresToUnits(double*) override {}
    void PointFromMillimetres(DPKPos*) override {}
    void RectFromMillimetres(DPKBox*) override {}
    void* GetDistiller() override { return nullptr; }
    int32_t GetText(const wchar_t**, int32_t*, int32_t, int32_t) override { return 0; }
    int32_t GetSelectedText(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const DPKBox**, int32_t*,
                            const wchar_t**, int32_t*) override {
        return 0;
    }
    int32_t GetTextLines(const SLTextRunNode**, int32_t) override { return 0; }
    int32_t Search(const DPKSearchRequest* request, const DPKSearchResult** results, int32_t* count) override {
        ++searches;
        lastText = request && request->text ? std::wstring(request->text) : std::wstring();
        lastContext = request ? request->contextLength : -1;
        lastOptions = request ? request->matchCase + request->wholeWord + request->splitWords : -1;
        *results = matches.empty() ? nullptr : matches.data();
        *count = static_cast<int32_t>(matches.size());
        return matches.empty() ? kDPKSearchNothing : kDPKSearchFound;
    }
    int32_t UnloadContent() override { return 1; }
    int32_t Release() override { return 1; }
    IDPKAnnotList* GetAnnotList() override { return nullptr; }
    IDPKAnnotList* CreateAnnotList() override { return nullptr; }
    void DeleteAnnotList() override {}

    std::vector<DPKSearchResult> matches;
    int32_t searches = 0;
    std::wstring lastText;
    int32_t lastContext = 0;
    int32_t lastOptions = 0;
};

// A document of `pages` fake pages (one page object serves them all) that
// remembers which pages were released.
class FakeSearchDoc : public IDPKDoc {
public:
    explicit FakeSearchDoc(int32_t pages) : pages_(pages) {}
    void* QueryInterface(int32_t) override { return this; }
    int32_t OpenFileOp(IDPKCBFileOP*, uint8_t, int32_t) override { return 0; }
    int32_t Open(const wchar_t*, const uint8_t*, int32_t) override { return 0; }
    void Close() override {}
    void GetVersion(int32_t*, int32_t*) override {}
    int32_t GetPageCount() override { return pages_; }
    int32_t SetPageCacheLimit(int32_t) override { return 1; }
    int32_t RenderPage(const DPKRenderRequest*, void*) override { return kDPKRenderDone; }
    IDPKPage* GetPage(int32_t number) override {
        if (number < 1 || number > pages_ || number == missingPage) return nullptr;
        return &page;
    }
    void ReleasePage(IDPKPage*, int32_t mode) override { released.push_back(mode); }
    IDPKOutline* GetOutline() override { return nullptr; }
    int32_t SetDefaultFont(const wchar_t*, uint32_t) override { return 1; }
    int32_t GetDocInfo(const CPDFDocInfo**) override { return 0; }
    int32_t FreeDocInfo() override { return 1; }
    int32_t GetFileID(uint8_t*, int32_t*, uint8_t*, int32_t*) override { return 0; }
    int32_t CanModify() override { return 1; }
    int32_t CanAssemble() override { return 1; }
    int32_t IsOwnerAuthenticated() override { return 1; }
    int32_t IsEncrypted() override { return 0; }
    int32_t CanPrint() override { return 1; }
    int32_t CanCopy() override { return 1; }
    int32_t Save(int32_t) override { return 1; }

    FakeSearchPage page;
    int32_t missingPage = 0;
    std::vector<int32_t> released;

private:
    int32_t pages_;
};

}  // namespace orvelpdf
