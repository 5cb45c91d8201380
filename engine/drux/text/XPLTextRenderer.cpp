/*
 * Fills the drawing record from a text after resetting it, so nothing stale survives; it borrows
 * the text's direction matrix, so the text must outlive the record.
 */
#include "drux/text/XPLTextRenderer.h"

#include "drux/core/XPLDocContext.h"
#include "drux/text/XPLText.h"

void CXPLTextRenderContext::InitFromText(const CXPLText* text)
{
    *this = CXPLTextRenderContext();
    if (text == nullptr)
        return;
    Context = text->Context;
    FontSpec = text->FontSpec;
    FontSpec.Size = text->PointsToUnits(text->Size);
    CharDirection = text->CharDirection;
    DirectionMatrix = &text->DirectionMatrix;
    HScale = text->HScale;
    Fill = text->Fill;
    Stroke = text->Stroke;
}
