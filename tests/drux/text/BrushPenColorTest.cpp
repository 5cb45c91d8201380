// The brush and pen of a unit's fill and stroke: alpha factors, missing
// colours, the pen's order of settings, and dash patterns.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drux/schema/ValueTypes.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/ColorValue.h"
#include "render/DKOutput.h"

namespace {

// A brush and a pen that record what they are told, in order.
struct Recorder {
    std::vector<std::string> calls;
    // An arbitrary start value that no case expects, so a colour that was never set shows up as a
    // mismatch.
    uint32_t brushColor = 0x12345678u;
    uint32_t penColor = 0x12345678u;
    std::vector<double> dash;
    double dashOffset = 0;
};

// Holds a reference to the recorder, which must be declared first so that it outlives the brush.
// The colour is kept as a value and does not enter the call list.
class RecordingBrush final : public IDKOutputBrush {
public:
    explicit RecordingBrush(Recorder& r) : R(r) {}
    int GetKind() override { return 0; }
    uint32_t GetColor() override { return R.brushColor; }
    void SetColor(uint32_t argb) override { R.brushColor = argb; }
    Recorder& R;
};

// Settings whose order matters go into the call list as text. The colour's value and the dash
// pattern are stored apart, so the list shows when the colour was set but not when the pattern
// was.
class RecordingPen final : public IDKOutputPen {
public:
    explicit RecordingPen(Recorder& r) : R(r) {}
    // Tenths cut to a whole number keep the text short and exact enough: a width of 3 reads "width
    // 30".
    void SetWidth(double width) override { R.calls.push_back("width " + std::to_string(int(width * 10))); }
    void SetColor(uint32_t argb) override
    {
        R.penColor = argb;
        R.calls.push_back("color");
    }
    void SetStartCap(int cap) override { R.calls.push_back("start cap " + std::to_string(cap)); }
    void SetEndCap(int cap) override { R.calls.push_back("end cap " + std::to_string(cap)); }
    void SetMiterLimit(double limit) override { R.calls.push_back("miter " + std::to_string(int(limit))); }
    void SetLineJoin(int join) override { R.calls.push_back("join " + std::to_string(join)); }
    void SetDashPattern(const double* intervals, int32_t count, double offset) override
    {
        // Copies the intervals, since the pointer is only known to be good during the call.
        R.dash.assign(intervals, intervals + count);
        R.dashOffset = offset;
    }
    void SetDashStyle(int style) override { R.calls.push_back("style " + std::to_string(style)); }
    void SetUserData(void*) override {}
    void SetTransform(const __DK_MATRIX*) override {}
    double GetWidth() override { return 0; }
    Recorder& R;
};

__DK_COLOR Color(uint32_t argb)
{
    __DK_COLOR color;
    color.argb = argb;
    return color;
}

TEST(BrushPenColor, AlphaFactorsScaleTheColoursOwnAlpha)
{
    const __DK_COLOR opaque = Color(0xFF102030u);
    const __DK_COLOR half = Color(0x80405060u);
    // The scaled alpha is cut, not rounded, and held within 0 to 255: 255 * 0.5 = 127.5 gives
    // 0x7F, 128 * 2 = 256 gives 0xFF, and -1 gives 0. The red, green and blue parts never change.
    // The defaults for missing colours ignore the factor, so the black pen stays opaque at 0.5.
    const struct {
        const __DK_COLOR* fill;
        const __DK_COLOR* stroke;
        float factor;
        uint32_t brush;
        uint32_t pen;
    } cases[] = {
        {&opaque, &half, 0.5f, 0x7F102030u, 0x40405060u},
        {&opaque, &half, 2.0f, 0xFF102030u, 0xFF405060u},
        // Within 0.0001 of 1 the colour keeps its own alpha.
        {&opaque, &half, 1.00005f, 0xFF102030u, 0x80405060u},
        {&opaque, &half, -1.0f, 0x00102030u, 0x00405060u},
        // Without colours: a transparent white brush and an opaque black pen.
        {nullptr, nullptr, 0.5f, 0x00FFFFFFu, 0xFF000000u},
    };
    for (const auto& c : cases) {
        Recorder r;
        RecordingBrush brush(r);
        RecordingPen pen(r);
        XPLSetBrushPenColor(&brush, &pen, c.fill, c.stroke, 0, nullptr, 0, c.factor, 1, 1, 10);
        EXPECT_EQ(c.brush, r.brushColor) << c.factor;
        EXPECT_EQ(c.pen, r.penColor) << c.factor;
    }
}

TEST(BrushPenColor, ThePenTakesItsSettingsInOrderAndDashesOfTwoOrMoreValues)
{
    // Three lengths, to show what happens to a value without a partner.
    __XPL_DASH three;
    three.Offset = 1;
    three.Lengths = {2, 3, 4};
    __XPL_DASH one;
    one.Lengths = {2};
    // With a scale of 2, the lengths 2 and 3 become 4 and 6, and the unpaired 4 is dropped. A
    // single length makes no pair, so it ends up like no dash at all: style 1 and no pattern.
    const struct {
        const __XPL_DASH* dash;
        const char* style;
        std::vector<double> lengths;
    } cases[] = {
        {&three, "style 3", {4, 6}},
        {&one, "style 1", {}},
        {nullptr, "style 1", {}},
    };
    for (const auto& c : cases) {
        Recorder r;
        RecordingPen pen(r);
        // The width is 1.5 times the scale of 2, so 3. The one cap value serves both ends of the
        // line.
        XPLSetBrushPenColor(nullptr, &pen, nullptr, nullptr, 2, c.dash, 1, 1, 2, 1.5, 4);
        EXPECT_EQ((std::vector<std::string>{"color", "width 30", "start cap 1", "end cap 1", "join 2", "miter 4",
                                            c.style}),
                  r.calls);
        EXPECT_EQ(c.lengths, r.dash);
        // The offset is scaled as well, 1 * 2 = 2. Without a pattern it keeps the recorder's
        // initial 0.
        EXPECT_EQ(c.lengths.empty() ? 0 : 2, r.dashOffset);
    }
    // Without a pen only the brush is set.
    Recorder r;
    RecordingBrush brush(r);
    // A dash is passed although there is no pen to take it, and the missing fill still sets the
    // transparent white default.
    XPLSetBrushPenColor(&brush, nullptr, nullptr, nullptr, 0, &three, 0, 1, 1, 1, 1);
    EXPECT_EQ(0x00FFFFFFu, r.brushColor);
}

}  // namespace
