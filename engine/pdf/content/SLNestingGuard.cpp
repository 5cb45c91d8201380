#include "pdf/content/SLNestingGuard.h"

#include "pdf/parser/OLObject.h"

uintptr_t CSLNestingGuard::KeyOf(const CDPKObjectHandle& stream)
{
    // An object read from the file is known by its number, wherever the
    // parser's cache keeps it; a direct object by its address.
    const COLObject* object = stream.GetObject();
    if (object && object->IsIndirect())
        return (uintptr_t(uint32_t(object->GetObjectNumber())) << 1) | 1;
    return reinterpret_cast<uintptr_t>(object);
}

bool CSLNestingGuard::Enter(const CDPKObjectHandle& stream)
{
    if (m_depth >= kMaxDepth)
        return false;
    if (!m_active.insert(KeyOf(stream)).second)
        return false;
    ++m_depth;
    return true;
}

void CSLNestingGuard::Leave(const CDPKObjectHandle& stream)
{
    if (m_active.erase(KeyOf(stream)) && m_depth > 0)
        --m_depth;
}

CSLNestingScope::CSLNestingScope(CSLNestingGuard* guard, const CDPKObjectHandle& stream)
    : m_guard(guard), m_stream(stream)
{
    m_entered = guard && guard->Enter(stream);
}

CSLNestingScope::~CSLNestingScope()
{
    if (m_entered)
        m_guard->Leave(m_stream);
}
