// Reads arbitrary bytes (one wide character per byte) as the "Widths" and
// the "VMetrics" text of a glyph width table, looks codes up, and writes the
// table back: the written texts must read again to the same maps. A
// mismatch traps.
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The text of the child element `name` in what the table writes, or
// nothing when the element is not written or is empty.
std::wstring WrittenText(CXPLFontWidthTable& table, const std::string& name)
{
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return std::wstring();
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"")));
        EosXMLWriterOptions options;
        options.noDeclaration = 1;
        options.noBOM = 1;
        Require(writer->StartDocument(&options) == 0);
        Require(writer->StartElement(L"WidthTable", nullptr) == 0);
        Require(table.Write(writer.get()) == 0);
        writer->EndElement(L"WidthTable", nullptr);
        writer->EndDocument();
    }
    std::string xml;
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    if (stream->Open(kEosModeRead) == kEosOK && ReadEosStreamToBuffer(stream, &bytes, &length) == kEosOK) {
        xml.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
        delete[] bytes;
    }
    ReleaseEosStream(&stream);
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const size_t start = xml.find(open);
    const size_t end = xml.find(close);
    if (start == std::string::npos || end == std::string::npos)
        return std::wstring();
    return std::wstring(xml.begin() + static_cast<std::ptrdiff_t>(start + open.size()),
                        xml.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::wstring text(data, data + size);
    // The text stops at its first null character, as an element's text does.
    text = text.c_str();

    CXPLFontWidthTable table;
    table.WidthsText = new CUnicodeString(text.c_str());
    table.VMetricsText = new CUnicodeString(text.c_str());
    Require(table.OnElementEnd() == 0);
    for (int64_t code : {int64_t{0}, int64_t{32}, int64_t{0x4E00}, kXPLWidthTableMaxCode}) {
        double advance = 0;
        double originX = 0;
        double originY = 0;
        table.GetAdvance(code, 12);
        table.GetVMetrics(code, &advance, &originX, &originY, 12);
    }

    const std::wstring widths = WrittenText(table, "Widths");
    const std::wstring vertical = WrittenText(table, "VMetrics");
    CXPLFontWidthTable again;
    again.WidthsText = new CUnicodeString(widths.c_str());
    again.VMetricsText = new CUnicodeString(vertical.c_str());
    const auto* firstWidths = table.GetWidths();
    const auto* secondWidths = again.GetWidths();
    // An empty table is written as an empty text, which reads as no table.
    if (firstWidths != nullptr && !firstWidths->Empty())
        Require(secondWidths != nullptr && *firstWidths == *secondWidths);
    const auto* firstVertical = table.GetVerticalMetrics();
    const auto* secondVertical = again.GetVerticalMetrics();
    if (firstVertical != nullptr && !firstVertical->Empty())
        Require(secondVertical != nullptr && *firstVertical == *secondVertical);

    table.ReplaceCode(32, 33);
    return 0;
}
