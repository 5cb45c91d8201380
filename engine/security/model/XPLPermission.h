// One permission of a document's rights (viewing, printing, editing and the
// others): its kind, which the security part's permission elements set when
// they end. The constraints that limit a permission to segments of the
// document come with the rest of the rights model.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>

class CXPLPermission : public CXPLObject {
public:
    CXPLPermission() = default;
    ~CXPLPermission() override = default;

    int32_t GetObjectKind() const override { return 39; }

    // The end hooks of the permission elements: each stores its kind and
    // answers 0. Signature is 8 and Fill 9, whatever order the elements
    // stand in.
    int SetKindView() { return SetKind(1); }
    int SetKindPlay() { return SetKind(2); }
    int SetKindPrint() { return SetKind(3); }
    int SetKindExport() { return SetKind(4); }
    int SetKindEdit() { return SetKind(5); }
    int SetKindAssemble() { return SetKind(6); }
    int SetKindAnnotate() { return SetKind(7); }
    int SetKindSignature() { return SetKind(8); }
    int SetKindFill() { return SetKind(9); }
    int SetKindExportForAccessibility() { return SetKind(10); }

    int32_t Kind = 0;

private:
    int SetKind(int32_t kind)
    {
        Kind = kind;
        return 0;
    }
};
