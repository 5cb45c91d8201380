// CRenderPaint: everything one drawing needs besides the geometry (colour,
// fill or stroke, stroke geometry, dashes, antialiasing and filtering, a
// shader, the transfer mode), as one value applied to a Cairo context per
// draw. Pens, brushes and the output systems' image paints own one each.
//
// CRenderShader holds what fills instead of the colour: a linear gradient or
// an image repeated in both directions. It is shared between paints that
// copy each other and freed with the last of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderTypes.h"

typedef struct _cairo_pattern cairo_pattern_t;
class CRenderBitmap;

class CRenderShader {
public:
    ~CRenderShader();
    CRenderShader(const CRenderShader&) = delete;
    CRenderShader& operator=(const CRenderShader&) = delete;

    struct Stop {
        double position;  // 0 to 1
        uint32_t color;   // 0xAARRGGBB, not premultiplied
    };
    // A gradient from start to end, clamped beyond both; null when Cairo
    // cannot make it (non-finite points, fewer than two stops).
    static std::shared_ptr<CRenderShader> LinearGradient(CRenderPoint start, CRenderPoint end,
                                                         const std::vector<Stop>& stops);
    // The bitmap (copied) repeated in both directions; the matrix maps
    // pattern space to user space (its inverse goes to Cairo). Null for an
    // empty bitmap or a matrix that cannot be inverted.
    static std::shared_ptr<CRenderShader> RepeatedImage(const CRenderBitmap& bitmap,
                                                        const CRenderMatrix& matrix);

    // The Cairo pattern, owned by the shader.
    cairo_pattern_t* Pattern() const { return m_pattern; }

private:
    explicit CRenderShader(cairo_pattern_t* pattern) : m_pattern(pattern) {}
    cairo_pattern_t* m_pattern;
};

class CRenderPaint {
public:
    enum Style : uint8_t { kFill = 0, kStroke = 1, kStrokeAndFill = 2 };
    enum Cap : uint8_t { kButtCap = 0, kRoundCap = 1, kSquareCap = 2 };
    enum Join : uint8_t { kMiterJoin = 0, kRoundJoin = 1, kBevelJoin = 2 };
    enum Flags : uint32_t { kAntiAlias = 1, kFilterBitmap = 2 };
    enum TransferMode : uint8_t {
        kSrcOver = 0,
        kScreen,
        kOverlay,
        kDarken,
        kLighten,
        kColorDodge,
        kColorBurn,
        kHardLight,
        kSoftLight,
        kDifference,
        kExclusion,
        kMultiply,
        kHue,
        kSaturation,
        kColor,
        kLuminosity,
    };
    static constexpr double kDefaultMiterLimit = 4;

    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t argb) { m_color = argb; }
    uint8_t GetAlpha() const { return static_cast<uint8_t>(m_color >> 24); }
    void SetAlpha(uint8_t alpha) { m_color = (m_color & 0x00FFFFFF) | (uint32_t(alpha) << 24); }

    Style GetStyle() const { return m_style; }
    void SetStyle(Style style) { m_style = style; }
    // 0 is a hairline: one device pixel whatever the transform.
    double GetStrokeWidth() const { return m_width; }
    void SetStrokeWidth(double width) { m_width = width; }
    Cap GetCap() const { return m_cap; }
    void SetCap(Cap cap) { m_cap = cap; }
    Join GetJoin() const { return m_join; }
    void SetJoin(Join join) { m_join = join; }
    double GetMiterLimit() const { return m_miterLimit; }
    void SetMiterLimit(double limit) { m_miterLimit = limit; }

    // Alternating on and off lengths and the phase into them; an empty list
    // draws solid lines.
    const std::vector<double>& GetDashes() const { return m_dashes; }
    double GetDashPhase() const { return m_dashPhase; }
    void SetDash(std::vector<double> lengths, double phase) {
        m_dashes = std::move(lengths);
        m_dashPhase = phase;
    }
    void ClearDash() { m_dashes.clear(); m_dashPhase = 0; }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    bool IsAntiAlias() const { return m_flags & kAntiAlias; }
    bool IsFilterBitmap() const { return m_flags & kFilterBitmap; }

    const std::shared_ptr<CRenderShader>& GetShader() const { return m_shader; }
    void SetShader(std::shared_ptr<CRenderShader> shader) { m_shader = std::move(shader); }

    TransferMode GetTransferMode() const { return m_mode; }
    void SetTransferMode(TransferMode mode) { m_mode = mode; }

private:
    uint32_t m_color = 0xFF000000;
    Style m_style = kFill;
    Cap m_cap = kButtCap;
    Join m_join = kMiterJoin;
    TransferMode m_mode = kSrcOver;
    double m_width = 0;
    double m_miterLimit = kDefaultMiterLimit;
    std::vector<double> m_dashes;
    double m_dashPhase = 0;
    uint32_t m_flags = 0;
    std::shared_ptr<CRenderShader> m_shader;
};
