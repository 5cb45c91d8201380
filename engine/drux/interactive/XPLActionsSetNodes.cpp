// The Set operation's records: the identifier and index each record names.
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"

// A nonzero code on the record wins, together with its stored index. Otherwise the name is looked
// up and the record stays unchanged; Resolve is what stores the answer. Pass a null index when
// only the code is wanted.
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
    // Records that already carry a code are passed over, so a second call looks up only names
    // still at 0.
    for (XPLSETATTRIBUTEOP* record : *Attributes) {
        if (record != nullptr && record->AttributeCode == 0)
            record->AttributeCode = XPLAnimNameToAttr(record->Name.GetBuffer(), &record->AttributeIndex);
    }
    return 0;
}
