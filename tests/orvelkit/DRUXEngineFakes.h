// Fake kit objects for the DRUX engine tests: a package file and a document
// whose version, protection, reading modes, structure and page calls a test
// sets and counts, and an engine that opens them instead of the kit's and
// makes a placeholder reflow strategy when the document has a structure.
// Every kit call the engine does not make answers zero or null.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engines/drux/CMKDRUXEngine.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/structure/XPLStructureRoot.h"

namespace orveltest {

// Pages are numbered from 1 to `pages`, reading modes from 0. The document owns its page objects
// until it is destroyed, so loading and releasing change only counters, and a test can compare
// `loads` with `unloads` page by page.
class FakeDruxDoc : public IXEKDoc {
public:
    void* QueryInterface(int32_t) override { return nullptr; }
    void Release() override {}
    int GetPageCount(uint32_t* count) override {
        *count = pages;
        return 0;
    }
    // The range check comes before the count, so a refused request leaves `loads` as it was. With
    // the default 4 pages, 0 and 5 give null, while asking for page 4 twice gives loads[4] == 2
    // and the same pointer both times.
    CXPLPage* LoadPage(uint32_t pageNumber) override {
        std::lock_guard<std::mutex> hold(mutex);
        if (pageNumber < 1 || pageNumber > pages) return nullptr;
        ++loads[pageNumber];
        // The object is made on the first load only. Its address stays valid as other pages are
        // added, because the map holds a unique_ptr to it.
        auto& page = pageObjects[pageNumber];
        if (!page) page = std::make_unique<CXPLPage>(static_cast<int32_t>(pageNumber), CUnicodeString());
        return page.get();
    }
    // Only counts: the page object stays alive, so a pointer handed out earlier still works and a
    // later load returns it again. The number is not checked, so a release of a page that was
    // never loaded is counted too.
    void ReleasePageNumber(uint32_t pageNumber) override {
        std::lock_guard<std::mutex> hold(mutex);
        ++unloads[pageNumber];
    }
    int SetDefaultFont(const wchar_t* name, uint32_t charset) override {
        std::u32string text;
        // A null name stores an empty text instead of being read. A second call for the same
        // charset replaces the first one's name.
        for (const wchar_t* c = name; c && *c; ++c) text += static_cast<char32_t>(*c);
        defaultFonts[charset] = text;
        return 0;
    }
    int SetPageCacheSize(uint32_t size) override {
        cacheSize = size;
        return 0;
    }
    uint32_t GetReadingModeCount() override { return static_cast<uint32_t>(modes.size()); }
    int GetReadingMode(int32_t index, const XEK_READINGMODE** mode) override {
        // An index outside the list answers a nonzero result and leaves the caller's pointer
        // untouched; with an empty `modes` that is every index.
        if (index < 0 || static_cast<size_t>(index) >= modes.size()) return 5;
        *mode = &modes[static_cast<size_t>(index)];
        return 0;
    }
    CXPLStructureRoot* GetStructureDoc() override { return structure; }

    // From here on the answers are fixed and out parameters are not written, so a caller must not
    // read them after such a call, even though the result is 0.
    float GetUnit() override { return {}; }
    double UnitToMM(double) override { return {}; }
    void PosToMM(__DK_POS*) override {}
    void BoxToMM(__DK_BOX*) override {}
    double UnitToInch(double) override { return {}; }
    void PosToInch(__DK_POS*) override {}
    void BoxToInch(__DK_BOX*) override {}
    double MMToUnit(double) override { return {}; }
    void PosFromMM(__DK_POS*) override {}
    void BoxFromMM(__DK_BOX*) override {}
    double InchToUnit(double) override { return {}; }
    void PosFromInch(__DK_POS*) override {}
    void BoxFromInch(__DK_BOX*) override {}
    int GetAccessLevel() override { return {}; }
    int CheckPassword(const wchar_t*) override { return {}; }
    int GetSegmentIDs(int64_t**, int32_t*) override { return {}; }
    int64_t GetPageSegmentID(uint32_t) override { return {}; }
    int GetSegmentPageRanges(int64_t, __XEK_PAGERANGE**, int32_t*) override { return {}; }
    int GetSegmentInfo(int64_t, __XEK_SEGMENTINFO*) override { return {}; }
    void FreeSegmentInfo(__XEK_SEGMENTINFO*) override {}
    int GetPermission(int32_t, int32_t, int32_t*) override { return {}; }
    int GetSignatureInfo(int32_t*, __XEK_SIGNCERT**, int32_t*, const wchar_t**, int64_t, const wchar_t*) override { return {}; }
    int FreeCertData(int32_t, __XEK_SIGNCERT*) override { return {}; }
    int VerifySignature(int32_t, const __XEK_SIGNCERT*, int64_t, const wchar_t*) override { return {}; }
    int GetNextSignature(int64_t, int64_t*, int32_t*, int32_t*) override { return {}; }
    IXEKDocInfo* GetDocInfo() override { return {}; }
    CXPLColorSpace* GetDefaultColorSpace() override { return {}; }
    IXEKResource* GetResource() override { return {}; }
    CXPLResourceCollection* GetResourceCollection() override { return {}; }
    IXEKOutlines* GetOutlines() override { return {}; }
    CXPLActions* GetActions() override { return {}; }
    int GetFontInfos(__XEK_FONTINFO**, int32_t*) override { return {}; }
    void FreeFontInfos(__XEK_FONTINFO*, int32_t) override {}
    const wchar_t* GetDefaultFontName(uint32_t) override { return {}; }
    int GetFontData(const wchar_t*, __XEK_DATABUFFER*) override { return {}; }
    void FreeDataBuffer(__XEK_DATABUFFER*) override {}
    int GetPageArea(int32_t, __DK_BOX*) override { return {}; }
    // Answers 0 whatever `pages` holds; only GetPageCount reports the count a test sets.
    uint32_t GetPageCountValue() override { return {}; }
    int32_t FindPageIndex(int64_t) override { return {}; }
    int64_t GetPageID(uint32_t) override { return {}; }
    void ReleasePage(CXPLPage*) override {}
    int RenderPage(const __DK_PAGERENDEROPTION*, void*) override { return {}; }
    int RenderPageEx(const __DK_PAGERENDEROPTION*, const __XEK_RENDEROUTPUTOPTION*) override { return {}; }
    uint32_t GetTemplatePageCount() override { return {}; }
    CXPLTemplatePage* GetTemplatePage(uint32_t) override { return {}; }
    CXPLTemplatePage* FindTemplatePage(int64_t) override { return {}; }
    int32_t GetDefaultReadingType() override { return {}; }
    uint32_t GetPageSectionCount() override { return {}; }
    int GetPageSection(uint32_t, __XEK_PAGESECTIONINFO*) override { return {}; }
    uint32_t GetExtensionCount() override { return {}; }
    int GetExtension(uint32_t, __XEK_EXTPARTINFO*) override { return {}; }
    int GetExtensionByID(__XEK_EXTPARTINFO*) override { return {}; }
    void FreeExtensionData(__XEK_EXTPARTINFO*) override {}
    CXPLForms* GetForms() override { return {}; }
    // Stays null even when `structure` is set, so a test's structure is reached through
    // GetStructureDoc alone.
    CXPLStructureRoot* GetAutoStructureDoc() override { return {}; }

    uint32_t pages = 4;
    std::vector<XEK_READINGMODE> modes;
    // Not owned: the test that sets it keeps the structure alive for as long as the document may
    // be asked for it.
    CXPLStructureRoot* structure = nullptr;
    std::map<uint32_t, std::u32string> defaultFonts;
    uint32_t cacheSize = 0;
    // Guards `loads`, `unloads` and `pageObjects`, which the page calls may change from several
    // threads. The other fields are read without it, so set them before the engine starts work.
    std::mutex mutex;
    std::map<uint32_t, int> loads, unloads;
    std::map<uint32_t, std::unique_ptr<CXPLPage>> pageObjects;
};

// The file holds its one document as a member, so every successful OpenDoc hands out the same
// object, and its counters add up over repeated openings.
class FakeDruxFile : public IXEKDRUXFile {
public:
    void* QueryInterface(int32_t) override { return nullptr; }
    void Release() override {}
    int OpenFile(const wchar_t*, int32_t) override { return openResult; }
    int GetVersion(int32_t* version, int32_t* subsetType) override {
        // A failing version call returns before either out parameter is written.
        if (versionResult != 0) return versionResult;
        *version = this->version;
        *subsetType = subset;
        return 0;
    }
    int GetDocProtectionKind(int32_t) override { return protection; }
    // Any non-null password opens a protected document, an empty one included, since the text is
    // never compared. With `protection` at 1, a null password answers 1 and leaves the document
    // pointer untouched; any other call answers 0.
    int OpenDoc(IXEKDoc** document, int32_t, const wchar_t* password) override {
        // Recorded before the refusal below, so the flag tells about the latest call, whether it
        // succeeded or not.
        openedWithPassword = password != nullptr;
        if (protection != 0 && !password) return 1;
        *document = &doc;
        return 0;
    }
    // Nothing to free: the document is a member and stays readable after the close, which lets a
    // test check its counters then.
    void CloseDoc(IXEKDoc*) override {}

    int OpenFileOP(IXEKCBFileOP*, int32_t) override { return {}; }
    IXEKDRUXFile* Duplicate(int32_t) override { return {}; }
    void Close() override {}
    int GetRevisionCount(int32_t*) override { return {}; }
    int GetDocCount(int32_t*) override { return {}; }
    int FindDoc(const wchar_t*, int32_t*) override { return {}; }
    IXEKDocInfo* GetDocInfo(int32_t) override { return {}; }
    int ValidateDoc(int32_t, __XEK_VALIDATIONENTRY**, int32_t*, const wchar_t*) override { return {}; }
    void FreeValidateResult(__XEK_VALIDATIONENTRY*, int32_t) override {}
    // Answers 0 even when `protection` is set; the setting shows only through GetDocProtectionKind
    // and OpenDoc.
    int IsDocProtected(int32_t) override { return {}; }

    FakeDruxDoc doc;
    int openResult = 0;
    int versionResult = 0;
    int32_t version = 0x0103;
    int32_t subset = 16;
    int protection = 0;
    bool openedWithPassword = false;
    // Raised by FakeDruxEngine::releaseKitFile, not by Release() or Close(), which do nothing.
    int released = 0;
};

// A reflow strategy standing in for the DRUX one.
class FakeDruxFlow : public CMKDocFlow {};

// An engine over a fake file; it reflows a document with a structure.
class FakeDruxEngine : public CMKDRUXEngine {
public:
    // The file is borrowed and must outlive the engine, because the destructor's close may still
    // reach it.
    explicit FakeDruxEngine(FakeDruxFile* file) : file_(file) {}
    // Closing here, while the object is still a FakeDruxEngine, lets the virtual calls made during
    // the close reach the overrides below. Once the base destructor runs, they would no longer be
    // chosen.
    ~FakeDruxEngine() override { closeBook(); }

protected:
    // Hands out the same file each time, so results set on it hold for every opening and its
    // counters are not reset between them.
    IXEKDRUXFile* createKitFile() override { return file_; }
    // Counts instead of deleting, since the engine does not own the file; a test can read
    // `released` after the engine is gone.
    void releaseKitFile(IXEKDRUXFile*) override { ++file_->released; }
    // The structure is never looked into, so any non-null pointer will do for a test; each call
    // makes a new strategy.
    std::shared_ptr<CMKDocFlow> createFlowStrategy(CXPLStructureRoot*) override {
        return std::make_shared<FakeDruxFlow>();
    }

private:
    FakeDruxFile* file_;
};

}  // namespace orveltest
