// Fonts through fontconfig and text layout through Pango.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "core/Text.h"
#include "ui/Draw.h"

namespace plat {

namespace {

constexpr const char* kSystemFamily = "DejaVu Sans";

std::mutex g_fontMutex;

PangoFontDescription* Describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Points of the reader are device-independent units: one per CSS pixel.
    pango_font_description_set_absolute_size(d, std::max(0.1, font.pointSize) * PANGO_SCALE);
    return d;
}

// Unhinted outlines and metrics, so that text measures the same as it draws
// at any scale.
void SetUnhinted(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// One Pango context for measuring, shared under a lock.
PangoContext* MeasuringContext() {
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* created = pango_font_map_create_context(map);
        SetUnhinted(created);
        return created;
    }();
    return context;
}

struct Metrics {
    double ascent, descent;
};

Metrics MetricsOf(const Font& font) {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    PangoFontDescription* d = Describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(MeasuringContext(), d, nullptr);
    Metrics result{pango_font_metrics_get_ascent(m) / double(PANGO_SCALE),
                   pango_font_metrics_get_descent(m) / double(PANGO_SCALE)};
    pango_font_metrics_unref(m);
    pango_font_description_free(d);
    return result;
}

}  // namespace

std::string Font::name() const {
    std::string n;
    for (char c : family)
        if (c != ' ') n += c;
    if (bold && italic) n += "-BoldOblique";
    else if (bold) n += "-Bold";
    else if (italic) n += "-Oblique";
    return n;
}

Font Font::systemFontOfSize(double size) { return Font{kSystemFamily, size, false, false}; }
Font Font::boldSystemFontOfSize(double size) { return Font{kSystemFamily, size, true, false}; }

std::optional<Font> Font::fontWithNameSize(std::string_view name, double size) {
    std::string family(name);
    bool bold = false, italic = false;
    size_t dash = family.rfind('-');
    if (dash != std::string::npos) {
        std::string style = family.substr(dash + 1);
        bold = style.find("Bold") != std::string::npos;
        italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
        family.resize(dash);
    }
    for (const auto& known : fonts::familyNames()) {
        std::string compact;
        for (char c : known)
            if (c != ' ') compact += c;
        if (known == family || compact == family) return Font{known, size, bold, italic};
    }
    return std::nullopt;
}

double Font::ascender() const { return MetricsOf(*this).ascent; }
double Font::descender() const { return -MetricsOf(*this).descent; }
double Font::lineHeight() const {
    Metrics m = MetricsOf(*this);
    return m.ascent + m.descent;
}

namespace fonts {

std::vector<std::string> familyNames() {
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            names.insert(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return std::vector<std::string>(names.begin(), names.end());
}

std::vector<std::string> fontNamesForFamilyName(std::string_view family) {
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name;
        if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch)
            names.insert(reinterpret_cast<const char*>(name));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return std::vector<std::string>(names.begin(), names.end());
}

std::string fileForFamily(std::string_view family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* matchedFamily = nullptr;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(matchedFamily)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace fonts

struct TextLayout::Impl {
    Str text;
    std::string utf8;
    Font font;
    double width = 0;
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    int maxLines = 0;
    Color color = Color::blackColor();
    struct ColorRun {
        Range range;
        Color color;
    };
    struct FontRun {
        Range range;
        Font font;
    };
    std::vector<ColorRun> colors;
    std::vector<FontRun> fonts;

    // UTF-8 byte offset of UTF-16 unit `unit`.
    size_t ByteOffset(size_t unit) const { return str::toUtf8(std::u16string_view(text).substr(0, unit)).size(); }

    bool Clip(Range r, size_t& start, size_t& end) const {
        if (r.location < 0 || r.length <= 0 || static_cast<size_t>(r.location) >= text.size()) return false;
        size_t s = static_cast<size_t>(r.location);
        size_t e = std::min(text.size(), s + static_cast<size_t>(r.length));
        start = ByteOffset(s);
        end = ByteOffset(e);
        return end > start;
    }

    PangoLayout* Make(PangoContext* context) const {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
        PangoFontDescription* d = Describe(font);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        if (width > 0) pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
        if (lineBreak == LineBreakMode::TruncateTail) ellipsize = PANGO_ELLIPSIZE_END;
        if (lineBreak == LineBreakMode::TruncateHead) ellipsize = PANGO_ELLIPSIZE_START;
        if (lineBreak == LineBreakMode::TruncateMiddle) ellipsize = PANGO_ELLIPSIZE_MIDDLE;
        if (maxLines > 0 && width > 0) {
            pango_layout_set_height(layout, -maxLines);
            if (ellipsize == PANGO_ELLIPSIZE_NONE) ellipsize = PANGO_ELLIPSIZE_END;
        }
        if (width > 0) pango_layout_set_ellipsize(layout, ellipsize);
        pango_layout_set_alignment(layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                           : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
        PangoAttrList* attrs = pango_attr_list_new();
        for (const auto& run : fonts) {
            size_t s, e;
            if (!Clip(run.range, s, e)) continue;
            PangoFontDescription* fd = Describe(run.font);
            PangoAttribute* a = pango_attr_font_desc_new(fd);
            pango_font_description_free(fd);
            a->start_index = static_cast<guint>(s);
            a->end_index = static_cast<guint>(e);
            pango_attr_list_insert(attrs, a);
        }
        for (const auto& run : colors) {
            size_t s, e;
            if (!Clip(run.range, s, e)) continue;
            auto c16 = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535); };
            PangoAttribute* a = pango_attr_foreground_new(c16(run.color.red), c16(run.color.green), c16(run.color.blue));
            a->start_index = static_cast<guint>(s);
            a->end_index = static_cast<guint>(e);
            pango_attr_list_insert(attrs, a);
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
        return layout;
    }
};

TextLayout::TextLayout(Str text, Font font) : m(std::make_unique<Impl>()) {
    m->utf8 = str::toUtf8(text);
    m->text = std::move(text);
    m->font = std::move(font);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::setWidth(double width) { m->width = std::max(0.0, width); }
void TextLayout::setAlignment(TextAlignment alignment) { m->alignment = alignment; }
void TextLayout::setLineBreakMode(LineBreakMode mode) { m->lineBreak = mode; }
void TextLayout::setMaxLines(int lines) { m->maxLines = std::max(0, lines); }
void TextLayout::setColor(Color color) { m->color = std::move(color); }
void TextLayout::addColorRange(Range range, Color color) { m->colors.push_back({range, std::move(color)}); }
void TextLayout::addFontRange(Range range, Font font) { m->fonts.push_back({range, std::move(font)}); }

Size TextLayout::size() const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    PangoLayout* layout = m->Make(MeasuringContext());
    int w, h;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return Size{std::ceil(w / double(PANGO_SCALE)), std::ceil(h / double(PANGO_SCALE))};
}

int TextLayout::lineCount() const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    PangoLayout* layout = m->Make(MeasuringContext());
    int lines = pango_layout_get_line_count(layout);
    g_object_unref(layout);
    return lines;
}

void TextLayout::draw(Gc& gc, Point origin) const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    cairo_t* cr = static_cast<cairo_t*>(gc.native());
    // One drawing context, brought up to date with each target's transform.
    static PangoContext* context = [cr] {
        PangoContext* created = pango_cairo_create_context(cr);
        SetUnhinted(created);
        return created;
    }();
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = m->Make(context);
    cairo_save(cr);
    cairo_set_source_rgba(cr, m->color.red, m->color.green, m->color.blue, m->color.alpha);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

}  // namespace plat
