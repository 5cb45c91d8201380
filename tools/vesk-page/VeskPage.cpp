// vesk-page: lays a UTF-8 text file out with the layout library's simple
// block processor into pages of a given size, fonts and settings, and writes
// each page as a PNG: every glyph drawn at the origin the processor recorded
// for it, each line's box outlined, the page box in grey. A person can then
// look at line breaks, East Asian punctuation, indents and justification.
//
//   vesk-page [options] TEXT-FILE
//     --out PREFIX          pages go to PREFIX-001.png, ... (default "page")
//     --width N --height N  the page box in pixels (default 400 x 560)
//     --margin N            white space around the box (default 20)
//     --narrow-font PATH    font of the non-East-Asian characters (DejaVu Sans)
//     --wide-font PATH      font of East Asian characters (WenQuanYi Zen Hei)
//     --size N              font size in pixels (default 16)
//     --align N             0 start, 1 end, 2 centre, 3 justify (default 3)
//     --indent EMS          first-line indent (default 2)
//     --line-gap F          distance between baselines as a factor (default -1: none)
//     --paragraph-spacing F space before a paragraph in lines (default -1: none)
//     --blank-lines N       0 keep, 1 collapse, 2 drop blank lines (default 1)
//     --tab EMS             tab width (default -1: a tab is an ordinary character)
//     --flags N             layout flag bits (default 5: Han-Latin space, compression)
//     --hyphenation N       0 none, 1 by language, 2 English, 3 German (default 1)
//     --resources DIR       the folder holding Resource/ (hyphenation, language data)
//     --vertical            vertical writing
//     --no-boxes            draw glyphs only
//
// It prints the number of pages and the characters on each, and fails
// (exit 1) when a page makes no progress before the end or the pages do not
// add up to the text.
#include "reflow/BlockLayoutLibrary.h"
#include "reflow/TextServices.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string input;
    std::string out = "page";
    double width = 400;
    double height = 560;
    double margin = 20;
    std::string narrowFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string wideFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    double size = 16;
    int align = 3;
    double indent = 2;
    double lineGap = -1;
    double paragraphSpacing = -1;
    int blankLines = 1;
    double tab = -1;
    int flags = kVeskFlagHanLatinSpace | kVeskFlagCompressPunctuation;
    int hyphenation = kHyphenationAutomatic;
    std::string resources;
    bool vertical = false;
    bool boxes = true;
};

template <class T>
bool ParseNumber(const char* text, T* value) {
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&](auto* value) { return hasValue && ParseNumber(argv[++i], value); };
        bool ok = true;
        if (arg == "--out" && hasValue) options->out = argv[++i];
        else if (arg == "--width") ok = number(&options->width);
        else if (arg == "--height") ok = number(&options->height);
        else if (arg == "--margin") ok = number(&options->margin);
        else if (arg == "--narrow-font" && hasValue) options->narrowFont = argv[++i];
        else if (arg == "--wide-font" && hasValue) options->wideFont = argv[++i];
        else if (arg == "--size") ok = number(&options->size);
        else if (arg == "--align") ok = number(&options->align);
        else if (arg == "--indent") ok = number(&options->indent);
        else if (arg == "--line-gap") ok = number(&options->lineGap);
        else if (arg == "--paragraph-spacing") ok = number(&options->paragraphSpacing);
        else if (arg == "--blank-lines") ok = number(&options->blankLines);
        else if (arg == "--tab") ok = number(&options->tab);
        else if (arg == "--flags") ok = number(&options->flags);
        else if (arg == "--hyphenation") ok = number(&options->hyphenation);
        else if (arg == "--resources" && hasValue) options->resources = argv[++i];
        else if (arg == "--vertical") options->vertical = true;
        else if (arg == "--no-boxes") options->boxes = false;
        else if (!arg.empty() && arg[0] != '-' && options->input.empty()) options->input = arg;
        else ok = false;
        if (!ok) {
            std::fprintf(stderr, "vesk-page: bad option %s\n", arg.c_str());
            return false;
        }
    }
    return !options->input.empty();
}

std::wstring ReadText(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *ok = static_cast<bool>(in) || in.eof();
    std::unique_ptr<wchar_t[]> wide(VeskMultiByteToWide(bytes.str().c_str(), kVeskCodePageUTF8));
    if (!wide) *ok = false;
    return wide ? std::wstring(wide.get()) : std::wstring();
}

std::wstring Wide(const std::string& text) {
    std::unique_ptr<wchar_t[]> wide(VeskMultiByteToWide(text.c_str(), kVeskCodePageUTF8));
    return wide ? std::wstring(wide.get()) : std::wstring();
}

// A font file opened for drawing.
class DrawingFont {
public:
    DrawingFont(FT_Library library, const std::string& path) {
        if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0) m_face = nullptr;
        if (m_face) m_cairoFace = cairo_ft_font_face_create_for_ft_face(m_face, 0);
    }
    ~DrawingFont() {
        if (m_cairoFace) cairo_font_face_destroy(m_cairoFace);
        if (m_face) FT_Done_Face(m_face);
    }
    DrawingFont(const DrawingFont&) = delete;
    DrawingFont& operator=(const DrawingFont&) = delete;

    bool Valid() const { return m_cairoFace != nullptr; }
    cairo_font_face_t* Face() const { return m_cairoFace; }
    unsigned long GlyphOf(wchar_t ch) const { return FT_Get_Char_Index(m_face, static_cast<FT_ULong>(ch)); }

private:
    FT_Face m_face = nullptr;
    cairo_font_face_t* m_cairoFace = nullptr;
};

struct Point {
    double x;
    double y;
};

Point Map(const MPLayoutTransform& t, double x, double y) {
    return {t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f};
}

void OutlineLineBox(cairo_t* cr, const MPLayoutTransform& t, const __MP_LINEINFO& line) {
    const Point a = Map(t, line.dLeft, line.dBaseline - line.dAscent);
    const Point b = Map(t, line.dRight, line.dBaseline - line.dDescent);
    cairo_rectangle(cr, std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x),
                    std::fabs(b.y - a.y));
    cairo_set_source_rgba(cr, 0.1, 0.4, 0.9, 0.8);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void DrawGlyph(cairo_t* cr, const Options& options, const MPLayoutTransform& t,
               const __MP_CHARINFO& item, const DrawingFont& narrow, const DrawingFont& wide) {
    if (!item.bVisible) return;
    const DrawingFont& font = item.nWide ? wide : narrow;
    cairo_glyph_t glyph;
    glyph.index = item.nGlyph ? item.nGlyph : font.GlyphOf(static_cast<wchar_t>(item.nChar));
    glyph.x = 0;
    glyph.y = 0;
    const Point origin = Map(t, item.dX, item.dY);
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    // A glyph laid on its side turns with the column.
    if (options.vertical && item.nRotated) cairo_rotate(cr, M_PI / 2);
    cairo_set_font_face(cr, font.Face());
    cairo_set_font_size(cr, options.size);
    cairo_set_source_rgb(cr, item.bHyphen ? 0.8 : 0, 0, 0);
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_restore(cr);
}

bool WritePage(const Options& options, ISimpleBlockLayoutEnumerator* enumerator, int number,
               const DrawingFont& narrow, const DrawingFont& wide) {
    const int pixelsWide = static_cast<int>(std::ceil(options.width + 2 * options.margin));
    const int pixelsHigh = static_cast<int>(std::ceil(options.height + 2 * options.margin));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsWide, pixelsHigh);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, options.margin, options.margin);
    cairo_rectangle(cr, 0, 0, options.width, options.height);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    MPLayoutTransform transform;
    enumerator->GetTransform(&transform);
    std::vector<__MP_CHARINFO> items;
    enumerator->Reset();
    while (enumerator->NextItem()) {
        __MP_CHARINFO item = {};
        enumerator->GetItem(&item);
        items.push_back(item);
    }
    if (options.boxes) {
        enumerator->Reset();
        while (enumerator->NextLine()) {
            __MP_LINEINFO line = {};
            enumerator->GetLine(&line);
            OutlineLineBox(cr, transform, line);
        }
    }
    for (const __MP_CHARINFO& item : items) DrawGlyph(cr, options, transform, item, narrow, wide);

    char name[32];
    std::snprintf(name, sizeof name, "-%03d.png", number);
    const std::string path = options.out + name;
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "vesk-page: cannot write %s\n", path.c_str());
    return written;
}

struct ProcessorDeleter {
    void operator()(ISimpleBlockProcessor* p) const { DestroySimpleBlockProcessor(p); }
};

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == 0x3000 || ch == L'\t' || ch == L'\r' || ch == L'\n'; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: vesk-page [options] TEXT-FILE (see the source's head)\n");
        return 2;
    }
    bool read = false;
    const std::wstring text = ReadText(options.input, &read);
    if (!read || text.empty()) {
        std::fprintf(stderr, "vesk-page: cannot read UTF-8 text from %s\n", options.input.c_str());
        return 1;
    }

    const std::wstring resources = Wide(options.resources);
    InitBlockLayoutLibrary(resources.empty() ? nullptr : resources.c_str());
    std::unique_ptr<ISimpleBlockProcessor, ProcessorDeleter> processor(CreateSimpleBlockProcessor(
        {0, 0, options.width, options.height}, kVeskUnitPixel, 72, nullptr));
    FT_Library library = nullptr;
    int status = 0;
    if (!processor || FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "vesk-page: the font engine does not start\n");
        status = 1;
    }
    {
        std::unique_ptr<DrawingFont> narrow, wide;
        if (status == 0) {
            narrow = std::make_unique<DrawingFont>(library, options.narrowFont);
            wide = std::make_unique<DrawingFont>(library, options.wideFont);
            if (!narrow->Valid() || !wide->Valid() ||
                !processor->SetFontFile(1, Wide(options.wideFont).c_str(), options.size) ||
                !processor->SetFontFile(0, Wide(options.narrowFont).c_str(), options.size)) {
                std::fprintf(stderr, "vesk-page: cannot open the fonts\n");
                status = 1;
            }
        }
        if (status == 0) {
            processor->SetWritingMode(options.vertical ? kWritingVertical : kWritingHorizontal);
            processor->SetAlignment(options.align);
            processor->SetFirstLineIndent(options.indent);
            processor->SetLineGap(options.lineGap);
            processor->SetParagraphSpacing(options.paragraphSpacing);
            processor->SetBlankLineMode(options.blankLines);
            processor->SetTabWidth(options.tab);
            processor->SetLayoutFlags(options.flags);
            processor->SetHyphenation(options.hyphenation);

            size_t done = 0;
            int pages = 0;
            while (done < text.size() && status == 0) {
                ISimpleBlockLayoutEnumerator* enumerator = processor->GetLayoutEnumerator();
                if (enumerator) enumerator->Clear();
                const uint8_t starts = done == 0 || text[done - 1] == L'\n';
                const int32_t result = processor->LayoutTextContinued(text.c_str() + done, &starts, 0);
                enumerator = processor->GetLayoutEnumerator();
                const int32_t count = enumerator ? enumerator->GetCharCount() : 0;
                if (result != kVeskLayoutDone && result != kVeskLayoutFull) {
                    std::fprintf(stderr, "vesk-page: layout failed with %d after %zu characters\n",
                                 result, done);
                    status = 1;
                    break;
                }
                if (count <= 0) {
                    // Blank lines that end the text wait for more text: done.
                    bool onlyBlanks = true;
                    for (size_t i = done; i < text.size() && onlyBlanks; ++i) onlyBlanks = IsBlank(text[i]);
                    if (onlyBlanks) break;
                    std::fprintf(stderr, "vesk-page: no progress after %zu characters\n", done);
                    status = 1;
                    break;
                }
                ++pages;
                if (!WritePage(options, enumerator, pages, *narrow, *wide)) status = 1;
                std::printf("page %d: %d characters\n", pages, count);
                done += static_cast<size_t>(count);
                if (result == kVeskLayoutDone) break;
            }
            if (status == 0) {
                bool restBlank = true;
                for (size_t i = done; i < text.size() && restBlank; ++i) restBlank = IsBlank(text[i]);
                if (done > text.size() || !restBlank) {
                    std::fprintf(stderr, "vesk-page: pages hold %zu of %zu characters\n", done,
                                 text.size());
                    status = 1;
                }
                std::printf("%d pages, %zu of %zu characters\n", pages, done, text.size());
            }
        }
    }
    processor.reset();
    if (library) FT_Done_FreeType(library);
    ReleaseBlockLayoutLibrary();
    return status;
}
