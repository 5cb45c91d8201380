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

// Guards the two shared Pango contexts, the measuring one and the one in draw. MetricsOf, size,
// lineCount, isTruncated and draw each take it once at their start. It is not recursive, so code
// that runs under it, such as the methods of Impl, must not call those functions or the metrics of
// a Font.
std::mutex g_fontMutex;

// The caller owns the result and frees it with pango_font_description_free. Sizes are scaled to
// Pango units, 1024 to a point, so 12 points become 12288; a zero or negative size is raised to
// 0.1.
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
    // The context keeps its own copy of the options, so they are destroyed right after.
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

// One Pango context for measuring, shared under a lock.
PangoContext* MeasuringContext() {
    // Created on the first call and kept for the life of the process. Callers hold g_fontMutex for
    // as long as they use the context or a layout made from it.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* created = pango_font_map_create_context(map);
        SetUnhinted(created);
        return created;
    }();
    return context;
}

// Both are positive distances from the baseline, in points: ascent upwards, descent downwards.
struct Metrics {
    double ascent, descent;
};

// Takes g_fontMutex itself, so it must not be called with the lock held. Pango reports whole Pango
// units, and dividing as double keeps the fraction of a point.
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

// Drops the spaces of the family and adds a style suffix: "DejaVu Sans" in bold gives
// "DejaVuSans-Bold". fontWithNameSize takes such a name apart again.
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

// Splits the name at its last dash into family and style, then looks for an installed family.
// "DejaVuSans-BoldOblique" becomes the family "DejaVuSans" with bold and italic set, and matches
// "DejaVu Sans" once the spaces of that are dropped. The comparison is case-sensitive, and no
// match gives an empty optional.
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
        // The font takes the installed spelling, spaces included, since that is the family name
        // Pango looks up.
        if (known == family || compact == family) return Font{known, size, bold, italic};
    }
    return std::nullopt;
}

double Font::ascender() const { return MetricsOf(*this).ascent; }
// Negative, unlike Metrics::descent: a descent of 3 points is returned as -3.
double Font::descender() const { return -MetricsOf(*this).descent; }
double Font::lineHeight() const {
    // Adds the two positive distances from one lookup, so an ascent of 11 and a descent of 3 give
    // 14. Adding ascender() and descender() would give their difference, at the price of two
    // lookups.
    Metrics m = MetricsOf(*this);
    return m.ascent + m.descent;
}

namespace fonts {

// An empty pattern matches every font that fontconfig knows. A family has an entry for each of its
// faces, so the set removes the repeats, and it also leaves the names sorted.
std::vector<std::string> familyNames() {
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    for (int i = 0; set && i < set->nfont; ++i) {
        // The string belongs to the pattern in the font set, so it is copied into names before the
        // set is destroyed.
        FcChar8* family;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            names.insert(reinterpret_cast<const char*>(family));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return std::vector<std::string>(names.begin(), names.end());
}

// Lists the PostScript names of the faces of one family, sorted and without repeats. A face that
// has no such name is passed over, and a family that matches nothing gives an empty vector.
std::vector<std::string> fontNamesForFamilyName(std::string_view family) {
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    // The temporary string supplies the terminating zero that a string_view may lack; fontconfig
    // copies it before the temporary ends.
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

// Returns the path of the font file for an installed family, or an empty string. FcFontMatch picks
// the nearest font even for a family that is not there, so the family of the match is compared
// with the one asked for, and a substitute is turned down. The weight of the match is not
// compared.
std::string fileForFamily(std::string_view family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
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
    // The path points into the match, which is why it was copied into file before this.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace fonts

struct TextLayout::Impl {
    // The same text in two encodings: ranges count the UTF-16 units of text, while Pango counts
    // the bytes of utf8. The constructor sets both, and they must stay in step for ByteOffset to
    // hold.
    Str text;
    std::string utf8;
    Font font;
    // Zero means no limit for width, maxHeight and maxLines alike; the setters turn negative
    // values into zero.
    double width = 0;
    double maxHeight = 0;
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
    // Ranges are kept as the caller gave them and are checked by Clip each time a layout is built.
    std::vector<ColorRun> colors;
    std::vector<FontRun> fonts;

    // UTF-8 byte offset of UTF-16 unit `unit`.
    size_t ByteOffset(size_t unit) const { return str::toUtf8(std::u16string_view(text).substr(0, unit)).size(); }

    // Turns a range of UTF-16 units into the bytes [start, end) of utf8. It returns false for a
    // negative location, an empty range or one that starts past the text, and cuts a range that
    // runs over the end. In "aéb", location 1 and length 10 become units 1 to 3 and so bytes 1 to
    // 4, as é takes two bytes. The sign is tested before the casts, which would turn a negative
    // number into a huge one.
    bool Clip(Range r, size_t& start, size_t& end) const {
        if (r.location < 0 || r.length <= 0 || static_cast<size_t>(r.location) >= text.size()) return false;
        size_t s = static_cast<size_t>(r.location);
        size_t e = std::min(text.size(), s + static_cast<size_t>(r.length));
        start = ByteOffset(s);
        end = ByteOffset(e);
        return end > start;
    }

    // The modes that end in an ellipsis. Clip is not among them, and Lay and draw handle it
    // separately.
    bool Truncates() const {
        return lineBreak == LineBreakMode::TruncateHead || lineBreak == LineBreakMode::TruncateTail ||
               lineBreak == LineBreakMode::TruncateMiddle;
    }

    // A layout of `shown` with the font, the alignment and the ranges;
    // `place` turns a byte offset of the whole text into one of `shown`.
    template <class Place>
    PangoLayout* Build(PangoContext* context, const std::string& shown, Place place) const {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
        PangoFontDescription* d = Describe(font);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        // Justified text is laid out left-aligned with justification turned on, so lines that are
        // not stretched stay at the left.
        pango_layout_set_alignment(layout, alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                           : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, alignment == TextAlignment::Justified);
        PangoAttrList* attrs = pango_attr_list_new();
        // Takes over the attribute: it either goes into the list, which then owns it, or is
        // destroyed here. In a layout made by Rest, a run that ends before the rest begins has
        // both ends placed at 0 and is dropped, while one that reaches into the rest keeps that
        // part.
        auto insert = [&](PangoAttribute* a, size_t s, size_t e) {
            s = place(s);
            e = place(e);
            if (e <= s) {
                pango_attribute_destroy(a);
                return;
            }
            a->start_index = static_cast<guint>(s);
            a->end_index = static_cast<guint>(e);
            pango_attr_list_insert(attrs, a);
        };
        for (const auto& run : fonts) {
            size_t s, e;
            if (!Clip(run.range, s, e)) continue;
            PangoFontDescription* fd = Describe(run.font);
            PangoAttribute* a = pango_attr_font_desc_new(fd);
            // The attribute holds a copy of the description, so this one is freed at once.
            pango_font_description_free(fd);
            insert(a, s, e);
        }
        for (const auto& run : colors) {
            size_t s, e;
            if (!Clip(run.range, s, e)) continue;
            // Pango wants 16-bit channels: 0.5 becomes 32767, and values outside 0 to 1 are
            // clamped first so that the cast cannot overflow.
            auto c16 = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535); };
            insert(pango_attr_foreground_new(c16(run.color.red), c16(run.color.green), c16(run.color.blue)), s, e);
        }
        pango_layout_set_attributes(layout, attrs);
        // The layout holds its own reference to the list by now, so this gives up the one from
        // pango_attr_list_new.
        pango_attr_list_unref(attrs);
        return layout;
    }

    // The whole text, wrapped at the width when there is one, nothing cut.
    PangoLayout* Whole(PangoContext* context) const {
        PangoLayout* layout = Build(context, utf8, [](size_t b) { return b; });
        // Without a width the layout keeps Pango's default of no wrapping, and lines end just at
        // the breaks in the text.
        if (width > 0) pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        // WORD_CHAR breaks between words and falls back to breaking inside a word that is wider
        // than the line by itself.
        pango_layout_set_wrap(layout, lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        return layout;
    }

    // The text from byte `from` on one line: its paragraph and line breaks
    // become spaces, and it is cut by the break mode at the width (a clipped
    // line is laid out whole, unwrapped, and cut when drawn).
    PangoLayout* Rest(PangoContext* context, size_t from) const {
        // In "ab\r\ncd" taken from byte 0, the pair \r\n becomes one space: rest is "ab cd" and
        // offsets is 0, 1, 2, 2, 3, 4, 5. Attribute ranges, which are given in bytes of the whole
        // text, are moved into rest through this table.
        std::string rest;
        std::vector<size_t> offsets;  // byte of the whole text - from -> byte of `rest`
        rest.reserve(utf8.size() - from);
        offsets.reserve(utf8.size() - from + 1);
        for (size_t b = from; b < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[b]);
            size_t length = 1;
            bool isBreak = c == '\n' || c == '\r';
            if (c == '\r' && b + 1 < utf8.size() && utf8[b + 1] == '\n') length = 2;
            // U+0085, U+2028 and U+2029 break lines too.
            if (c == 0xC2 && b + 1 < utf8.size() && static_cast<unsigned char>(utf8[b + 1]) == 0x85)
                isBreak = true, length = 2;
            if (c == 0xE2 && b + 2 < utf8.size() && static_cast<unsigned char>(utf8[b + 1]) == 0x80 &&
                (static_cast<unsigned char>(utf8[b + 2]) == 0xA8 || static_cast<unsigned char>(utf8[b + 2]) == 0xA9))
                isBreak = true, length = 3;
            if (isBreak) {
                // Each byte of the break gets an entry, all pointing at the one space, so that
                // offsets can still be indexed by the distance from `from`.
                for (size_t i = 0; i < length; ++i) offsets.push_back(rest.size());
                rest += ' ';
            } else {
                offsets.push_back(rest.size());
                rest += utf8[b];
            }
            b += isBreak ? length : 1;
        }
        // One more entry for the end of the text, so that a run reaching that far has an end to
        // map to.
        offsets.push_back(rest.size());
        // Bytes before the rest map to its start, and bytes past the end map to the last entry.
        auto place = [&](size_t b) { return b < from ? size_t{0} : offsets[std::min(b - from, offsets.size() - 1)]; };
        PangoLayout* layout = Build(context, rest, place);
        // Pango needs a width to put in an ellipsis. In Clip mode none is set, so the layout keeps
        // its natural width, which Lay, isTruncated and draw read to place and cut it.
        if (width > 0 && Truncates()) {
            pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, lineBreak == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                                               : lineBreak == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                            : PANGO_ELLIPSIZE_END);
        }
        return layout;
    }

    // What is shown: the first `lines` lines of the whole text, and, when
    // the text needs more lines than it may have and the mode cuts it, its
    // rest on one more line below them.
    struct Shown {
        // Lay fills a default-made Shown, which then owns one reference to each layout and drops
        // it in the destructor. Copying is off because two copies would release the same layouts
        // twice.
        PangoLayout* whole = nullptr;
        // Counts the lines taken from whole as they were wrapped; the line in rest, if there is
        // one, comes on top of that.
        int lines = 0;
        PangoLayout* rest = nullptr;
        int restTop = 0;   // Pango units
        int restLeft = 0;  // Pango units, for a clipped line narrower than the width
        Shown() = default;
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
        ~Shown() {
            if (whole) g_object_unref(whole);
            if (rest) g_object_unref(rest);
        }
        // Needs whole, so it may be called only after Lay.
        bool all() const { return !rest && lines == pango_layout_get_line_count(whole); }
    };

    // Wraps the whole text, works out how many lines may show under maxLines and maxHeight, and,
    // if a cutting mode leaves some out, replaces the last permitted line with the rest of the
    // text on one line. It takes no lock; the caller holds g_fontMutex.
    void Lay(PangoContext* context, Shown& shown) const {
        shown.whole = Whole(context);
        const int count = pango_layout_get_line_count(shown.whole);
        int allowed = maxLines > 0 ? std::min(count, maxLines) : count;
        if (maxHeight > 0) {
            // Lines whose bottom lies within the height (a point of slack for
            // heights summed from rounded line heights); the first always shows.
            int fitting = 0;
            PangoLayoutIter* iter = pango_layout_get_iter(shown.whole);
            do {
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                if ((logical.y + logical.height) / double(PANGO_SCALE) > maxHeight + 1) break;
                ++fitting;
            } while (pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
            allowed = std::min(allowed, std::max(1, fitting));
        }
        shown.lines = allowed;
        // The wrapping modes simply leave the other lines out. The cutting modes come into play
        // only when a limit drops lines: with neither maxLines nor maxHeight set, allowed equals
        // count and the text just wraps.
        if (allowed == count || !(Truncates() || lineBreak == LineBreakMode::Clip)) return;
        // The last line shown carries the rest of the text, cut.
        shown.lines = allowed - 1;
        // The line belongs to the layout and is not released here. Its start index is a byte of
        // utf8, because Whole lays out utf8 unchanged.
        PangoLayoutLine* line = pango_layout_get_line_readonly(shown.whole, allowed - 1);
        shown.rest = Rest(context, static_cast<size_t>(line->start_index));
        PangoLayoutIter* iter = pango_layout_get_iter(shown.whole);
        // Moves to the line being replaced, so that the rest takes over its top.
        for (int i = 0; i < allowed - 1; ++i) pango_layout_iter_next_line(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        pango_layout_iter_free(iter);
        shown.restTop = logical.y;
        // A clipped rest has no layout width, so Pango cannot align it and that is done here. At a
        // width of 100, a rest 60 wide leaves room for 40: it moves by 20 when centred and by 40
        // at the right. A rest wider than the width stays at 0 and is cut on its right side.
        if (lineBreak == LineBreakMode::Clip && width > 0) {
            int w, h;
            pango_layout_get_size(shown.rest, &w, &h);
            const int room = static_cast<int>(width * PANGO_SCALE) - w;
            if (room > 0 && alignment == TextAlignment::Center) shown.restLeft = room / 2;
            if (room > 0 && alignment == TextAlignment::Right) shown.restLeft = room;
        }
    }

    // The box of what is shown, in Pango units from the layout's origin.
    PangoRectangle Extent(const Shown& shown) const {
        if (shown.all()) {
            PangoRectangle logical;
            pango_layout_get_extents(shown.whole, nullptr, &logical);
            return logical;
        }
        // The first box sets left and right, as a centred or right-aligned line need not begin at
        // 0. The top is fixed at 0, so bottom is also the height.
        int left = 0, right = 0, bottom = 0;
        bool any = false;
        auto add = [&](const PangoRectangle& r) {
            left = any ? std::min(left, r.x) : r.x;
            right = any ? std::max(right, r.x + r.width) : r.x + r.width;
            bottom = std::max(bottom, r.y + r.height);
            any = true;
        };
        PangoLayoutIter* iter = pango_layout_get_iter(shown.whole);
        for (int i = 0; i < shown.lines; ++i) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            add(logical);
            pango_layout_iter_next_line(iter);
        }
        pango_layout_iter_free(iter);
        if (shown.rest) {
            PangoRectangle logical;
            pango_layout_get_extents(shown.rest, nullptr, &logical);
            logical.x += shown.restLeft;
            logical.y += shown.restTop;
            // A clipped rest is measured at its natural width but drawn no wider than the layout,
            // so 250 counts as 100 at a width of 100.
            if (width > 0) logical.width = std::min(logical.width, static_cast<int>(width * PANGO_SCALE));
            add(logical);
        }
        return PangoRectangle{left, 0, right - left, bottom};
    }
};

TextLayout::TextLayout(Str text, Font font) : m(std::make_unique<Impl>()) {
    // The conversion has to come before text is moved from on the next line.
    m->utf8 = str::toUtf8(text);
    m->text = std::move(text);
    m->font = std::move(font);
}

// The destructor and the moves are defined here, where Impl is a complete type, as unique_ptr
// needs that to delete it.
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::setWidth(double width) { m->width = std::max(0.0, width); }
void TextLayout::setMaxHeight(double height) { m->maxHeight = std::max(0.0, height); }
void TextLayout::setAlignment(TextAlignment alignment) { m->alignment = alignment; }
void TextLayout::setLineBreakMode(LineBreakMode mode) { m->lineBreak = mode; }
void TextLayout::setMaxLines(int lines) { m->maxLines = std::max(0, lines); }
void TextLayout::setColor(Color color) { m->color = std::move(color); }
// The range counts UTF-16 units and is not checked here; parts outside the text are dropped when
// the layout is built.
void TextLayout::addColorRange(Range range, Color color) { m->colors.push_back({range, std::move(color)}); }
void TextLayout::addFontRange(Range range, Font font) { m->fonts.push_back({range, std::move(font)}); }

// Lays the text out anew on each call, as nothing is cached between calls. Both sides are rounded
// up to whole points, 33.2 to 34, so that a box of this size does not cut the text.
Size TextLayout::size() const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    // Declared after the lock and therefore destroyed before it, so the layouts are released while
    // the mutex is still held. The other callers of Lay keep the same order.
    Impl::Shown shown;
    m->Lay(MeasuringContext(), shown);
    PangoRectangle box = m->Extent(shown);
    return Size{std::ceil(box.width / double(PANGO_SCALE)), std::ceil(box.height / double(PANGO_SCALE))};
}

int TextLayout::lineCount() const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    Impl::Shown shown;
    m->Lay(MeasuringContext(), shown);
    // The rest counts as one line: with 3 lines allowed out of 5, this is 2 + 1.
    return shown.lines + (shown.rest ? 1 : 0);
}

// Lines left out without a rest mean truncated. With a rest it depends on whether that was really
// cut: short paragraphs joined by spaces may fit the width on one line, and then nothing is lost.
bool TextLayout::isTruncated() const {
    std::lock_guard<std::mutex> hold(g_fontMutex);
    Impl::Shown shown;
    m->Lay(MeasuringContext(), shown);
    if (shown.all()) return false;
    if (!shown.rest) return true;  // lines left out
    if (pango_layout_is_ellipsized(shown.rest)) return true;
    int w, h;
    pango_layout_get_size(shown.rest, &w, &h);
    return m->width > 0 && w > m->width * PANGO_SCALE;  // a clipped line wider than the width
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
    // Must come before Lay, so that the layouts are made for the transform and resolution of this
    // target.
    pango_cairo_update_context(cr, context);
    Impl::Shown shown;
    m->Lay(context, shown);
    cairo_save(cr);
    // The colour for text outside the colour ranges; within them the foreground attributes take
    // over.
    cairo_set_source_rgba(cr, m->color.red, m->color.green, m->color.blue, m->color.alpha);
    if (shown.all()) {
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_layout(cr, shown.whole);
    } else {
        // Line by line, each at its own place in the whole layout.
        PangoLayoutIter* iter = pango_layout_get_iter(shown.whole);
        for (int i = 0; i < shown.lines; ++i) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            // pango_cairo_show_layout_line draws from the baseline, while pango_cairo_show_layout
            // draws from the top left corner. Hence the baseline here and restTop for the rest.
            const int baseline = pango_layout_iter_get_baseline(iter);
            cairo_move_to(cr, origin.x + logical.x / double(PANGO_SCALE), origin.y + baseline / double(PANGO_SCALE));
            pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
            pango_layout_iter_next_line(iter);
        }
        pango_layout_iter_free(iter);
        if (shown.rest) {
            const double top = origin.y + shown.restTop / double(PANGO_SCALE);
            // The inner save keeps the clip below to the rest.
            cairo_save(cr);
            if (m->lineBreak == LineBreakMode::Clip && m->width > 0) {
                // Cut at the width, also through a glyph.
                int w, h;
                pango_layout_get_size(shown.rest, &w, &h);
                cairo_rectangle(cr, origin.x, top, m->width, h / double(PANGO_SCALE));
                cairo_clip(cr);
            }
            cairo_move_to(cr, origin.x + shown.restLeft / double(PANGO_SCALE), top);
            pango_cairo_show_layout(cr, shown.rest);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace plat
