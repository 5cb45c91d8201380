// CSLMaskedDrawing, the drawing of one page object (a filled or stroked
// path, an image) under the soft mask of its state: while the scope lives,
// the object draws into a surface over the part of the mask's box that the
// view shows; when it ends, the surface is masked by the mask's picture and
// composited onto the page with the state's blend mode. Without a soft mask
// (or when the surface cannot be made) the object draws directly.
//
// An object drawn in parts that overlap (a shading's rings, bands and
// meshes) takes the fill alpha and the blend mode as a whole, not part by
// part: with kWhole the surface is made for them too, and the object is
// composited once with them.
#pragma once

#include "pdf/content/SLGraphics.h"

#include <cstdint>

class IDKOutputImage;

class CSLMaskedDrawing {
public:
    enum Scope {
        kMask,         // the soft mask; the object takes alpha and blend mode itself
        kWhole,        // the soft mask, the fill alpha and the blend mode
        kWholeInMask,  // the fill alpha and the blend mode, inside a scope of the mask
    };

    // A whole object takes the stroke alpha when stroking, else the fill
    // alpha.
    CSLMaskedDrawing(const SLDrawContext& context, CSLState* state, Scope scope = kMask, bool stroking = false);
    ~CSLMaskedDrawing();
    CSLMaskedDrawing(const CSLMaskedDrawing&) = delete;
    CSLMaskedDrawing& operator=(const CSLMaskedDrawing&) = delete;

    // True when the mask hides the whole view: the object draws nothing.
    bool Hidden() const { return m_hidden; }
    // True while the object draws into the surface.
    bool Active() const { return m_surface != nullptr; }
    // True when the object is composited with the alpha and blend mode as a
    // whole: its parts draw with neither.
    bool Whole() const { return m_surface != nullptr && m_scope != kMask; }

private:
    bool BeginSurface(double left, double top, double right, double bottom);

    const SLDrawContext& m_context;
    CSLState* m_state;
    Scope m_scope;
    double m_alpha = 1;  // of the object as a whole
    bool m_masked = false;
    IDKOutputImage* m_surface = nullptr;
    int m_saved = 0;
    int32_t m_origin[2] = {0, 0};
    int32_t m_size[2] = {0, 0};
    bool m_hidden = false;
};
