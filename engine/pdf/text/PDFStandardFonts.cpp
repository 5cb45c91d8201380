/*
 * Answers three independent questions from constant tables: the metrics row of a standard font,
 * the replacement for an alias, and the name of a substitute font for a set of descriptor flags.
 * The two name lookups are exact and case-sensitive and can disagree: Times-Roman has a metrics
 * row, yet as an alias it leads to Times New Roman, which has none. A caller therefore has to
 * choose which to ask first. The results point to static data and need no freeing.
 */
#include "pdf/text/PDFStandardFonts.h"

#include <algorithm>
#include <iterator>

namespace {

// Each box lists left, bottom, right and top, and each descent is negative, below the baseline.
// The names follow the order documented for kStandardFontWidths.
constexpr PDFStandardFont kStandardFonts[] = {
    {"Courier", kPDFEncodingStandard, 624, -207, {-40, -290, 640, 795}},
    {"Courier-Bold", kPDFEncodingStandard, 674, -257, {-100, -350, 700, 855}},
    {"Courier-BoldOblique", kPDFEncodingStandard, 674, -257, {-145, -350, 817, 855}},
    {"Courier-Oblique", kPDFEncodingStandard, 624, -207, {-85, -290, 759, 795}},
    {"Helvetica", kPDFEncodingStandard, 729, -219, {-174, -220, 1001, 944}},
    {"Helvetica-Bold", kPDFEncodingStandard, 729, -219, {-173, -221, 1003, 936}},
    {"Helvetica-BoldOblique", kPDFEncodingStandard, 729, -219, {-177, -221, 1107, 936}},
    {"Helvetica-Oblique", kPDFEncodingStandard, 729, -219, {-178, -220, 1108, 944}},
    {"Symbol", kPDFEncodingSymbol, 1010, -293, {-180, -293, 1090, 1010}},
    {"Times-Bold", kPDFEncodingStandard, 670, -210, {-172, -256, 1008, 965}},
    {"Times-BoldItalic", kPDFEncodingStandard, 682, -203, {-168, -232, 1014, 894}},
    {"Times-Italic", kPDFEncodingStandard, 684, -206, {-176, -252, 990, 930}},
    {"Times-Roman", kPDFEncodingStandard, 682, -217, {-170, -223, 1024, 896}},
    {"ZapfDingbats", kPDFEncodingZapfDingbats, 820, -143, {-1, -143, 981, 820}},
};

struct Alias {
    std::string_view name;
    std::string_view replacement;
};

// Sorted by name in byte order, for a halving search.
constexpr Alias kAliases[] = {
    {"Arial", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"ArialMT", "Helvetica"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier,Italic", "Courier-Oblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPSMT", "Courier"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Times", "Times New Roman"},
    {"Times-Bold", "Times New Roman Bold"},
    {"Times-BoldItalic", "Times New Roman Bold Italic"},
    {"Times-Italic", "Times New Roman Italic"},
    {"Times-Roman", "Times New Roman"},
    {"Times-Roman,Bold", "Times New Roman Bold"},
    {"TimesNewRoman", "Times New Roman"},
    {"TimesNewRoman,Bold", "Times New Roman Bold"},
    {"TimesNewRoman,BoldItalic", "Times New Roman Bold Italic"},
    {"TimesNewRoman,Italic", "Times New Roman Italic"},
    {"TimesNewRoman-Bold", "Times New Roman Bold"},
    {"TimesNewRoman-BoldItalic", "Times New Roman Bold Italic"},
    {"TimesNewRoman-Italic", "Times New Roman Italic"},
    {"TimesNewRomanPS", "Times New Roman"},
    {"TimesNewRomanPS-Bold", "Times New Roman Bold"},
    {"TimesNewRomanPS-BoldItalic", "Times New Roman Bold Italic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times New Roman Bold Italic"},
    {"TimesNewRomanPS-BoldMT", "Times New Roman Bold"},
    {"TimesNewRomanPS-Italic", "Times New Roman Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times New Roman Italic"},
    {"TimesNewRomanPSMT", "Times New Roman"},
};

// Evaluated while compiling: each name must be strictly greater than the one before, so a
// duplicate fails as well as a misplaced row. In byte order the comma comes before the hyphen and
// both before letters, which puts Arial,Bold before Arial-Bold before ArialMT.
constexpr bool AliasesSorted()
{
    for (size_t i = 1; i < std::size(kAliases); ++i)
        if (!(kAliases[i - 1].name < kAliases[i].name))
            return false;
    return true;
}
static_assert(AliasesSorted(), "the alias table must stay sorted for its halving search");

// Three families of four names, each in the order plain, italic, bold, bold italic, so that the
// offsets for family, bold and italic can simply be added; reordering a name changes what
// PDFSubstituteFontName picks.
constexpr const char* kSubstitutes[12] = {
    "Courier",   "Courier-Oblique",  "Courier-Bold",   "Courier-BoldOblique",
    "Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Italic",   "Times-Bold",     "Times-BoldItalic",
};

}  // namespace

const PDFStandardFont* FindPDFStandardFont(std::string_view name)
{
    for (const PDFStandardFont& font : kStandardFonts)
        if (name == font.name)
            return &font;
    return nullptr;
}

std::string_view FindPDFFontAlias(std::string_view name)
{
    const auto* end = std::end(kAliases);
    const auto* found = std::lower_bound(std::begin(kAliases), end, name,
                                         [](const Alias& a, std::string_view n) { return a.name < n; });
    // lower_bound gives the insertion place, which for an unknown name is some other alias or the
    // end; both cases answer an empty view.
    return found != end && found->name == name ? found->replacement : std::string_view();
}

const char* PDFSubstituteFontName(int32_t flags)
{
    // Fixed pitch is tested before serif, so flags 3 still select Courier. For serif, italic and
    // bold together, 2 + 64 + 0x40000, the index is 8 + 2 + 1 = 11, Times-BoldItalic. That is also
    // the largest sum, so the index stays inside the table.
    const int32_t index = ((flags & 1) ? 0 : (flags & 2) ? 8 : 4) + ((flags & 0x40000) ? 2 : 0) +
                          ((flags & 64) ? 1 : 0);
    return kSubstitutes[index];
}
