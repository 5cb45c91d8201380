/*
 * Sets up a font engine, a layout adapter over it and a block processor over the adapter, then
 * draws single characters through a glyph renderer that lives from BeginRender to EndRender.
 * Construction either completes this chain or drops it, so later calls need only test for a null
 * context, adapter or output. BeginRender copies the adapter's current font into a drawing state,
 * and both drawing calls select that font again under the engine's write lock before they hand
 * characters to the glyph renderer. Teardown runs from the users to what they use: glyph renderer,
 * state, path and output first, then processor, adapter and context.
 */
#include "drux/core/kit/XEKTextRenderer.h"

#include "drux/core/XPLDocContext.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextBitmapRenderer.h"
#include "drux/text/XPLTextPathRenderer.h"
#include "drux/text/fonts/XPLMPFontEngine.h"
#include "reflow/BlockLayoutLibrary.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>

namespace {

enum : int {
    kTextRendererBadArgument = 5,
    kTextRendererNoPath = 8,
    kTextRendererNotDrawing = 1,
};

int32_t TextRendererClampByte(int32_t value)
{
    return std::clamp(value, 0, 255);
}

}  // namespace

CXEKTextRenderer::CXEKTextRenderer(const CUnicodeString& resourceFolder)
    : Context(new CXPLDocContext(resourceFolder)), OwnsContext(true), MakeOutputSystem(CreateOutputSystem)
{
    Construct();
}

CXEKTextRenderer::CXEKTextRenderer(CXPLDocContext* context)
    : Context(context), OwnsContext(false), MakeOutputSystem(CreateOutputSystem)
{
    Construct();
}

// Shared by both constructors. Afterwards either Context, its FontEngine, Adapter and Processor
// are all set or Context, Adapter and Processor are all null; the drawing calls rely on this when
// they use Context->FontEngine untested.
void CXEKTextRenderer::Construct()
{
    if (Context == nullptr)
        return;
    Context->EnsureFontEngine();
    if (Context->FontEngine != nullptr) {
        Adapter = new CXPLMPFontEngine(Context->FontEngine);
        Adapter->Init();
        Processor = CreateSimpleBlockProcessor(__MP_BOX{0, 0, 0, 0}, 0, 0, Adapter);
    }
    if (Processor == nullptr) {
        // Without a processor the renderer keeps neither adapter nor
        // context: it lays out and draws nothing.
        if (Adapter != nullptr) {
            Adapter->Release();
            delete Adapter;
            Adapter = nullptr;
        }
        // A borrowed context is only forgotten here, since its owner still uses it. Nulling the
        // pointer also keeps the destructor from deleting an owned one twice.
        if (OwnsContext)
            delete Context;
        Context = nullptr;
    }
}

CXEKTextRenderer::~CXEKTextRenderer()
{
    // A page still open is closed first, because its drawing state points at the context deleted
    // below. The processor goes before the adapter it was created with, and the adapter before the
    // context whose engine it wraps.
    EndRender();
    DestroySimpleBlockProcessor(Processor);
    Processor = nullptr;
    if (Adapter != nullptr) {
        Adapter->Release();
        delete Adapter;
    }
    if (OwnsContext)
        delete Context;
}

IMPFontEngine* CXEKTextRenderer::GetFontEngine()
{
    return Adapter;
}

EosRWLockHandle CXEKTextRenderer::GetFontEngineLock() const
{
    return Context != nullptr && Context->FontEngine != nullptr ? Context->FontEngine->GetLock() : nullptr;
}

// Also serves as the failure path of BeginRender and may run when nothing is open. The glyph
// renderer holds raw pointers to the state, output and path, so it is destroyed before them; the
// path is handed back while the output that created it still exists.
void CXEKTextRenderer::ReleaseDrawing()
{
    GlyphRenderer.reset();
    State.reset();
    if (Output != nullptr) {
        if (Path != nullptr)
            Output->ReleaseObject(Path);
        Output->EndDevice();
        delete Output;
    }
    Output = nullptr;
    Path = nullptr;
}

int CXEKTextRenderer::BeginRender(int32_t outputKind, const __DK_BITMAPBUFFER_DEV* device, const __DK_MATRIX* matrix,
                                  uint32_t flags)
{
    // Tested before anything is touched, so a second BeginRender leaves the page being drawn as it
    // was.
    if (Output != nullptr)
        return kXEKRenderAlreadyDrawing;
    if (Adapter == nullptr || Context == nullptr)
        return kXEKRenderNoFontEngine;
    if (device == nullptr)
        return kTextRendererBadArgument;

    ICPKOutputSystem* made = nullptr;
    // An empty factory counts as code 1. Codes 0 (without an object) and 1 both become
    // kXEKRenderNoOutputSystem, while a code such as 7 reaches the caller unchanged.
    const int rc = MakeOutputSystem ? MakeOutputSystem(outputKind, device, &made) : 1;
    if (rc != 0 || made == nullptr) {
        delete made;
        return rc == 0 || rc == 1 ? kXEKRenderNoOutputSystem : rc;
    }
    Output = made;
    // BeginDevice reports success as 1, not 0. On refusal the output is deleted directly, as
    // ReleaseDrawing would call EndDevice on a device that never opened.
    if (Output->BeginDevice(outputKind, device, 0, nullptr, nullptr) != 1) {
        delete Output;
        Output = nullptr;
        return kXEKRenderDeviceRefused;
    }
    Output->SetRenderFlags(flags);

    // The drawing state holds its own copy of the font names, so that the
    // layout may choose other fonts while a page is drawn.
    State = std::make_unique<CXPLTextRenderContext>();
    State->Context = Context;
    State->FontSpec = Adapter->GetCurrentSpec();
    // The specification carries its names as pointers. They are copied into the two member strings
    // first and the pointers then redirected to those copies, so the members must stay unchanged
    // until the drawing state is gone.
    StateFontName = State->FontSpec.FontName;
    StateFamilyName = State->FontSpec.FamilyName;
    State->FontSpec.FontName = StateFontName.GetStringOrNull();
    State->FontSpec.FamilyName = StateFamilyName.GetStringOrNull();

    const __DK_MATRIX identity = {1, 0, 0, 1, 0, 0};
    const __DK_MATRIX& toDevice = matrix != nullptr ? *matrix : identity;
    if (Output->PrefersTextOutlines() != 0 || CXPLText::UsePathRendering(toDevice, State->FontSpec.Size)) {
        Path = Output->CreatePath(nullptr);
        if (Path == nullptr) {
            ReleaseDrawing();
            return kTextRendererNoPath;
        }
        GlyphRenderer = std::make_unique<CXPLTextPathRenderer>(State.get(), toDevice, Output, Path, true);
    } else {
        GlyphRenderer = std::make_unique<CXPLTextBitmapRenderer>(State.get(), toDevice, Output);
    }
    return 0;
}

int CXEKTextRenderer::EndRender()
{
    ReleaseDrawing();
    return 0;
}

int CXEKTextRenderer::SetClipRect(const __DK_BOX& box)
{
    if (Output == nullptr)
        return kTextRendererNotDrawing;
    Output->ClipRect(ICPKOutputSystem::kClipReplace, box.x0, box.y0, box.x1, box.y1);
    return 0;
}

int CXEKTextRenderer::SetTextColor(XEK_TEXTCOLOR color)
{
    if (Output == nullptr)
        return kTextRendererNotDrawing;
    // Packs the colour as 0xAARRGGBB. The clamp keeps a channel inside its own byte: red 300 is
    // 0x12C, and shifted by 16 it would set the lowest alpha bit; clamped it gives 0xFF.
    const uint32_t argb = uint32_t(TextRendererClampByte(color.Alpha)) << 24 |
                          uint32_t(TextRendererClampByte(color.Red)) << 16 |
                          uint32_t(TextRendererClampByte(color.Green)) << 8 |
                          uint32_t(TextRendererClampByte(color.Blue));
    if (IDKOutputBrush* brush = Output->GetBrush())
        brush->SetColor(argb);
    return 0;
}

// The glyph entry is left at its defaults, so the character code is the only glyph information
// passed on. Callers have already checked GlyphRenderer, taken the lock and selected the font.
int CXEKTextRenderer::DrawOne(wchar_t c, double x, double y)
{
    const XPL_TEXTCODE::GlyphEntry byCharacter;
    return GlyphRenderer->DrawGlyph(uint32_t(c), byCharacter, false, x, y);
}

int CXEKTextRenderer::DrawChar(wchar_t c, double x, double y)
{
    if (Output == nullptr || GlyphRenderer == nullptr)
        return kTextRendererNotDrawing;
    CXPLFontEngine* engine = Context->FontEngine;
    // Selection and drawing share one hold of the lock, so no other holder can select a different
    // font between them. The font is selected anew on each call because layout may have changed it
    // since the last one.
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    engine->SelectFont(State->FontSpec);
    return DrawOne(c, x, y);
}

int CXEKTextRenderer::DrawChars(const wchar_t* text, const double* positions, int32_t count)
{
    if (Output == nullptr || GlyphRenderer == nullptr)
        return kTextRendererNotDrawing;
    if (text == nullptr || positions == nullptr)
        return kTextRendererBadArgument;
    // Only as many characters as the text holds: a count beyond its end (or
    // a negative one) draws the whole text.
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    // For "abc", a count of 2 draws two characters, while 5 or -1 draws three. The positions must
    // hold two doubles for each character drawn.
    const size_t drawn = count >= 0 && size_t(count) < length ? size_t(count) : length;
    CXPLFontEngine* engine = Context->FontEngine;
    CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
    engine->SelectFont(State->FontSpec);
    for (size_t i = 0; i < drawn; ++i)
        DrawOne(text[i], positions[2 * i], positions[2 * i + 1]);
    return 0;
}

const wchar_t* CXEKTextRenderer::GetDefaultFontName(uint32_t charset) const
{
    if (Context == nullptr || Context->FontEngine == nullptr)
        return nullptr;
    return Context->FontEngine->GetDefaultFontName(charset);
}

int CXEKTextRenderer::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    if (Context == nullptr || Context->FontEngine == nullptr)
        return 1;
    // The 0 that follows says only that there was an engine to pass the name to.
    Context->FontEngine->SetDefaultFont(name, charset);
    return 0;
}

CXEKTextRendererLayoutLock::CXEKTextRendererLayoutLock(IXEKTextRenderer* renderer)
{
    // A null renderer or another implementation of the interface fails the cast, and a renderer
    // without an engine has no lock; in these cases Hold stays empty and layout goes on unlocked.
    auto* own = dynamic_cast<CXEKTextRenderer*>(renderer);
    if (own != nullptr && own->GetFontEngineLock() != nullptr)
        Hold = std::make_unique<CEosAutoRWLock>(own->GetFontEngineLock(), CEosAutoRWLock::kWrite);
}

CXEKTextRendererLayoutLock::~CXEKTextRendererLayoutLock() = default;
