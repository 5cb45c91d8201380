// Page 1 of the sample book drawn as the reader draws it: the book opened
// through the kit from memory and its page rendered into a white bitmap
// at scales 1 and 3 (ms per page, the open included in the first and
// left out of the second).
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "SampleBook.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

const druxgen::Bytes& BookBytes()
{
    static const druxgen::Bytes bytes = [] {
        druxgen::Bytes out;
        druxgen::WriteBytes(lectrarender::SampleBook(), out);
        return out;
    }();
    return bytes;
}

// An opened sample book, closed at the end.
class OpenBook {
public:
    OpenBook() : m_callback(BookBytes(), true)
    {
        if (DruxKitCreateFile(&m_file) == 0 && m_file != nullptr && m_file->OpenFileOP(&m_callback, 0) == 0)
            m_file->OpenDoc(&Document, 0, nullptr);
    }
    ~OpenBook() { DruxKitReleaseFile(m_file); }
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    IXEKDoc* Document = nullptr;

private:
    druxgen::MemoryFileOp m_callback;
    IXEKDRUXFile* m_file = nullptr;
};

void OpenAndRender(benchmark::State& state)
{
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    lectrarender::RenderOptions options;
    options.Scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        OpenBook book;
        lectrarender::PageBitmap bitmap;
        if (book.Document == nullptr || lectrarender::RenderDocumentPage(book.Document, options, &bitmap, nullptr) != 0) {
            state.SkipWithError("page 1 was not drawn");
            return;
        }
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
}

void Render(benchmark::State& state)
{
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    OpenBook book;
    lectrarender::RenderOptions options;
    options.Scale = static_cast<double>(state.range(0));
    for (auto _ : state) {
        lectrarender::PageBitmap bitmap;
        if (book.Document == nullptr || lectrarender::RenderDocumentPage(book.Document, options, &bitmap, nullptr) != 0) {
            state.SkipWithError("page 1 was not drawn");
            return;
        }
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
}

}  // namespace

BENCHMARK(OpenAndRender)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Render)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
