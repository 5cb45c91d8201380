// What the simple processor's tests share: the lines and character records
// of a simple enumerator read back by walking it as a caller does, and the
// text of a line.
#pragma once

#include "reflow/BlockLayout.h"

#include <string>
#include <vector>

namespace reflowtest {

struct SimpleLine {
    __MP_LINEINFO info;
    std::vector<__MP_CHARINFO> items;

    // The characters of the line, inserted hyphens included.
    std::wstring Text() const {
        std::wstring text;
        for (const __MP_CHARINFO& item : items) text += static_cast<wchar_t>(item.nChar);
        return text;
    }
};

// Every record of the enumerator, in order.
inline std::vector<__MP_CHARINFO> ReadItems(ISimpleBlockLayoutEnumerator* enumerator) {
    std::vector<__MP_CHARINFO> items;
    if (!enumerator) return items;
    enumerator->Reset();
    while (enumerator->NextItem()) {
        __MP_CHARINFO item = {};
        enumerator->GetItem(&item);
        items.push_back(item);
    }
    return items;
}

// The lines of the enumerator with their records.
inline std::vector<SimpleLine> ReadLines(ISimpleBlockLayoutEnumerator* enumerator) {
    std::vector<SimpleLine> lines;
    const std::vector<__MP_CHARINFO> items = ReadItems(enumerator);
    if (!enumerator) return lines;
    enumerator->Reset();
    while (enumerator->NextLine()) {
        SimpleLine line;
        enumerator->GetLine(&line.info);
        for (int32_t i = 0; i < line.info.nCharCount; ++i) {
            const size_t index = static_cast<size_t>(line.info.nFirstChar + i);
            if (index < items.size()) line.items.push_back(items[index]);
        }
        lines.push_back(line);
    }
    return lines;
}

// The texts of the lines.
inline std::vector<std::wstring> LineTexts(ISimpleBlockLayoutEnumerator* enumerator) {
    std::vector<std::wstring> texts;
    for (const SimpleLine& line : ReadLines(enumerator)) texts.push_back(line.Text());
    return texts;
}

}  // namespace reflowtest
