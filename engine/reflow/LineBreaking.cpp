#include "reflow/LineBreaking.h"

#include <linebreak.h>
extern "C" {
#include <linebreakdef.h>
}

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <mutex>
#include <type_traits>
#include <vector>

void VeskInitLineBreaking() {
    static std::once_flag once;
    std::call_once(once, init_linebreak);
}

void VeskFindLineBreaks(const wchar_t* text, size_t count, const char* language, uint8_t* status) {
    if (count == 0) return;
    VeskInitLineBreaking();
    static_assert(sizeof(char) == sizeof(uint8_t));
    char* breaks = reinterpret_cast<char*>(status);
    // libunibreak reads U+FFFF as its end-of-text mark: a text holding that
    // noncharacter would stop the walk early and fail the library's own
    // check. It breaks like any other unassigned character, as U+FFFE does.
    // A text without it is handed over as it is.
    if constexpr (sizeof(wchar_t) == sizeof(utf32_t) && std::is_unsigned_v<utf32_t>) {
        if (std::find(text, text + count, static_cast<wchar_t>(0xFFFF)) == text + count) {
            set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text), count, language, breaks);
            return;
        }
    }
    std::vector<utf32_t> codes(text, text + count);
    for (utf32_t& code : codes)
        if (code == 0xFFFF) code = 0xFFFE;
    set_linebreaks_utf32(codes.data(), count, language, breaks);
}

namespace {

// Latin letters and the common ideographs. After one of them the breaking
// state is what a walk starting at it has, whatever came before (nothing
// before them reaches past them), so the status after one depends on the
// next character alone.
constexpr int kNotFresh = -1;
int FreshKind(wchar_t ch) {
    const auto code = static_cast<uint32_t>(ch);
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return 0;
    if (code >= 0x4E00 && code <= 0x9FFF) return 1;
    return kNotFresh;
}

// A character of each kind: every one of a kind breaks as it does.
constexpr wchar_t kKindSample[2] = {L'a', 0x4E2D};
constexpr uint8_t kUnknown = 255;

// Two ASCII characters between two of the kinds (", " or ". " between
// words) take their statuses together from a table of 128 by 128.
constexpr uint32_t kPairLimit = 128;
constexpr uint16_t kUnknownPair = 0xFFFF;

// The statuses found for a language, each on first need: after a
// character of each kind, before each character of the Basic Multilingual
// Plane; after each such character between two of the kinds; and after
// each of two ASCII characters between two of the kinds (the first status
// in the low byte).
struct QuickBreaks {
    std::string language;
    std::vector<uint8_t> before[2];
    std::vector<uint8_t> between[2][2];
    std::vector<uint16_t> pairBetween[2][2];
};

QuickBreaks& QuickBreaksFor(const char* language) {
    thread_local std::vector<std::unique_ptr<QuickBreaks>> known;
    const std::string_view wanted = language ? language : "";
    for (auto& entry : known)
        if (entry->language == wanted) return *entry;
    auto entry = std::make_unique<QuickBreaks>();
    entry->language = wanted;
    for (int kind = 0; kind < 2; ++kind) {
        entry->before[kind].assign(0x10000, kUnknown);
        for (int next = 0; next < 2; ++next) {
            entry->between[kind][next].assign(0x10000, kUnknown);
            entry->pairBetween[kind][next].assign(kPairLimit * kPairLimit, kUnknownPair);
        }
    }
    known.push_back(std::move(entry));
    return *known.back();
}

}  // namespace

namespace {

// The characters of the Basic Multilingual Plane that some language breaks
// otherwise, one bit each, and the lowest of them: those a language gives a
// class of its own, and the ambiguous ones, which break as ideographs in
// Chinese, Japanese and Korean and as letters elsewhere. One past that plane
// makes every character past it count as one.
struct LanguageMarks {
    std::array<uint64_t, 0x10000 / 64> bits{};
    uint32_t lowest = 0x110000;
    bool pastPlane = false;

    LanguageMarks() {
        for (const LineBreakPropertiesLang* entry = lb_prop_lang_map; entry->lang; ++entry)
            for (const LineBreakProperties* range = entry->lbp; range->prop != LBP_Undefined; ++range)
                Mark(*range);
        for (const LineBreakProperties* range = lb_prop_default; range->prop != LBP_Undefined; ++range)
            if (range->prop == LBP_AI) Mark(*range);
    }

    void Mark(const LineBreakProperties& range) {
        lowest = std::min<uint32_t>(lowest, range.start);
        for (uint32_t code = range.start; code <= range.end; ++code) {
            if (code >= 0x10000) {
                pastPlane = true;
                return;
            }
            bits[code >> 6] |= uint64_t{1} << (code & 63);
        }
    }
};

}  // namespace

bool VeskBreaksDependOnLanguage(const wchar_t* text, size_t count) {
    static const LanguageMarks marks;
    for (size_t i = 0; i < count; ++i) {
        const auto code = static_cast<uint32_t>(text[i]);
        if (code < marks.lowest) continue;
        if (code >= 0x10000 ? marks.pastPlane : (marks.bits[code >> 6] >> (code & 63)) & 1) return true;
    }
    return false;
}

bool VeskIsLineBreakRestart(const wchar_t* text, size_t at) { return at == 0 || FreshKind(text[at]) != kNotFresh; }

size_t VeskLineBreakRestart(const wchar_t* text, size_t index, size_t reach) {
    const size_t lowest = index > reach ? index - reach : 0;
    for (size_t at = index; at > lowest; --at)
        if (VeskIsLineBreakRestart(text, at)) return at;
    return lowest == 0 ? 0 : VeskNoLineBreakRestart;
}

void VeskFindLineBreaksQuick(const wchar_t* text, size_t count, const char* language, uint8_t* status) {
    if (count == 0) return;
    QuickBreaks& quick = QuickBreaksFor(language);
    const auto known = [&](size_t i) -> uint8_t {
        const int kind = FreshKind(text[i]);
        const auto next = static_cast<uint32_t>(text[i + 1]);
        if (kind != kNotFresh) {
            if (next >= 0x10000 || next == 0xFFFF) return kUnknown;
            uint8_t& found = quick.before[kind][next];
            if (found == kUnknown) {
                const wchar_t pair[2] = {kKindSample[kind], static_cast<wchar_t>(next)};
                uint8_t statuses[2];
                VeskFindLineBreaks(pair, 2, language, statuses);
                found = statuses[0];
            }
            return found;
        }
        const auto code = static_cast<uint32_t>(text[i]);
        if (i == 0 || code >= 0x10000 || code == 0xFFFF) return kUnknown;
        const int before = FreshKind(text[i - 1]);
        const int after = FreshKind(text[i + 1]);
        if (before == kNotFresh || after == kNotFresh) return kUnknown;
        uint8_t& found = quick.between[before][after][code];
        if (found == kUnknown) {
            const wchar_t three[3] = {kKindSample[before], text[i], kKindSample[after]};
            uint8_t statuses[3];
            VeskFindLineBreaks(three, 3, language, statuses);
            found = statuses[1];
        }
        return found;
    };
    // The statuses after text[i] and text[i + 1], two ASCII characters
    // not of a kind between two that are; kUnknownPair for any other.
    const auto knownPair = [&](size_t i) -> uint16_t {
        if (i == 0 || i + 2 >= count) return kUnknownPair;
        const auto first = static_cast<uint32_t>(text[i]);
        const auto second = static_cast<uint32_t>(text[i + 1]);
        if (first >= kPairLimit || second >= kPairLimit || FreshKind(text[i + 1]) != kNotFresh) return kUnknownPair;
        const int before = FreshKind(text[i - 1]);
        const int after = FreshKind(text[i + 2]);
        if (before == kNotFresh || after == kNotFresh) return kUnknownPair;
        uint16_t& found = quick.pairBetween[before][after][first * kPairLimit + second];
        if (found == kUnknownPair) {
            const wchar_t four[4] = {kKindSample[before], text[i], text[i + 1], kKindSample[after]};
            uint8_t statuses[4];
            VeskFindLineBreaks(four, 4, language, statuses);
            found = static_cast<uint16_t>(statuses[1] | statuses[2] << 8);
        }
        return found;
    };
    // The rest is walked from the character of a kind before it (or the
    // text's start) through the character after it.
    size_t runStart = count;
    const auto walk = [&](size_t end) {
        size_t from = runStart;
        while (from > 0 && FreshKind(text[from]) == kNotFresh) --from;
        VeskFindLineBreaks(text + from, std::min(count, end + 1) - from, language, status + from);
        runStart = count;
    };
    for (size_t i = 0; i + 1 < count; ++i) {
        const uint8_t found = known(i);
        if (found == kUnknown) {
            const uint16_t pair = knownPair(i);
            if (pair != kUnknownPair) {
                if (runStart != count) walk(i);
                status[i] = static_cast<uint8_t>(pair & 0xFF);
                status[++i] = static_cast<uint8_t>(pair >> 8);
                continue;
            }
            if (runStart == count) runStart = i;
            continue;
        }
        if (runStart != count) walk(i);
        status[i] = found;
    }
    if (runStart != count)
        walk(count);
    else
        status[count - 1] = kVeskBreakRequired;
}
