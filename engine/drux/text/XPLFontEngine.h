// The font engine of one document: the fonts of the document's resources
// registered by unit ID, and the machinery that loads and measures them,
// and the default font names per charset that every document shares.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>

class CXPLEUCodeCovert;
class CXPLFont;
struct XPL_FONTSPEC;
struct XPL_GLYPHBITMAP;

class CXPLFontEngine : public CXPLObject {
public:
    // With its lock and its code converter, not started.
    CXPLFontEngine();
    ~CXPLFontEngine() override;

    int32_t GetObjectKind() const override { return 25; }

    // Starts the engine: 0 or a code.
    int Init();
    // Stops what Init started; the engine can be destroyed afterwards.
    void Stop();
    bool IsStarted() const { return Started; }
    // The folder whose code tables the engine's code converter reads: the
    // converter takes it (with a "/" appended when missing).
    void SetCodeConvertOwner(const wchar_t* folder);
    const CUnicodeString& GetCodeConvertOwner() const { return CodeConvertFolder; }
    CXPLEUCodeCovert* GetCodeConverter() const { return CodeConverter.get(); }

    // The engine's lock: font registration takes it itself; every query and
    // drawing call expects its caller to hold it for writing.
    EosRWLockHandle GetLock() const { return Lock; }
    // Registers a document font under its unit ID, unless a font is
    // registered under that ID already (the first registration stays).
    void AddFont(CXPLFont* font);
    // Unregisters the font when it is the one registered under its ID.
    void RemoveFont(CXPLFont* font);
    // The font registered under the ID; null when none.
    CXPLFont* GetFont(int64_t id);
    // The first registered font whose name equals the name exactly.
    CXPLFont* FindFontByName(const wchar_t* name);

    // Makes the described font current: 0, or a code. Until the engine loads
    // faces, no font can be made current and the answer is 1.
    int SelectFont(const XPL_FONTSPEC& desc);
    // Renders a character of the current font: 0 with the bitmap, which the
    // caller gives back through FreeGlyphBitmap, or a code (1 until the
    // engine loads faces).
    int RenderCharBitmap(const XPL_FONTSPEC& desc, uint32_t code, const __DK_MATRIX& matrix,
                         int antialias, bool vertical, int32_t textMode, XPL_GLYPHBITMAP* bitmap,
                         int32_t* left, int32_t* top);
    // Releases what the engine keeps for a rendered bitmap.
    void FreeGlyphBitmap(XPL_GLYPHBITMAP* bitmap);

    // The default font name of a charset: charsets 0, 134 and 136 have
    // defaults shared by every document ("Arial", "SimSun" and "MingLiu"
    // until changed); any other charset is answered by the kit's font
    // manager. Null when there is none. A name handed out stays valid for
    // the life of the process.
    const wchar_t* GetDefaultFontName(uint32_t charset) const;
    // Makes the name the shared default of charset 0, 134 or 136 when the
    // kit's font manager knows a font of that name; other charsets and
    // unknown names change nothing.
    void SetDefaultFont(const wchar_t* name, uint32_t charset);

private:
    bool Started = false;
    CUnicodeString CodeConvertFolder;
    EosRWLockHandle Lock = nullptr;
    std::unique_ptr<CXPLEUCodeCovert> CodeConverter;
    std::map<int64_t, CXPLFont*> Fonts;  // not owned
};
