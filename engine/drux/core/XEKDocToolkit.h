// IXEKDocToolkit: small changes of a document made directly in its stored
// parts (identifier 175): extension data stored and removed, form data
// filled in, and the package committed. Each change goes into the package's
// pending changes at once; Save commits them.
//
// The document owns the toolkit; it is had only where the document's rights
// grant editing.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKDocToolkit : public IXEKUnknown {
public:
    // Save (incremental, no merge).
    virtual int SaveDefault(uint8_t incremental) = 0;
    // Writes the changed form data and commits the package; nothing before
    // a change succeeded.
    virtual int Save(uint8_t incremental, uint8_t merge) = 0;
    virtual int SetExtensionData(const __XEK_EXTPARTINFO* info) = 0;
    virtual int RemoveExtensionData(const wchar_t* partID) = 0;
    // The text of a node of a form's data: the form's name, ":", the node's
    // path in the form data.
    virtual int SetFormFieldText(const wchar_t* formPath, const wchar_t* text) = 0;
    // A form's whole data, as XML bytes.
    virtual int SetFormData(int32_t formIndex, const uint8_t* bytes, int64_t length) = 0;
};
