// Drives both output systems with sequences of drawing calls read from the
// input: the first byte picks the DRUX side's pixel kind, then each
// operation is a byte followed by its numbers; the byte 0xFF ends the DRUX
// side's operations and starts the PDF side's. Numbers may be small
// coordinates, raw doubles (not numbers, infinite, huge, tiny) or one of a
// few hostile constants. Objects are used as the interfaces require
// (layers ended before their images are freed), everything else is
// arbitrary.
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "RenderFuzzSupport.h"
#include "render/CPKOutputSystem.h"
#include "render/DPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

namespace {

// With small coordinates running from -8 to 55.75, calls can land inside this 48 by 40 target,
// across its edges and wholly outside it.
constexpr int kWidth = 48, kHeight = 40;
// The cap applies to each side on its own. A DRUX side that stops at 48 operations hands the next
// byte straight to the PDF side, with no 0xFF between them.
constexpr int kMaxOperations = 48;
// It counts only where the DRUX side expects an operation byte; among an operation's numbers 0xFF
// is ordinary data. The PDF side has no such test, and there 255 % 18 = 3 is a rectangle clip.
constexpr uint8_t kNextSide = 0xFF;

// Both sides draw from one reader, so the PDF side goes on where the DRUX side stopped. Past the
// end every byte reads as 0, which lets an operation cut short by the input still finish with
// defined values; only the operation loops ask Done().
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() {
        uint32_t v = 0;
        // The first byte ends up highest, whatever the machine's byte order. A word cut short
        // keeps the bytes it got on top: a lone last byte 0x80 gives 0x80000000.
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    int32_t Int() { return static_cast<int32_t>(Word()); }
    // The first byte is a tag that picks the form, so a number takes one, two or nine bytes.
    // Changing a tag therefore shifts the meaning of all that follows it in the input.
    double Number() {
        uint8_t k = Byte();
        // Tags below 0xA0 take one more byte in quarter steps: 0x50 gives 80 / 4 - 8 = 12. Once
        // the input has run out, tag and value are both 0, so each further number is -8.
        if (k < 0xA0) return Byte() / 4.0 - 8;
        switch (k) {
        case 0xF0: return NAN;
        case 0xF1: return INFINITY;
        case 0xF2: return -INFINITY;
        case 0xF3: return 1e30;
        case 0xF4: return -1e30;
        case 0xF5: return 1e-30;
        case 0xF6: return 1e9;
        case 0xF7: return 0.0001;
        // This is 2^31, one more than the largest int32_t.
        case 0xF8: return 2147483648.0;
        case 0xF9: return -0.0;
        default: break;
        }
        // The tags left over, 0xA0 to 0xEF and 0xFA to 0xFF, lead here. The tag is not part of the
        // value: the next eight bytes are the double's bit pattern, highest byte first, so any
        // payload, sign or exponent can occur.
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        double v;
        std::memcpy(&v, &bits, sizeof(v));
        return v;
    }
    float Float() { return static_cast<float>(Number()); }
    // `N` numbers, read one after the other. The calls below read their
    // values into locals (or braced lists) before they are made: a call's
    // arguments are evaluated in no fixed order, and an input must mean the
    // same calls whatever the compiler.
    template <size_t N>
    std::array<double, N> Numbers() {
        std::array<double, N> v;
        for (double& x : v) x = Number();
        return v;
    }
    __DK_BOX Box() { return {Number(), Number(), Number(), Number()}; }
    __DK_POS Pos() { return {Number(), Number()}; }
    __DK_MATRIX Matrix() { return {Float(), Float(), Float(), Float(), Float(), Float()}; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A path of up to 8 segments.
template <class System>
IDKOutputPath* MakePath(System& s, Reader& r) {
    // A template because both output systems make their paths through the same call. The caller
    // owns the returned path; the operations below put it into a unique_ptr at once.
    IDKOutputPath* p = s.CreatePath(nullptr);
    // Between 0 and 8 segments, so an empty path is among the results. Nothing makes the first
    // segment a MoveTo: a path may open with a line, a curve or a CloseFigure.
    int n = r.Byte() % 9;
    for (int i = 0; i < n; ++i) {
        switch (r.Byte() % 7) {
        case 0: {
            const auto v = r.Numbers<2>();
            p->MoveTo(v[0], v[1]);
            break;
        }
        case 1: {
            const auto v = r.Numbers<2>();
            p->LineTo(v[0], v[1]);
            break;
        }
        case 2: {
            const __DK_POS points[3] = {r.Pos(), r.Pos(), r.Pos()};
            p->CubicTo(points[0], points[1], points[2]);
            break;
        }
        case 3: {
            const auto v = r.Numbers<4>();
            p->AddEllipse(v[0], v[1], v[2], v[3]);
            break;
        }
        case 4: {
            const auto v = r.Numbers<4>();
            p->AddRect(v[0], v[1], v[2], v[3]);
            break;
        }
        case 5: p->CloseFigure(); break;
        default: {
            __DK_BOX b = r.Box();
            const auto v = r.Numbers<2>();
            p->AddArc(&b, nullptr, v[0], v[1]);
            break;
        }
        }
    }
    return p;
}

// A 24-bit picture and a 1-bit mask as device-independent bitmaps.
struct Pictures {
    // 5 by 4 pixels at 24 bits: 15 bytes a row, padded to a multiple of four, make 16, hence the
    // 16 * 4 bytes filled in below.
    DKBitmapInfoHeader color{40, 5, 4, 1, 24, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> colorData;
    // The palette has to stay directly behind the header, since the drawing calls get only the
    // header's address and a bitmap's colours are looked for right after it. Its two entries match
    // the 2 in the header.
    struct {
        DKBitmapInfoHeader header{40, 5, 4, 1, 1, 0, 0, 0, 0, 2, 0};
        uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    } mask;
    std::vector<uint8_t> maskData;
    Pictures() {
        for (int i = 0; i < 16 * 4; ++i) colorData.push_back(static_cast<uint8_t>(i * 37));
        // Five 1-bit pixels fit in one byte, padded to 4 a row, so four rows take 16 bytes. The
        // cast keeps the low byte of each product: 3 * 0x5B = 273 is stored as 17.
        for (int i = 0; i < 4 * 4; ++i) maskData.push_back(static_cast<uint8_t>(i * 0x5B));
    }
};

// The caller supplies an array of at least four stops, which must outlive the result because
// p.stops points into it. Stop positions come as read: unsorted, repeated, out of range or not
// numbers.
CPKShadingParams Shading(Reader& r, CPKColorStop* stops) {
    CPKShadingParams p{};
    p.mapType = r.Byte() % 4;
    p.mapUnit = r.Number();
    p.extend = r.Byte() % 4;
    // The comma operator evaluates left to right, so these reads keep their order, unlike the
    // arguments of a call.
    p.startX = r.Number(), p.startY = r.Number(), p.endX = r.Number(), p.endY = r.Number();
    // From 0 to 4 stops, the most the callers' arrays hold.
    p.stopCount = r.Byte() % 5;
    for (int i = 0; i < p.stopCount; ++i) stops[i] = {r.Number(), r.Word()};
    p.stops = stops;
    p.eccentricity = r.Number(), p.angle = r.Number();
    p.startRadius = r.Number(), p.endRadius = r.Number();
    return p;
}

// Clips and layers are kept as stacks, so that restores and layer ends pair with the latest save
// or begin. Whatever the operations leave open is closed and freed after the loop, in whatever
// state the input ended.
void DriveDrux(ICPKOutputSystem& s, Reader& r, const Pictures& pics) {
    std::vector<IDKOutputRegion*> clips;
    std::vector<IDKOutputImage*> layers;
    IDKOutputImage* picture = s.CreateImageFromDIB(&pics.color, pics.colorData.data(), pics.colorData.size());
    std::vector<uint8_t> coverage(256);
    for (int op = 0; op < kMaxOperations && !r.Done(); ++op) {
        const uint8_t code = r.Byte();
        if (code == kNextSide) break;
        switch (code % 20) {
        case 0: s.SetRenderFlags(r.Word()); break;
        case 1: s.SetGamma(r.Number()); break;
        case 2: {
            const int mode = r.Byte() % 8;
            const auto v = r.Numbers<4>();
            s.ClipRect(mode, v[0], v[1], v[2], v[3]);
            break;
        }
        case 3: {
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            s.ClipPath(p.get(), r.Byte() % 8);
            break;
        }
        // Each saved clip is given back once: a restored one leaves the list in the next case, and
        // those never restored go to FreeClip at the end.
        case 4: clips.push_back(s.SaveClip()); break;
        case 5:
            if (!clips.empty()) {
                s.RestoreClip(clips.back());
                clips.pop_back();
            }
            break;
        case 6: {
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            s.GetBrush()->SetColor(r.Word());
            s.FillPath(p.get());
            break;
        }
        case 7: {
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            IDKOutputPen* pen = s.GetPen();
            pen->SetWidth(r.Number());
            pen->SetStartCap(r.Byte());
            pen->SetLineJoin(r.Byte());
            pen->SetMiterLimit(r.Number());
            const double dashes[2] = {r.Number(), r.Number()};
            pen->SetDashPattern(dashes, 2, r.Number());
            pen->SetDashStyle(r.Byte() % 4);
            s.StrokePath(p.get());
            break;
        }
        case 8: {
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            // Read ahead of the call because the last argument reads from the input too; with both
            // reads inside the call their order would be open.
            const int fill = r.Byte() & 1;
            s.DrawPath(p.get(), fill, r.Byte() & 1);
            break;
        }
        case 9: {
            // The remainder keeps the sign, so sizes run from -511 to 511, zero and negative ones
            // included: -1000 gives -488.
            const int32_t size[2] = {r.Int() % 512, r.Int() % 512};
            // Only a layer that was really begun is pushed, which keeps the number of EndLayer
            // calls equal to the number of open layers.
            if (IDKOutputImage* layer = s.BeginLayer(size[0], size[1])) layers.push_back(layer);
            break;
        }
        case 10:
            if (!layers.empty()) {
                // The layer ends first, so that its image is drawn onto what lies beneath it and
                // not into itself. With no layer open the operation reads nothing, and the next
                // byte is again an operation.
                s.EndLayer();
                __DK_BOX box = r.Box();
                s.DrawImage(layers.back(), &box, nullptr, r.Number());
                s.ReleaseObject(layers.back());
                layers.pop_back();
            }
            break;
        case 11: {
            __DK_BOX box = r.Box();
            __DK_MATRIX m = r.Matrix();
            const bool turned = (r.Byte() & 1) != 0;
            // The matrix is read even when it is not passed on, so the flag does not change where
            // the next operation starts in the input.
            s.DrawImage(picture, &box, turned ? &m : nullptr, r.Number());
            break;
        }
        case 12: {
            __DK_POS at = r.Pos();
            s.DrawImageAt(picture, &at, nullptr, r.Number());
            break;
        }
        case 13:
            if (picture) {
                const auto v = r.Numbers<2>();
                s.BlendBackdropIntoImage(picture, v[0], v[1]);
            }
            break;
        case 14: {
            // The three are initialised one after the other, in this order. At most 16 by 14
            // pixels, 224 bytes at one byte a pixel, so the 256 bytes of coverage suffice.
            int mode = r.Byte() % 4, w = r.Byte() % 17, h = r.Byte() % 15;
            // Takes all 256 bytes whatever the glyph's size, zeros once the input has run out, so
            // no coverage is left over from an earlier glyph.
            for (uint8_t& c : coverage) c = r.Byte();
            CPKGlyphBitmap glyph{mode, w, h, w, coverage.data()};
            const auto v = r.Numbers<2>();
            s.DrawGlyph(&glyph, v[0], v[1]);
            break;
        }
        case 15: {
            CPKColorStop stops[4];
            CPKShadingParams p = Shading(r, stops);
            s.FillAxialShading(&p);
            break;
        }
        case 16: {
            CPKColorStop stops[4];
            CPKShadingParams p = Shading(r, stops);
            s.FillRadialShading(&p);
            break;
        }
        case 17: {
            // A braced list is evaluated left to right, so each corner reads its two numbers and
            // then its word.
            CPKShadingTriangle t{{{r.Number(), r.Number(), r.Word()},
                                  {r.Number(), r.Number(), r.Word()},
                                  {r.Number(), r.Number(), r.Word()}}};
            s.FillTriangleShading(&t);
            break;
        }
        case 18: {
            __DK_POS origin = r.Pos();
            __DK_BOX area = r.Box();
            __DK_MATRIX m = r.Matrix();
            const int tiling = r.Byte() % 5;
            const auto v = r.Numbers<2>();
            s.FillImagePattern(picture, &origin, &area, tiling, &m, v[0], v[1]);
            break;
        }
        default: s.GetClipBounds(); break;
        }
    }
    // Innermost layer first, and each is ended before its image is released. The list empties
    // here, so nothing is released twice.
    while (!layers.empty()) {
        s.EndLayer();
        s.ReleaseObject(layers.back());
        layers.pop_back();
    }
    for (IDKOutputRegion* c : clips) s.FreeClip(c);
    s.ReleaseObject(picture);
}

// Follows the pattern of DriveDrux, but calls name the canvas they draw on, and objects made here
// are deleted, by unique_ptr or by hand, instead of going through ReleaseObject.
void DrivePdf(IDPKOutputSystem& s, CRenderCanvas* canvas, Reader& r, const Pictures& pics) {
    std::vector<IDKOutputImage*> layers;
    std::vector<int> saves;
    std::unique_ptr<IDKOutputImage> image(s.CreateImageFromDIB(&pics.color, pics.colorData.data(), pics.colorData.size()));
    std::unique_ptr<IDKOutputPen> pen(s.CreatePen());
    std::vector<uint8_t> coverage(256);
    const auto* mask = &pics.mask.header;
    for (int op = 0; op < kMaxOperations && !r.Done(); ++op) {
        switch (r.Byte() % 18) {
        case 0: s.SetBlendMode(r.Byte() % 16); break;
        case 1: saves.push_back(s.SaveCanvas(canvas)); break;
        case 2:
            if (!saves.empty()) {
                // Saves are undone latest first. Those still open when the loop ends are not
                // restored; the caller releases the canvas right after this function returns.
                s.RestoreCanvas(canvas, saves.back(), 0, 0);
                saves.pop_back();
            }
            break;
        case 3: {
            __DK_BOX box = r.Box();
            s.ClipRect(canvas, &box, r.Byte() % 8);
            break;
        }
        case 4: {
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            const int mode = r.Byte() % 8;
            s.ClipPath(canvas, p.get(), mode, r.Byte() % 3);
            break;
        }
        case 5: {
            int32_t counts[3];
            int total = 0;
            for (int32_t& c : counts) {
                // Counts run from -1 to 4, so empty and negative polygons occur. Only positive
                // ones add points: 4, -1 and 2 make a total of 6, that is 12 doubles, while the
                // call still names three polygons.
                c = int32_t(r.Byte() % 6) - 1;
                total += c > 0 ? c : 0;
            }
            std::vector<double> points(size_t(total) * 2);
            for (double& v : points) v = r.Number();
            s.ClipPolygons(canvas, points.data(), counts, 3, r.Byte() % 3);
            break;
        }
        case 6: {
            std::unique_ptr<IDKOutputBrush> brush(s.CreateSolidBrush(r.Word()));
            __DK_BOX box = r.Box();
            const int rule = r.Byte() % 3;
            s.FillRect(canvas, brush.get(), &box, rule, r.Byte() % 8);
            break;
        }
        case 7: {
            // Declared outside the inner switch because the brush must last until FillPath. The
            // image that some brushes are made from is declared before the loop and outlives them.
            std::unique_ptr<IDKOutputBrush> brush;
            switch (r.Byte() % 4) {
            case 0: brush.reset(s.CreateSolidBrush(r.Word())); break;
            case 1: {
                const auto v = r.Numbers<4>();
                brush.reset(s.CreateImageBrush(image.get(), v[0], v[1], v[2], v[3]));
                break;
            }
            case 2: {
                __DK_MATRIX m = r.Matrix();
                brush.reset(s.CreatePatternBrush(image.get(), 0, &m));
                break;
            }
            default: {
                __DK_POS a = r.Pos(), b = r.Pos();
                const uint32_t colors[2] = {r.Word(), r.Word()};
                brush.reset(s.CreateGradientBrush(&a, &b, colors[0], colors[1]));
                break;
            }
            }
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            // The braced list fixes the order of the two reads; the colour word is then the only
            // read left inside the call.
            const int modes[2] = {r.Byte() % 3, r.Byte() % 8};
            s.FillPath(canvas, brush.get(), p.get(), modes[0], modes[1], r.Word());
            break;
        }
        case 8: {
            pen->SetWidth(r.Number());
            pen->SetColor(r.Word());
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            s.StrokePath(canvas, pen.get(), p.get(), r.Byte() % 8);
            __DK_BOX box = r.Box();
            s.StrokeRect(canvas, pen.get(), &box, r.Byte() % 8);
            break;
        }
        case 9: {
            std::unique_ptr<IDKOutputBrush> brush(s.CreateSolidBrush(r.Word()));
            std::unique_ptr<IDKOutputPath> p(MakePath(s, r));
            // The one pen serves the whole run. Only its width is set here, so its colour is the
            // one the latest stroke operation gave it, or the one it was created with.
            pen->SetWidth(r.Number());
            s.FillStrokeWithBrush(canvas, brush.get(), pen.get(), p.get(), 0, r.Byte() % 8);
            break;
        }
        case 10: {
            // Read before the form is chosen, so all four share it: two take it as a rectangle,
            // the others use its corners as plain coordinates.
            __DK_BOX box = r.Box();
            const uint64_t n = pics.colorData.size();
            switch (r.Byte() % 4) {
            case 0: {
                const auto v = r.Numbers<4>();
                s.DrawImageRect(canvas, &box, &pics.color, pics.colorData.data(), n, v[0], v[1], v[2], v[3]);
                break;
            }
            case 1: {
                const uint32_t keys[2] = {r.Word(), r.Word()};
                const auto v = r.Numbers<4>();
                s.DrawKeyedImageRect(canvas, keys[0], keys[1], &box, &pics.color, pics.colorData.data(), n, v[0],
                                     v[1], v[2], v[3]);
                break;
            }
            case 2: {
                const uint32_t keys[2] = {r.Word(), r.Word()};
                const auto v = r.Numbers<4>();
                s.DrawKeyedImagePixels(canvas, keys[0], keys[1], &pics.color, pics.colorData.data(), n, box.x0,
                                       box.y0, box.x1, box.y1, v[0], v[1], v[2], v[3]);
                break;
            }
            default: s.DrawImageAt(canvas, &pics.color, pics.colorData.data(), n, box.x0, box.y0); break;
            }
            break;
        }
        case 11: {
            // Read for both branches, though only the first can use it.
            __DK_MATRIX m = r.Matrix();
            uint32_t rop = (r.Byte() & 1) ? IDPKOutputSystem::kRopStencil : 0xCC0020;
            if (r.Byte() & 1) {
                const bool turned = (r.Byte() & 1) != 0;
                const uint32_t color = r.Word();
                s.DrawImageWithMatrix(canvas, turned ? &m : nullptr, mask, pics.maskData.data(),
                                      pics.maskData.size(), color, rop, r.Byte() & 1);
            } else {
                const uint32_t color = r.Word();
                const auto v = r.Numbers<2>();
                s.DrawImageMaskAt(canvas, mask, pics.maskData.data(), pics.maskData.size(), color, rop, v[0], v[1]);
            }
            break;
        }
        case 12: {
            const auto v = r.Numbers<4>();
            s.DrawImageWithStencil(canvas, &pics.color, pics.colorData.data(), pics.colorData.size(), mask,
                                   pics.maskData.data(), pics.maskData.size(), v[0], v[1], v[2], v[3]);
            break;
        }
        case 13:
            if (r.Byte() & 1) {
                const auto v = r.Numbers<3>();
                s.DrawImageAlpha(canvas, image.get(), v[0], v[1], v[2]);
            } else {
                const auto v = r.Numbers<3>();
                s.DrawImageDarken(canvas, image.get(), v[0], v[1], v[2]);
            }
            break;
        case 14: {
            int w = r.Byte() % 17, h = r.Byte() % 15;
            for (uint8_t& c : coverage) c = r.Byte();
            CPKGlyphBitmap glyph{0, w, h, w, coverage.data()};
            const auto v = r.Numbers<2>();
            s.DrawGlyphMask(canvas, &glyph, v[0], v[1], r.Word());
            break;
        }
        case 15: {
            const int32_t size[2] = {r.Int() % 512, r.Int() % 512};
            // As on the DRUX side, a layer that could not be begun is not pushed, and no EndLayer
            // follows for it.
            if (IDKOutputImage* layer = s.BeginLayer(size[0], size[1])) layers.push_back(layer);
            break;
        }
        case 16:
            if (!layers.empty()) {
                const int32_t offset[2] = {r.Int(), r.Int()};
                // The offset goes to the layer while it is still open, and takes the full range of
                // int32_t, unlike the layer's size. Only then is the layer ended, drawn and
                // deleted, in that order.
                s.OffsetLayer(canvas, offset[0], offset[1]);
                s.EndLayer();
                const auto v = r.Numbers<3>();
                s.DrawImageAlpha(canvas, layers.back(), v[0], v[1], v[2]);
                delete layers.back();
                layers.pop_back();
            }
            break;
        default: {
            __DK_BOX box;
            s.GetClipBounds(canvas, &box);
            s.SetGamma(r.Number());
            break;
        }
        }
    }
    // Layers left open are ended and deleted innermost first, before the image and the pen go at
    // the function's return.
    while (!layers.empty()) {
        s.EndLayer();
        delete layers.back();
        layers.pop_back();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    renderfuzz::LimitForFuzzing();
    // Built once and shared by all inputs, so it is const: an input that could alter the pictures
    // would change what later inputs draw.
    static const Pictures pics;
    Reader r(data, size);
    const int kind = 1 + r.Byte() % 3;
    // Sized for four bytes a pixel, 48 * 40 * 4 = 7,680 bytes, the most any kind needs here. Kind
    // 2, at one byte a pixel, uses the first 1,920.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV target;
    target.lWidth = kWidth;
    target.lHeight = kHeight;
    target.nKind = kind;
    target.lStride = kind == 2 ? kWidth : kWidth * 4;
    target.pbyBuffer = pixels.data();

    ICPKOutputSystem* drux = nullptr;
    // If creation or the device fails, the DRUX side reads nothing, and the PDF side's operations
    // start at the input's second byte.
    if (CreateOutputSystem(1, &target, &drux) == 0 && drux->BeginDevice(1, &target, 0, nullptr, nullptr)) {
        DriveDrux(*drux, r, pics);
    }
    // Deleted before the PDF side draws, as both write to the same pixels. Deleting null does
    // nothing, so a failed creation needs no case of its own.
    delete drux;

    // The buffer is not cleared: the PDF side draws over what the DRUX side left. Kind and row
    // length must be set again, since the first byte may have chosen a one-byte kind with rows of
    // 48 bytes.
    target.nKind = kDKPixelKindARGB32;
    target.lStride = kWidth * 4;
    std::unique_ptr<IDPKOutputSystem> pdf(CreateDPKOutputSystem(1));
    int32_t rx = 0, ry = 0;
    CRenderCanvas* canvas = pdf->CreateDeviceCanvas(1, &target, &rx, &ry);
    DrivePdf(*pdf, canvas, r, pics);
    // The canvas is released while its system still exists; the unique_ptr destroys the system at
    // the return, and the pixel buffer, declared earlier, goes after it.
    pdf->ReleaseDeviceCanvas(canvas);
    return 0;
}
