// Writes the text fixtures that only a real PDF writer makes well: text in
// font programs embedded as subsets with their ToUnicode maps. Cairo's PDF
// surface writes a TrueType face as a TrueType subset, an OpenType face with
// compact outlines as a compact (Type1C) subset, a bitmap face as a Type 3
// font whose glyph procedures draw image masks, and Chinese text as a Type 0
// font with Identity-H codes. Each page also carries colours, and the first
// one an image.
//
// Built and run by make_text_fixtures.sh (not part of the project's build):
//   cairo_text OUT.pdf WORK-FOLDER [SEED.pdf]
//   cairo_text --layout OUT.pdf
// SEED.pdf, when named, gets one small page with every kind of program for
// the page-rendering fuzz target. --layout writes the pages of the text
// extraction tests instead: a column, two columns, Chinese down two columns
// (in a face the script turns to vertical writing afterwards), text painted
// twice a tenth of a character apart, a mirrored run whose advances go
// leftwards, a link, and a line half a line below another that starts
// behind it.
// The fonts are Debian's: fonts-dejavu-core, fonts-urw-base35 and
// fonts-wqy-zenhei. The bitmap face is made here: DejaVu Sans Bold glyphs
// rendered at one pixel size and written as a BDF font.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kUrw = "/usr/share/fonts/opentype/urw-base35/";
constexpr const char* kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr int kBitmapPixels = 20;

FT_Library g_library = nullptr;

cairo_font_face_t* Face(const std::string& path, int index = 0)
{
    FT_Face face = nullptr;
    if (FT_New_Face(g_library, path.c_str(), index, &face) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    // The face lives as long as the process: the fixtures are written once.
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

void Show(cairo_t* cr, cairo_font_face_t* face, double size, double x, double y, const char* utf8)
{
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8);
}

// Renders the printable ASCII glyphs of a scalable face at one pixel size
// in one bit a pixel and writes them as a BDF font with Unicode codes.
std::string WriteBitmapFont(const std::string& source, const std::string& out)
{
    FT_Face face = nullptr;
    if (FT_New_Face(g_library, source.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kBitmapPixels) != 0)
        std::exit(1);
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    std::string glyphs;
    int count = 0;
    for (unsigned code = 32; code < 127; ++code) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int advance = static_cast<int>(slot->advance.x >> 6);
        char line[160];
        std::snprintf(line, sizeof line,
                      "STARTCHAR U+%04X\nENCODING %u\nSWIDTH %d 0\nDWIDTH %d 0\nBBX %u %u %d %d\nBITMAP\n", code, code,
                      advance * 1000 / kBitmapPixels, advance, bitmap.width, bitmap.rows, slot->bitmap_left, slot->bitmap_top - static_cast<int>(bitmap.rows));
        glyphs += line;
        const unsigned bytes = (bitmap.width + 7) / 8;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned b = 0; b < bytes; ++b) {
                std::snprintf(line, sizeof line, "%02X", bitmap.buffer[row * bitmap.pitch + b]);
                glyphs += line;
            }
            glyphs += "\n";
        }
        glyphs += "ENDCHAR\n";
        ++count;
    }
    FT_Done_Face(face);
    std::FILE* file = std::fopen(out.c_str(), "w");
    if (!file)
        std::exit(1);
    std::fprintf(file,
                 "STARTFONT 2.1\nFONT -lectra-bitmap-bold-r-normal--%d-%d0-75-75-p-0-iso10646-1\n"
                 "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 %d\nSTARTPROPERTIES 6\nFAMILY_NAME \"Lectra Bitmap\"\n"
                 "PIXEL_SIZE %d\nFONT_ASCENT %d\nFONT_DESCENT %d\nCHARSET_REGISTRY \"ISO10646\"\n"
                 "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS %d\n%sENDFONT\n",
                 kBitmapPixels, kBitmapPixels, kBitmapPixels, kBitmapPixels * 2, ascent + descent, -descent,
                 kBitmapPixels, ascent, descent, count, glyphs.c_str());
    std::fclose(file);
    return out;
}

// A 16 x 16 picture: a colour ramp with a dark diagonal.
cairo_surface_t* Picture()
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 16; ++x)
            row[x] = x == y ? 0x202020u : (uint32_t(x * 16) << 16) | (uint32_t(y * 16) << 8) | 0xC0u;
    }
    cairo_surface_mark_dirty(image);
    return image;
}

// Shows each character of a UTF-8 string below the one before, size apart,
// from (x, y): the glyphs of a column of vertical text.
void ShowDown(cairo_t* cr, cairo_font_face_t* face, double size, double x, double y, const char* utf8)
{
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, x, y, utf8, -1, &glyphs, &count, nullptr, nullptr, nullptr) !=
        CAIRO_STATUS_SUCCESS)
        std::exit(1);
    for (int i = 0; i < count; ++i) {
        glyphs[i].x = x;
        glyphs[i].y = y + size * i;
    }
    cairo_show_glyphs(cr, glyphs, count);
    cairo_glyph_free(glyphs);
}

// The pages of the text extraction tests, 300 x 200 points each.
int WriteLayout(const char* out)
{
    cairo_font_face_t* serif = Face(std::string(kDejaVu) + "DejaVuSerif.ttf");
    cairo_font_face_t* sans = Face(std::string(kDejaVu) + "DejaVuSans.ttf");
    // The second face of the collection is a font of its own in the file,
    // the one make_text_fixtures.sh turns to vertical writing.
    cairo_font_face_t* vertical = Face(kZenHei, 1);

    cairo_surface_t* surface = cairo_pdf_surface_create(out, 300, 200);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);

    // 1: one column of three lines.
    Show(cr, serif, 12, 20, 40, "The first line of a column,");
    Show(cr, serif, 12, 20, 56, "the second line below it,");
    Show(cr, serif, 12, 20, 72, "and the third one.");
    cairo_show_page(cr);

    // 2: two columns, the left one written first.
    Show(cr, sans, 11, 20, 40, "Left column one");
    Show(cr, sans, 11, 20, 56, "left column two");
    Show(cr, sans, 11, 160, 40, "Right column one");
    Show(cr, sans, 11, 160, 56, "right column two");
    cairo_show_page(cr);

    // 3: Chinese down two columns, the right one first.
    ShowDown(cr, vertical, 20, 200, 30, "\u7ad6\u6392\u4e2d\u6587");
    ShowDown(cr, vertical, 20, 160, 30, "\u4ece\u53f3\u5230\u5de6");
    cairo_show_page(cr);

    // 4: a line painted twice, the second a tenth of a character to the
    // right, as writers fake a bold face.
    Show(cr, sans, 14, 20, 60, "Bold by painting twice");
    Show(cr, sans, 14, 20.8, 60, "Bold by painting twice");
    cairo_show_page(cr);

    // 5: a mirrored run: each advance goes to the left.
    cairo_save(cr);
    cairo_set_font_face(cr, sans);
    cairo_matrix_t mirrored;
    cairo_matrix_init(&mirrored, -14, 0, 0, 14, 0, 0);
    cairo_set_font_matrix(cr, &mirrored);
    cairo_move_to(cr, 200, 60);
    cairo_show_text(cr, "mirror");
    cairo_restore(cr);
    cairo_show_page(cr);

    // 6: a line with a link over its last two words. The link stands in a
    // paragraph of the structure tree: Cairo writes the link's own element
    // only inside one.
    cairo_tag_begin(cr, "P", nullptr);
    Show(cr, sans, 12, 20, 60, "Read more at ");
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "uri='https://example.org/lectra'");
    Show(cr, sans, 12, x, y, "the link");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo_tag_end(cr, "P");
    cairo_show_page(cr);

    // 7: a line, then one half a line lower that starts to the left of it:
    // the second run lies behind the first.
    Show(cr, sans, 12, 120, 60, "Line one");
    Show(cr, sans, 12, 20, 68, "Line two");
    cairo_show_page(cr);

    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--layout") {
        if (FT_Init_FreeType(&g_library) != 0)
            return 1;
        return WriteLayout(argv[2]);
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: cairo_text OUT.pdf WORK-FOLDER [SEED.pdf] | cairo_text --layout OUT.pdf\n");
        return 2;
    }
    if (FT_Init_FreeType(&g_library) != 0)
        return 1;
    cairo_font_face_t* serif = Face(std::string(kDejaVu) + "DejaVuSerif.ttf");
    cairo_font_face_t* sans = Face(std::string(kDejaVu) + "DejaVuSans.ttf");
    cairo_font_face_t* roman = Face(std::string(kUrw) + "NimbusRoman-Regular.otf");
    cairo_font_face_t* sansBold = Face(std::string(kUrw) + "NimbusSans-Bold.otf");
    cairo_font_face_t* bitmap =
        Face(WriteBitmapFont(std::string(kDejaVu) + "DejaVuSans-Bold.ttf", std::string(argv[2]) + "/bitmap.bdf"));
    cairo_font_face_t* zenhei = Face(kZenHei);

    cairo_surface_t* surface = cairo_pdf_surface_create(argv[1], 300, 200);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
    cairo_t* cr = cairo_create(surface);

    // 1: embedded TrueType subsets in colours beside an image and boxes.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, serif, 24, 12, 40, "Embedded TrueType");
    cairo_set_source_rgb(cr, 0.8, 0, 0);
    Show(cr, sans, 16, 12, 72, "Subset with ToUnicode");
    cairo_set_source_rgb(cr, 0, 0.2, 0.8);
    Show(cr, serif, 12, 12, 100, "Quick brown fox, 0123456789.");
    cairo_set_source_rgb(cr, 0.1, 0.6, 0.1);
    cairo_rectangle(cr, 12, 120, 120, 24);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    Show(cr, sans, 14, 18, 137, "White on green");
    cairo_surface_t* picture = Picture();
    cairo_save(cr);
    cairo_translate(cr, 180, 110);
    cairo_scale(cr, 5, 5);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(picture);
    cairo_show_page(cr);

    // 2: compact font subsets.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, roman, 26, 12, 44, "Compact Roman subset");
    cairo_set_source_rgb(cr, 0, 0.45, 0.2);
    Show(cr, sansBold, 20, 12, 84, "Bold Sans, CFF outlines");
    cairo_set_source_rgb(cr, 0.5, 0, 0.5);
    Show(cr, roman, 14, 12, 120, "Kerning: AVAWAY To Te Wa.");
    cairo_show_page(cr);

    // 3: a bitmap face, written as a Type 3 font, at its size and doubled.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, bitmap, kBitmapPixels, 12, 40, "Bitmap Type 3");
    cairo_set_source_rgb(cr, 0.7, 0.1, 0);
    Show(cr, bitmap, kBitmapPixels * 2, 12, 100, "GLYPHS 42");
    cairo_show_page(cr);

    // 4: Chinese text in a composite font with Identity-H codes.
    cairo_set_source_rgb(cr, 0, 0, 0);
    Show(cr, zenhei, 28, 12, 50, "\u4e2d\u6587\u6a2a\u6392\u6587\u5b57");
    cairo_set_source_rgb(cr, 0, 0, 0.7);
    Show(cr, zenhei, 20, 12, 100, "\u7b80\u4f53\u4e2d\u6587 CJK 2026");
    cairo_set_source_rgb(cr, 0.6, 0, 0);
    Show(cr, zenhei, 16, 12, 150, "\u6c49\u5b57\u3001\u6807\u70b9\u3002");
    cairo_show_page(cr);

    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (argc == 4) {
        // A small page of every kind of program for the page-rendering
        // fuzz target: few glyphs keep the subsets short.
        surface = cairo_pdf_surface_create(argv[3], 100, 60);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2026-01-01T00:00:00Z");
        cr = cairo_create(surface);
        Show(cr, serif, 12, 4, 14, "Ab");
        Show(cr, roman, 12, 40, 14, "Ab");
        Show(cr, bitmap, kBitmapPixels, 4, 40, "Ab");
        Show(cr, zenhei, 12, 50, 40, "\u4e2d\u6587");
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
    }
    return ok ? 0 : 1;
}
