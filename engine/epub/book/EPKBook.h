// The EPUB kit's book: IEPKBook, the interface through which the SDK reaches
// one book, IEPKBookExt, which adds a timed open, and CEPKBook, the kit's book
// object, made by EpubKitCreateBook for a file path and given back with
// EpubKitReleaseBook.
//
// Opening builds, in order, the font engine, the layout helper, the callback,
// the package context (container, container.xml, OPF, NCX), the layout
// processor, the outline and one chapter per spine item; closing frees them
// in a fixed order. The book then serves chapters, metadata, the outline, the
// cover and in-book links, keeps the reader's layout settings and overrides
// (which survive a close and apply to the next open), and keeps the
// book-wide tables that the callback and pages fill: fonts, the font cache,
// images and kept records.
//
// Every book has a read-write lock (not recursive): opens, setters,
// ReleaseChapters and ComputeChapterSizes take it for writing, GetCover for
// reading; chapters take it for writing around what parses or lays out, and
// the services they call run under that hold. The plain getters take none.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "epub/book/EKKeptRecord.h"
#include "epub/book/EKLayoutParam.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

class CEKLayoutProcessor;
class CEKOutline;
class CEPKCallBack;
class CEPKChapter;
class CEPKEPubHelper;
class CEPKMPFontEngine;
class IEPKChapter;
class IEPKOutline;
struct EKFontFace;
struct EKStyle;

// Result codes of the book.
enum : int {
    kEPKBookBadArgument = 5,
    kEPKBookNoPath = 7601,             // no path, or the kit has no resource folder
    kEPKBookNotOpen = 7602,
    kEPKBookHelperFailed = 52010217,
    kEPKBookNoPackage = 52010223,      // the package context could not be made
    kEPKBookPackageFailed = 52010231,
    kEPKBookNoChapters = 52010234,     // the layout refused the spine (an empty spine among others)
    kEPKBookSizesNotOpen = 52010293,
    kEPKBookSizesEmpty = 52010306,
    kEPKBookPortraitBox = 52010384,
    kEPKBookLandscapeBox = 52010394,
    kEPKBookBadOrientation = 52010399,
    kEPKBookBadSettings = 52010522,
    kEPKBookDegeneratePortrait = 52010526,
    kEPKBookDegenerateLandscape = 52010529,
    kEPKBookChapterParse = 52010601,
    kEPKBookNotALink = 52010683,
};

// States of a book.
enum : int32_t {
    kEPKBookNew = 0,
    kEPKBookFailed = 1,
    kEPKBookOpen = 2,
};

// The in-book link form: the prefix, a chapter number, optionally "#" and an
// anchor.
inline constexpr wchar_t kEPKLinkPrefix[] = L"ePub2DRUX://";

class IEPKBook {
public:
    virtual ~IEPKBook() = default;

    virtual int Open() = 0;
    virtual int32_t GetChapterCount() = 0;
    virtual IEPKChapter* GetChapter(int32_t number) = 0;
    virtual const EKMetadata* GetMetadata() = 0;
    virtual IEPKOutline* GetOutline() = 0;
    virtual int GetCover(EKResourceData** image, int32_t* coverChapter) = 0;
    virtual void ReleaseCover(EKResourceData** image) = 0;
    virtual int GetLinkChapter(const wchar_t* link, int32_t* chapter) = 0;
    virtual float GetFixedValue() = 0;
    virtual int SetLayoutParam(const __EKLAYOUTPARAM* settings) = 0;
    virtual int SetScale(int32_t multiply, double value) = 0;
    virtual int SetPageGeometry(int32_t orientation, const __DK_BOX* box, const __EKMARGIN* margins) = 0;
    virtual int SetParagraphStyle(const __EKPARAGRAPHSTYLE* style) = 0;
    virtual int SetDefaultFonts(const __EKFONTFORCHARSET* list, int32_t count) = 0;
    virtual int SetTextColor(const EKTextColor* color) = 0;
    virtual void ReleaseChapters(bool keepParsed) = 0;
};

class IEPKBookExt : public IEPKBook {
public:
    virtual int OpenTimed() = 0;
    virtual const EKBookTimes* GetTimes() = 0;
};

class CEPKBook : public IEPKBookExt {
public:
    // A copy of path is kept; a null path gives a book that cannot open.
    explicit CEPKBook(const wchar_t* path);
    ~CEPKBook() override;

    CEPKBook(const CEPKBook&) = delete;
    CEPKBook& operator=(const CEPKBook&) = delete;

    // Closes the book, then opens it again from its file: 0, 7601, or the
    // code of the step that failed (the book is then in state 1 with only
    // its settings).
    int Open() override;
    int OpenTimed() override;
    // The number of chapters while open, else 0.
    int32_t GetChapterCount() override;
    // Chapter 1 to the count while open, else null; owned by the book.
    IEPKChapter* GetChapter(int32_t number) override;
    const EKMetadata* GetMetadata() override;
    IEPKOutline* GetOutline() override;
    // The chapter of the cover page (0 when none) and the first cover image
    // that reads, or none: 0, or 7602 when the book is not open. The image
    // goes back through ReleaseCover.
    int GetCover(EKResourceData** image, int32_t* coverChapter) override;
    void ReleaseCover(EKResourceData** image) override;
    // The chapter an in-book link names: 0 with the number read with
    // automatic base (a negative number or none gives 0), or 52010683 with
    // chapter 0 for text without the link prefix.
    int GetLinkChapter(const wchar_t* link, int32_t* chapter) override;
    float GetFixedValue() override { return 0.1f; }
    // Stores the settings (0), or rejects them: 52010522 for a missing
    // record, a resolution of 0, a base size not above 0.0001 or a scale not
    // above 0; 52010526 or 52010529 for a degenerate box of the orientation
    // chosen. A changed font list empties the font cache.
    int SetLayoutParam(const __EKLAYOUTPARAM* settings) override;
    // The scale times value (multiply) or value: 0, or 5 for a value not
    // above 0.
    int SetScale(int32_t multiply, double value) override;
    // Orientation 0 or 1 is taken at once, then the margins (when given),
    // then the box: 0 without a box, 52010384 or 52010394 for a degenerate
    // one; 52010399 for another orientation.
    int SetPageGeometry(int32_t orientation, const __DK_BOX* box, const __EKMARGIN* margins) override;
    int SetParagraphStyle(const __EKPARAGRAPHSTYLE* style) override;
    int SetDefaultFonts(const __EKFONTFORCHARSET* list, int32_t count) override;
    int SetTextColor(const EKTextColor* color) override;
    void ReleaseChapters(bool keepParsed) override;
    const EKBookTimes* GetTimes() override { return &m_times; }

    // ---- Services of the chapters, the callback and the pages --------------
    // They take no lock: the calling chapter operation holds the book's.

    // Parses the chapter and lays out its first page (the complete pages in
    // *pagesLaidOut), or (with pageCount) the whole chapter counting its
    // pages.
    int ParseChapter(int32_t number, int32_t* pageCount, int32_t* pagesLaidOut = nullptr);
    // Continues a chapter's layout to the targets; true while more remains.
    bool ContinueLayout(int32_t number, int32_t pageTarget, int32_t elementTarget, int32_t* pagesLaidOut);
    // Sums the chapters' entry sizes once per open; takes the write lock.
    int ComputeChapterSizes();
    void ReleaseParsedContent(int32_t number);
    // Extracts an image source once and records its file under id.
    void RegisterImage(const wchar_t* source, int64_t id);
    // The font record of a web-font face or a family name, made once per key.
    EKFontRecord* RegisterFont(int64_t* fontId, const EKFontFace* entry, const wchar_t* familyName,
                               const EKStyle* style);
    // Replaces generic family names by the fonts the font list maps them to;
    // in Latin text, a serif or monospace name the list does not map takes
    // the resource bundle's face of that kind, so that it does not fall to
    // the default (sans) font.
    void MapGenericFamilies(const wchar_t** names, int32_t count, int32_t charset);

    // The path given at creation; null when none was given.
    const wchar_t* GetPath() const { return m_path; }
    EosRWLockHandle GetLock() const { return m_lock; }
    EpubPackage* GetPackage() const { return m_package; }
    int32_t GetState() const { return m_state; }
    const __EKLAYOUTPARAM& GetLayoutParam() const { return m_settings; }
    const std::vector<__EKFONTFORCHARSET>& GetDefaultFonts() const { return m_defaultFonts; }
    const EKColorValue& GetForcedTextColor() const { return m_forcedColor; }
    const __EKPARAGRAPHSTYLE& GetParagraphStyle() const { return m_paragraphStyle; }
    CEPKMPFontEngine* GetFontEngine() const { return m_fontEngine.get(); }
    CEPKEPubHelper* GetHelper() const { return m_helper.get(); }
    CEKLayoutProcessor* GetLayout() const { return m_layout.get(); }
    int64_t GetTotalSize() const { return m_totalSize; }

    // ---- Book-wide tables ---------------------------------------------------
    struct KeyedFont {
        int64_t id = 0;
        std::unique_ptr<EKFontRecord> record;
    };
    struct CachedFont {
        int64_t id = 0;
        EKFontRecord* record = nullptr;
    };
    struct ImageFile {
        CUnicodeString path;
        int32_t width = 0;
        int32_t height = 0;
    };
    std::map<EKFontAliasKey, CUnicodeString, FontAliasOrder> m_aliases;
    std::map<int64_t, EKFontRecord*> m_fontsById;
    std::map<EKFontRecordKey, KeyedFont, FontRecordOrder> m_fontsByKey;
    std::map<EKStyleCharsetKey, CachedFont, StyleCharsetOrder> m_fontCache;
    std::map<CUnicodeString, CUnicodeString, CUnicodeStringLess> m_imageFiles;  // source to extracted file
    std::map<int64_t, ImageFile> m_images;                                      // image id to file and size
    EKKeptRecord m_bookKept;
    std::vector<EKKeptRecord> m_chapterKept;

private:
    int OpenBook(bool timed);
    int OpenSteps();
    void Close();
    void FreeOpenParts();
    void ApplyFontList();
    void StoreFontList(const __EKFONTFORCHARSET* fonts, uint32_t count);
    void EnsureFontEngine();

    wchar_t* m_path = nullptr;  // new[] copy
    EpubPackage* m_package = nullptr;
    std::unique_ptr<CEPKCallBack> m_callback;
    __EKLAYOUTPARAM m_settings;
    std::vector<__EKFONTFORCHARSET> m_settingsFonts;  // the settings' font list; names in m_settingsFontNames
    std::vector<std::wstring> m_settingsFontNames;
    std::vector<__EKFONTFORCHARSET> m_defaultFonts;
    std::vector<std::wstring> m_defaultFontNames;
    EKColorValue m_forcedColor;
    __EKPARAGRAPHSTYLE m_paragraphStyle;
    std::unique_ptr<CEKLayoutProcessor> m_layout;
    int32_t m_state = kEPKBookNew;
    EosRWLockHandle m_lock = nullptr;
    std::unique_ptr<CEPKEPubHelper> m_helper;
    std::unique_ptr<CEKOutline> m_outline;
    std::vector<std::unique_ptr<CEPKChapter>> m_chapters;
    int64_t m_totalSize = 0;
    EKBookTimes m_times;
    bool m_timing = false;
    std::unique_ptr<CEPKMPFontEngine> m_fontEngine;
};
