/*
 * Classifies the entries of a form's Fields array by handing each dictionary to a lookup that
 * compares its own FT with four names; Kids are not descended into.
 */
#include "pdf/annotations/DLFormFields.h"

#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <cstring>

int32_t DLGetFormFieldType(int32_t* kind, const CDPKObjectHandle& field)
{
    const COLDict* dict = DLDictOf(field);
    if (!field.HasValue() || !kind)
        return 0;
    if (!dict)
        return 1;
    const CDPKObjectHandle type = dict->Get("FT");
    if (!type.IsName())
        return 1;
    static const struct {
        const char* name;
        int32_t kind;
    } kKinds[] = {{"Btn", kDLFieldButton}, {"Tx", kDLFieldText}, {"Ch", kDLFieldChoice}, {"Sig", kDLFieldSignature}};
    for (const auto& known : kKinds) {
        if (std::strcmp(type.GetName(), known.name) == 0) {
            *kind = known.kind;
            return 1;
        }
    }
    return 0;
}

int32_t DLCollectFormFields(std::vector<int32_t>& kinds, const CDPKObjectHandle& acroForm)
{
    const COLDict* form = DLDictOf(acroForm);
    if (!form)
        return 0;
    const COLArray* array = DLArrayOf(form->Get("Fields"));
    if (!array)
        return 1;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle field = array->GetAt(i);
        // Skipped entries leave no placeholder, so positions in kinds can differ from those in
        // Fields: a Tx dictionary, a number and a dictionary without FT append 2, 5.
        if (!DLDictOf(field))
            continue;
        // Must be set before the lookup, whose result is ignored and which writes the kind only on
        // a match.
        int32_t kind = kDLFieldUnknown;
        DLGetFormFieldType(&kind, field);
        kinds.push_back(kind);
    }
    return 1;
}
