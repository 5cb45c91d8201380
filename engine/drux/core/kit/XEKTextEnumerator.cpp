/*
 * Describes the text units of a walk and opens enumerators over their runs. MoveNext advances the
 * walk, composites included; GetCurrent, CurrentText and CreateTextCodeEnumerator each cast the
 * walk's current unit to a text, so a unit of another kind yields 0 or null.
 */
#include "drux/core/kit/XEKTextEnumerator.h"

#include "drux/core/kit/XEKTextCodeEnumerator.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/text/XPLText.h"

CXEKTextEnumerator::CXEKTextEnumerator(CXPLGraphicUnitEnumerator* walk) : m_walk(walk)
{
    if (walk != nullptr)
        walk->SetDescendIntoComposites(true);
}

int CXEKTextEnumerator::GetCurrent(__XEK_TEXTOBJECTINFO* info)
{
    auto* text = dynamic_cast<CXPLText*>(m_walk.CurrentUnit());
    if (info == nullptr || text == nullptr)
        return 0;
    m_walk.FillPlacement(*info);
    info->Font = text->FontSpec;
    info->FontSize = text->Size;
    info->Stroke = text->Stroke ? 1 : 0;
    info->Fill = text->Fill ? 1 : 0;
    if (const CXPLDrawParam* param = m_walk.CurrentRef()->GetDrawParamUnit()) {
        info->StrokeColor = param->GetStrokeColor()->argb;
        info->FillColor = param->GetFillColor()->argb;
    }
    info->ReadDirection = text->ReadDirection;
    info->CharDirection = text->CharDirection;
    return 1;
}

CXPLText* CXEKTextEnumerator::CurrentText() const
{
    return dynamic_cast<CXPLText*>(m_walk.CurrentUnit());
}

IXEKTextCodeEnumerator* CXEKTextEnumerator::CreateTextCodeEnumerator()
{
    auto* text = dynamic_cast<CXPLText*>(m_walk.CurrentUnit());
    if (text == nullptr)
        return nullptr;
    // The run enumerator copies the matrix, so its mapping does not change when this walk moves
    // on; the run list is still the text unit's own.
    return new CXEKTextCodeEnumerator(text->TextCodes, m_walk.CurrentMatrix());
}
