// The flow layout engine's tests: the structured druxgen book, the fake
// font engine of the layout library's tests behind a wrapper that notes
// every measure made without the document font engine's lock held for
// writing, and an engine whose text drawing is recorded.
#pragma once

#include <gtest/gtest.h>

#include "../../reflow/FakeFontEngine.h"
#include "StructuredBookSupport.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLFontEngine.h"
#include "foundation/EosSync.h"

#include <memory>
#include <string>
#include <vector>

namespace flowtest {

// The fake font engine, each call checked against the lock.
class LockedFakeFonts : public IMPFontEngine {
public:
    // The lock is handed in and not created here; it has to be the one the layout engine takes, or
    // every call would count as unlocked.
    explicit LockedFakeFonts(EosRWLockHandle lock) : Lock(lock) {}

    // The comma operator runs Note first and then returns the fake's result, so a call is counted
    // before the fake sees it. The other noted methods work the same way.
    int32_t Init() override { return Note(), Fake.Init(); }
    // Release, Query9 and Query10 go to the fake without Note, so they neither add to Calls nor
    // need the lock.
    void Release() override { Fake.Release(); }
    int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size) override
    {
        return Note(), Fake.SelectFont(name, style, weight, size);
    }
    int32_t SelectFontFile(const wchar_t* path, double size) override { return Note(), Fake.SelectFontFile(path, size); }
    int32_t SelectFontObject(void* font, double size) override { return Note(), Fake.SelectFontObject(font, size); }
    int32_t SelectFontName(const wchar_t* name) override { return Note(), Fake.SelectFontName(name); }
    int32_t SetFontObject(void* font) override { return Note(), Fake.SetFontObject(font); }
    int32_t SetScriptHint(int32_t hint) override { return Note(), Fake.SetScriptHint(hint); }
    int32_t SetSize(double size) override { return Note(), Fake.SetSize(size); }
    int32_t Query9(int32_t value) override { return Fake.Query9(value); }
    int32_t Query10(int32_t value) override { return Fake.Query10(value); }
    double GetCharAscent(wchar_t ch) override { return Note(), Fake.GetCharAscent(ch); }
    double GetCharDescent(wchar_t ch) override { return Note(), Fake.GetCharDescent(ch); }
    double GetAscent() override { return Note(), Fake.GetAscent(); }
    double GetDescent() override { return Note(), Fake.GetDescent(); }
    double GetLineHeight() override { return Note(), Fake.GetLineHeight(); }
    double GetMaxAdvance() override { return Note(), Fake.GetMaxAdvance(); }
    double GetCharAdvance(wchar_t ch) override { return Note(), Fake.GetCharAdvance(ch); }
    bool HasKerning() override { return Note(), Fake.HasKerning(); }
    int32_t GetKerning(wchar_t l, wchar_t r, double* x, double* y) override { return Note(), Fake.GetKerning(l, r, x, y); }
    bool HasVerticalMetrics() override { return Note(), Fake.HasVerticalMetrics(); }
    int32_t GetCharMetrics(wchar_t ch, GlyphMetrics* m) override { return Note(), Fake.GetCharMetrics(ch, m); }
    int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* m) override { return Note(), Fake.GetGlyphMetrics(glyph, m); }
    uint32_t GetVerticalGlyph(wchar_t ch, uint8_t* substituted) override
    {
        return Note(), Fake.GetVerticalGlyph(ch, substituted);
    }
    int32_t GetCharBBox(__MP_BOX* box, wchar_t ch) override { return Note(), Fake.GetCharBBox(box, ch); }
    int64_t GetFontHandle() override { return Note(), Fake.GetFontHandle(); }

    EosRWLockHandle Lock;
    reflowtest::FakeFontEngine Fake;
    int Calls = 0;
    // Misses are counted and not reported at once, so a test can check for 0 after a whole series
    // of layouts.
    int Unlocked = 0;

private:
    void Note()
    {
        ++Calls;
        if (!EosRWLockWriterHolds(Lock))
            ++Unlocked;
    }
};

// One glyph the engine drew.
struct DrawnGlyph {
    // Position and rotation are as handed to DrawTextGlyph, with the device matrix already applied
    // to X and Y.
    int32_t Code;
    double X;
    double Y;
    int32_t Rotation;
    double HScale;
};

// An engine whose text drawing is recorded, with the lock state of each
// font choice and glyph.
class RecordingFlowEngine : public CXPLFlowLayoutEngine {
public:
    // The engine keeps the address of `fonts`, which must therefore outlive it. Taking the lock
    // from there too means that drawing and measuring are checked against the same one.
    RecordingFlowEngine(CXPLDocContext* context, LockedFakeFonts& fonts)
        : CXPLFlowLayoutEngine(context, &fonts), m_lock(fonts.Lock)
    {
    }

    // Grows with every Render call; a test that draws twice clears it in between to see the second
    // drawing alone.
    std::vector<DrawnGlyph> Drawn;
    std::vector<XPLFlowFontChoice> Chosen;
    // Counts font choices and drawn glyphs without the lock, apart from the measures that
    // LockedFakeFonts counts.
    int Unlocked = 0;

protected:
    int SelectTextFont(const XPLFlowFontChoice& choice) override
    {
        if (!EosRWLockWriterHolds(m_lock))
            ++Unlocked;
        // The choice is recorded before it is passed on to the base class, so it is kept even if
        // the base returns an error.
        Chosen.push_back(choice);
        return CXPLFlowLayoutEngine::SelectTextFont(choice);
    }
    // Takes the place of the base's drawing, so no text reaches the output system. The unnamed
    // second argument is not recorded, and returning 0 reports success.
    int DrawTextGlyph(int32_t code, int32_t, double x, double y, int32_t rotation, double hScale) override
    {
        if (!EosRWLockWriterHolds(m_lock))
            ++Unlocked;
        Drawn.push_back({code, x, y, rotation, hScale});
        return 0;
    }

private:
    EosRWLockHandle m_lock;
};

// The text of the drawn glyphs.
inline std::wstring DrawnText(const std::vector<DrawnGlyph>& glyphs)
{
    std::wstring text;
    for (const DrawnGlyph& glyph : glyphs)
        text += static_cast<wchar_t>(glyph.Code);
    return text;
}

// Text pieces of the texts, owned.
class TextPieces {
public:
    // Each text becomes a piece of its own, allocated here and released by the destructor.
    explicit TextPieces(const std::vector<std::wstring>& texts)
    {
        for (const std::wstring& text : texts)
            List.push_back(new CXPLDispTextPiece(CUnicodeString(text.c_str()), 0, 0));
    }
    // Deletes whatever the list holds by then, including pieces a test added; one taken out of the
    // list is the test's to delete.
    ~TextPieces()
    {
        for (CXPLDispPiece* piece : List)
            delete piece;
    }
    // A copy would hold the same pointers and delete the pieces a second time.
    TextPieces(const TextPieces&) = delete;
    TextPieces& operator=(const TextPieces&) = delete;

    std::vector<CXPLDispPiece*> List;
};

// The structured book with its style table (hyphenation as given) and the
// flow layout over it, measuring with the locked fake fonts.
class FlowBook {
public:
    explicit FlowBook(const std::string& structure = structuredbook::Structure("<Paragraph/>"), int32_t hyphenation = 0,
                      const std::vector<druxgen::PieceStyleSpec>& styles = {})
        : Book(structuredbook::Book(structure, styles))
    {
        CXPLDocContext* context = Book.Opened.Doc->Context;
        // Has to come before the font engine's lock is asked for below, since the context's
        // FontEngine is used there without a null check.
        EXPECT_EQ(0, context->EnsureFontEngine());
        // A book that comes without a style table gets an empty one tied to its context, so that
        // the hyphenation option has a place to go.
        if (Book.Root.StyleTable == nullptr) {
            Book.Root.StyleTable = new CXPLStyleTable();
            Book.Root.StyleTable->Context = context;
        }
        Book.Root.StyleTable->SetHyphenationOption(hyphenation);
        // The fake stands in for the measures, but the lock is the one of the document's real font
        // engine.
        Fonts = std::make_unique<LockedFakeFonts>(context->FontEngine->GetLock());
        Engine = std::make_unique<RecordingFlowEngine>(context, *Fonts);
        // The page size tests start from, 200 by 400. At 20/3 per character a line has room for
        // 30, which is five of the six-character words; tests change the sizes directly on the
        // engine.
        Engine->Width = 200;
        Engine->Height = 400;
        Holder = std::make_unique<CXPLPageHolder>(Book.Opened.Doc);
    }
    ~FlowBook()
    {
        // The engine goes before the holder; left to the members' reverse order, the holder would
        // go first. Fonts and the book are still alive at this point.
        Engine.reset();
        Holder.reset();
    }
    FlowBook(const FlowBook&) = delete;
    FlowBook& operator=(const FlowBook&) = delete;

    // The pieces of paragraph `index`, built.
    std::vector<CXPLDispPiece*>* Pieces(size_t index) { return Book.Build(index, *Holder); }

    // Declared first and so destroyed last, after the fonts, engine and holder that were built
    // from its document.
    structuredbook::StructuredBook Book;
    std::unique_ptr<LockedFakeFonts> Fonts;
    std::unique_ptr<RecordingFlowEngine> Engine;
    std::unique_ptr<CXPLPageHolder> Holder;
};

}  // namespace flowtest
