/*
 * Stores and looks up values by key text in a sorted map that holds key pointers, not copies of
 * the text. Set interns a key before storing it, so that the pointer can outlive the call, while
 * lookups compare bytes and need no interning. Get and GetValueAt resolve references through the
 * parser; GetDirect, ForEach, Visit and Write use the stored handles.
 */
#include "pdf/parser/OLDict.h"

#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFParser.h"

#include <cstdlib>
#include <cstring>

CDPKObjectHandle COLDict::Create(CPDFParser* parser, bool indirect, int32_t number,
                                 int32_t generation)
{
    return CDPKObjectHandle(new COLDict(parser, indirect, number, generation));
}

COLDict::~COLDict() = default;

void COLDict::KeepNameTable(COLNameTable* names) { m_keptNames.Set(names); }

COLNameTable* COLDict::GetKeyTable() const
{
    // The parser's table wins over a kept one, which serves only when there is no parser or the
    // parser has no table.
    if (m_parser && m_parser->GetNameTable())
        return m_parser->GetNameTable();
    return m_keptNames.Get();
}

bool COLDict::KeyBytesLess::operator()(const char* a, const char* b) const
{
    // A pointer is not less than itself, so strcmp is skipped for equal ones; a prefix sorts
    // first, "Type" before "Types".
    return a != b && std::strcmp(a, b) < 0;
}

COLDict::Map::const_iterator COLDict::FindEntry(const char* key) const
{
    // The map compares bytes, so the same text interned anywhere else, or
    // not interned at all, finds the entry.
    return key ? m_entries.find(key) : m_entries.end();
}

const char* COLDict::InternKey(const char* key) const
{
    if (!key)
        return nullptr;
    if (COLNameTable* table = GetKeyTable())
        return table->Intern(key);
    const char* wellKnown = COLNameTable::FindWellKnown(key);
    if (wellKnown)
        return wellKnown;
    return *key ? key : COLNameTable::EmptyName();
}

CDPKObjectHandle COLDict::Get(const char* key) const
{
    auto it = FindEntry(key);
    if (it == m_entries.end())
        return CDPKObjectHandle::Null();
    return it->second.IsReference() ? COLRef::Resolve(it->second, m_parser) : it->second;
}

CDPKObjectHandle COLDict::GetDirect(const char* key) const
{
    auto it = FindEntry(key);
    return it == m_entries.end() ? CDPKObjectHandle::Null() : it->second;
}

int32_t COLDict::Set(const char* key, const CDPKObjectHandle& handle)
{
    const char* interned = InternKey(key);
    if (!interned)
        return 0;
    // Keep a copy first: the value may live inside the entry being replaced.
    CDPKObjectHandle value = handle;
    auto it = FindEntry(key);
    // An emplace on a present key would leave the old entry in place, so that entry is erased
    // first; the new one then also carries the newly interned pointer.
    if (it != m_entries.end())
        m_entries.erase(it);
    m_entries.emplace(interned, std::move(value));
    return 1;
}

int32_t COLDict::SetTakingKey(char* keyText, const CDPKObjectHandle& handle)
{
    // The text is freed below, so it must be interned into a table (or be
    // well known) to be kept as a key.
    int32_t result = 0;
    if (keyText && (GetKeyTable() || COLNameTable::FindWellKnown(keyText)))
        result = Set(keyText, handle);
    // Reached also when the key was refused, so the caller must not use the text again; free
    // accepts null.
    std::free(keyText);
    return result;
}

int32_t COLDict::Remove(const char* key)
{
    auto it = FindEntry(key);
    if (it == m_entries.end())
        return 0;
    m_entries.erase(it);
    return 1;
}

int32_t COLDict::ForEach(ForEachCallback callback, void* user) const
{
    if (!callback)
        return 1;
    for (const auto& [key, value] : m_entries) {
        // The callback must not remove the entry it is given, because the loop still advances from
        // it.
        if (callback(key, value, user) == 0)
            return 0;
    }
    return 1;
}

bool COLDict::HasType(const char* interned) const
{
    auto it = FindEntry("Type");
    // Names are compared by pointer, so equal text at another address does not match, and a Type
    // stored as a reference gives false without being resolved.
    return it != m_entries.end() && it->second.IsName() && it->second.GetName() == interned;
}

COLDict::Map::const_iterator COLDict::EntryAt(int32_t index) const
{
    if (index >= GetCount())
        return m_entries.end();
    auto it = m_entries.begin();
    // Map iterators only step, so the cost grows with the index. An index of 0 or below skips the
    // loop, and in an empty map begin already equals end.
    for (int32_t i = 0; i < index && it != m_entries.end(); ++i)
        ++it;
    return it;
}

CDPKObjectHandle COLDict::GetValueAt(int32_t index) const
{
    auto it = EntryAt(index);
    if (it == m_entries.end())
        return CDPKObjectHandle::Null();
    return it->second.IsReference() ? COLRef::Resolve(it->second, m_parser) : it->second;
}

const char* COLDict::GetKeyAt(int32_t index) const
{
    auto it = EntryAt(index);
    return it == m_entries.end() ? nullptr : it->first;
}

void COLDict::Visit(IOLVisitor* visitor)
{
    for (const auto& entry : m_entries)
        VisitHandle(visitor, entry.second);
}

int32_t COLDict::Write(IDPKCBFileOP* file)
{
    if (m_entries.empty())
        return OLWriteText(file, "<<>>");
    int32_t total = OLWriteText(file, "<<");
    for (const auto& [key, value] : m_entries) {
        total += OLWriteName(file, key);
        total += OLWriteMember(value, file, "");
    }
    return total + OLWriteText(file, "\r>>\r");
}
