// Form borders and their editor.
#include "drux/core/XEKIdentifiers.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"

// Keeps a border as one common line style plus four optional side styles, which the border owns
// and frees here. A side left null has no style of its own, and readers learn this from a return
// of 1. Changes go through the editor reached from the border: it writes straight into the
// border's fields and then returns the result of NotifyChanged.
CXPLFormBorder::~CXPLFormBorder()
{
    delete Top;
    delete Bottom;
    delete Left;
    delete Right;
}

CXPLEditorObject* CXPLFormBorder::GetEditor()
{
    return EnsureEditor<CXPLFormBorderEditor>(this);
}

// Each answer is cast to the exact face asked for before it becomes a void pointer, since the
// faces of one object can lie at different addresses. Asking for the editor goes through
// GetEditor.
void* CXPLFormBorder::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDFormBorder:
        return static_cast<IXEKFormBorder*>(this);
    case kXEKIIDFormBorderEditor: {
        auto* editor = static_cast<CXPLFormBorderEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFormBorderEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLFormBorder::GetColorARGB(DKColorARGB* argb)
{
    if (argb != nullptr)
        DKColorGetARGB(Color, *argb);
    return 0;
}

int CXPLFormBorder::GetColor(DKColorValue* color)
{
    if (color != nullptr)
        DKColorToValue(Color, *color);
    return 0;
}

int CXPLFormBorder::SideStyle(const __XPL_FORMBORDERLINESTYLE* side, __XEK_FORMBORDERLINESTYLE* style)
{
    // A missing side gives 1 and leaves the caller's style untouched; a null style with a present
    // side still gives 0, so the call can serve as a test for the side.
    if (side == nullptr)
        return 1;
    if (style != nullptr) {
        style->LineWidth = side->LineWidth;
        DKColorGetARGB(side->Color, style->ARGB);
        style->Type = static_cast<int32_t>(side->Type);
        DKColorToValue(side->Color, style->Color);
    }
    return 0;
}

CXPLFormBorder* CXPLFormBorder::Clone() const
{
    auto* copy = new CXPLFormBorder();
    copy->Appearance = Appearance;
    copy->LineWidth = LineWidth;
    copy->Color = Color;
    copy->Type = Type;
    // Both arrays list the sides in the same order, so index 2 reads Left and fills Left. Each
    // present side gets its own record, because two borders sharing one would both delete it.
    const __XPL_FORMBORDERLINESTYLE* const sides[] = {Top, Bottom, Left, Right};
    __XPL_FORMBORDERLINESTYLE** const targets[] = {&copy->Top, &copy->Bottom, &copy->Left, &copy->Right};
    for (size_t i = 0; i < 4; ++i) {
        if (sides[i] != nullptr)
            *targets[i] = new __XPL_FORMBORDERLINESTYLE(*sides[i]);
    }
    return copy;
}

// ---- CXPLFormBorderEditor -----------------------------------------------------------

void* CXPLFormBorderEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDFormBorderEditor)
        return static_cast<IXEKFormBorderEditor*>(this);
    // Every identifier but the editor's own is passed to the border, so both objects answer alike.
    return GetBorder()->QueryInterface(identifier);
}

int CXPLFormBorderEditor::SetAppearance(int32_t appearance)
{
    GetBorder()->Appearance = static_cast<DK_FORMBORDER_APPEARANCE_TYPE>(appearance);
    return NotifyChanged();
}

int CXPLFormBorderEditor::SetLineWidth(double width)
{
    GetBorder()->LineWidth = width;
    return NotifyChanged();
}

int CXPLFormBorderEditor::SetColor(const DKColorValue& color)
{
    DKColorFromValue(color, GetBorder()->Color);
    return NotifyChanged();
}

int CXPLFormBorderEditor::SetDashType(int32_t type)
{
    GetBorder()->Type = static_cast<DK_DASHSTYLE_TYPE>(type);
    return NotifyChanged();
}

int CXPLFormBorderEditor::SetSide(__XPL_FORMBORDERLINESTYLE* CXPLFormBorder::*side,
                                  const __XEK_FORMBORDERLINESTYLE* style)
{
    if (style == nullptr)
        return 5;
    // A reference to the border's own pointer, so a record made below is stored in the border at
    // once; an existing record is overwritten in place.
    __XPL_FORMBORDERLINESTYLE*& target = GetBorder()->*side;
    if (target == nullptr)
        target = new __XPL_FORMBORDERLINESTYLE();
    target->LineWidth = style->LineWidth;
    target->Type = static_cast<DK_DASHSTYLE_TYPE>(style->Type);
    // A colour value with a non-zero kind wins; the ARGB is used only when the kind is 0.
    if (style->Color.kind != 0)
        DKColorFromValue(style->Color, target->Color);
    else
        DKColorSetARGB(style->ARGB, target->Color, 8);
    return NotifyChanged();
}
