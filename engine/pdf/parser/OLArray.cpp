/*
 * Keeps elements as they were stored and resolves references only when GetAt reads them, so Visit
 * and Write work on the stored handles.
 */
#include "pdf/parser/OLArray.h"

#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLWrite.h"

CDPKObjectHandle COLArray::Create(CPDFParser* parser, bool indirect, int32_t number,
                                  int32_t generation)
{
    return CDPKObjectHandle(new COLArray(parser, indirect, number, generation));
}

void COLArray::Visit(IOLVisitor* visitor)
{
    for (const CDPKObjectHandle& item : m_items) {
        // Elements of kind 0 are skipped, while null handles of kind 2 still reach VisitHandle.
        if (item.GetKind() != kOLKindNone)
            VisitHandle(visitor, item);
    }
}

CDPKObjectHandle COLArray::GetAt(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return CDPKObjectHandle::Null();
    const CDPKObjectHandle& item = m_items[static_cast<size_t>(index)];
    return item.IsReference() ? COLRef::Resolve(item, m_parser) : item;
}

CDPKObjectHandle COLArray::GetAtDirect(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return CDPKObjectHandle::Null();
    return m_items[static_cast<size_t>(index)];
}

int32_t COLArray::Add(const CDPKObjectHandle& handle)
{
    m_items.push_back(handle);
    return 1;
}

void COLArray::RemoveAt(int32_t index)
{
    // Later elements move down by one: removing index 1 of three puts the former index 2 at 1, so
    // a loop that removes several should run from the end.
    if (index >= 0 && index < GetCount())
        m_items.erase(m_items.begin() + index);
}

int32_t COLArray::Write(IDPKCBFileOP* file)
{
    int32_t total = OLWriteText(file, "[ ");
    for (const CDPKObjectHandle& item : m_items)
        total += OLWriteMember(item, file, " ");
    return total + OLWriteText(file, "] ");
}
