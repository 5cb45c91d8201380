// The Set operation's nodes: what one attribute record does to one graphic
// reference when the page binds its Set operations.
#include "drux/interactive/XPLActionSetNode.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/TextForms.h"

int32_t XPLSetAttributeCode(const XPLSETATTRIBUTEOP& record, uint32_t* index)
{
    if (record.AttributeCode != 0) {
        if (index != nullptr)
            *index = record.AttributeIndex;
        return record.AttributeCode;
    }
    uint32_t element = 0;
    const int32_t code = XPLAnimNameToAttr(record.Name.GetBuffer(), &element);
    if (index != nullptr)
        *index = element;
    return code;
}

int CXPLSetActionOp::Resolve(IXPLResourceLookup* resources)
{
    if (resources == nullptr)
        return 5;
    if (Attributes == nullptr)
        return 0;
    for (XPLSETATTRIBUTEOP* record : *Attributes) {
        if (record != nullptr && record->AttributeCode == 0)
            record->AttributeCode = XPLAnimNameToAttr(record->Name.GetBuffer(), &record->AttributeIndex);
    }
    return 0;
}

CXPLActionSetNode* CXPLSetActionOp::BuildSetNodes(CXPLGraphicRef* reference, const XPLSETATTRIBUTEOP* record)
{
    if (reference == nullptr || record == nullptr || reference->GetUnit() == nullptr)
        return nullptr;
    const int32_t code = XPLSetAttributeCode(*record, nullptr);
    const wchar_t* value = record->Value.GetBuffer();
    if (code == 0 || value == nullptr || value[0] == 0)
        return nullptr;
    reference->CreateAnimationState();
    switch (code) {
    case kXPLSetAttrOffset: {
        __DK_POS offset{0, 0};
        if (ParseDKPos(value, &offset) == nullptr)
            return nullptr;
        return new CXPLRefOffsetSetNode(reference, offset);
    }
    case kXPLSetAttrScale:
        return new CXPLRefNumberSetNode(reference, &CXPLGraphicRef::GetAnimationScale,
                                        &CXPLGraphicRef::SetAnimationScale, ParseDouble(value));
    case kXPLSetAttrRotate:
        return new CXPLRefNumberSetNode(reference, &CXPLGraphicRef::GetAnimationRotation,
                                        &CXPLGraphicRef::SetAnimationRotation, ParseDouble(value));
    case kXPLSetAttrFillColor:
    case kXPLSetAttrStrokeColor: {
        const int32_t kind = reference->GetUnit()->GetUnitKind();
        if (kind != kXPLUnitText && kind != kXPLUnitPath)
            return nullptr;
        __DK_COLOR color;
        if (ParseDKColor(value, &color) == nullptr)
            return nullptr;
        return new CXPLDrawParamColorSetNode(reference->GetDrawParam(), code == kXPLSetAttrStrokeColor, color);
    }
    default:
        return nullptr;
    }
}
