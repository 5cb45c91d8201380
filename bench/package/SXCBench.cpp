// Encoding a generated 10 MiB document into binary XML and decoding it back
// (to XML text and to SAX events), beside expat's parse of the same document
// as text, apart and alternating in one benchmark. Every figure is given per
// byte of the XML text.
#include "BsgSchema.h"
#include "foundation/EosStream.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCWriter.h"
#include "package/sxc/SXCZip.h"
#include "package/xml/SAXReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Declares what the Fixture constructor may write: only Line is mixed, holding text with any
// number of Em and Link, and bold is the one attribute that may be left out. A change to the
// generated markup needs a matching change here.
const char kSchema[] =
    "element Book {\n"
    "  attribute id required\n"
    "  element Page max=* {\n"
    "    attribute number type=int required\n"
    "    attribute width type=double required\n"
    "    attribute height type=double required\n"
    "    element Line max=* mixed {\n"
    "      attribute x type=double required\n"
    "      attribute y type=double required\n"
    "      attribute bold type=bool\n"
    "      choice min=0 max=* { element Em  element Link { attribute href required } }\n"
    "    }\n"
    "  }\n"
    "}\n"
    "root Book\n";

// 10,485,760 bytes. The generator tests the size only between pages, so the finished text runs
// past this by up to one page and the closing tag.
constexpr size_t kDocumentSize = size_t(10) << 20;

// Counts events, as a light content handler would.
class Counter : public CEosXMLSAXContentHandler {
public:
    int StartElement(const wchar_t*) override
    {
        ++events;
        return 0;
    }
    int Characters(const XMLSAXValue&) override
    {
        ++events;
        return 0;
    }
    int Attribute(const wchar_t*, const XMLSAXValue&) override
    {
        ++events;
        return 0;
    }
    // Start tags, character runs and attributes go into one sum. End tags are not counted, as the
    // class overrides no callback for them.
    long events = 0;
};

// An engine memory stream wrapped as a codec stream.
class Memory {
public:
    Memory()
    {
        // The stream has to exist before the adapter, which is built around this raw pointer.
        CreateEosStream(&m_inner, kEosKindDynamicMemory, nullptr, kEosModeUpdateNew);
        m_adapter = std::make_unique<CEosStream2SXCLibStream>(m_inner);
    }
    ~Memory()
    {
        // The adapter wraps m_inner, so it goes first. Left to the automatic destruction of
        // members, it would go only after this body had released the stream.
        m_adapter.reset();
        ReleaseEosStream(&m_inner);
    }
    CSXCLibStream* get() { return m_adapter.get(); }
    // Used to fill a stream and rewind it before the codec reads the same bytes through get().
    IEosStream* inner() { return m_inner; }

private:
    IEosStream* m_inner = nullptr;
    std::unique_ptr<CEosStream2SXCLibStream> m_adapter;
};

// Holds the XML text, its encoded form and a codec with the schema loaded. The benchmarks share
// them, and test ok before they touch the rest.
struct Fixture {
    std::string xml;
    std::string sxc;
    std::unique_ptr<CSXCCodec> codec;
    bool ok = false;

    static Fixture& Get()
    {
        // Built by whichever benchmark asks first. They call Get() ahead of their timing loops, so
        // generating the document is not measured.
        static Fixture fixture;
        return fixture;
    }

private:
    // Works in three steps, each needing the one before: load the schema into the codec, generate
    // the text, encode it once. A failure returns early and leaves ok false, possibly with codec
    // still null.
    Fixture()
    {
        BsgSchema schema;
        if (!BsgParse(kSchema, schema, nullptr))
            return;
        // The codec loads the schema from a stream of bytes, so the parsed text is first written
        // out in that form.
        const std::string bytes = BsgWrite(schema);
        Memory schemaStream;
        schemaStream.inner()->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing leaves the position at the end; without the rewind the codec would start reading
        // there.
        schemaStream.inner()->Rewind();
        codec = std::make_unique<CSXCCodec>();
        if (!codec->LoadSchemaStream(schemaStream.get()))
            return;

        // Fifteen words, matching the r % 15 that indexes them below. None holds a character that
        // XML would need escaped.
        static const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy",
                                             "dog", "while", "reading", "an", "electronic", "book", "page"};
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Book id=\"bench\">";
        // The fixed seed gives the same document on each run, which keeps results comparable
        // between runs.
        unsigned seed = 7;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 30, a number from 0 to 32767. The low bits of such a generator
            // repeat after short periods and would make poor choices.
            return (seed >> 16) & 0x7FFF;
        };
        for (int page = 1; xml.size() < kDocumentSize; ++page) {
            xml += "<Page number=\"" + std::to_string(page) + "\" width=\"595.5\" height=\"842\">";
            for (int line = 0; line < 40; ++line) {
                // The y values go from 60.25 to 762.25 (60 + 39 * 18), inside the page height of
                // 842.
                xml += "<Line x=\"72\" y=\"" + std::to_string(60 + line * 18) + ".25\"";
                if (next() % 5 == 0)
                    xml += " bold=\"true\"";
                xml += ">";
                for (int w = 0; w < 10; ++w) {
                    // One number picks both the form and the word. 46 divides by 23 and gives Em
                    // around "quick" (46 % 15 = 1); 62 divides by 31 and gives a Link to #p62; 47
                    // divides by neither and gives plain "brown". A multiple of both, such as 713,
                    // becomes Em because that test comes first.
                    const unsigned r = next();
                    if (r % 23 == 0)
                        xml += "<Em>" + std::string(kWords[r % 15]) + "</Em> ";
                    else if (r % 31 == 0)
                        xml += "<Link href=\"#p" + std::to_string(r % 500) + "\">link</Link> ";
                    else
                        xml += std::string(kWords[r % 15]) + " ";
                }
                xml += "</Line>";
            }
            xml += "</Page>";
        }
        xml += "</Book>";

        CSXCZipBuffer* encoded = nullptr;
        if (!codec->CompressBuffer(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int64_t>(xml.size()),
                                   &encoded))
            return;
        // The caller owns the buffer CompressBuffer hands out; from here it is freed on leaving
        // the constructor.
        std::unique_ptr<CSXCZipBuffer> owner(encoded);
        // CopyOut writes into bytes that must already exist, hence the resize first.
        sxc.resize(static_cast<size_t>(encoded->Size()));
        encoded->CopyOut(sxc.data(), encoded->Size());
        ok = true;
    }
};

void Report(benchmark::State& state, const Fixture& f)
{
    // The XML size is used for decoding as well, not the smaller or larger encoded size, so the
    // rates of all callers can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.xml.size()));
    state.counters["xml_bytes"] = static_cast<double>(f.xml.size());
    state.counters["sxc_bytes"] = static_cast<double>(f.sxc.size());
}

void BM_SXCEncode(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.ok) {
        // SkipWithError records the failure but does not leave the function, hence the return.
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        CSXCZipBuffer* encoded = nullptr;
        const bool done = f.codec->CompressBuffer(reinterpret_cast<const uint8_t*>(f.xml.data()),
                                                  static_cast<int64_t>(f.xml.size()), &encoded);
        // Freed inside the loop, so the time includes releasing the result. Deleting a null
        // pointer does nothing.
        delete encoded;
        if (!done)
            state.SkipWithError("encode");
    }
    Report(state, f);
}

void BM_SXCDecodeToText(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        // Streams are made anew in each iteration, so filling the input is timed along with the
        // decoding, and the output starts empty instead of growing from pass to pass.
        Memory input;
        input.inner()->Write(f.sxc.data(), static_cast<int64_t>(f.sxc.size()));
        input.inner()->Rewind();
        Memory output;
        CTextStreamXMLWriter writer(output.get());
        if (!f.codec->Decompress(input.get(), &writer))
            state.SkipWithError("decode");
    }
    Report(state, f);
}

void BM_SXCDecodeToSAX(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        Memory input;
        input.inner()->Write(f.sxc.data(), static_cast<int64_t>(f.sxc.size()));
        input.inner()->Rewind();
        Counter counter;
        // Decodes the same bytes as the text benchmark but passes events to the counter, so no
        // output text is stored.
        CSAXEventXMLWriter writer;
        writer.SetContentHandler(&counter);
        if (!f.codec->Decompress(input.get(), &writer))
            state.SkipWithError("decode");
        benchmark::DoNotOptimize(counter.events);
    }
    Report(state, f);
}

void BM_ExpatParseText(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    for (auto _ : state) {
        // The same handler type as in the SAX decoding, so both pay the same cost per event.
        Counter counter;
        CExpatSAXReader reader;
        reader.SetContentHandler(&counter);
        if (reader.ParseBuffer(reinterpret_cast<const uint8_t*>(f.xml.data()), static_cast<uint32_t>(f.xml.size())) != 0)
            state.SkipWithError("parse");
        benchmark::DoNotOptimize(counter.events);
    }
    Report(state, f);
}

// The encoding and expat's parse of the same text, one after the other in
// each iteration, so that both see the same load of a shared machine;
// "x expat" is the parse's time over the encoding's (1 would be as fast as
// the parse).
void BM_SXCRatioToExpat(benchmark::State& state)
{
    Fixture& f = Fixture::Get();
    if (!f.ok) {
        state.SkipWithError("fixture");
        return;
    }
    double ours = 0, expat = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CSXCZipBuffer* encoded = nullptr;
        const bool done = f.codec->CompressBuffer(reinterpret_cast<const uint8_t*>(f.xml.data()),
                                                  static_cast<int64_t>(f.xml.size()), &encoded);
        // Freed before t1 is taken, so the release counts towards the encoding.
        delete encoded;
        const auto t1 = std::chrono::steady_clock::now();
        Counter counter;
        CExpatSAXReader reader;
        reader.SetContentHandler(&counter);
        const bool parsed = reader.ParseBuffer(reinterpret_cast<const uint8_t*>(f.xml.data()),
                                               static_cast<uint32_t>(f.xml.size())) == 0;
        benchmark::DoNotOptimize(counter.events);
        const auto t2 = std::chrono::steady_clock::now();
        // Tested after t2, which keeps the check out of both times. A failed iteration adds to
        // neither sum.
        if (!done || !parsed) {
            state.SkipWithError("encode or parse");
            return;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        expat += std::chrono::duration<double>(t2 - t1).count();
    }
    // Divides the summed times, not an average of ratios: 30 ms of parsing against 60 ms of
    // encoding gives 0.5. The test avoids a division by zero.
    state.counters["x expat"] = ours > 0 ? expat / ours : 0;
}

BENCHMARK(BM_SXCEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SXCDecodeToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SXCDecodeToSAX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SXCRatioToExpat)->Unit(benchmark::kMillisecond);

}  // namespace
