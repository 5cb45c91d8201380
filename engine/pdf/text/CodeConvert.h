// CCodeConvert, the code converter over the engine's code-page conversion,
// and the kit-wide instance. The CID-to-Unicode tables come from the kit's
// resources; until they are installed, CID lookups answer no value.
#pragma once

#include "pdf/text/ICodeConvert.h"

class CCodeConvert : public ICodeConvert {
public:
    int32_t MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                               int32_t capacity) override;
    // A one-byte code that the code page cannot convert falls back to its
    // Windows-1252 value for bytes from 0x80 on.
    int32_t CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out) override;
};

// Makes a new converter (the caller owns it).
ICodeConvert* CreateCodeConvert();
// The kit-wide converter, made on first use; ReleaseCodeConvert deletes it
// (at kit termination) and the next use makes a new one.
ICodeConvert* GetCodeConvert();
void ReleaseCodeConvert();
