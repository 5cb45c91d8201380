// Drives the HTML block processor with content items and text made from
// arbitrary bytes, through a font engine of fixed metrics: page sizes,
// layout switches, item kinds, placements, margins, sizes, spacings and
// texts of Latin, East Asian and control characters all come from the
// input. Each input is laid out, counted and measured.
#include "reflow/HTMLBlockProcessor.h"

#include "../../tests/reflow/FakeFontEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Bounds that keep one input quick.
constexpr size_t kMaxItems = 48;
constexpr size_t kMaxTextLength = 256;

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_offset >= m_size; }
    uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    // A length from -64 to 191 scaled by step.
    double Signed(double step) { return (static_cast<int>(Byte()) - 64) * step; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// Characters the layout treats differently: Latin, spaces and controls,
// ideographs, kana, full-width punctuation, quotation marks, slashes.
wchar_t CharacterFrom(uint8_t code, uint8_t extra) {
    static const wchar_t kSpecial[] = {
        L' ', L'\n', L'\r', L'\t', 0x3000, L'/', L'-', 0x3002, 0xFF0C, 0xFF08, 0xFF09, 0x300A,
        0x201C, 0x201D, 0x2018, 0x2019, 0xFF01, 0xFF1F, 0xFF1A, 0x2014, 0x2026, 0x00E4, 0x00DF,
        0, 0xFEFF, 0x20000, 0xF900, 0x3001, L'@', 0x0301, 0x05D0, 0xD7A3};
    switch (code % 4) {
    case 0: return static_cast<wchar_t>(L'a' + extra % 26);
    case 1: return static_cast<wchar_t>(0x4E00 + extra * 37);
    case 2: return kSpecial[extra % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
    default: return static_cast<wchar_t>(0x3041 + extra % 80);
    }
}

struct Content {
    std::vector<ContentItem> items;
    std::vector<std::wstring> texts;
    size_t next = 0;

    static int32_t Callback(void* userData, ContentItem* item) {
        auto* content = static_cast<Content*>(userData);
        if (content->next >= content->items.size()) return 0;
        *item = content->items[content->next++];
        return 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const double width = in.Byte() * 4.0;
    const double height = in.Byte() * 4.0;
    const int32_t options = in.Byte() & 0x0F;
    const uint8_t starts = in.Byte() & 1;

    reflowtest::FakeFontEngine engine;
    // The engine's own variations: a font key (the width cache), metrics
    // advances of ideographs that differ from their plain advance, kerning.
    const uint8_t engineBits = in.Byte();
    engine.fontKey = engineBits & 0x03;
    engine.ideographMetricsAdvance = 0.8 + (engineBits >> 2 & 0x07) * 0.1;
    if (engineBits & 0x20) engine.kerning[{L'a', L'b'}] = -0.2;
    Content content;
    content.texts.reserve(kMaxItems);
    int64_t position = 0;
    while (!in.AtEnd() && content.items.size() < kMaxItems) {
        ContentItem item;
        const uint8_t kind = in.Byte();
        item.position = position;
        item.type = kind % 6;
        item.alignment = in.Byte() % 5;
        item.font = const_cast<wchar_t*>(L"Fake");
        item.fontSize = in.Byte() % 40;
        item.scriptSize = in.Byte() % 30;
        item.superscript = (kind >> 3) & 1;
        item.subscript = (kind >> 4) & 1;
        item.firstLineIndent = in.Signed(0.1);
        item.tabWidth = in.Signed(0.1);
        item.lineSpacing = in.Signed(0.05);
        item.lineHeightMode = (kind >> 5) & 1;
        item.exactLineHeight = in.Byte();
        item.paragraphSpacing = in.Signed(0.02);
        item.letterSpacing = in.Signed(0.1);
        item.wordSpacing = in.Signed(0.1);
        item.placement = in.Byte() % 3;
        item.margins = {in.Signed(1), in.Signed(1), in.Signed(1), in.Signed(1)};
        item.centred = (kind >> 6) & 1;
        item.baselinePerMille = in.Byte() * 8;
        const double objectWidth = in.Byte() * 3.0;
        const double objectHeight = in.Byte() * 3.0;
        item.box = {0, 0, objectWidth, objectHeight};
        if (item.type == kContentText) {
            std::wstring text;
            const size_t length = in.Byte() % kMaxTextLength;
            for (size_t i = 0; i < length && !in.AtEnd(); ++i) {
                const uint8_t code = in.Byte();
                text.push_back(CharacterFrom(code, in.Byte()));
            }
            content.texts.push_back(text);
            item.text = content.texts.back().c_str();
            // A length up to the terminating zero, or the counted one.
            item.length = (kind & 0x80) ? -1 : static_cast<int32_t>(text.size());
            position += static_cast<int64_t>(text.size());
        } else {
            ++position;
        }
        content.items.push_back(item);
    }

    CHTMLBlockProcessor processor({0, 0, width, height});
    processor.BindFonts(&engine, 0, 72);
    processor.SetCallback(&content, &Content::Callback);
    processor.SetLayoutFlags(options);
    processor.LayoutContinued(&starts, 0);
    content.next = 0;
    processor.LayoutContinued(&starts, 1);
    content.next = 0;
    double smallest = 0, largest = 0;
    processor.MeasureExtents(&starts, &smallest, &largest);
    return 0;
}
