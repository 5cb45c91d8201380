/*
 * Each node remembers a property of its target, a graphic reference or a draw parameter, together
 * with a new value for it. The constructor reads the old value, so a node must be built before the
 * new value is in place. Apply writes the new value and Restore the remembered one, both through a
 * raw pointer, so the target has to outlive the node.
 */
#include "drux/interactive/XPLActionSetNode.h"

#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"

CXPLRefOffsetSetNode::CXPLRefOffsetSetNode(CXPLGraphicRef* reference, const __DK_POS& value)
    : m_reference(reference), m_new(value)
{
    reference->GetAnimationOffset(&m_saved.x, &m_saved.y);
}

void CXPLRefOffsetSetNode::Apply()
{
    m_reference->SetAnimationOffset(m_new.x, m_new.y);
}

void CXPLRefOffsetSetNode::Restore()
{
    m_reference->SetAnimationOffset(m_saved.x, m_saved.y);
}

CXPLRefNumberSetNode::CXPLRefNumberSetNode(CXPLGraphicRef* reference, Getter getter, Setter setter, double value)
    : m_reference(reference), m_setter(setter), m_saved((reference->*getter)()), m_new(value)
{
}

void CXPLRefNumberSetNode::Apply()
{
    (m_reference->*m_setter)(m_new);
}

void CXPLRefNumberSetNode::Restore()
{
    (m_reference->*m_setter)(m_saved);
}

CXPLDrawParamColorSetNode::CXPLDrawParamColorSetNode(CXPLDrawParam* param, bool stroke, const __DK_COLOR& value)
    : m_param(param), m_stroke(stroke), m_hadOwn(stroke ? param->HasStrokeColor : param->HasFillColor)
{
    DKColorAssign(m_saved, stroke ? param->StrokeColor : param->FillColor);
    DKColorAssign(m_new, value);
}

void CXPLDrawParamColorSetNode::Apply()
{
    if (m_stroke)
        m_param->SetStrokeColor(m_new);
    else
        m_param->SetFillColor(m_new);
}

void CXPLDrawParamColorSetNode::Restore()
{
    // The fields are written directly so that the flag goes back too: a parameter without a fill
    // of its own ends with HasFillColor false again.
    if (m_stroke) {
        DKColorAssign(m_param->StrokeColor, m_saved);
        m_param->HasStrokeColor = m_hadOwn;
    } else {
        DKColorAssign(m_param->FillColor, m_saved);
        m_param->HasFillColor = m_hadOwn;
    }
}
