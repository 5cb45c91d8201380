#include "drux/text/truetype/XPLEmbeddedFontEntry.h"

#include <algorithm>

namespace {

const XSLCodeRecord* FirstOf(const XSLCodeRecord* records, uint32_t count, uint32_t code)
{
    const XSLCodeRecord* end = records + count;
    const XSLCodeRecord* found = std::lower_bound(
        records, end, code, [](const XSLCodeRecord& record, uint32_t key) { return record.Key < key; });
    return found != end && found->Key == code ? found : nullptr;
}

}  // namespace

uint32_t CXPLEmbeddedFontEntry::GetGlyph(uint32_t code) const
{
    if (Records == nullptr)
        return 0;
    const XSLCodeRecord* record = FirstOf(Records, Count, code);
    return record != nullptr ? record->Value : 0;
}

int CXPLEmbeddedFontEntry::ReplaceCode(uint32_t oldCode, uint32_t newCode)
{
    if (Records == nullptr)
        return 0;
    XSLCodeRecord* old = const_cast<XSLCodeRecord*>(FirstOf(Records, Count, oldCode));
    if (old == nullptr)
        return 0;
    // The new code's glyph is looked up before anything changes.
    const XSLCodeRecord* existing = FirstOf(Records, Count, newCode);
    old->Key = newCode;
    if (existing != nullptr)
        old->Value = existing->Value;
    std::stable_sort(Records, Records + Count,
                     [](const XSLCodeRecord& a, const XSLCodeRecord& b) { return a.Key < b.Key; });
    return 1;
}

int CXPLEmbeddedFontEntry::BuildTrueTypeFile(XPL_FONTDATA* data)
{
    return 1;
}
