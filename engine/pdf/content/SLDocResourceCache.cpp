/*
 * Makes colour spaces, fonts and Type 3 glyph records on first request and keeps them in maps
 * until ReleaseAll. The colour space and font getters look up a key, create and store the object
 * on a miss with one reference for the map, then add another for the caller. Fonts also feed a
 * list that GetNewFontRecords hands out in portions.
 */
#include "pdf/content/SLDocResourceCache.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/text/SLFont.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLName.h"
#include "pdf/parser/OLObject.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/PDFParser.h"

CSLColorSpace* CSLDocResourceCache::GetColorSpaceByName(const char* name)
{
    if (!name)
        return nullptr;
    auto found = m_spacesByName.find(name);
    if (found == m_spacesByName.end()) {
        // The handle is built on the parser's interned copy of the name, not on the caller's
        // pointer; without a parser a name not yet cached gives null.
        COLNameTable* names = m_parser ? m_parser->GetNameTable() : nullptr;
        const char* interned = names ? names->Intern(name) : nullptr;
        if (!interned)
            return nullptr;
        CSLColorSpace* space = CSLColorSpace::Create(CDPKObjectHandle::Name(interned));
        // A failure is not stored, so the next call for the same name tries again.
        if (!space)
            return nullptr;
        space->AddRef();
        found = m_spacesByName.emplace(name, space).first;
    }
    found->second->AddRef();
    return found->second;
}

CSLColorSpace* CSLDocResourceCache::GetColorSpaceByReference(const CDPKObjectHandle& reference)
{
    if (!reference.IsReference())
        return nullptr;
    const std::pair<int32_t, int32_t> key(reference.GetRefNumber(), reference.GetRefGeneration());
    auto found = m_spacesByReference.find(key);
    if (found == m_spacesByReference.end()) {
        CSLColorSpace* space = CSLColorSpace::Create(COLRef::Resolve(reference, m_parser));
        if (!space)
            return nullptr;
        space->AddRef();
        found = m_spacesByReference.emplace(key, space).first;
    }
    found->second->AddRef();
    return found->second;
}

uintptr_t CSLDocResourceCache::FontKey(const CDPKObjectHandle& fontObject)
{
    // The low bit marks a key made from an object number: object 7 gives 7 * 2 + 1 = 15. Addresses
    // of aligned objects are even, so the two sorts of key stay apart.
    if (fontObject.IsReference())
        return (uintptr_t(uint32_t(fontObject.GetRefNumber())) << 1) | 1;
    const COLObject* object = fontObject.GetObject();
    // An indirect object reached directly gets the same key as a reference to it, so both lead to
    // one font.
    if (object && object->IsIndirect())
        return (uintptr_t(uint32_t(object->GetObjectNumber())) << 1) | 1;
    return reinterpret_cast<uintptr_t>(object);
}

namespace {

std::wstring Widened(const std::string& text)
{
    // Each char is widened by itself; no multi-byte encoding is decoded.
    return std::wstring(text.begin(), text.end());
}

}  // namespace

CSLFont* CSLDocResourceCache::GetFont(const CDPKObjectHandle& entry, const std::string& resourceName,
                                      int32_t loadFlags)
{
    const CDPKObjectHandle dictionary = entry.IsReference() ? COLRef::Resolve(entry, m_parser) : entry;
    if (dictionary.GetKind() != kOLKindDict + 1 || !dictionary.GetObject())
        return nullptr;
    const uintptr_t key = entry.IsReference() ? FontKey(entry) : FontKey(dictionary);
    auto found = m_fonts.find({key, loadFlags});
    if (found == m_fonts.end()) {
        CSLFont::Context context{m_parser, m_fontEngine};
        CSLFont* font = CSLFont::Create(context, resourceName, &m_programs, loadFlags, entry, dictionary);
        font->AddRef();
        found = m_fonts.emplace(std::make_pair(key, loadFlags), font).first;
        // The list is keyed without the load flags: a dictionary loaded with two sets of flags
        // makes two fonts but one record, which points to the first.
        if (m_listedFonts.insert(key).second) {
            SLFontRecord record;
            record.name = Widened(font->GetBaseFont().empty() ? resourceName : font->GetBaseFont());
            record.kind = font->GetKind();
            record.embedded = font->HasFontFile() ? 1 : 0;
            record.charset = font->GetCharset();
            record.encoding = Widened(font->GetEncodingName());
            // Not counted: the pointer stays good through the reference m_fonts holds.
            record.font = font;
            m_fontRecords.push_back(std::move(record));
        }
    }
    found->second->AddRef();
    return found->second;
}

std::vector<SLFontRecord> CSLDocResourceCache::GetNewFontRecords()
{
    std::vector<SLFontRecord> records;
    // With 5 records of which 3 were reported, this copies the last 2 and the mark moves to 5.
    if (m_reportedFonts < m_fontRecords.size())
        records.assign(m_fontRecords.begin() + std::ptrdiff_t(m_reportedFonts), m_fontRecords.end());
    m_reportedFonts = m_fontRecords.size();
    return records;
}

const SLType3Glyph* CSLDocResourceCache::FindType3Glyph(uintptr_t fontKey, int32_t code) const
{
    auto found = m_type3Glyphs.find({fontKey, code});
    return found == m_type3Glyphs.end() ? nullptr : &found->second;
}

const SLType3Glyph* CSLDocResourceCache::AddType3Glyph(uintptr_t fontKey, int32_t code,
                                                       const std::vector<SLGraphicsItem>& items,
                                                       const double metrics[6])
{
    auto [slot, added] = m_type3Glyphs.try_emplace({fontKey, code});
    // The states belong to this method from the call on, so they are deleted when the glyph is
    // already kept. The caller must not use or free them in either case.
    if (!added) {
        for (const SLGraphicsItem& item : items)
            delete item.state;
        return &slot->second;
    }
    for (const SLGraphicsItem& item : items) {
        // Items without an object are dropped here, which lets ReleaseAll call Release on each
        // kept item without a null check.
        if (!item.object) {
            delete item.state;
            continue;
        }
        item.object->Retain();
        slot->second.items.push_back(item);
    }
    for (int32_t i = 0; i < 6; ++i)
        slot->second.metrics[i] = metrics[i];
    // Map nodes do not move when others are added, so the pointer holds until ReleaseAll.
    return &slot->second;
}

void CSLDocResourceCache::ReleaseAll()
{
    for (auto& entry : m_type3Glyphs) {
        for (SLGraphicsItem& item : entry.second.items) {
            item.object->Release();
            delete item.state;
        }
    }
    m_type3Glyphs.clear();
    m_fontRecords.clear();
    m_listedFonts.clear();
    // Goes back to 0 together with the list; a mark left at 5 would hide the first five fonts met
    // afterwards.
    m_reportedFonts = 0;
    for (auto& entry : m_fonts)
        entry.second->Release();
    m_fonts.clear();
    for (auto& entry : m_spacesByName)
        entry.second->Release();
    m_spacesByName.clear();
    for (auto& entry : m_spacesByReference)
        entry.second->Release();
    m_spacesByReference.clear();
}
