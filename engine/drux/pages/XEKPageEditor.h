// IXEKPageEditor: the kit's face of a page's editor (identifier 147). It
// changes the page's boxes, actions, time lines, units and templates, and
// rotates the page.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKActions;
class IXEKGraphicRef;
class IXEKTemplatePage;
class IXEKTimeLine;
class CXPLFont;

class IXEKPageEditor : public IXEKUnknown {
public:
    // Kinds 0 physical, 1 application, 2 content, 3 bleed; 5 for another.
    virtual int SetPageBox(int32_t kind, const __DK_BOX& box) = 0;
    // The page's actions, made empty when it has none.
    virtual IXEKActions* GetActions() = 0;
    virtual void RemoveActions() = 0;
    // The page's time line, made when it has none.
    virtual IXEKTimeLine* GetTimeLine() = 0;
    virtual void RemoveTimeLine() = 0;
    // A new further time line at the end of the list.
    virtual IXEKTimeLine* AddTimeLineEx() = 0;
    virtual void RemoveAllTimeLineEx() = 0;
    // 1 without a list or for an index out of range.
    virtual int RemoveTimeLineEx(uint32_t index) = 0;
    // A new graphic reference with a new unit ID in the body layer (or the
    // layer of the type), at the end or before the anchor; the output is
    // null on failure.
    virtual int NewRef(IXEKGraphicRef** reference) = 0;
    virtual int NewRefInLayer(int32_t layerType, IXEKGraphicRef** reference) = 0;
    virtual int NewRefBefore(IXEKGraphicRef** reference, IXEKGraphicRef* anchor) = 0;
    virtual int NewRefInLayerBefore(int32_t layerType, IXEKGraphicRef** reference, IXEKGraphicRef* anchor) = 0;
    // A new reference in the page block of the ID in the layer of the index;
    // 5 when that layer has no such block.
    virtual int InsertRef(uint32_t layerIndex, int64_t blockID, IXEKGraphicRef** reference,
                          IXEKGraphicRef* anchor) = 0;
    // 3005 when no reference of the page has the ID.
    virtual int DeleteUnit(int64_t unitID, bool releaseResources) = 0;
    // The references of a composite unit placed on the page again; -1 when
    // the reference does not place a composite unit.
    virtual int Ungroup(IXEKGraphicRef* group, IXEKGraphicRef** references, bool placeBefore) = 0;
    // The references moved into a new composite unit; null on failure.
    virtual IXEKGraphicRef* Group(IXEKGraphicRef** references, uint32_t count, uint32_t anchorIndex) = 0;
    virtual int AppendTemplate(IXEKTemplatePage* page) = 0;
    virtual int InsertTemplate(uint32_t index, IXEKTemplatePage* page) = 0;
    virtual int RemoveTemplate(uint32_t index) = 0;
    virtual void ClearTemplates() = 0;
    virtual int MoveTemplate(uint32_t from, uint32_t to) = 0;
    virtual int ReplaceFontCode(CXPLFont* font, uint32_t fromCode, uint32_t toCode) = 0;
    virtual int ReplaceFontCodeByID(int64_t fontID, uint32_t fromCode, uint32_t toCode) = 0;
    // Turns the page and its content by the angle in degrees; the physical
    // box then starts at the origin.
    virtual int Rotate(double degrees) = 0;
    virtual void LimitLoadLevel() = 0;
};
