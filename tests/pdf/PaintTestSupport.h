// What the tests of images, forms, patterns and shadings share: a page of a
// small PDF file written with pdfgen (so stream filters decode as in a real
// file), interpreted into a graphics list and drawn through the real PDF
// output system into pixels; and a recording output that keeps the images,
// surfaces and fills it is handed.
#pragma once

#include "ContentTestSupport.h"
#include "PDFFileTestSupport.h"

#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLGraphicsList.h"
#include "render/DKBitmapBuffer.h"
#include "render/DPKSkiaOutputSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace painttest {

// Colours of page pixels as the tests read them (ARGB).
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;

// One object of the file: a stream when data is given (stream true).
struct Obj {
    int32_t number;
    std::string dict;  // or the whole body of a plain object
    std::string data;
    bool stream = true;
};

inline Obj Plain(int32_t number, const std::string& body)
{
    return {number, body, {}, false};
}

// A file of the objects (object 1 is the catalogue) whose page content is
// object contents and whose Resources are object resources, interpreted
// as a 100 x 100 page.
class FilePage {
public:
    FilePage(const std::vector<Obj>& objects, int32_t contents, int32_t resources)
        : FilePage(Build(objects), contents, resources)
    {
    }
    // A file given whole.
    FilePage(std::string bytes, int32_t contents, int32_t resources)
        : m_document(std::move(bytes)), m_cache(m_document.Parser())
    {
        CPDFParser* parser = m_document.Parser();
        SLPageSetup setup;
        setup.parser = parser;
        setup.contents = parser->GetObject(contents, 0);
        setup.resources = resources ? parser->GetObject(resources, 0) : CDPKObjectHandle::None();
        const double box[4] = {0, 100, 100, 0};
        std::copy(box, box + 4, setup.box);
        setup.list = &list;
        setup.cache = &m_cache;
        m_result = interpreter.ProcessPage(setup, CSLContentStream::kModeDraw);
    }

    int32_t Result() const { return m_result; }
    CPDFParser* Parser() { return m_document.Parser(); }

    // The page items in every group, in order.
    std::vector<SLGraphicsItem> Items() const
    {
        std::vector<SLGraphicsItem> items;
        for (size_t g = 0; g < list.GetGroupCount(); ++g)
            for (const SLGraphicsItem& item : list.GetGroup(g)->GetItems())
                items.push_back(item);
        return items;
    }

    // Draws the page at size x size pixels (page y up, device y down) on a
    // white background; answers the pixels as 0xAARRGGBB, rows from the top.
    // Through the given output system, or a fresh one.
    std::vector<uint32_t> Render(int32_t size, int32_t flags = 0, CDPKSkiaOutputSystem* system = nullptr)
    {
        std::vector<uint32_t> pixels(size_t(size) * size_t(size), 0xFFFFFFFF);
        __DK_BITMAPBUFFER_DEV target;
        target.lWidth = size;
        target.lHeight = size;
        target.nKind = 1;
        target.lStride = int64_t(size) * 4;
        target.pbyBuffer = reinterpret_cast<uint8_t*>(pixels.data());
        CDPKSkiaOutputSystem fresh;
        CDPKSkiaOutputSystem& output = system ? *system : fresh;
        int32_t rx = 0, ry = 0;
        CRenderCanvas* canvas = output.CreateDeviceCanvas(1, &target, &rx, &ry);
        if (!canvas)
            return {};
        SLDrawContext context;
        context.output = &output;
        context.device = canvas;
        const double s = size / 100.0;
        context.deviceMatrix = {s, 0, 0, -s, 0, double(size)};
        const double view[4] = {0, 0, double(size), double(size)};
        std::copy(view, view + 4, context.viewBox);
        context.renderFlags = flags;
        list.BuildDrawList(true);
        list.DrawPage(context);
        list.ClearDrawList();
        output.ReleaseDeviceCanvas(canvas);
        return pixels;
    }

    // Draws into a recording output, by default with the identity device
    // matrix over a view of 100 x 100 device pixels.
    void Draw(IDPKOutputSystem* output, const SLMatrix& device = {1, 0, 0, 1, 0, 0}, double viewSize = 100)
    {
        SLDrawContext context;
        context.output = output;
        context.deviceMatrix = device;
        const double view[4] = {0, 0, viewSize, viewSize};
        std::copy(view, view + 4, context.viewBox);
        list.BuildDrawList(true);
        list.DrawPage(context);
        list.ClearDrawList();
    }

private:
    static std::string Build(const std::vector<Obj>& objects)
    {
        pdfgen::Builder file;
        file.Object(1, "<< /Type /Catalog >>");
        for (const Obj& o : objects) {
            if (o.stream)
                file.Stream(o.number, o.dict, o.data);
            else
                file.Object(o.number, o.dict);
        }
        file.Trailer("/Root 1 0 R");
        file.XRefTable();
        file.StartXRef();
        return file.Bytes();
    }

    pdfgen::MemoryDocument m_document;
    CSLDocResourceCache m_cache;
    int32_t m_result = 0;

public:
    CSLGraphicsList list;
    CSLContentStream interpreter;
};

inline uint32_t At(const std::vector<uint32_t>& pixels, int32_t size, int32_t x, int32_t y)
{
    return pixels[size_t(y) * size_t(size) + size_t(x)] | 0xFF000000u;
}

// Channel distance of two colours (the largest of red, green, blue).
inline int32_t Distance(uint32_t a, uint32_t b)
{
    int32_t d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    return d;
}

// The images, surfaces and clips a drawing hands over.
class ImageRecorder : public contenttest::RecordingOutput {
public:
    struct Image {
        DKBitmapInfoHeader header;
        std::vector<uint32_t> palette;
        std::vector<uint8_t> data;
        __DK_MATRIX matrix;
        uint32_t color;
        uint32_t rop;
        // Drawn at a device position, already on the device grid.
        bool onGrid = false;
        double at[2] = {0, 0};
    };
    std::vector<Image> images;
    std::vector<std::pair<int32_t, int32_t>> layers;
    std::vector<std::string> composites;
    __DK_BOX clip{0, 0, 100, 100};

    void DrawImageAt(CRenderCanvas*, const DKBitmapInfoHeader* info, const void* data, uint64_t length, double x,
                     double y) override
    {
        DrawImageMaskAt(nullptr, info, data, length, 0, 0xCC0020, x, y);
    }
    void DrawImageMaskAt(CRenderCanvas*, const DKBitmapInfoHeader* info, const void* data, uint64_t length,
                         uint32_t color, uint32_t rop, double x, double y) override
    {
        const __DK_MATRIX at{1, 0, 0, 1, float(x), float(y)};
        DrawImageWithMatrix(nullptr, &at, info, data, length, color, rop, 0);
        images.back().onGrid = true;
        images.back().at[0] = x;
        images.back().at[1] = y;
    }
    void DrawImageWithMatrix(CRenderCanvas*, const __DK_MATRIX* matrix, const DKBitmapInfoHeader* info,
                             const void* data, uint64_t length, uint32_t color, uint32_t rop, int) override
    {
        Image image{*info, {}, {}, *matrix, color, rop};
        if (info->bitCount <= 8) {
            const uint32_t entries = info->colorsUsed ? info->colorsUsed : 1u << info->bitCount;
            const auto* palette = reinterpret_cast<const uint32_t*>(info + 1);
            image.palette.assign(palette, palette + entries);
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        image.data.assign(bytes, bytes + length);
        images.push_back(std::move(image));
    }
    // Surfaces are real images (made by the real output system) unless
    // refuseLayers is set.
    IDKOutputImage* BeginLayer(int32_t width, int32_t height) override
    {
        layers.emplace_back(width, height);
        return refuseLayers ? nullptr : m_real.CreateImage(width, height);
    }
    IDKOutputImage* CreateImage(int32_t width, int32_t height) override
    {
        created.emplace_back(width, height);
        return m_real.CreateImage(width, height);
    }
    bool refuseLayers = false;
    std::vector<std::pair<int32_t, int32_t>> created;
    int GetClipBounds(CRenderCanvas*, __DK_BOX* box) override
    {
        *box = clip;
        return 1;
    }
    // A composite names the blend mode it is drawn with, unless normal.
    void SetBlendMode(int mode) override
    {
        contenttest::RecordingOutput::SetBlendMode(mode);
        m_blendMode = mode;
    }
    void DrawImageAlpha(CRenderCanvas*, IDKOutputImage*, double, double, double) override
    {
        composites.push_back(m_blendMode > 1 ? "alpha " + std::to_string(m_blendMode) : "alpha");
    }
    void DrawImageDarken(CRenderCanvas*, IDKOutputImage*, double, double, double) override
    {
        composites.push_back("darken");
    }

private:
    CDPKSkiaOutputSystem m_real;
    int m_blendMode = 0;
};

}  // namespace painttest
