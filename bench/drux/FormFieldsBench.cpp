// A page of 100 text fields bound to one form, each laid out and drawn
// under the document font engine's write lock, against a page of the same
// 100 texts as plain text units of the same font and size at the same
// places, in one run: "x_text" is how many times the text page's drawing
// the field page's takes.
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFields = 100;
constexpr int kDrawings = 10;

const druxgen::Bytes& FieldsBookBytes()
{
    static const druxgen::Bytes bytes = [] {
        druxgen::Bytes out;
        druxgen::WriteBytes(druxgen::FormFieldsBook(kFields), out);
        return out;
    }();
    return bytes;
}

// The kit started once, with the texts' font registered.
bool StartWithFont()
{
    static const bool started = [] {
        return lectrarender::StartKitOnce() &&
               DruxKitRegisterFont(L"DejaVu Sans", L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") == 0;
    }();
    return started;
}

// The book opened from memory, closed at the end.
class OpenFieldsBook {
public:
    OpenFieldsBook() : m_callback(FieldsBookBytes(), true)
    {
        if (DruxKitCreateFile(&m_file) == 0 && m_file != nullptr && m_file->OpenFileOP(&m_callback, 0) == 0)
            m_file->OpenDoc(&Document, 0, nullptr);
    }
    ~OpenFieldsBook() { DruxKitReleaseFile(m_file); }
    OpenFieldsBook(const OpenFieldsBook&) = delete;
    OpenFieldsBook& operator=(const OpenFieldsBook&) = delete;

    IXEKDoc* Document = nullptr;

private:
    druxgen::MemoryFileOp m_callback;
    IXEKDRUXFile* m_file = nullptr;
};

// Pixels of the bitmap darker than mid grey.
int64_t DarkPixels(const lectrarender::PageBitmap& bitmap)
{
    int64_t dark = 0;
    for (size_t i = 0; i + 3 < bitmap.pixels.size(); i += 4) {
        if (bitmap.pixels[i] < 0x80 && bitmap.pixels[i + 1] < 0x80 && bitmap.pixels[i + 2] < 0x80)
            ++dark;
    }
    return dark;
}

// Seconds for the drawings of the page.
double DrawPage(IXEKDoc* document, int32_t page, bool* ok)
{
    lectrarender::RenderOptions options;
    options.Page = page;
    options.Scale = 2;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDrawings; ++i) {
        lectrarender::PageBitmap bitmap;
        if (lectrarender::RenderDocumentPage(document, options, &bitmap, nullptr) != 0)
            *ok = false;
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TextFieldsPage(benchmark::State& state)
{
    if (!StartWithFont()) {
        state.SkipWithError("the kit did not start or the font is missing");
        return;
    }
    OpenFieldsBook book;
    if (book.Document == nullptr) {
        state.SkipWithError("the fields book did not open");
        return;
    }
    // Both pages must show their texts, and about as much of them, or the
    // ratio would compare a drawing with nothing.
    lectrarender::RenderOptions fieldsPage;
    fieldsPage.Scale = 2;
    lectrarender::RenderOptions textsPage = fieldsPage;
    textsPage.Page = 2;
    lectrarender::PageBitmap fieldsBitmap;
    lectrarender::PageBitmap textsBitmap;
    if (lectrarender::RenderDocumentPage(book.Document, fieldsPage, &fieldsBitmap, nullptr) != 0 ||
        lectrarender::RenderDocumentPage(book.Document, textsPage, &textsBitmap, nullptr) != 0) {
        state.SkipWithError("a page was not drawn");
        return;
    }
    const int64_t fieldsDark = DarkPixels(fieldsBitmap);
    const int64_t textsDark = DarkPixels(textsBitmap);
    if (fieldsDark == 0 || textsDark == 0 || fieldsDark * 2 < textsDark || textsDark * 2 < fieldsDark) {
        state.SkipWithError("the two pages do not show the same texts");
        return;
    }
    double fields = 0;
    double texts = 0;
    bool ok = true;
    for (auto _ : state) {
        fields += DrawPage(book.Document, 1, &ok);
        state.PauseTiming();
        texts += DrawPage(book.Document, 2, &ok);
        state.ResumeTiming();
    }
    if (!ok) {
        state.SkipWithError("a page was not drawn");
        return;
    }
    state.counters["fields"] = kFields;
    state.counters["drawings"] = kDrawings;
    if (texts > 0)
        state.counters["x_text"] = fields / texts;
}
BENCHMARK(BM_TextFieldsPage)->Unit(benchmark::kMillisecond);

}  // namespace
