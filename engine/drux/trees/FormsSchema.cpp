// The forms part: the document's forms, each naming the parts of its data,
// and the named control styles of its form controls.
#include "drux/interactive/XPLForms.h"
#include "drux/trees/XPLSchemaBlocks.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"

void BuildFormsSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    // The forms part belongs to version 1.1 and later: in 1.0 the root is
    // the null element, and a forms part has no tree to be read with.
    XPLElementRef root = XPLSchemaRoot(key, L"Forms", kXPLRequiredOnce, from11);

    XPLElementRef form = root.Element(L"Form", kXPLRequiredRepeated, from11);
    form.New<CXPLForm>().Append(&CXPLForms::Forms).OnStart(&CXPLForm::SetOwner).OnEnd(&CXPLForm::CompleteLoad);
    form.Attribute(L"ID", kXPLRequiredOnce, from11).Member<CXPLForm, int64_t>(&CXPLForm::ID);
    form.Attribute(L"Name", kXPLRequiredOnce, from11).Member(&CXPLForm::Name);
    // The data schema's element is read into nothing: text inside it is
    // reported as unexpected, and the form's member stays empty.
    form.Element(L"DataSchema", kXPLOptionalOnce, from11).MemberObject(&CXPLForm::DataSchema);
    form.Element(L"DefaultFormData", kXPLRequiredOnce, from11).Member(&CXPLForm::DefaultFormData);
    form.Element(L"FormData", kXPLOptionalOnce, from11).Member(&CXPLForm::FormData);

    XPLElementRef style = root.Element(L"ControlStyle", kXPLOptionalRepeated, from11);
    style.New<CXPLControlStyle>().Append(&CXPLForms::ControlStyles).OnStart(&CXPLObject::SetOwner);
    style.Attribute(L"Name", kXPLRequiredOnce, from11).Member(&CXPLControlStyle::Name);
    BuildBorderSchema(style, L"Border", kXPLRequiredOnce).New<CXPLFormBorder>().Link(&CXPLControlStyle::Border);
    BuildFillSchema(style, L"Background", kXPLRequiredOnce)
        .New<__XPL_FORMBACKGROUND>()
        .Link(&CXPLControlStyle::Background);
    BuildBorderSchema(style, L"UIBorder", kXPLRequiredOnce).New<CXPLFormBorder>().Link(&CXPLControlStyle::UIBorder);
    BuildFillSchema(style, L"UIBackground", kXPLRequiredOnce)
        .New<__XPL_FORMBACKGROUND>()
        .Link(&CXPLControlStyle::UIBackground);
    BuildFormTextStyleSchema(style, L"TextStyle", kXPLRequiredOnce)
        .New<__XPL_FORMTEXTSTYLE>()
        .Link(&CXPLControlStyle::TextStyle);

    set.Forms = root.Detach();
}
