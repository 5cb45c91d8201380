// Drives the HTML block processor with content items and text made from
// arbitrary bytes, through a font engine of fixed metrics: page sizes,
// layout switches, item kinds, placements, margins, sizes, spacings, texts
// of Latin, East Asian and control characters, and the runs of ruby,
// horizontal-in-vertical and combine-lines groups all come from the input.
// Each input is laid out, counted and measured.
#include "reflow/HTMLBlockProcessor.h"

#include "../../tests/reflow/FakeFontEngine.h"
#include "LayoutFuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

// Bounds that keep one input quick.
constexpr size_t kMaxItems = 48;
constexpr size_t kMaxTextLength = 256;
constexpr uint8_t kMaxRunsPerList = 3;
constexpr uint8_t kMaxRunLength = 16;

using layoutfuzz::ByteReader;
using layoutfuzz::CharacterFrom;

struct Content {
    std::vector<ContentItem> items;
    // Deques keep what the items point into in place.
    std::deque<std::wstring> texts;
    std::deque<std::vector<MPLayoutRun>> runLists;
    std::deque<ContentGroup> groups;
    size_t next = 0;

    // Back to the first item, with no group partly laid out.
    void Rewind() {
        next = 0;
        for (ContentGroup& group : groups) group.consumed = 0;
    }

    static int32_t Callback(void* userData, ContentItem* item) {
        auto* content = static_cast<Content*>(userData);
        if (content->next >= content->items.size()) return 0;
        *item = content->items[content->next++];
        return 1;
    }
};

std::wstring TextFrom(ByteReader& in, size_t maxLength) {
    std::wstring text;
    const size_t length = in.Byte() % maxLength;
    for (size_t i = 0; i < length && !in.AtEnd(); ++i) {
        const uint8_t code = in.Byte();
        text.push_back(CharacterFrom(code, in.Byte()));
    }
    return text;
}

// One to three runs of a group: texts, or inline objects.
MPLayoutRun* RunListFrom(ByteReader& in, Content& content, int32_t* count) {
    std::vector<MPLayoutRun>& runs = content.runLists.emplace_back();
    const uint8_t wanted = static_cast<uint8_t>(in.Byte() % kMaxRunsPerList + 1);
    for (uint8_t r = 0; r < wanted && !in.AtEnd(); ++r) {
        MPLayoutRun run;
        const uint8_t kind = in.Byte();
        run.font = const_cast<wchar_t*>(L"Fake");
        run.fontSize = in.Byte() % 30;
        if (kind & 1) {
            run.kind = kElementImage;
            run.box = {0, 0, in.Byte() * 2.0, in.Byte() * 2.0};
            run.centred = (kind >> 1) & 1;
        } else {
            run.text = content.texts.emplace_back(TextFrom(in, kMaxRunLength)).c_str();
            run.length = (kind & 0x80) ? -1 : static_cast<int32_t>(content.texts.back().size());
            run.superscript = (kind >> 2) & 1;
            run.scriptSize = run.fontSize / 2;
        }
        runs.push_back(run);
    }
    *count = static_cast<int32_t>(runs.size());
    return runs.data();
}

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
    int64_t position = 0;
    while (!in.AtEnd() && content.items.size() < kMaxItems) {
        ContentItem item;
        const uint8_t kind = in.Byte();
        item.position = position;
        item.type = kind % 6;
        // The unused kind 5 stands for the three kinds of group.
        if (item.type == 5) item.type = kContentRuby + (kind / 6) % 3;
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
            const std::wstring& text = content.texts.emplace_back(TextFrom(in, kMaxTextLength));
            item.text = text.c_str();
            // A length up to the terminating zero, or the counted one.
            item.length = (kind & 0x80) ? -1 : static_cast<int32_t>(text.size());
            position += static_cast<int64_t>(text.size());
        } else if (item.type >= kContentRuby) {
            ContentGroup& group = content.groups.emplace_back();
            const uint8_t bits = in.Byte();
            group.lineCount = 2 + (bits & 1);
            group.groupFlag = (bits >> 1) & 1;
            group.rubyAlignment = (bits >> 2) % 5;
            group.rubyPosition = (bits >> 5) & 1;
            if (item.type == kContentRuby) {
                group.baseRuns = RunListFrom(in, content, &group.baseCount);
                group.annotationRuns = RunListFrom(in, content, &group.annotationCount);
            } else {
                group.runs = RunListFrom(in, content, &group.runCount);
            }
            item.group = &group;
            ++position;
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
    content.Rewind();
    processor.LayoutContinued(&starts, 1);
    content.Rewind();
    double smallest = 0, largest = 0;
    processor.MeasureExtents(&starts, &smallest, &largest);
    return 0;
}
