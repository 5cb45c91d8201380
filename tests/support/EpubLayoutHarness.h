// The parts a chapter layout needs, assembled for the layout tests and
// benchmarks: the EPUB kit started over a resource folder with DejaVu Sans
// as the Latin and WenQuanYi Zen Hei as the GB default font, a font engine
// with its layout helper, a recording callback, layout settings of a
// 600 by 800 pixel page at 96 dpi with 20-pixel margins, and a layout
// processor over a package (a book opened from a file, or an empty one).
#pragma once

#include <memory>
#include <string>

#include "epub/book/EpubKit.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EPKEPubHelper.h"
#include "epub/package/EpubPackage.h"
#include "epub/render/EPKMPFontEngine.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "render/FontManager.h"
#include "support/EpubLayoutCallBack.h"

namespace epubtest {

inline constexpr wchar_t kLatinFamily[] = L"Book Sans";
inline constexpr wchar_t kGBFamily[] = L"WenQuanYi Zen Hei";
inline constexpr wchar_t kLatinFontPath[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr wchar_t kGBFontPath[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// Millimetres of a length in pixels at 96 dpi.
inline double PixelsAsMillimetres(double pixels)
{
    return pixels * 25.4 / 96.0;
}

class LayoutHarness {
public:
    // Starts the kit; Started() tells whether everything came up.
    explicit LayoutHarness(const wchar_t* resourceFolder)
    {
        m_kitStarted = EpubKitInitialize(resourceFolder, nullptr) == 0;
        m_started = m_kitStarted && EpubKitRegisterFont(kLatinFamily, kLatinFontPath) == 0 &&
                    EpubKitRegisterFont(kGBFamily, kGBFontPath) == 0 &&
                    EpubKitGetFontManager()->SetDefaultFont(kGBFamily, kFontCharsetGB) &&
                    EpubKitGetFontManager()->SetDefaultFont(kLatinFamily, 0) && engine.Init() == 0;
        settings.portraitBox = {0, 0, PixelsAsMillimetres(600), PixelsAsMillimetres(800)};
        const double margin = PixelsAsMillimetres(20);
        settings.portraitMargins = {margin, margin, margin, margin};
        settings.hyphenationLanguage = 0;
        engine.SetResolution(settings.resolution);
        m_package.reset(new EpubPackage);
    }
    ~LayoutHarness()
    {
        layout.reset();
        callback.reset();
        m_package.reset();
        engine.Release();
        if (m_kitStarted)
            EpubKitTerminate();
    }
    LayoutHarness(const LayoutHarness&) = delete;
    LayoutHarness& operator=(const LayoutHarness&) = delete;

    bool Started() const { return m_started; }

    // Opens a book as the package; false when it does not open.
    bool OpenBook(const wchar_t* path)
    {
        m_package.reset(EpubPackageOpen(path, nullptr));
        if (!m_package)
            return false;
        m_package->chapterParser.reset(new CE2DBookPageParser);
        return EpubPackageParseMetadata(m_package.get()) == 0;
    }
    int32_t ChapterCount() const { return static_cast<int32_t>(m_package->spine.size()); }
    // The parsed content of a chapter of the book, or null.
    const EKChapterContent* Chapter(int32_t number)
    {
        if (EpubPackageEnsureChapter(m_package.get(), number) != 0)
            return nullptr;
        return m_package->spine[static_cast<size_t>(number) - 1]->content;
    }

    // Makes the layout processor with the settings as they are now, for
    // chapters chapters; false when Init fails.
    bool MakeLayout(int32_t chapters)
    {
        layout.reset();
        callback = std::make_unique<RecordingBookCallBack>(&helper, kLatinFamily, kGBFamily);
        EKLayoutContext context;
        context.package = m_package.get();
        context.callback = callback.get();
        context.settings = &settings;
        context.paragraphOverrides = &overrides;
        layout = std::make_unique<CEKLayoutProcessor>(context);
        return layout->Init(chapters);
    }

    // The page count of a chapter counted whole in measure mode.
    int32_t CountPages(const EKChapterContent* content, int32_t chapter)
    {
        layout->SetMeasureMode(true);
        layout->ResetChapterLayout(chapter, true);
        const int32_t pages = layout->LayoutChapter(content, chapter, 0, 0, -1);
        layout->ResetChapterLayout(chapter, true);
        layout->SetMeasureMode(false);
        return pages;
    }

    // The page count of a chapter laid out one page per call, as a reader
    // turning pages asks for it.
    int32_t LayOutPageByPage(const EKChapterContent* content, int32_t chapter)
    {
        layout->ResetChapterLayout(chapter, true);
        int32_t pages = layout->LayoutChapter(content, chapter, 0, 1, -1);
        for (int32_t target = 2; !layout->IsChapterLaidOut(chapter) && target < 100000; ++target)
            pages = layout->LayoutChapter(nullptr, chapter, 0, target, -1);
        return pages;
    }

    __EKLAYOUTPARAM settings;
    __EKPARAGRAPHSTYLE overrides;
    CEPKMPFontEngine engine;
    CEPKEPubHelper helper{&engine};
    std::unique_ptr<RecordingBookCallBack> callback;
    std::unique_ptr<CEKLayoutProcessor> layout;

private:
    struct PackageDeleter {
        void operator()(EpubPackage* package) const { EpubPackageDestroy(package); }
    };
    std::unique_ptr<EpubPackage, PackageDeleter> m_package;
    bool m_kitStarted = false;
    bool m_started = false;
};

}  // namespace epubtest
