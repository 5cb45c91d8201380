#include "pdf/document/DLFormFields.h"

#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

int32_t DLCollectFormFields(std::vector<CDPKObjectHandle>& fields, const CDPKObjectHandle& acroForm)
{
    const COLDict* form = DLDictOf(acroForm);
    if (!form)
        return 0;
    const COLArray* array = DLArrayOf(form->Get("Fields"));
    if (!array)
        return 1;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        CDPKObjectHandle field = array->GetAt(i);
        if (DLDictOf(field))
            fields.push_back(std::move(field));
    }
    return 1;
}
