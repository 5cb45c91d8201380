// The font engine of one document: the fonts of the document's resources
// registered by unit ID, and the machinery that loads and measures them.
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

private:
    bool Started = false;
    CUnicodeString CodeConvertFolder;
};
