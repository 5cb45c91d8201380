// Drives the simple block processor with a text and settings made from
// arbitrary bytes, through a font engine of fixed metrics: page size,
// writing mode, fonts sizes, alignment, indent, tab width, spacing, blank
// lines, layout switches and a text of Latin, East Asian, white space and
// control characters all come from the input. The text is paginated as a
// reader pages a plain-text book, laid out and counted; every page must
// make progress and both ways must find the same pages.
#include "reflow/BlockLayoutLibrary.h"

#include "../../tests/reflow/FakeFontEngine.h"
#include "LayoutFuzzInput.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Bounds that keep one input quick.
constexpr size_t kMaxTextLength = 2048;
constexpr size_t kMaxPages = 400;

struct Settings {
    double width, height;
    int32_t mode, alignment, blankLines, flags;
    double wideSize, narrowSize, indent, tab, lineGap, paragraphSpacing, threshold;
};

// The characters consumed by each page; a page that consumes nothing before
// the end stops the walk (blank lines that end the text wait for more).
std::vector<int32_t> Paginate(const Settings& s, const std::wstring& text, int32_t flags) {
    reflowtest::FakeFontEngine engine;
    std::vector<int32_t> pages;
    ISimpleBlockProcessor* p = CreateSimpleBlockProcessor({0, 0, s.width, s.height}, 0, 72, &engine);
    if (!p) return pages;
    p->SetWritingMode(s.mode);
    p->SetFontFile(1, L"wide", s.wideSize);
    p->SetFontFile(0, L"narrow", s.narrowSize);
    p->SetAlignment(s.alignment);
    p->SetBlankLineMode(s.blankLines);
    p->SetLayoutFlags(s.flags);
    p->SetFirstLineIndent(s.indent);
    p->SetTabWidth(s.tab);
    p->SetLineGap(s.lineGap);
    p->SetParagraphSpacing(s.paragraphSpacing);
    p->SetAdjustThreshold(s.threshold);
    size_t done = 0;
    while (done < text.size() && pages.size() < kMaxPages) {
        if (p->GetLayoutEnumerator()) p->GetLayoutEnumerator()->Clear();
        const uint8_t starts = done == 0 || text[done - 1] == L'\n';
        const int32_t result = p->LayoutTextContinued(text.c_str() + done, &starts, flags);
        const int32_t count = p->GetLayoutEnumerator() ? p->GetLayoutEnumerator()->GetCharCount() : 0;
        if (count < 0 || static_cast<size_t>(count) > text.size() - done) std::abort();
        pages.push_back(count);
        if (result != kVeskLayoutFull || count == 0) break;
        done += static_cast<size_t>(count);
    }
    DestroySimpleBlockProcessor(p);
    return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    layoutfuzz::ByteReader in(data, size);
    Settings s;
    s.width = in.Byte() * 2.0;
    s.height = in.Byte() * 2.0;
    const uint8_t switches = in.Byte();
    s.mode = switches & 1;
    s.alignment = (switches >> 1) % 5;
    s.blankLines = (switches >> 4) % 4;
    s.flags = in.Byte() & 0x0F;
    s.wideSize = 1 + in.Byte() % 40;
    s.narrowSize = in.Byte() % 41 - 1;  // -1 keeps the wide font's size
    s.indent = in.Signed(0.05);
    s.tab = in.Signed(0.05);
    s.lineGap = in.Signed(0.02);
    s.paragraphSpacing = in.Signed(0.02);
    s.threshold = in.Byte() / 64.0;

    std::wstring text;
    while (!in.AtEnd() && text.size() < kMaxTextLength) {
        const uint8_t code = in.Byte();
        const wchar_t ch = layoutfuzz::CharacterFrom(code, in.Byte());
        if (ch != 0) text.push_back(ch);
    }
    const std::vector<int32_t> laid = Paginate(s, text, 0);
    if (laid != Paginate(s, text, 1)) std::abort();
    return 0;
}
