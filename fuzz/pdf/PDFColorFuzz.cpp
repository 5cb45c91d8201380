// Drives the colour machinery of the PDF content layer over arbitrary bytes.
// The first byte chooses:
//  - even: the rest is a calculator program, compiled and evaluated at a few
//    inputs;
//  - odd: the rest is PDF object text ("n g obj ... endobj" objects are kept
//    in a document, their streams over the bytes between "stream" and
//    "endstream"); every object becomes a colour space (converted to gray,
//    RGB and CMYK, copied, and given image colour maps that convert every
//    sample value) and a function (evaluated at a few inputs).
#include "../../tests/pdf/PDFTestSupport.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/PDFPostScriptFunction.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLImageColorMap.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Eight values given, the rest of a colour's components 0.
const double kInputs[][kSLColorMaxComps] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {0.5, 0.25, 0.75, 0.1, 0.9, 0.3, 0.6, 0.4},
    {-3, 7, 1e9, -1e9, 255, 2, 0.999, 100},
    {NAN, INFINITY, -INFINITY, 0.5, NAN, 0, 1, 0},
};

void CheckFinite(const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            __builtin_trap();
}

void Evaluate(const CPDFFunction& function)
{
    for (const auto& in : kInputs) {
        double out[kSLFunctionMaxValues];
        function.Transform(in, out);
        CheckFinite(out, std::min<int>(function.GetOutputCount(), kSLFunctionMaxValues));
    }
}

void Convert(const CSLColorSpace& space)
{
    for (const auto& in : kInputs) {
        double gray, rgb[3], cmyk[4];
        space.GetGray(in, &gray);
        space.GetRGB(in, rgb, false);
        space.GetRGB(in, rgb, true);
        space.GetCMYK(in, cmyk);
        // Conversions clamp their results into 0..1.
        for (double v : rgb)
            if (!(v >= 0 && v <= 1))
                __builtin_trap();
        uint8_t pixel[4];
        SLRGBToPixel(rgb, pixel);
    }
    double lows[kSLColorMaxComps], spans[kSLColorMaxComps];
    space.GetDefaultRanges(lows, spans, 255);
}

void TryMaps(CSLColorSpace* space, const CDPKObjectHandle& decode)
{
    CSLRenderLock lock;
    for (int bits : {1, 8, 16}) {
        for (const CDPKObjectHandle& d : {CDPKObjectHandle::None(), decode}) {
            CSLImageColorMap* map = CSLImageColorMap::Create(bits, d, space);
            if (!map)
                continue;
            uint8_t samples[8];
            for (int s = 0; s < 256; s += bits == 1 ? 1 : 37) {
                for (uint8_t& b : samples)
                    b = uint8_t(s);
                double rgb[3];
                map->GetRGB(samples, rgb, s & 1);
            }
            map->Release();
        }
    }
}

void Exercise(const CDPKObjectHandle& object)
{
    if (CSLColorSpace* space = CSLColorSpace::Create(object)) {
        space->AddRef();
        Convert(*space);
        CSLColorSpace* copy = space->Clone();
        copy->AddRef();
        Convert(*copy);
        copy->Release();
        TryMaps(space, object);
        space->Release();
    }
    if (std::unique_ptr<CPDFFunction> function{CPDFFunction::Create(object)}) {
        Evaluate(*function);
        std::unique_ptr<CPDFFunction> copy(function->Clone());
        Evaluate(*copy);
    }
}

// Parses the objects of the text; streams get their bytes in memory.
std::vector<CDPKObjectHandle> ParseObjects(const std::string& text, CPDFParser& document)
{
    std::vector<CDPKObjectHandle> objects;
    CPDFLexer* lexer = pdftest::MakeLexer(text, document.GetNameTable());
    {
        CPDFObjectParser parser(&document, lexer);
        CDPKObjectHandle previous[2];
        for (int calls = 0; calls < 2000; ++calls) {
            CDPKObjectHandle object = parser.ParseObject(nullptr, false, 0, 0);
            if (object.IsEnd())
                break;
            int32_t number = -1;
            if (object.IsSeparator(kOLSepObj) && previous[0].GetKind() == kOLKindInteger &&
                previous[1].GetKind() == kOLKindInteger) {
                number = previous[0].GetInteger();
                object = parser.ParseObject(nullptr, true, number, previous[1].GetInteger());
            }
            if (object.GetKind() == kOLKindStream + 1) {
                auto* stream = static_cast<COLStream*>(object.GetObject());
                const size_t start = size_t(std::max(stream->GetStart(), 0));
                std::string bytes = start < text.size() ? text.substr(start, size_t(std::max(stream->GetLength(), 0))) : "";
                auto* source = pdftest::CMemoryStream::Make(std::move(bytes), stream->GetDict());
                object = COLStream::CreateFromData(&document, number >= 0, std::max(number, 0), 0, source);
                source->Release();
            }
            // The document's table grows to the number kept: a number beyond
            // what the text could hold objects up to is not kept.
            if (number >= 0 && size_t(number) <= text.size())
                document.CacheObject(number, previous[1].GetInteger(), object);
            objects.push_back(object);
            previous[0] = std::move(previous[1]);
            previous[1] = object;
        }
    }
    lexer->Release();
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const double domain[4] = {0, 1, -10, 10};
        const double range[6] = {-1e6, 1e6, 0, 1, -1, 1};
        CPDFPostScriptFunction function(text.data(), int32_t(text.size()), 2, 3, domain, range);
        if (function.IsOk())
            Evaluate(function);
        return 0;
    }
    CPDFParser document;
    for (const CDPKObjectHandle& object : ParseObjects(text, document))
        Exercise(object);
    SLReleaseColorCaches();
    return 0;
}
