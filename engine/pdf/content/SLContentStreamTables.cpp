// The operator tables of the content interpreter: the full table of the
// drawing pass and the tables of the text, text-stream, graphics-stream and
// font passes, each sorted by name for a binary search.
#include "pdf/content/SLContentStream.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Entry = CSLContentStream::OperatorEntry;
using S = CSLContentStream;

// A row gives the operand kinds in the order the handler reads them: Tf has {NM, N}, so OpFont
// takes the name from operands[0] and the size from operands[1]. The count before the list is
// negative for SC, sc, SCN and scn, whose number of operands depends on the colour space.
constexpr int32_t N = S::kOperandNumber;
constexpr int32_t I = S::kOperandInteger;
constexpr int32_t A = S::kOperandArray;
constexpr int32_t NM = S::kOperandName;
constexpr int32_t ST = S::kOperandString;
constexpr int32_t ND = S::kOperandNameOrDict;
// SCN and scn may end with a pattern name after the colour components, so each of their slots
// accepts either kind.
constexpr int32_t NN = S::kOperandNumberOrName;

// Every operator of the drawing pass with its operands.
const Entry kFull[] = {
    {"B", 0, {}, &S::OpFillStroke},
    {"B*", 0, {}, &S::OpFillStrokeEvenOdd},
    {"BI", 0, {}, &S::OpBeginInlineImage},
    {"BT", 0, {}, &S::OpBeginText},
    {"BX", 0, {}, &S::OpBeginCompat},
    {"EI", 0, {}, &S::OpNone},
    {"EMC", 0, {}, &S::OpEndMarked},
    {"ET", 0, {}, &S::OpEndText},
    {"EX", 0, {}, &S::OpEndCompat},
    {"F", 0, {}, &S::OpFill},
    {"ID", 0, {}, &S::OpNone},
    {"Q", 0, {}, &S::OpRestore},
    {"S", 0, {}, &S::OpStroke},
    {"T*", 0, {}, &S::OpNextLine},
    {"W", 0, {}, &S::OpClip},
    {"W*", 0, {}, &S::OpClipEvenOdd},
    {"b", 0, {}, &S::OpCloseFillStroke},
    {"b*", 0, {}, &S::OpCloseFillStrokeEvenOdd},
    {"f", 0, {}, &S::OpFill},
    {"f*", 0, {}, &S::OpFillEvenOdd},
    {"h", 0, {}, &S::OpClosePath},
    {"n", 0, {}, &S::OpEndPath},
    {"q", 0, {}, &S::OpSave},
    {"s", 0, {}, &S::OpCloseStroke},
    {"G", 1, {N}, &S::OpStrokeGray},
    {"M", 1, {N}, &S::OpMiterLimit},
    {"TL", 1, {N}, &S::OpLeading},
    {"Tc", 1, {N}, &S::OpCharSpacing},
    {"Ts", 1, {N}, &S::OpRise},
    {"Tw", 1, {N}, &S::OpWordSpacing},
    {"Tz", 1, {N}, &S::OpHorizontalScale},
    {"g", 1, {N}, &S::OpFillGray},
    {"i", 1, {N}, &S::OpFlatness},
    {"w", 1, {N}, &S::OpLineWidth},
    {"J", 1, {I}, &S::OpLineCap},
    {"Tr", 1, {I}, &S::OpRenderMode},
    {"j", 1, {I}, &S::OpLineJoin},
    {"BMC", 1, {NM}, &S::OpBeginMarkedNoProperties},
    {"CS", 1, {NM}, &S::OpStrokeSpace},
    {"Do", 1, {NM}, &S::OpXObject},
    {"MP", 1, {NM}, &S::OpNone},
    {"cs", 1, {NM}, &S::OpFillSpace},
    {"gs", 1, {NM}, &S::OpExtGState},
    {"ri", 1, {NM}, &S::OpNone},
    {"sh", 1, {NM}, &S::OpShading},
    {"'", 1, {ST}, &S::OpNextLineShow},
    {"Tj", 1, {ST}, &S::OpShowText},
    {"TJ", 1, {A}, &S::OpShowTextArray},
    {"TD", 2, {N, N}, &S::OpMoveTextLeading},
    {"Td", 2, {N, N}, &S::OpMoveText},
    {"d0", 2, {N, N}, &S::OpGlyphWidth},
    {"l", 2, {N, N}, &S::OpLineTo},
    {"m", 2, {N, N}, &S::OpMoveTo},
    {"Tf", 2, {NM, N}, &S::OpFont},
    {"d", 2, {A, N}, &S::OpDash},
    {"BDC", 2, {NM, ND}, &S::OpBeginMarked},
    {"DP", 2, {NM, ND}, &S::OpNone},
    {"RG", 3, {N, N, N}, &S::OpStrokeRGB},
    {"rg", 3, {N, N, N}, &S::OpFillRGB},
    {"\"", 3, {N, N, ST}, &S::OpSpacingNextLineShow},
    {"K", 4, {N, N, N, N}, &S::OpStrokeCMYK},
    {"k", 4, {N, N, N, N}, &S::OpFillCMYK},
    {"re", 4, {N, N, N, N}, &S::OpRectangle},
    {"v", 4, {N, N, N, N}, &S::OpCurveV},
    {"y", 4, {N, N, N, N}, &S::OpCurveY},
    {"Tm", 6, {N, N, N, N, N, N}, &S::OpTextMatrix},
    {"c", 6, {N, N, N, N, N, N}, &S::OpCurveTo},
    {"cm", 6, {N, N, N, N, N, N}, &S::OpConcat},
    {"d1", 6, {N, N, N, N, N, N}, &S::OpGlyphWidthBox},
    {"SC", -4, {N, N, N, N}, &S::OpStrokeColor},
    {"sc", -4, {N, N, N, N}, &S::OpFillColor},
    {"SCN", -5, {NN, NN, NN, NN, NN}, &S::OpStrokeColorN},
    {"scn", -5, {NN, NN, NN, NN, NN}, &S::OpFillColorN},
};

// The operators of each pass's table. The text pass follows marked
// content so that text of hidden layers is not read.
constexpr std::string_view kTextNames[] = {"\"", "'",  "BDC", "BI", "BMC", "BT", "Do", "EMC", "ET", "Q", "T*", "TD",
                                           "TJ", "TL", "Tc",  "Td", "Tf",  "Tj", "Tm", "Ts",  "Tw", "Tz", "cm", "q"};
// Beyond positioning and showing, this pass needs the fill colour operators, w and Tr, because
// StreamString copies colour, line width and render mode into each run.
constexpr std::string_view kTextStreamNames[] = {
    "\"", "'",  "BDC", "BI", "BMC", "BT", "BX", "DP", "Do", "EMC", "ET", "EX", "M", "MP",
    "Q",  "T*", "TD",  "TJ", "TL",  "Tc", "Td", "Tf", "Tj", "Tm",  "Tr", "Ts", "Tw", "Tz",
    "cm", "cs", "d0",  "d1", "g",   "i",  "k",  "q",  "rg", "sc",  "scn", "w"};
// BT and the show operators are absent, so this table starts no text object; Tz is listed, but its
// handler does nothing unless one exists.
constexpr std::string_view kGraphicsStreamNames[] = {
    "B", "B*", "CS", "F", "G", "J", "K", "M", "Q", "RG", "S", "SC", "SCN", "Tz", "W",
    "W*", "b", "b*", "c", "cm", "cs", "d", "f", "f*", "g", "gs", "h", "i", "j", "k",
    "l", "m", "n", "q", "re", "rg", "ri", "s", "sc", "scn", "sh", "v", "w", "y"};
// In this pass OpFont loads the font through the resource scope and releases it without touching
// the state.
constexpr std::string_view kFontNames[] = {"Tf"};

// strcmp orders by byte value: capitals come before small letters, and a prefix before the longer
// name, as B, B*, BDC. A binary search over these tables must compare the same way.
bool ByName(const Entry& a, const Entry& b)
{
    return std::strcmp(a.name, b.name) < 0;
}

// Copies the rows of kFull whose names are listed, so a pass shares operand kinds and handlers
// with the drawing pass. A listed name with no row in kFull is dropped silently, and one listed
// twice would give two equal rows.
template <size_t Count>
std::vector<Entry> Subset(const std::string_view (&names)[Count])
{
    std::vector<Entry> table;
    for (const Entry& entry : kFull)
        for (std::string_view name : names)
            if (name == entry.name)
                table.push_back(entry);
    // Rows arrive in the order of kFull, which is grouped by operands: BT comes before BDC there
    // but must follow it here.
    std::sort(table.begin(), table.end(), ByName);
    return table;
}

// The vectors are filled once by the constructor and not changed afterwards, which keeps the
// pointers given out by TableOf valid.
struct Tables {
    std::vector<Entry> full;
    std::vector<Entry> text;
    std::vector<Entry> textStream;
    std::vector<Entry> graphicsStream;
    std::vector<Entry> fonts;

    Tables()
        : full(std::begin(kFull), std::end(kFull)),
          text(Subset(kTextNames)),
          textStream(Subset(kTextStreamNames)),
          graphicsStream(Subset(kGraphicsStreamNames)),
          fonts(Subset(kFontNames))
    {
        std::sort(full.begin(), full.end(), ByName);
    }
};

}  // namespace

// Returns the first row of the mode's table and writes its length to count, which must not be
// null. The rows stay owned by the static tables, so the caller must not free them.
const CSLContentStream::OperatorEntry* CSLContentStream::TableOf(uint32_t mode, size_t* count)
{
    // Built on the first call, with initialization guarded by the language if threads race, and
    // reused by later calls.
    static const Tables tables;
    const std::vector<Entry>* table = &tables.full;
    switch (mode) {
    case kModeText:
        table = &tables.text;
        break;
    case kModeTextStream:
        table = &tables.textStream;
        break;
    case kModeGraphicsStream:
        table = &tables.graphicsStream;
        break;
    case kModeFonts:
        table = &tables.fonts;
        break;
    // The drawing pass, like any mode without a case, keeps the full table chosen above.
    default:
        break;
    }
    *count = table->size();
    return table->data();
}
