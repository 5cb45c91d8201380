// A content callback over a list of items for the block processor tests: it
// hands the items out in order and counts its calls.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/BlockRunList.h"

#include <vector>

namespace reflowtest {

struct BlockContentSource {
    // Callback hands out copies of these, so a test may keep reading or changing the list after a
    // layout has run.
    std::vector<ContentItem> items;
    size_t next = 0;
    int32_t calls = 0;

    // Passed as the content function, with the source itself as userData. At the end it returns 0
    // and leaves *item untouched. That last call is counted too, so reading two items to the end
    // makes calls 3.
    static int32_t Callback(void* userData, ContentItem* item) {
        auto* source = static_cast<BlockContentSource*>(userData);
        ++source->calls;
        if (source->next >= source->items.size()) return 0;
        *item = source->items[source->next++];
        return 1;
    }
    // Items get consecutive positions from 0 as they are added.
    int64_t NextPosition() const {
        // Recomputed from the whole list at each call. A negative text length adds 0. After texts
        // of 3 and 2 characters the next item gets position 5.
        int64_t position = 0;
        for (const ContentItem& item : items) {
            position += item.type == kContentText ? (item.length >= 0 ? item.length : 0)
                                                  : CBlockRunList::CharacterCount(item);
        }
        return position;
    }
    // The reference returned points into the vector, so it must be used before the next Add call,
    // which may move the items. The text is kept as a pointer and must outlive the source.
    ContentItem& AddText(const wchar_t* text, int32_t length, double size = 10) {
        ContentItem item;
        item.position = NextPosition();
        item.type = kContentText;
        item.text = text;
        item.length = length;
        // The cast only fits the literal to a non-const field; nothing may write through it.
        item.font = const_cast<wchar_t*>(L"Fake");
        item.fontSize = size;
        item.tabWidth = -1;
        items.push_back(item);
        return items.back();
    }
    ContentItem& AddObject(double width, double height, int32_t placement, int32_t alignment,
                           MPMargins margins = {0, 0, 0, 0}) {
        ContentItem item;
        item.position = NextPosition();
        item.type = kContentObject;
        item.box = {0, 0, width, height};
        item.placement = placement;
        item.alignment = alignment;
        item.margins = margins;
        item.font = const_cast<wchar_t*>(L"Fake");
        item.fontSize = 10;
        items.push_back(item);
        return items.back();
    }
    // A ruby, horizontal-in-vertical or combine-lines group; the group
    // record stays the caller's.
    ContentItem& AddGroup(int32_t type, ContentGroup* group) {
        ContentItem item;
        item.position = NextPosition();
        item.type = type;
        item.group = group;
        item.font = const_cast<wchar_t*>(L"Fake");
        item.fontSize = 10;
        item.tabWidth = -1;
        items.push_back(item);
        return items.back();
    }
    ContentItem& AddParagraphEnd() {
        ContentItem item;
        item.position = NextPosition();
        item.type = kContentParagraphEnd;
        items.push_back(item);
        return items.back();
    }
    // Keeps the items, so the same content can be read again from the first one.
    void Restart() {
        next = 0;
        calls = 0;
    }
};

// The lines and items of a block enumerator.
template <class Enumerator>
void ReadBlockResult(Enumerator* e, std::vector<BlockLine>* lines, std::vector<BlockItem>* items) {
    // Both vectors are emptied first, so a reused pair holds nothing from an earlier layout.
    lines->clear();
    items->clear();
    e->Reset();
    while (e->NextItem()) {
        BlockItem item;
        e->GetItem(&item);
        items->push_back(item);
    }
    // The item walk has moved the enumerator to its end, so the line walk needs a fresh start.
    e->Reset();
    if (e->NextLine()) {
        do {
            BlockLine line;
            e->GetLine(&line);
            lines->push_back(line);
        } while (e->NextLine());
    }
}

}  // namespace reflowtest
