// Helpers of the tests of actions, animations and forms: an owner at the top
// of a model tree whose grant of editing can be switched off, and a page
// tree reduced to a table of page numbers and IDs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "drux/core/XPLObject.h"
#include "drux/interactive/XPLActions.h"
#include "foundation/UnicodeString.h"

namespace interactivetest {

// A model text as a wide string.
inline std::wstring WideOf(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer(), text.GetLength());
}

// Tracks the changes reported to it; refuses editing below it on request.
class Owner : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 900; }
    CXPLEditorObject* GetEditor() override { return EnsureEditor<CXPLTrackingEditorObject>(this); }
    int RequestEdit(int kind, void* argument) override { return Refuses ? 0 : 1; }

    bool Refuses = false;
};

class PageTable : public IXPLPageLookup {
public:
    PageTable(std::initializer_list<std::pair<const uint32_t, int64_t>> pages) : IDs(pages)
    {
        for (const auto& [number, id] : IDs)
            Numbers[id] = number;
    }
    int64_t GetPageID(uint32_t pageNum) const override
    {
        auto found = IDs.find(pageNum);
        return found == IDs.end() ? 0 : found->second;
    }
    uint32_t GetPageNum(int64_t pageID) const override
    {
        auto found = Numbers.find(pageID);
        return found == Numbers.end() ? 0 : found->second;
    }

    std::map<uint32_t, int64_t> IDs;
    std::map<int64_t, uint32_t> Numbers;
};

}  // namespace interactivetest
