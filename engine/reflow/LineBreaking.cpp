#include "reflow/LineBreaking.h"

#include <linebreak.h>

#include <mutex>
#include <vector>

void VeskInitLineBreaking() {
    static std::once_flag once;
    std::call_once(once, init_linebreak);
}

void VeskFindLineBreaks(const wchar_t* text, size_t count, const char* language, uint8_t* status) {
    if (count == 0) return;
    VeskInitLineBreaking();
    // libunibreak reads U+FFFF as its end-of-text mark: a text holding that
    // noncharacter would stop the walk early and fail the library's own
    // check. It breaks like any other unassigned character, as U+FFFE does.
    std::vector<utf32_t> codes(text, text + count);
    for (utf32_t& code : codes)
        if (code == 0xFFFF) code = 0xFFFE;
    std::vector<char> breaks(count);
    set_linebreaks_utf32(codes.data(), count, language, breaks.data());
    for (size_t i = 0; i < count; ++i) status[i] = static_cast<uint8_t>(breaks[i]);
}
