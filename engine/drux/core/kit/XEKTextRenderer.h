// The kit's text renderer, with which the plain-text engine lays out and
// draws text in the kit's fonts. It owns a document context of its own over
// the kit's resource folder with its font engine, the layout font engine
// over that font engine, and a simple block processor of the text block
// layout library measuring through it; while a page is drawn it owns an
// output system over the caller's bitmap and a glyph renderer (glyph
// bitmaps, or outlines when the output system asks for them or an em
// covers more than 16384 device units).
//
// A page is drawn as BeginRender, SetTextColor, DrawChar for each visible
// character (at the origins the processor laid out), EndRender. Every
// drawing operation answers 1 outside BeginRender and EndRender.
//
// Threads: a renderer serves one thread at a time. Its font engine is its
// own, but SetDefaultFont (from any thread) takes that engine's lock, and so
// do DrawChar and DrawChars, for each character or run; the layout through
// the processor takes no lock, so a caller that may change default fonts
// from another thread lays out under CXEKTextRendererLayoutLock. A
// renderer made with an existing document context shares that context's
// font engine: its callers then hold the engine's lock around layout too.
#pragma once

#include "drux/text/XPLTextRenderer.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>

class CXPLDocContext;
class CXPLMPFontEngine;
class ICPKOutputSystem;
class IDKOutputPath;
class IMPFontEngine;
class ISimpleBlockProcessor;
struct __DK_BITMAPBUFFER_DEV;

// Call-site codes of the renderer.
enum : int {
    kXEKRenderAlreadyDrawing = 20100168,
    kXEKRenderNoFontEngine = 20100169,
    kXEKRenderNoOutputSystem = 20100173,
    kXEKRenderDeviceRefused = 20100174,
};

// SetTextColor's colour: each value meant to lie in 0 to 255 (others are
// clamped).
struct XEK_TEXTCOLOR {
    int32_t Alpha = 255;
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
};

class IXEKTextRenderer {
public:
    // The processor that lays text out in the renderer's fonts, or null; it
    // belongs to the renderer.
    virtual ISimpleBlockProcessor* GetBlockProcessor() = 0;
    // The layout font engine the processor measures with, or null.
    virtual IMPFontEngine* GetFontEngine() = 0;
    // Opens drawing on the device (kind 1 and a 32-bit page buffer for the
    // plain-text engine) with the matrix from layout to device (null for the
    // identity) and the output system's render flags: 0; 20100168 while
    // drawing already; 20100169 without a font engine; 5 without a device;
    // 20100173 when no output system can be made (a code of the factory
    // other than 1 passes on); 20100174 when the device is refused; 8 when
    // outlines are needed and no path can be made. A failure leaves nothing
    // open.
    virtual int BeginRender(int32_t outputKind, const __DK_BITMAPBUFFER_DEV* device, const __DK_MATRIX* matrix,
                            uint32_t flags) = 0;
    // Ends drawing and frees what BeginRender made: 0.
    virtual int EndRender() = 0;
    // Replaces the clip by the device box: 0, or 1 when not drawing.
    virtual int SetClipRect(const __DK_BOX& box) = 0;
    // The colour of the text drawn next: 0, or 1 when not drawing.
    virtual int SetTextColor(XEK_TEXTCOLOR color) = 0;
    // Draws one character with its origin at (x, y) in layout space: the
    // glyph renderer's code, or 1 when not drawing.
    virtual int DrawChar(wchar_t c, double x, double y) = 0;
    // Draws count characters of the text (all of it up to its terminating
    // zero when count is negative or not below its length), character i at
    // (positions[2i], positions[2i + 1]): 0; 1 when not drawing; 5 for a
    // null text or positions. Characters that cannot be drawn are skipped.
    virtual int DrawChars(const wchar_t* text, const double* positions, int32_t count) = 0;
    // The default font name of a charset (0, 134 and 136 are shared by
    // every document of the process), or null.
    virtual const wchar_t* GetDefaultFontName(uint32_t charset) const = 0;
    // Makes a font the kit's font manager knows the default of charset 0,
    // 134 or 136: 0, or 1 without a font engine.
    virtual int SetDefaultFont(const wchar_t* name, uint32_t charset) = 0;
    virtual ~IXEKTextRenderer() = default;
};

class CXEKTextRenderer final : public IXEKTextRenderer {
public:
    // The output-system factory BeginRender calls (the back end's
    // CreateOutputSystem unless replaced).
    using OutputSystemFactory = std::function<int(int, const __DK_BITMAPBUFFER_DEV*, ICPKOutputSystem**)>;

    // With a document context of its own over the resource folder, whose
    // font engine it starts.
    explicit CXEKTextRenderer(const CUnicodeString& resourceFolder);
    // Over an existing context (not owned, must outlive the renderer); its
    // font engine is started when it has none.
    explicit CXEKTextRenderer(CXPLDocContext* context);
    ~CXEKTextRenderer() override;
    CXEKTextRenderer(const CXEKTextRenderer&) = delete;
    CXEKTextRenderer& operator=(const CXEKTextRenderer&) = delete;

    ISimpleBlockProcessor* GetBlockProcessor() override { return Processor; }
    IMPFontEngine* GetFontEngine() override;
    int BeginRender(int32_t outputKind, const __DK_BITMAPBUFFER_DEV* device, const __DK_MATRIX* matrix,
                    uint32_t flags) override;
    int EndRender() override;
    int SetClipRect(const __DK_BOX& box) override;
    int SetTextColor(XEK_TEXTCOLOR color) override;
    int DrawChar(wchar_t c, double x, double y) override;
    int DrawChars(const wchar_t* text, const double* positions, int32_t count) override;
    const wchar_t* GetDefaultFontName(uint32_t charset) const override;
    int SetDefaultFont(const wchar_t* name, uint32_t charset) override;

    // The lock of the renderer's font engine (null without one).
    EosRWLockHandle GetFontEngineLock() const;
    // True while drawing with outlines rather than glyph bitmaps.
    bool IsDrawingOutlines() const { return Path != nullptr; }
    void SetOutputSystemFactory(OutputSystemFactory factory) { MakeOutputSystem = std::move(factory); }

private:
    void Construct();
    // Frees the glyph renderer, drawing state, output system and path.
    void ReleaseDrawing();
    // Draws one character under the font engine's lock, held by the caller.
    int DrawOne(wchar_t c, double x, double y);

    CXPLDocContext* Context = nullptr;
    bool OwnsContext = false;
    CXPLMPFontEngine* Adapter = nullptr;       // owned
    ISimpleBlockProcessor* Processor = nullptr;  // owned
    ICPKOutputSystem* Output = nullptr;        // owned while drawing
    std::unique_ptr<CXPLTextRenderContext> State;
    std::unique_ptr<CXPLTextRenderer> GlyphRenderer;
    IDKOutputPath* Path = nullptr;  // owned while drawing with outlines
    // The font names of the drawing state's copy of the font description.
    CUnicodeString StateFontName;
    CUnicodeString StateFamilyName;
    OutputSystemFactory MakeOutputSystem;
};

// Holds the write lock of a renderer's font engine for its lifetime, for a
// layout through the renderer's processor while another thread may change
// default fonts through the renderer. Not re-entrant: DrawChar, DrawChars
// and SetDefaultFont take the lock themselves and must not be called while
// it is held.
class CXEKTextRendererLayoutLock {
public:
    explicit CXEKTextRendererLayoutLock(IXEKTextRenderer* renderer);
    ~CXEKTextRendererLayoutLock();
    CXEKTextRendererLayoutLock(const CXEKTextRendererLayoutLock&) = delete;
    CXEKTextRendererLayoutLock& operator=(const CXEKTextRendererLayoutLock&) = delete;

private:
    std::unique_ptr<CEosAutoRWLock> Hold;
};
