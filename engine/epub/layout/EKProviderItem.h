// EKProviderItem, what the content provider remembers of each piece it hands
// out: the content element, charset, font, size, colour and link of its
// characters and their stream indices, so that every placed glyph can be
// traced back to its element.
#pragma once

#include <cstdint>

#include "epub/css/StyleValues.h"

struct EKImageRef;
struct EKLinkTarget;

struct EKProviderItem {
    int32_t elementIndex = 0;     // the content element's index field
    int32_t charset = 0;          // 0 or 134
    int64_t fontId = 0;           // the callback's answer
    double fontSize = 0;          // pixels; the reduced size for sub- and superscript
    EKColor color{kEKColorRGB, 255, 0, 0, 0};
    EKLinkTarget* linkTarget = nullptr;
    const wchar_t* linkText = nullptr;
    const wchar_t* text = nullptr;     // the element's text (or its transformed copy)
    const EKImageRef* image = nullptr; // for an image
    int32_t firstStream = 0;           // stream index of the element's first character
    int32_t count = 0;                 // characters of the piece
};
