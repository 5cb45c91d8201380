// Drawing: colours (plain or an image pattern), immutable images in 32-bit
// premultiplied ARGB, bitmap contexts, the drawing context `Gc` (paths,
// arc-to, clips, dashes, blend modes, gradients, images, text), fonts and text
// layout. Contexts are y-down, in points; a context over a caller's buffer
// may be y-up. Images may cross threads; contexts belong to one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Geometry.h"
#include "core/Value.h"

namespace plat {

class Image;

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    std::shared_ptr<const Image> pattern;  // tiles from the context's origin

    static Color rgba(double r, double g, double b, double a = 1) { return Color{r, g, b, a, nullptr}; }
    static Color white(double w, double a = 1) { return Color{w, w, w, a, nullptr}; }
    static Color clear() { return Color(); }
    static Color blackColor() { return white(0); }
    static Color whiteColor() { return white(1); }
    static Color colorWithPatternImage(std::shared_ptr<const Image> image);
    Color withAlpha(double a) const;
    bool isClear() const { return !pattern && alpha <= 0; }
    friend bool operator==(const Color& a, const Color& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha &&
               a.pattern == b.pattern;
    }
};

// Pixels as 32-bit words 0xAARRGGBB in host order (B, G, R, A in memory),
// alpha premultiplied: the layout of the engine's page buffers.
class Image {
public:
    using Release = std::function<void(uint8_t*)>;
    // Takes ownership of `pixels`; `release` frees them when the last user
    // goes. `opaque` pixels have their alpha byte set to 255 (buffers whose
    // first byte is skipped). Never hand it a buffer someone else still uses.
    static std::shared_ptr<const Image> adopt(uint8_t* pixels, int width, int height, int stride,
                                              Release release, bool opaque, double scale = 1);
    // Copies the caller's pixels.
    static std::shared_ptr<const Image> copy(const uint8_t* pixels, int width, int height, int stride,
                                             bool opaque, double scale = 1);
    // The largest image fromData decodes: as images in books are bounded, a
    // few bytes that declare a huge image must not claim gigabytes.
    static constexpr int kMaxDecodedSide = 16384;
    static constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;
    // PNG or JPEG bytes; null when undecodable, over kMaxDecodedSide pixels a
    // side or over kMaxDecodedPixels pixels.
    static std::shared_ptr<const Image> fromData(std::string_view bytes, double scale = 1);
    // Reads a file; "@2x"/"@3x" before the extension sets the scale.
    static std::shared_ptr<const Image> fromFile(const std::string& path);
    static std::shared_ptr<const Image> solid(int width, int height, Color color, double scale = 1);

    ~Image();
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    int stride() const { return m_stride; }
    double scale() const { return m_scale; }
    Size size() const { return Size{m_width / m_scale, m_height / m_scale}; }
    const uint8_t* pixels() const { return m_pixels.get(); }
    // 0xAARRGGBB premultiplied; 0 outside.
    uint32_t pixel(int x, int y) const;
    bool isOpaque() const { return m_opaque; }

    // A copy that draws its edges unstretched: `left` columns and `top` rows
    // (points) are caps, and the single column/row after them stretches.
    std::shared_ptr<const Image> stretchableImageWithLeftCapWidthTopCapHeight(int64_t left, int64_t top) const;
    int64_t leftCapWidth() const { return m_leftCap; }
    int64_t topCapHeight() const { return m_topCap; }
    std::shared_ptr<const Image> withScale(double scale) const;

    std::string encodePng() const;
    std::string encodeJpeg(double quality) const;  // quality 0..1
    bool writePng(const std::string& path) const;

private:
    Image() = default;
    std::shared_ptr<uint8_t> m_pixels;
    int m_width = 0, m_height = 0, m_stride = 0;
    double m_scale = 1;
    bool m_opaque = false;
    int64_t m_leftCap = 0, m_topCap = 0;
};

enum class BlendMode {
    Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight,
    HardLight, Difference, Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy
};
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class PathMode { Fill, EOFill, Stroke, FillStroke, EOFillStroke };
enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct GradientStop {
    double location;
    Color color;
};

// Draws past the end points when asked (kGradientDrawsBefore/After).
enum GradientOptions : unsigned { kGradientDrawsBeforeStart = 1, kGradientDrawsAfterEnd = 2 };

struct Font {
    std::string family;  // a fontconfig family ("DejaVu Sans")
    double pointSize = 17;
    bool bold = false;
    bool italic = false;
    std::string name() const;  // "DejaVuSans-Bold" style

    static Font systemFontOfSize(double size);
    static Font boldSystemFontOfSize(double size);
    // A family, or a "Family-Bold" name; nullopt when no such font is found.
    static std::optional<Font> fontWithNameSize(std::string_view name, double size);
    static double systemFontSize() { return 14; }
    double ascender() const;
    double descender() const;  // negative
    double lineHeight() const;
};

namespace fonts {
std::vector<std::string> familyNames();
std::vector<std::string> fontNamesForFamilyName(std::string_view family);
// The font file fontconfig picks for a family ("" when none).
std::string fileForFamily(std::string_view family, bool bold = false);

// One face of an installed font file, as fontconfig lists it.
struct InstalledFace {
    std::string postScriptName;  // "" when fontconfig knows none
    std::string family;          // the first family name
    std::string file;
    int index = 0;  // the face's index in a collection file (0 for a single face)
};
// Every face fontconfig lists, ordered by file and face index; empty when it
// lists none (no font configured).
std::vector<InstalledFace> installedFaces();
// A copy of the table of the four-letter tag ("name", "head") of the face at
// `index` of the file; nullopt when the file, the face or the table cannot
// be read. Tables above 16 MiB are not copied.
std::optional<std::string> copyTable(const std::string& file, int index, std::string_view tag);
// Copies of several tables of the same face, in the order of `tags`, read
// with the file opened once (each as copyTable would give it).
std::vector<std::optional<std::string>> copyTables(const std::string& file, int index,
                                                   const std::vector<std::string_view>& tags);
}  // namespace fonts

// Text laid out in a box with one font and colour, optionally with coloured
// ranges (UTF-16 units); wraps at `width` when it is > 0. When the text needs
// more lines than `maxLines` or than fit `maxHeight`, only those lines show:
// the wrapping modes leave the rest out, the truncating modes put the rest of
// the text on the last line and cut it with an ellipsis (at its end, start or
// middle), and Clip puts it there unwrapped, cut at the width.
class TextLayout {
public:
    TextLayout(Str text, Font font);
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    void setWidth(double width);
    void setAlignment(TextAlignment alignment);
    void setLineBreakMode(LineBreakMode mode);
    void setMaxLines(int lines);  // 0: no limit
    // Lines below `height` points are not shown, though the first always is;
    // 0: no limit.
    void setMaxHeight(double height);
    void setColor(Color color);
    // Colours units [range.location, +length); a range past the text is
    // clipped and an empty one ignored.
    void addColorRange(Range range, Color color);
    void addFontRange(Range range, Font font);
    Size size() const;  // the size of the lines shown, in points
    int lineCount() const;  // the lines shown
    // Whether some of the text is not shown: lines left out, an ellipsis, a
    // clipped line.
    bool isTruncated() const;
    // Draws with its top-left corner at `origin`.
    void draw(class Gc& gc, Point origin) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A drawing context over a bitmap.
class Gc {
public:
    ~Gc();
    Gc(const Gc&) = delete;
    Gc& operator=(const Gc&) = delete;

    void saveGState();
    void restoreGState();
    void translateCTM(double x, double y);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const Transform& t);
    Transform getCTM() const;

    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    // Lengths alternate on and off; an empty list ends dashing.
    void setLineDash(double phase, const std::vector<double>& lengths);
    void setStrokeColor(const Color& color);
    void setFillColor(const Color& color);
    void setRGBFillColor(double r, double g, double b, double a);
    void setRGBStrokeColor(double r, double g, double b, double a);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setShouldAntialias(bool on);
    void setInterpolationQuality(int quality);  // 0/1 none, higher filtered

    void beginPath();
    void moveToPoint(double x, double y);
    void addLineToPoint(double x, double y);
    void addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void addQuadCurveToPoint(double cx, double cy, double x, double y);
    // An arc around (x, y); `clockwise` in the y-down sense of the context.
    void addArc(double x, double y, double radius, double start, double end, bool clockwise);
    // A line towards (x1, y1) ending in an arc of `radius` tangent to both
    // (current → 1) and (1 → 2).
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    // A closed rectangle with corners rounded by `radius`.
    void addRoundedRect(const Rect& rect, double radius);
    void addRect(const Rect& rect);
    void addRects(const std::vector<Rect>& rects);
    void addEllipseInRect(const Rect& rect);
    void closePath();
    bool isPathEmpty() const;
    Point getPathCurrentPoint() const;
    Rect getPathBoundingBox() const;

    void strokePath();
    void fillPath();
    void eoFillPath();
    void drawPath(PathMode mode);
    void fillRect(const Rect& rect);
    void fillRects(const std::vector<Rect>& rects);
    void strokeRect(const Rect& rect);
    void strokeRectWithWidth(const Rect& rect, double width);
    void clearRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    void strokeLineSegments(const std::vector<Point>& points);

    void clip();
    void eoClip();
    void clipToRect(const Rect& rect);
    void clipToRects(const std::vector<Rect>& rects);
    Rect getClipBoundingBox() const;

    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end, unsigned options);
    // Draws `image` into `rect`, honouring its stretch caps.
    void drawImage(const Rect& rect, const Image& image);
    void drawImage(const Rect& rect, const Image& image, double alpha);
    // Fills `rect` with copies of `image` from the context's origin.
    void drawTiledImage(const Rect& rect, const Image& image);
    void drawText(const Str& text, Point origin, const Font& font, const Color& color);

    // The underlying cairo_t, for the render back end's glue only.
    void* native() const;
    // The context's device scale (pixels per point).
    double deviceScale() const { return m_scale; }

private:
    friend class ImageContext;
    friend class Compositor;
    Gc(void* cairo, double scale);
    void applySource(const Color& color);
    void* m_cr;
    double m_scale;
    Color m_fill = Color::blackColor();
    Color m_stroke = Color::blackColor();
    double m_alpha = 1;
    struct Saved {
        Color fill, stroke;
        double alpha;
    };
    std::vector<Saved> m_saved;
};

// A bitmap to draw into, made current for graphicsGetCurrentContext() while
// it lives (contexts nest per thread).
class ImageContext {
public:
    // A new bitmap of `size` points at `scale` (0: the screen's).
    ImageContext(Size size, bool opaque, double scale);
    // Over a caller's 32-bit buffer (see Image), y-up when asked; the caller
    // keeps ownership and the buffer must outlive the context.
    ImageContext(uint8_t* pixels, int width, int height, int stride, bool opaque, bool yUp);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;
    Gc& gc() { return *m_gc; }
    // A snapshot of what has been drawn so far.
    std::shared_ptr<const Image> image() const;

private:
    void* m_surface = nullptr;
    std::unique_ptr<Gc> m_gc;
    double m_scale = 1;
    bool m_opaque = false;
};

// The context of the innermost live ImageContext or drawRect on this thread.
Gc* graphicsGetCurrentContext();
void graphicsPushContext(Gc* gc);
void graphicsPopContext();

}  // namespace plat
