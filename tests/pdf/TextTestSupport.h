// What the text operator and text object tests share: fonts as resource
// text (standard fonts measured from their built-in widths, composite
// fonts with default widths, DejaVu Sans embedded for drawing), a page that
// runs a pass of the interpreter with a font engine, and a recording output
// that also logs glyph images and bitmap masks.
#pragma once

#include "ContentTestSupport.h"

#include "pdf/content/SLText.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFTextDistiller.h"
#include "render/CPKOutputSystem.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include "support/WholeFile.h"

namespace texttest {

// Helvetica as F1, an Identity-H composite font with 1000-unit default
// widths as C1 and an Identity-V one as V1.
constexpr const char* kFonts =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    " /C1 << /Type /Font /Subtype /Type0 /BaseFont /Wide /Encoding /Identity-H /DescendantFonts [<< /Type /Font"
    " /Subtype /CIDFontType2 /BaseFont /Wide /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity)"
    " /Supplement 0 >> /DW 1000 >>] >>"
    " /V1 << /Type /Font /Subtype /Type0 /BaseFont /Tall /Encoding /Identity-V /DescendantFonts [<< /Type /Font"
    " /Subtype /CIDFontType2 /BaseFont /Tall /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity)"
    " /Supplement 0 >> /DW 1000 >>] >> >> >>";

// DejaVu Sans embedded as object 90, shown as D1.
constexpr const char* kEmbeddedFonts =
    "<< /Font << /D1 << /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor << /Type"
    " /FontDescriptor /FontName /DejaVuSans /Flags 32 /Ascent 930 /Descent -240 /FontBBox [0 -240 1000 930]"
    " /FontFile2 90 0 R >> >> >> /ExtGState << /Half << /ca 0.5 >> >> >>";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The distiller's lines in arrival order (before Finish, one per shown
// string) and their characters one after the other.
inline std::vector<const SLTextLine*> Lines(const CPDFTextDistiller& distiller)
{
    std::vector<const SLTextLine*> lines;
    for (const SLTextLine& line : distiller.GetArrivalLines())
        lines.push_back(&line);
    return lines;
}
inline std::wstring Characters(const CPDFTextDistiller& distiller)
{
    std::wstring text;
    for (const SLTextLine& line : distiller.GetArrivalLines())
        for (int32_t code : line.codes)
            text.push_back(static_cast<wchar_t>(code));
    return text;
}

inline std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

// A page whose passes run with a font engine of their own.
class TextPage : public contenttest::Page {
public:
    TextPage() : m_engine(nullptr) { Cache().SetFontEngine(&m_engine); }

    // Keeps DejaVu Sans as object 90; false when the file is missing.
    bool EmbedDejaVu()
    {
        const std::string bytes = ReadFile(kDejaVuSans);
        if (bytes.empty())
            return false;
        Book().Define(90, Book().Stream("<< >>", bytes));
        return true;
    }
    // Runs the content in a text pass (1 into distiller, 2 into stream, 4).
    int32_t RunPass(const std::string& content, const std::string& resources, uint32_t mode,
                    CPDFTextDistiller* distiller = nullptr, CContentTextStream* stream = nullptr)
    {
        SLPageSetup setup;
        setup.parser = Book().Document();
        setup.contents = Book().Stream("<< >>", content);
        setup.resources = Book().Parse(resources);
        const double box[4] = {0, 100, 100, 0};
        std::copy(box, box + 4, setup.box);
        setup.cache = &Cache();
        setup.distiller = distiller;
        setup.textStream = stream;
        CSLContentStream pass;
        return pass.ProcessPage(setup, mode);
    }
    // The text objects of the drawing pass, in order.
    std::vector<std::pair<CSLText*, CSLState*>> Texts() const
    {
        std::vector<std::pair<CSLText*, CSLState*>> texts;
        for (const SLGraphicsItem& item : Items())
            if (item.object->GetType() == kSLGraphicsText)
                texts.emplace_back(static_cast<CSLText*>(item.object), item.state);
        return texts;
    }
    // Draws the list onto a y-down device of 100 x 100 units at scale.
    void DrawDown(IDPKOutputSystem* output, int32_t flags = 0, double scale = 1, int32_t direct = 0,
                  void* request = nullptr)
    {
        SLDrawContext context;
        context.output = output;
        context.renderFlags = flags;
        context.deviceMatrix = {scale, 0, 0, -scale, 0, 100 * scale};
        const double view[4] = {0, 0, 100 * scale, 100 * scale};
        std::copy(view, view + 4, context.viewBox);
        context.direct = direct;
        context.requestContext = request;
        list.BuildDrawList(true);
        list.DrawPage(context);
        list.ClearDrawList();
    }
    CDPKFontEngine& Engine() { return m_engine; }

private:
    CDPKFontEngine m_engine;
};

// The recording output with glyph images and masks in its log.
class GlyphOutput : public contenttest::RecordingOutput {
public:
    void DrawGlyphMask(CRenderCanvas*, const CPKGlyphBitmap* glyph, double, double, uint32_t color) override
    {
        log.push_back("glyph " + Hex(color) + (glyph && glyph->width > 0 ? "" : " empty"));
    }
    void DrawImageMaskAt(CRenderCanvas*, const DKBitmapInfoHeader* info, const void* data, uint64_t length,
                         uint32_t color, uint32_t rop, double, double) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        log.push_back("mask " + Hex(color) + " " + Hex(rop) + " " + std::to_string(info->width) + "x" +
                      std::to_string(info->height) + " " + (length > 0 ? Hex(bytes[0]) : "-"));
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& line : log)
            n += line.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    std::string First(const std::string& prefix) const
    {
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                return line;
        return "";
    }

private:
    static std::string Hex(uint32_t v)
    {
        char buffer[16];
        *std::to_chars(buffer, buffer + 15, v, 16).ptr = 0;
        return buffer;
    }
};

}  // namespace texttest
