/*
 * Opens an EPUB book, holds the reader's settings for it and drives the layout of its chapters.
 * OpenBook runs OpenSteps, which builds font engine, helper, package, layout processor, outline
 * and chapters in that order, and FreeOpenParts takes them down on failure or close; the reader's
 * settings survive both. The setters store values in members whose addresses the layout processor
 * was given, and lay out nothing themselves. Chapters come back for their content through
 * ParseChapter and ContinueLayout. The setters, GetCover, ReleaseChapters and ComputeChapterSizes
 * take the book's lock; ParseChapter, ContinueLayout and the registering methods take none.
 */
#include "epub/book/EPKBook.h"

#include <cmath>
#include <new>

#include "epub/book/EKOutline.h"
#include "epub/book/EPKCallBack.h"
#include "epub/book/EPKChapter.h"
#include "epub/book/EpubKit.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EPKEPubHelper.h"
#include "epub/render/EPKMPFontEngine.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "render/FontManager.h"

namespace {

// Serves both as the distance below which two lengths count as equal and as the bound a base font
// size must exceed.
constexpr double kTolerance = 0.0001;
constexpr int32_t kNormalWeight = 400;
constexpr int32_t kNormalStyle = 1;

bool IsDegenerate(const __DK_BOX& box)
{
    // True for a box collapsed to a single point, compared exactly and without the tolerance.
    return box.x0 == box.x1 && box.y0 == box.y1;
}

bool Differs(double a, double b)
{
    // A box side of 600.00005 against 600.0 differs by 0.00005, less than the tolerance, so it
    // counts as unchanged.
    return std::fabs(a - b) > kTolerance;
}

bool BoxDiffers(const __DK_BOX& a, const __DK_BOX& b)
{
    return Differs(a.x0, b.x0) || Differs(a.y0, b.y0) || Differs(a.x1, b.x1) || Differs(a.y1, b.y1);
}

bool MarginsDiffer(const __EKMARGIN& a, const __EKMARGIN& b)
{
    return Differs(a.top, b.top) || Differs(a.bottom, b.bottom) || Differs(a.left, b.left) ||
           Differs(a.right, b.right);
}

const wchar_t* GenericName(int32_t family)
{
    switch (family) {
    case kEKGenericSerif: return L"serif";
    case kEKGenericSansSerif: return L"sans-serif";
    case kEKGenericMonospace: return L"monospace";
    case kEKGenericCursive: return L"cursive";
    case kEKGenericFantasy: return L"fantasy";
    // Null tells ApplyFontList that the entry stands for no generic family.
    default: return nullptr;
    }
}

bool SameName(const wchar_t* a, const wchar_t* b)
{
    return CUnicodeString(a) == CUnicodeString(b);
}

// The charset of Latin text in the font list and the layout's requests.
constexpr int32_t kLatinCharset = 0;

// The resource bundle's faces for the generic families that the default
// font does not stand for.
const wchar_t* BundledGenericFace(const wchar_t* name)
{
    if (SameName(name, L"serif"))
        return L"DejaVu Serif";
    if (SameName(name, L"monospace"))
        return L"DejaVu Sans Mono";
    // Null for the other families leaves the requested name as it is in MapGenericFamilies.
    return nullptr;
}

// Copies of a font list's entries, names owned by names.
void CopyFonts(const __EKFONTFORCHARSET* list, uint32_t count, std::vector<__EKFONTFORCHARSET>& fonts,
               std::vector<std::wstring>& names)
{
    fonts.assign(list, list + count);
    names.clear();
    // The reserve is needed for correctness: each font keeps a c_str() of its name, and a short
    // wstring holds its characters inside itself, so a reallocation while the list grows would
    // leave the earlier pointers dangling.
    names.reserve(count);
    for (__EKFONTFORCHARSET& font : fonts) {
        names.emplace_back(font.fontName ? font.fontName : L"");
        font.fontName = names.back().c_str();
    }
}

}  // namespace

CEPKBook::CEPKBook(const wchar_t* path)
{
    WideStrDup(&m_path, path);
    EosRWLockCreate(&m_lock);
}

CEPKBook::~CEPKBook()
{
    // Runs without the lock, so no other thread may still be using the book.
    Close();
    // Close returns at once for a book in the new state, yet SetLayoutParam may already have made
    // an engine; it is freed here.
    m_fontEngine.reset();
    m_aliases.clear();
    delete[] m_path;
    EosRWLockDestroy(&m_lock);
}

// ---- Open and close -------------------------------------------------------------

int CEPKBook::Open()
{
    return OpenBook(false);
}

int CEPKBook::OpenTimed()
{
    return OpenBook(true);
}

int CEPKBook::OpenBook(bool timed)
{
    // Close and OpenSteps take no lock of their own and run under this one. Opening a book that is
    // already open closes it first, which ends the chapters and outline handed out before.
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    Close();
    m_timing = timed;
    if (timed)
        m_times = EKBookTimes{};
    const int rc = OpenSteps();
    if (rc != 0) {
        // OpenSteps returns from the middle on an error and leaves its parts standing; this is
        // where they are freed. The failed state differs from the new one, so a later Close still
        // runs and sets the book back to new.
        FreeOpenParts();
        m_state = kEPKBookFailed;
        return rc;
    }
    m_state = kEPKBookOpen;
    return 0;
}

int CEPKBook::OpenSteps()
{
    if (!m_path || EpubKitGetResourceFolder().IsEmpty())
        return kEPKBookNoPath;
    ApplyFontList();
    // The engine must exist before the helper is created, since the helper receives its pointer.
    EnsureFontEngine();

    CEPKEPubHelper* helper = nullptr;
    if (CreateEPubHelper(m_fontEngine.get(), &helper) != 0)
        return kEPKBookHelperFailed;
    m_helper.reset(helper);
    int rc = m_helper->Create();
    if (rc != 0)
        return EosSiteCode(rc, kEPKBookHelperFailed);

    m_callback.reset(new (std::nothrow) CEPKCallBack(this));
    const CUnicodeString working = EpubKitGetWorkingFolder();
    m_package = EpubPackageOpen(m_path, working.IsEmpty() ? nullptr : working.GetBuffer());
    if (!m_callback || !m_package)
        return kEPKBookNoPackage;
    m_package->chapterParser.reset(new (std::nothrow) CE2DBookPageParser);
    if (!m_package->chapterParser)
        return kEPKBookNoPackage;

    // The context carries addresses of the book's own members, not copies, so a setter called
    // after opening writes to the same objects the layout was given. The package and callback must
    // therefore exist before it is filled.
    EKLayoutContext context;
    context.package = m_package;
    context.callback = m_callback.get();
    context.settings = &m_settings;
    context.defaultFonts = &m_defaultFonts;
    context.forcedTextColor = &m_forcedColor;
    context.paragraphOverrides = &m_paragraphStyle;
    m_layout.reset(new (std::nothrow) CEKLayoutProcessor(context));
    if (!m_layout)
        return kEPKBookNoPackage;

    rc = EpubPackageParseMetadata(m_package);
    if (rc != 0)
        return EosSiteCode(rc, kEPKBookPackageFailed);
    // Counted after the metadata parse. This one number sizes the layout, the kept records and the
    // chapter list, which keeps the three in step.
    const int32_t count = static_cast<int32_t>(m_package->spine.size());
    if (!m_layout->Init(count))
        return kEPKBookNoChapters;

    m_outline.reset(new (std::nothrow) CEKOutline(m_package));
    if (!m_outline)
        return kEPKBookNoPackage;
    // Build answers 0 even when it finds no entries, so a book without a table of contents still
    // opens.
    m_outline->Build();

    m_chapterKept.clear();
    m_chapterKept.resize(static_cast<size_t>(count));
    m_chapters.reserve(static_cast<size_t>(count));
    // Chapter numbers start at 1 while the vector starts at 0: chapter n sits at index n - 1,
    // which GetChapter relies on.
    for (int32_t n = 1; n <= count; ++n)
        m_chapters.push_back(std::make_unique<CEPKChapter>(this, n));
    return 0;
}

void CEPKBook::Close()
{
    // A new book has no open parts; a failed one passes this test and is cleaned up like an open
    // one.
    if (m_state == kEPKBookNew)
        return;
    FreeOpenParts();
    m_state = kEPKBookNew;
}

void CEPKBook::FreeOpenParts()
{
    // The layout's block processors measure with the font engine: they go
    // first.
    m_layout.reset();
    if (m_fontEngine) {
        // The next open, or the next SetLayoutParam, makes a fresh engine through
        // EnsureFontEngine.
        m_fontEngine->Release();
        m_fontEngine.reset();
    }
    m_chapters.clear();
    // These are raw pointers to records that m_fontsByKey owns, so this map is emptied before the
    // owner.
    m_fontsById.clear();
    m_images.clear();
    m_imageFiles.clear();
    m_fontsByKey.clear();
    m_fontCache.clear();
    // Zero makes ComputeChapterSizes measure again after the next open.
    m_totalSize = 0;
    ClearKeptRecord(m_bookKept);
    for (EKKeptRecord& kept : m_chapterKept)
        ClearKeptRecord(kept);
    m_chapterKept.clear();
    m_outline.reset();
    m_layout.reset();
    m_callback.reset();
    DestroyEPubHelper(m_helper.release());
    // The package goes last because the outline's titles and anchors point into it.
    EpubPackageDestroy(m_package);
    m_package = nullptr;
}

void CEPKBook::EnsureFontEngine()
{
    if (!m_fontEngine) {
        m_fontEngine = std::make_unique<CEPKMPFontEngine>();
        m_fontEngine->Init();
    }
    // Set on each call and not just at creation, so a changed resolution also reaches an engine
    // that already exists.
    m_fontEngine->SetResolution(m_settings.resolution);
}

void CEPKBook::ApplyFontList()
{
    // The aliases are rebuilt from the stored list each time. An entry with the name "DejaVu
    // Serif", charset 0 and family 1 becomes the alias ("serif", 0) -> "DejaVu Serif"; a later
    // entry with the same family and charset replaces it. An entry whose family is neither a known
    // generic nor kEKGenericNone is skipped.
    m_aliases.clear();
    CFontManager* manager = EpubKitGetFontManager();
    for (const __EKFONTFORCHARSET& font : m_settingsFonts) {
        if (!font.fontName || !*font.fontName)
            continue;
        if (const wchar_t* generic = GenericName(font.genericFamily)) {
            EKFontAliasKey key;
            key.name = generic;
            key.first = font.charset;
            m_aliases[key] = font.fontName;
        } else if (font.genericFamily == kEKGenericNone && manager) {
            // The manager is the kit's: this changes the defaults every book
            // of the kit sees.
            manager->SetDefaultFont(font.fontName, static_cast<uint32_t>(font.charset));
        }
    }
}

// ---- Getters ----------------------------------------------------------------------

int32_t CEPKBook::GetChapterCount()
{
    return m_state == kEPKBookOpen ? static_cast<int32_t>(m_chapters.size()) : 0;
}

IEPKChapter* CEPKBook::GetChapter(int32_t number)
{
    // The test for numbers below 1 comes before the cast, which would turn a negative number into
    // a huge index.
    if (m_state != kEPKBookOpen || number < 1 || static_cast<size_t>(number) > m_chapters.size())
        return nullptr;
    return m_chapters[static_cast<size_t>(number) - 1].get();
}

const EKMetadata* CEPKBook::GetMetadata()
{
    return m_state == kEPKBookOpen && m_package ? m_package->metadataRecord.get() : nullptr;
}

IEPKOutline* CEPKBook::GetOutline()
{
    return m_state == kEPKBookOpen ? m_outline.get() : nullptr;
}

int CEPKBook::GetCover(EKResourceData** image, int32_t* coverChapter)
{
    // Both results are cleared before the first return, so a caller can read them after an error
    // too.
    if (image)
        *image = nullptr;
    if (coverChapter)
        *coverChapter = 0;
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    if (m_state != kEPKBookOpen)
        return kEPKBookNotOpen;
    // The guide's cover page wins if it lies in the spine; otherwise the page found by id is used.
    // A guide page at position 0 and an id page at 1 give chapter 1.
    int32_t chapter = m_package->guideCoverPage ? m_package->guideCoverPage->spinePosition : 0;
    if (chapter <= 0)
        chapter = m_package->idCoverPage ? m_package->idCoverPage->spinePosition : 0;
    if (coverChapter)
        *coverChapter = chapter > 0 ? chapter : 0;
    if (!image)
        return 0;
    // The candidates are tried in this order, and one that is missing, not an image or not
    // loadable passes the turn to the next. If none loads the answer is still 0 with a null image,
    // so callers must test the pointer. A loaded image belongs to the caller until ReleaseCover.
    for (const EKResource* candidate :
         {m_package->metadataCoverImage, m_package->idCoverImage, m_package->guideCoverImage}) {
        if (!candidate || candidate->kind != kEKResourceImage)
            continue;
        std::unique_ptr<EKResourceData> data = EpubPackageLoadResource(m_package, candidate->path.GetBuffer());
        if (data) {
            *image = data.release();
            break;
        }
    }
    return 0;
}

void CEPKBook::ReleaseCover(EKResourceData** image)
{
    if (!image)
        return;
    // Deleting null does nothing, and the pointer is cleared afterwards, so releasing the same
    // variable twice has no effect.
    delete *image;
    *image = nullptr;
}

int CEPKBook::GetLinkChapter(const wchar_t* link, int32_t* chapter)
{
    if (chapter)
        *chapter = 0;
    const CUnicodeString text(link);
    const uint32_t prefixLength = static_cast<uint32_t>(std::char_traits<wchar_t>::length(kEPKLinkPrefix));
    // The length is tested first so that Left is asked for no more characters than the text has.
    if (text.GetLength() < prefixLength || text.Left(prefixLength) != CUnicodeString(kEPKLinkPrefix))
        return kEPKBookNotALink;
    CUnicodeString number = text.Mid(prefixLength, text.GetLength() - prefixLength);
    // For "3#note" after the prefix, the hash is at index 1, Left(1) keeps "3" and the chapter is
    // 3. Whether the book has such a chapter is not checked; GetChapter answers null if it does
    // not.
    const int32_t hash = number.Find(L'#');
    if (hash >= 0)
        number = number.Left(static_cast<uint32_t>(hash));
    if (chapter)
        *chapter = static_cast<int32_t>(ParseUInt(number.GetBuffer()));
    return 0;
}

// ---- Setters ------------------------------------------------------------------------

void CEPKBook::StoreFontList(const __EKFONTFORCHARSET* fonts, uint32_t count)
{
    CopyFonts(fonts, count, m_settingsFonts, m_settingsFontNames);
    // The settings point at the book's own copy, so the caller may free its array after the call.
    // Both fields must follow every change of m_settingsFonts, since refilling the vector can move
    // its storage.
    m_settings.fonts = m_settingsFonts.empty() ? nullptr : m_settingsFonts.data();
    m_settings.fontCount = static_cast<uint32_t>(m_settingsFonts.size());
}

int CEPKBook::SetLayoutParam(const __EKLAYOUTPARAM* settings)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    // The comparisons are written as negations so that a NaN size or scale is refused as well. All
    // checks come before the first assignment: a refused call changes nothing.
    if (!settings || settings->resolution == 0 || !(settings->baseFontSize > kTolerance) || !(settings->scale > 0.0))
        return kEPKBookBadSettings;
    if (settings->orientation == 1 && IsDegenerate(settings->landscapeBox))
        return kEPKBookDegenerateLandscape;
    if (settings->orientation == 0 && IsDegenerate(settings->portraitBox))
        return kEPKBookDegeneratePortrait;

    // Boxes and margins are replaced only when they differ by more than the tolerance, so rounding
    // noise from the caller does not creep into the stored values.
    if (BoxDiffers(settings->portraitBox, m_settings.portraitBox))
        m_settings.portraitBox = settings->portraitBox;
    if (MarginsDiffer(settings->portraitMargins, m_settings.portraitMargins))
        m_settings.portraitMargins = settings->portraitMargins;
    if (BoxDiffers(settings->landscapeBox, m_settings.landscapeBox))
        m_settings.landscapeBox = settings->landscapeBox;
    if (MarginsDiffer(settings->landscapeMargins, m_settings.landscapeMargins))
        m_settings.landscapeMargins = settings->landscapeMargins;
    m_settings.marginRule = settings->marginRule;
    m_settings.orientation = settings->orientation;
    m_settings.baseFontSize = settings->baseFontSize;
    m_settings.maxFontSize = settings->maxFontSize;
    m_settings.resolution = settings->resolution;
    m_settings.scale = settings->scale;
    m_settings.layoutOption = settings->layoutOption;
    m_settings.hyphenationLanguage = settings->hyphenationLanguage;
    m_settings.pageCacheSize = settings->pageCacheSize;

    // A null or empty list means no change: the fonts set earlier stay in force.
    const bool newList = settings->fonts && settings->fontCount > 0;
    if (newList && m_settingsFonts.empty()) {
        StoreFontList(settings->fonts, settings->fontCount);
        ApplyFontList();
    } else if (newList) {
        // Entries are compared position by position, so the same fonts in another order count as a
        // new list. An equal list leaves the aliases and the font cache alone, which lets callers
        // pass their full settings for a change of scale or margins.
        bool same = settings->fontCount == m_settingsFonts.size();
        for (uint32_t i = 0; same && i < settings->fontCount; ++i) {
            const __EKFONTFORCHARSET& a = settings->fonts[i];
            const __EKFONTFORCHARSET& b = m_settingsFonts[i];
            same = a.charset == b.charset && a.genericFamily == b.genericFamily && SameName(a.fontName, b.fontName);
        }
        if (!same) {
            StoreFontList(settings->fonts, settings->fontCount);
            ApplyFontList();
            m_fontCache.clear();
        }
    }
    // Comes after the new resolution is stored, because it passes that value on to the engine.
    EnsureFontEngine();
    return 0;
}

int CEPKBook::SetScale(int32_t multiply, double value)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    if (!(value > 0.0))
        return kEPKBookBadArgument;
    // With a scale of 1.5, a value of 2.0 gives 3.0 when multiplying and 2.0 otherwise. Repeated
    // multiplying calls therefore build on each other.
    m_settings.scale = multiply != 0 ? m_settings.scale * value : value;
    return 0;
}

int CEPKBook::SetPageGeometry(int32_t orientation, const __DK_BOX* box, const __EKMARGIN* margins)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    if (orientation != 0 && orientation != 1)
        return kEPKBookBadOrientation;
    // Orientation and margins are stored before the box is looked at, so they stay changed even
    // when a degenerate box makes the call return an error.
    m_settings.orientation = orientation;
    if (margins)
        (orientation == 1 ? m_settings.landscapeMargins : m_settings.portraitMargins) = *margins;
    if (!box)
        return 0;
    if (IsDegenerate(*box))
        return orientation == 1 ? kEPKBookLandscapeBox : kEPKBookPortraitBox;
    (orientation == 1 ? m_settings.landscapeBox : m_settings.portraitBox) = *box;
    return 0;
}

int CEPKBook::SetParagraphStyle(const __EKPARAGRAPHSTYLE* style)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    // Null clears just the override bits; the stored gap, spacing, indent and alignment values
    // remain.
    if (style)
        m_paragraphStyle = *style;
    else
        m_paragraphStyle.overrides = 0;
    return 0;
}

int CEPKBook::SetDefaultFonts(const __EKFONTFORCHARSET* list, int32_t count)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    // List and count must agree: a list needs a positive count, and a null list with a count of 0
    // or less removes the defaults.
    if ((list && count <= 0) || (!list && count > 0))
        return kEPKBookBadArgument;
    if (!list && m_defaultFonts.empty())
        return 0;
    m_aliases.clear();
    if (list)
        CopyFonts(list, static_cast<uint32_t>(count), m_defaultFonts, m_defaultFontNames);
    else
        m_defaultFonts.clear();
    m_fontCache.clear();
    return 0;
}

int CEPKBook::SetTextColor(const EKTextColor* color)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    if (!color) {
        // Only the kind is reset. The old components stay, but the comparison below requires kind
        // 2, so setting the same colour again turns it back on.
        m_forcedColor.kind = 0;
        return 0;
    }
    const bool same = m_forcedColor.kind == 2 && m_forcedColor.alpha == color->alpha &&
                      m_forcedColor.red == color->red && m_forcedColor.green == color->green &&
                      m_forcedColor.blue == color->blue;
    if (!same)
        m_forcedColor = EKColorValue{2, color->alpha, color->red, color->green, color->blue};
    return 0;
}

void CEPKBook::ReleaseChapters(bool keepParsed)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    if (m_state != kEPKBookOpen)
        return;
    // ReleaseLocked runs with the write lock already held by this method.
    for (auto& chapter : m_chapters)
        chapter->ReleaseLocked(true);
    // Dropping the parsed content as well makes the next ParseChapter load the chapter through the
    // package again; with keepParsed it can be laid out anew without that.
    if (!keepParsed)
        for (auto& chapter : m_chapters)
            ReleaseParsedContent(chapter->GetNumber());
    // Kept strings and objects serve the laid-out pages, so they are freed after the chapters have
    // been released.
    ClearKeptRecord(m_bookKept);
    for (EKKeptRecord& kept : m_chapterKept)
        ClearKeptRecord(kept);
}

// ---- Services ----------------------------------------------------------------------------

int CEPKBook::ParseChapter(int32_t number, int32_t* pageCount, int32_t* pagesLaidOut)
{
    if (pagesLaidOut)
        *pagesLaidOut = 0;
    if (m_state != kEPKBookOpen)
        return kEPKBookChapterParse;
    const int rc = EpubPackageEnsureChapter(m_package, number);
    if (rc != 0)
        return EosSiteCode(rc, kEPKBookChapterParse);
    // The chapter number counts from 1: chapter 1 reads spine[0].
    const EKChapterContent* content = m_package->spine[static_cast<size_t>(number) - 1]->content;
    if (!content)
        return 0;
    m_layout->ResetChapterLayout(number, true);
    // The two uses exclude each other. With pageCount the chapter is laid out in measure mode for
    // its number of pages and pagesLaidOut stays 0; without it a real layout starts with a page
    // target of 1, and ContinueLayout carries on from there. An error or a chapter without content
    // leaves *pageCount unwritten, so the caller must give it a starting value.
    if (pageCount) {
        m_layout->SetMeasureMode(true);
        *pageCount = m_layout->LayoutChapter(content, number, 0, 0, -1);
        // The measured layout is thrown away so that it is not taken for a finished one. The mode
        // belongs to the processor all chapters share and has to be off before the next real
        // layout.
        m_layout->ResetChapterLayout(number, true);
        m_layout->SetMeasureMode(false);
    } else {
        const int32_t pages = m_layout->LayoutChapter(content, number, 0, 1, -1);
        if (pagesLaidOut)
            *pagesLaidOut = pages;
    }
    return 0;
}

bool CEPKBook::ContinueLayout(int32_t number, int32_t pageTarget, int32_t elementTarget, int32_t* pagesLaidOut)
{
    if (!m_layout)
        return false;
    // The content is passed as null because a layout already begun is being continued.
    // ParseChapter must have started it: for a chapter with neither a flow nor a finished layout
    // nothing is done, pagesLaidOut is not written and the answer is still true.
    if (m_layout->HasFlow(number) || m_layout->IsChapterLaidOut(number)) {
        const int32_t pages = m_layout->LayoutChapter(nullptr, number, 0, pageTarget, elementTarget);
        if (pagesLaidOut)
            *pagesLaidOut = pages;
    }
    return !m_layout->IsChapterLaidOut(number);
}

int CEPKBook::ComputeChapterSizes()
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    if (m_state != kEPKBookOpen || m_chapters.empty())
        return kEPKBookSizesNotOpen;
    // A positive total means the sizes are known, and repeated calls cost nothing.
    if (m_totalSize > 0)
        return 0;
    for (auto& chapter : m_chapters) {
        int64_t size = 0;
        // A chapter whose size cannot be read is passed over: sizes of 100, a failure and 50 give
        // a total of 150.
        if (EpubPackageGetChapterSize(m_package, chapter->GetNumber(), &size) == 0) {
            chapter->SetSize(size);
            m_totalSize += size;
        }
    }
    return m_totalSize < 1 ? int(kEPKBookSizesEmpty) : 0;
}

void CEPKBook::ReleaseParsedContent(int32_t number)
{
    // A layout under way points into the content: it goes first.
    if (m_layout)
        m_layout->ResetChapterLayout(number, true);
    EpubPackageReleaseChapter(m_package, number);
}

void CEPKBook::RegisterImage(const wchar_t* source, int64_t id)
{
    if (!source || !m_package)
        return;
    // Files are remembered by source, so two ids for the same picture extract it once. A failed
    // extraction leaves the string empty, and the next registration of that source tries again.
    CUnicodeString& file = m_imageFiles[CUnicodeString(source)];
    if (file.IsEmpty()) {
        const wchar_t* extracted = nullptr;
        if (EpubPackageExtractResource(m_package, source, &extracted) == 0 && extracted)
            file = extracted;
    }
    // The id is recorded even when extraction failed, then with an empty path.
    m_images[id].path = file;
}

EKFontRecord* CEPKBook::RegisterFont(int64_t* fontId, const EKFontFace* entry, const wchar_t* familyName,
                                     const EKStyle* style)
{
    if (fontId)
        *fontId = 0;
    EKFontRecordKey key;
    key.source = entry ? entry->id : 0;
    // A weight or style of 0 counts as unset and falls back to 400 or 1, so an unset style and an
    // explicit normal one share a record.
    key.weight = style && style->font && style->font->fontWeight ? style->font->fontWeight : kNormalWeight;
    key.style = style && style->font && style->font->fontStyle ? style->font->fontStyle : kNormalStyle;
    if (!style) {
        key.weight = kNormalWeight;
        key.style = kNormalStyle;
    }
    key.name = familyName;
    const auto found = m_fontsByKey.find(key);
    // The same source, weight, style and name give back the same record and id, so the embedded
    // bytes are loaded once.
    if (found != m_fontsByKey.end()) {
        if (fontId)
            *fontId = found->second.id;
        return found->second.record.get();
    }
    // Without a font face and without a name there is nothing to make a record from; the id stays
    // 0.
    if (!entry && (!familyName || !*familyName))
        return nullptr;
    auto record = std::make_unique<EKFontRecord>();
    record->id = m_package ? m_package->NewID() : 0;
    // The face's own family name takes precedence over the requested one, though the key above
    // keeps the requested name.
    record->familyName = entry && entry->familyName ? *entry->familyName : CUnicodeString(familyName);
    record->weight = key.weight;
    record->style = key.style;
    // Only the first file of the face is tried. If it does not load, the record remains as a font
    // known by name, with embedded false.
    if (entry && !entry->files.empty() && entry->files.front()) {
        std::unique_ptr<EKResourceData> data =
            EpubPackageLoadResource(m_package, entry->files.front()->path.GetBuffer());
        if (data) {
            record->embedded = true;
            record->embeddedData = std::move(data);
        }
    }
    // Taken before the record is moved into the map; moving a unique_ptr does not move the object,
    // so the pointer stays good until FreeOpenParts.
    EKFontRecord* raw = record.get();
    const int64_t id = record->id;
    m_fontsById[id] = raw;
    m_fontsByKey[key] = KeyedFont{id, std::move(record)};
    if (fontId)
        *fontId = id;
    return raw;
}

void CEPKBook::MapGenericFamilies(const wchar_t** names, int32_t count, int32_t charset)
{
    if (!names)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if (!names[i])
            continue;
        // Names are replaced in place, and aliases win over the bundled faces. Without an alias,
        // "serif" becomes "DejaVu Serif" for charset 0 but stays "serif" for charset 134.
        EKFontAliasKey key;
        key.name = names[i];
        key.first = charset;
        const auto found = m_aliases.find(key);
        // The pointer leads into m_aliases, so it must not be kept across ApplyFontList or
        // SetDefaultFonts, which clear that map.
        if (found != m_aliases.end())
            names[i] = found->second.GetBuffer();
        else if (charset == kLatinCharset)
            if (const wchar_t* bundled = BundledGenericFace(names[i]))
                names[i] = bundled;
    }
}
