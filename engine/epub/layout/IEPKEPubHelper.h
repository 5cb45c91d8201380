// IEPKEPubHelper, what the book's callback asks of the layout services: the
// HTML block processors of the layout slots, the font engine, the choice of a
// family for a run and the natural size of an image.
#pragma once

#include <cstdint>

#include "reflow/BlockLayout.h"

class CDecoderStream;
class CEPKMPFontEngine;

class IEPKEPubHelper {
public:
    virtual ~IEPKEPubHelper() = default;
    // A block processor that pulls its content through callback with
    // userData, measuring with the book's font engine; null without one.
    virtual IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) = 0;
    // Null is ignored.
    virtual void DestroyBlockProcessor(IHTMLBlockProcessor* processor) = 0;
    virtual CEPKMPFontEngine* GetFontEngine() const = 0;
    // The first candidate with a font file, else the first that contains a
    // known family's name, else the default family of the charset; null
    // when there is none of these.
    virtual const wchar_t* ChooseFontName(const wchar_t* const* names, int32_t count,
                                          int32_t charset) = 0;
    // The image's size in pixels: 0, or 1 when the stream is no image.
    virtual int32_t GetImageSize(CDecoderStream* stream, int32_t* width, int32_t* height) = 0;
};
