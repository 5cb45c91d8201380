// The font engine of one document: the fonts of the document's resources
// registered by unit ID, and the machinery that loads and measures them,
// and the default font names per charset that every document shares.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLFontEngine : public CXPLObject {
public:
    CXPLFontEngine() = default;
    ~CXPLFontEngine() override;

    int32_t GetObjectKind() const override { return 25; }

    // Starts the engine: 0 or a code.
    int Init();
    // Stops what Init started; the engine can be destroyed afterwards.
    void Stop();
    bool IsStarted() const { return Started; }
    // The folder whose code tables the engine's code converter reads.
    void SetCodeConvertOwner(const wchar_t* folder);
    const CUnicodeString& GetCodeConvertOwner() const { return CodeConvertFolder; }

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
};
