// COLArray: a PDF array, a growable sequence of value handles that it owns.
#pragma once

#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLObject.h"

#include <vector>

class COLArray : public COLObject {
public:
    // An empty array held by the returned handle.
    static CDPKObjectHandle Create(CPDFParser* parser, bool indirect, int32_t number,
                                   int32_t generation);

    void Visit(IOLVisitor* visitor) override;
    int32_t GetKind() const override { return kOLKindArray; }
    // "[ ", the elements (an indirect object as "n g R "), "] ".
    int32_t Write(IDPKCBFileOP* file) override;

    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    // The element with references resolved through the array's parser; the
    // null handle out of range.
    CDPKObjectHandle GetAt(int32_t index) const;
    // The element as stored; the null handle out of range.
    CDPKObjectHandle GetAtDirect(int32_t index) const;
    // Appends a copy; answers 1.
    int32_t Add(const CDPKObjectHandle& handle);
    // Removes the element; an index out of range does nothing.
    void RemoveAt(int32_t index);
    // For an array without a parser: takes a reference on the table its name
    // elements are interned in, so they stay valid as long as the array.
    void KeepNameTable(COLNameTable* names) { m_keptNames.Set(names); }

private:
    COLArray(CPDFParser* parser, bool indirect, int32_t number, int32_t generation)
        : COLObject(parser, indirect, number, generation) {}

    COLNameTableHold m_keptNames;  // destroyed after the items
    std::vector<CDPKObjectHandle> m_items;
};
