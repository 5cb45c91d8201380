// Speed of the HTML block processor over a generated text of 2 MiB (UTF-8)
// in Latin, Chinese and mixed paragraphs, set with DejaVu Sans and WenQuanYi
// Zen Hei through the FreeType engine, page after page, resuming each page
// where the last one stopped. Reports characters laid out per second.
#include "reflow/HTMLBlockProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const wchar_t* kLatinFont = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const wchar_t* kCJKFont = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr size_t kTextBytes = 2u << 20;

// UTF-8 length of a character.
size_t Utf8Length(wchar_t ch) {
    if (ch < 0x80) return 1;
    if (ch < 0x800) return 2;
    return ch < 0x10000 ? 3 : 4;
}

struct Paragraph {
    std::wstring text;
    bool cjk;
};

// Paragraphs in turn Latin, Chinese and mixed (a Latin run, then a Chinese
// one), of 60 to 400 characters, until the UTF-8 size reaches 2 MiB.
std::vector<Paragraph> GenerateText() {
    static const wchar_t* kWords[] = {L"reader", L"layout", L"the", L"of", L"paragraph",
                                      L"hyphenation", L"line", L"and", L"justified", L"a",
                                      L"book", L"page", L"characters", L"breaking"};
    std::vector<Paragraph> paragraphs;
    size_t bytes = 0;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    while (bytes < kTextBytes) {
        const size_t kind = paragraphs.size() % 3;
        const size_t target = 60 + next() % 340;
        Paragraph latin{L"", false};
        Paragraph cjk{L"", true};
        if (kind != 1) {
            while (latin.text.size() < target) {
                latin.text += kWords[next() % (sizeof(kWords) / sizeof(kWords[0]))];
                latin.text += next() % 9 == 0 ? L", " : L" ";
            }
            latin.text.back() = kind == 0 ? L'\n' : L' ';
        }
        if (kind != 0) {
            while (cjk.text.size() < target) {
                const uint32_t pick = next() % 24;
                if (pick == 0) cjk.text += 0xFF0C;
                else if (pick == 1) cjk.text += 0x3002;
                else cjk.text += static_cast<wchar_t>(0x4E00 + next() % 3000);
            }
            cjk.text += L'\n';
        }
        for (Paragraph* p : {&latin, &cjk}) {
            if (p->text.empty()) continue;
            for (wchar_t ch : p->text) bytes += Utf8Length(ch);
            paragraphs.push_back(*p);
        }
    }
    return paragraphs;
}

// Serves the paragraphs as text items with a paragraph end after each
// paragraph that ends in a line feed, from a character position on.
struct Source {
    std::vector<Paragraph> paragraphs;
    std::vector<int64_t> starts;  // position of each paragraph
    size_t next = 0;
    int64_t resume = 0;
    bool endPending = false;
    int64_t total = 0;

    explicit Source(std::vector<Paragraph> text) : paragraphs(std::move(text)) {
        for (const Paragraph& p : paragraphs) {
            starts.push_back(total);
            total += static_cast<int64_t>(p.text.size());
        }
    }
    void Seek(int64_t position) {
        resume = position;
        next = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), position) -
                                   starts.begin()) - 1;
        endPending = false;
    }
    static int32_t Callback(void* userData, ContentItem* item) {
        auto* s = static_cast<Source*>(userData);
        if (s->endPending) {
            s->endPending = false;
            item->type = kContentParagraphEnd;
            return 1;
        }
        if (s->next >= s->paragraphs.size()) return 0;
        const Paragraph& p = s->paragraphs[s->next];
        const int64_t skip = std::max<int64_t>(0, s->resume - s->starts[s->next]);
        item->type = kContentText;
        item->position = s->starts[s->next] + skip;
        item->text = p.text.c_str() + skip;
        item->length = static_cast<int32_t>(p.text.size() - static_cast<size_t>(skip));
        item->fontKind = kFontByFile;
        item->font = const_cast<wchar_t*>(p.cjk ? kCJKFont : kLatinFont);
        item->fontSize = 16;
        item->tabWidth = -1;
        item->alignment = 3;
        item->firstLineIndent = 2;
        s->endPending = p.text.back() == L'\n';
        ++s->next;
        return 1;
    }
};

void BM_HTMLLayoutPages(benchmark::State& state) {
    Source source(GenerateText());
    CHTMLBlockProcessor processor({0, 0, 600, 800});
    if (!processor.BindFonts(nullptr, 0, 72)) {
        state.SkipWithError("the FreeType engine does not start");
        return;
    }
    processor.SetCallback(&source, &Source::Callback);
    processor.SetLayoutFlags(kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation |
                             kVeskFlagCompressLineStart);
    int64_t characters = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        int64_t position = 0;
        uint8_t starts = 1;
        while (position < source.total) {
            source.Seek(position);
            const int32_t result = processor.LayoutContinued(&starts, 0);
            const int32_t placed = processor.GetLayoutEnumerator()->GetCharCount();
            if ((result != kVeskLayoutDone && result != kVeskLayoutFull) || placed <= 0) {
                state.SkipWithError("a page placed nothing");
                return;
            }
            position += placed;
            starts = 0;
            ++pages;
        }
        characters += source.total;
    }
    state.counters["chars_per_second"] =
        benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HTMLLayoutPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
