// A page of 200 animated references (each moved along its own offset, every
// fourth also changing its fill colour, every tenth moved along a path)
// drawn as a player draws it at 60 moments of its animation, against the
// same page drawn 60 times as still content without a time-line state, in
// one run: "x_still" is how many times the still drawing the animated one
// takes.
#include "DruxGen.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kAnimatedRefs = 200;
constexpr int kMoments = 60;

std::string AnimatedBookText()
{
    std::string text = "version 1.3\nsubset DRUX_Full\ndocument\nunit 1\nmaxid 5000\npage 1001|Pages/Page_1.xml\n"
                       "pagepart Doc_1/Pages/Page_1.xml\npageres Res.xml\nlayer Body\nblock 10\n";
    for (int i = 0; i < kAnimatedRefs; ++i) {
        const int x = (i % 20) * 9;
        const int y = (i / 20) * 9;
        text += "object " + std::to_string(100 + i) + "|201|1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) +
                "|" + std::to_string(i % 4 == 0 ? 212 : 211) + "\n";
    }
    text += "endblock\ntimeline main|50\n";
    for (int i = 0; i < kAnimatedRefs; ++i) {
        text += "animation [" + std::to_string(100 + i) + "]|" + (i == 0 ? "Click" : "Parallel") + "\n";
        text += "anim simple|From=0 0|To=20 10|Duration=1|RepeatCount=2|AttributeName=_Offset\n";
        if (i % 4 == 0)
            text += "anim color|From=[R #0 #0 #FF]|To=[R #0 #FF #0]|End=2|AttributeName=FillColor\n";
        if (i % 10 == 0)
            text += "anim motion|Path=S 0 0 L 40 0 L 40 40|RotateType=Auto|End=2\n";
    }
    text += "resource Doc_1/Pages/Res.xml|.\n"
            "resunit ColorSpaces|<ColorSpace ID=\"200\" Type=\"RGB\" BitsPerComponent=\"8\"/>\n"
            "resunit Paths|<Path ID=\"201\" Fill=\"true\" Stroke=\"false\"><AbbreviatedData>R 0 0 6 6"
            "</AbbreviatedData></Path>\n"
            "resunit DrawParams|<DrawParam ID=\"211\"><ColorSpace>200</ColorSpace><FillColor Value=\"[R #FF #0 #0]\"/>"
            "</DrawParam>\n"
            "resunit DrawParams|<DrawParam ID=\"212\"><ColorSpace>200</ColorSpace><FillColor Value=\"[R #0 #0 #FF]\"/>"
            "</DrawParam>\n";
    return text;
}

const druxgen::Bytes& AnimatedBookBytes()
{
    static const druxgen::Bytes bytes = [] {
        druxgen::Bytes out;
        std::vector<druxgen::Book> states;
        if (druxgen::Parse(AnimatedBookText(), states).empty())
            druxgen::WriteBytes(states, out);
        return out;
    }();
    return bytes;
}

// The animated book opened from memory, closed at the end.
class OpenAnimatedBook {
public:
    OpenAnimatedBook() : m_callback(AnimatedBookBytes(), true)
    {
        if (DruxKitCreateFile(&m_file) == 0 && m_file != nullptr && m_file->OpenFileOP(&m_callback, 0) == 0)
            m_file->OpenDoc(&Document, 0, nullptr);
    }
    ~OpenAnimatedBook() { DruxKitReleaseFile(m_file); }
    OpenAnimatedBook(const OpenAnimatedBook&) = delete;
    OpenAnimatedBook& operator=(const OpenAnimatedBook&) = delete;

    IXEKDoc* Document = nullptr;

private:
    druxgen::MemoryFileOp m_callback;
    IXEKDRUXFile* m_file = nullptr;
};

// Seconds for the 60 drawings, animated or still.
double DrawMoments(IXEKDoc* document, bool animated, bool* ok)
{
    const auto start = std::chrono::steady_clock::now();
    for (int moment = 0; moment < kMoments; ++moment) {
        lectrarender::RenderOptions options;
        options.Animated = animated;
        options.Time = moment * 1000.0 / 30;
        lectrarender::PageBitmap bitmap;
        if (lectrarender::RenderDocumentPage(document, options, &bitmap, nullptr) != 0)
            *ok = false;
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AnimatedPageMoments(benchmark::State& state)
{
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    OpenAnimatedBook book;
    if (book.Document == nullptr) {
        state.SkipWithError("the animated book did not open");
        return;
    }
    // A moment that looks like the still page would mean the nodes were
    // never built or applied, and the ratio would measure nothing.
    lectrarender::RenderOptions moment;
    moment.Animated = true;
    moment.Time = 500;
    lectrarender::PageBitmap movedBitmap;
    lectrarender::PageBitmap stillBitmap;
    if (lectrarender::RenderDocumentPage(book.Document, moment, &movedBitmap, nullptr) != 0 ||
        lectrarender::RenderDocumentPage(book.Document, {}, &stillBitmap, nullptr) != 0 ||
        movedBitmap.pixels == stillBitmap.pixels) {
        state.SkipWithError("the animated moment was not drawn or looks like the still page");
        return;
    }
    double animated = 0;
    double still = 0;
    bool ok = true;
    for (auto _ : state) {
        animated += DrawMoments(book.Document, true, &ok);
        state.PauseTiming();
        still += DrawMoments(book.Document, false, &ok);
        state.ResumeTiming();
    }
    if (!ok) {
        state.SkipWithError("a moment was not drawn");
        return;
    }
    state.counters["moments"] = kMoments;
    state.counters["references"] = kAnimatedRefs;
    if (still > 0)
        state.counters["x_still"] = animated / still;
}
BENCHMARK(BM_AnimatedPageMoments)->Unit(benchmark::kMillisecond);

}  // namespace
