// CSLMaskedDrawing, the drawing of one page object (a filled or stroked
// path, an image) under the soft mask of its state: while the scope lives,
// the object draws into a surface over the part of the mask's box that the
// view shows; when it ends, the surface is masked by the mask's picture and
// composited onto the page with the state's blend mode. Without a soft mask
// (or when the surface cannot be made) the object draws directly.
#pragma once

#include "pdf/content/SLGraphics.h"

#include <cstdint>

class IDKOutputImage;

class CSLMaskedDrawing {
public:
    CSLMaskedDrawing(const SLDrawContext& context, CSLState* state);
    ~CSLMaskedDrawing();
    CSLMaskedDrawing(const CSLMaskedDrawing&) = delete;
    CSLMaskedDrawing& operator=(const CSLMaskedDrawing&) = delete;

    // True when the mask hides the whole view: the object draws nothing.
    bool Hidden() const { return m_hidden; }
    // True while the object draws into the surface.
    bool Active() const { return m_surface != nullptr; }

private:
    const SLDrawContext& m_context;
    CSLState* m_state;
    IDKOutputImage* m_surface = nullptr;
    int m_saved = 0;
    int32_t m_origin[2] = {0, 0};
    int32_t m_size[2] = {0, 0};
    bool m_hidden = false;
};
