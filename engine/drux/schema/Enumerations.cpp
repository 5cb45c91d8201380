/*
 * Turns the words and numbers of parsed XML values into the integer codes of the schema's
 * enumerations. Each overload of XPLConvertText is picked by its target type and hands its own
 * table and default to ConvertWord, or a mapping function to ConvertNumber. The tables are
 * constant and the conversions share no changing state, so the calls may come in any order. The
 * layer type is the exception: its record owns a heap string, so it has its own copy and delete
 * rules, and it keeps an unknown word instead of replacing it by a default.
 */
#include "drux/schema/Enumerations.h"

#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"

#include <cstddef>

namespace {

// One row of a word table. The value is written out in each row, so the position of a row carries
// no meaning and a table may list its words in any order, as long as no word occurs twice with
// different values.
struct EnumWord {
    const wchar_t* Word;
    int32_t Value;
};

// Shifts A to Z by the fixed distance between the two cases, so L'Q' (81) becomes 81 - 65 + 97 =
// 113, L'q'. Accented and other letters pass through, which keeps the result independent of the
// locale, unlike towlower.
wchar_t FoldASCII(wchar_t ch)
{
    return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

// Whole-text comparison that ignores the case of A to Z and nothing else.
bool MatchesWord(const wchar_t* text, const wchar_t* word)
{
    // Both pointers advance together and stop at the first difference. A shorter text meets its
    // terminator against a letter and fails there, so neither string is read past its end: "Fit"
    // against "FitH" compares 0 with h at index 3 and gives false.
    for (;; ++text, ++word) {
        if (FoldASCII(*text) != FoldASCII(*word))
            return false;
        // The characters are equal at this point, so a zero in the text means that the word has
        // ended too.
        if (*text == 0)
            return true;
    }
}

// Stores the value of the first matching word; false when none matches.
template <size_t N>
bool FindWord(const EnumWord (&words)[N], const wchar_t* text, int32_t* value)
{
    // N is deduced from the array, so a row added to a table is searched without a count to
    // update. The tables are short enough for a linear search.
    for (const EnumWord& entry : words) {
        if (MatchesWord(text, entry.Word)) {
            *value = entry.Value;
            return true;
        }
    }
    // The output is left untouched here. ConvertWord relies on that to keep its fallback.
    return false;
}

// Shared body of the word conversions. E is deduced from the target and N from the table, but
// nothing ties the two together: passing the table of another enumeration would still compile.
template <typename E, size_t N>
int ConvertWord(E* target, const XMLSAXValue& value, const EnumWord (&words)[N],
                int32_t fallback)
{
    // The type is tested before the text is read, and the target is written only after this test
    // has passed.
    if (value.type != XMLSAXValue::kText)
        return kXPLBadArgument;
    // A null text is searched as an empty one, because MatchesWord reads the first character
    // without a null test.
    const wchar_t* text = value.text != nullptr ? value.text : L"";
    int32_t result = fallback;
    // The result of the search is not needed: a miss leaves the fallback in place. For example,
    // "large" for a screen size gives 2 through the table, and "Huge" gives 2 through the
    // fallback.
    FindWord(words, text, &result);
    *target = static_cast<E>(result);
    return kXPLOK;
}

// Accepts a number either as text or as an integer that is already decoded. Other kinds give false
// and leave the output alone, which ConvertNumber turns into an error code.
bool ReadNumber(const XMLSAXValue& value, int32_t* number)
{
    if (value.type == XMLSAXValue::kText) {
        *number = ParseInt(value.text);
        return true;
    }
    if (value.type == XMLSAXValue::kInt) {
        *number = value.integer;
        return true;
    }
    return false;
}

// Line joins and caps: the codes 1 and 2 of a part are swapped on reading.
int32_t SwapOneAndTwo(int32_t number)
{
    // The input 0 and every unlisted number share the result 0, so they cannot be told apart
    // afterwards: 1 gives 2, 2 gives 1, and 0, 3 and -1 all give 0.
    switch (number) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// Directions: only the three quarter turns survive.
int32_t QuarterTurn(int32_t number)
{
    // Angles are compared, not reduced modulo 360: 270 stays 270, while -90, 360 and 450 all
    // become 0.
    return number == 90 || number == 180 || number == 270 ? number : 0;
}

// Counterpart of ConvertWord for enumerations written as numbers. The mapping is a plain function
// pointer, and null means that the number is stored as read.
template <typename E>
int ConvertNumber(E* target, const XMLSAXValue& value, int32_t (*map)(int32_t))
{
    int32_t number = 0;
    // Leaving before the store keeps the old value of the target when the input is neither text
    // nor an integer.
    if (!ReadNumber(value, &number))
        return kXPLBadArgument;
    *target = static_cast<E>(map != nullptr ? map(number) : number);
    return kXPLOK;
}


const EnumWord kDRUX_PHYSICALMODEL_TYPE[] = {{L"XDA", 1}};
// Three words, DRUX_A, DRUX_A-1 and OFD, share the value 1, so the stored value does not tell
// which of them the document used.
const EnumWord kDRUX_SUBSET[] = {{L"DRUX_Full", 16}, {L"DRUX_A", 1}, {L"DRUX_M", 8}, {L"DRUX_P", 2},
    {L"DRUX_I", 4}, {L"DRUX_A-1", 1}, {L"OFD", 1}};
const EnumWord kXEK_SIGNATURE_TYPE[] = {{L"Binary", 1}, {L"Standard", 2}};
const EnumWord kXEK_ALGORITHM_TYPE[] = {{L"MD5", 1}, {L"SHA-1", 2}, {L"SHA-256", 3},
    {L"AES-128-CTR", 4}, {L"AES-128-CBC", 5}, {L"ECDSA", 6}, {L"RSA", 7}};
const EnumWord kXEK_BINARYSIGNDATA_TYPE[] = {{L"X509", 1}};
const EnumWord kXEK_TEMPLATEPAGEZORDER_TYPE[] = {{L"Foreground", 0}, {L"Background", 1}};
const EnumWord kXEK_READINGMODE_TYPE[] = {{L"Fixed", 0}, {L"Reflow", 1}};
const EnumWord kXEK_SCREENSIZE[] = {{L"Small", 0}, {L"Medium", 1}, {L"Large", 2}};
const EnumWord kDK_PAGESECTION_NUMBERSTYLE_TYPE[] = {{L"DecimalArabicNumeral", 0},
    {L"SimpleChineseNumeral", 1}, {L"TraditionalChineseNumeral", 2},
    {L"UppercaseChineseNumeral", 3}, {L"LowercaseChineseNumeral", 4}, {L"UppercaseRomanNumeral", 5},
    {L"LowercaseRomanNumeral", 6}, {L"UppercaseLetter", 7}, {L"LowercaseLetter", 8}};
const EnumWord kXEK_PAGEBLOCKFLAG_TYPE[] = {{L"Reflow", 0}, {L"ReflowAsBlock", 1},
    {L"NotReflow", 2}};
const EnumWord kXEK_PAGEBLOCKLAYOUT_TYPE[] = {{L"CanvasLayout", 0}, {L"HorizonLayout", 1},
    {L"VerticalLayout", 2}, {L"WrapLayout", 3}};
const EnumWord kDK_COLORSPACE_TYPE[] = {{L"GRAY", 1}, {L"RGB", 2}, {L"ARGB", 3}, {L"SCRGB", 4},
    {L"CMYK", 5}, {L"ACMYK", 6}, {L"INDEX", 7}, {L"YCrCb", 8}, {L"AGRAY", 9}};
// The values skip 3, so they must not be used as an index into a list of five encodings.
const EnumWord kDK_FONT_ENCODING_TYPE[] = {{L"Symbol", 0}, {L"UCS-2", 1}, {L"ShiftJIS", 2},
    {L"PRC", 4}, {L"Big5", 5}};
const EnumWord kDK_FILLRULE_TYPE[] = {{L"NonZero", 1}, {L"Even-Odd", 2}};
// The rows are not in value order: Row is 1 and Column is 2.
const EnumWord kDK_REFLECTMETHOD_TYPE[] = {{L"Column", 2}, {L"Row", 1}, {L"RowAndColumn", 3}};
// The rows are not in value order: Repeat is 1 and Reflect is 2.
const EnumWord kDK_SHADINGMAP_TYPE[] = {{L"Direct", 0}, {L"Reflect", 2}, {L"Repeat", 1}};
const EnumWord kDK_AUDIOICON_TYPE[] = {{L"Speaker", 1}, {L"Song", 2}};
const EnumWord kXEK_SCRIPTLANGUAGE_TYPE[] = {{L"JavaScript", 0}};
// The values have gaps: 5, 7 to 9 and 11 belong to no word here, so the number of rows says
// nothing about the highest value, 13.
const EnumWord kDK_ANNOT_TYPE[] = {{L"Text", 1}, {L"Note", 2}, {L"Link", 3}, {L"Path", 4},
    {L"Highlight", 6}, {L"Stamp", 10}, {L"Attachment", 12}, {L"Watermark", 13}};
const EnumWord kXEK_PIECE_TYPE[] = {{L"Text", 0}, {L"Graph", 1}, {L"Image", 2}, {L"Table", 3},
    {L"List", 4}, {L"Heading", 5}, {L"Header", 6}, {L"Footer", 7}, {L"FootNote", 8},
    {L"TableNote", 9}, {L"FigureNote", 10}, {L"Formula", 11}, {L"Quote", 12}, {L"Link", 13},
    {L"Superscript", 14}, {L"Subscript", 15}, {L"SubParagraph", 16}, {L"Ruby", 17}};
// Right comes before Center here, whereas the ruby and form alignments below number the same ideas
// differently. Values must not be carried over from one alignment type to another.
const EnumWord kXEK_PIECEALIGN_TYPE[] = {{L"Left", 0}, {L"Right", 1}, {L"Center", 2}};
const EnumWord kXEK_PIECEWRAP_TYPE[] = {{L"Around", 0}, {L"Alone", 1}, {L"Follow", 2}};
const EnumWord kXEK_MARKER_TYPE[] = {{L"Space", 1}, {L"Tab", 2}, {L"NewLine", 3},
    {L"NewParagraph", 4}, {L"NewPage", 5}};
// Center is 0 here but 2 in the piece alignment.
const EnumWord kXEK_RUBYGROUP_ALIGN[] = {{L"Center", 0}, {L"Left", 1}, {L"Right", 2},
    {L"DistributeLetter", 3}, {L"DistributeSpace", 4}};
const EnumWord kXEK_RUBYGROUP_POSITION[] = {{L"Before", 0}, {L"After", 1}};
const EnumWord kXEK_CAPTION_POSITION[] = {{L"Before", 0}, {L"After", 1}};
const EnumWord kXEK_ROW_TYPE[] = {{L"Header", 0}, {L"Body", 1}, {L"Footer", 2}};
const EnumWord kXEK_SECTION_TYPE[] = {{L"Body", 0}, {L"Heading", 1}, {L"List", 2}, {L"Table", 3},
    {L"Reference", 4}, {L"Acknowledgements", 5}, {L"Bibliography", 6}, {L"Colophon", 7},
    {L"CopyrightPage", 8}, {L"Cover", 9}, {L"Dedication", 10}, {L"Epigraph", 11}, {L"Foreword", 12},
    {L"Glossary", 13}, {L"Index", 14}, {L"ListOfIllustrations", 15}, {L"ListOfTables", 16},
    {L"Notes", 17}, {L"Preface", 18}, {L"TableOfContents", 19}, {L"TitlePage", 20},
    {L"Custom", 21}};
const EnumWord kXEK_PIECESTYLE_TEXTALIGN[] = {{L"Left", 0}, {L"Right", 1}, {L"Center", 2},
    {L"Justify", 3}};
const EnumWord kXEK_PIECESTYLE_FONTSTYLE[] = {{L"Normal", 0}, {L"Italic", 1}};
const EnumWord kXEK_PIECESTYLE_FONTWEIGHT[] = {{L"Normal", 0}, {L"Bold", 1}};
const EnumWord kDK_VALIGN_TYPE[] = {{L"BaseLine", 0}, {L"Top", 1}, {L"Middle", 2}, {L"Bottom", 3}};
const EnumWord kDK_ACTION_DEST_TYPE[] = {{L"XYZ", 1}, {L"Fit", 2}, {L"FitH", 3}, {L"FitV", 4},
    {L"FitR", 5}};
// The values cover 1 to 20 without a gap, though WP (17) and DP (18) are listed before PWS (13).
// Lookup goes by word, so this order has no effect.
const EnumWord kDK_ACTION_EVENT_TYPE[] = {{L"ME", 1}, {L"MX", 2}, {L"LMD", 3}, {L"LMU", 4},
    {L"RMD", 5}, {L"RMU", 6}, {L"FO", 7}, {L"FL", 8}, {L"DO", 9}, {L"WC", 10}, {L"WS", 11},
    {L"DS", 12}, {L"WP", 17}, {L"DP", 18}, {L"PWS", 13}, {L"PS", 14}, {L"PWH", 15}, {L"PH", 16},
    {L"FWC", 19}, {L"FDC", 20}};
const EnumWord kDK_ACTION_LAUNCH_OSTYPE[] = {{L"Win", 0}, {L"Mac", 1}, {L"Unix", 2}};
const EnumWord kDK_ACTION_MOVIE_OPTYPE[] = {{L"Play", 0}, {L"Stop", 1}, {L"Pause", 2},
    {L"Resume", 3}};
// "Mail" is an older word for a mail submit; "MailAddress" is the one written.
const EnumWord kDK_ACTION_SUBMIT_TYPE[] = {{L"Http", 1}, {L"MailAddress", 2}, {L"Mail", 2}, {L"WebService", 3}};
const EnumWord kDK_TIMELINEMSG_TYPE[] = {{L"Default", 0}, {L"Start", 1}, {L"Click", 2},
    {L"End", 3}};
const EnumWord kDK_ACTIONS_HIGHLIGHTMODE_TYPE[] = {{L"None", 0}, {L"InvertContent", 1},
    {L"InvertBorder", 2}};
const EnumWord kDK_ANIMTRIGGER_TYPE[] = {{L"Click", 1}, {L"Sequence", 2}, {L"Parallel", 3}};
const EnumWord kDK_MOTIONANIMROTATE_TYPE[] = {{L"Auto", 1}, {L"AutoReverse", 2}, {L"Fixed", 3}};
const EnumWord kDK_ANIMFILL_TYPE[] = {{L"Remove", 0}, {L"Freeze", 1}};
const EnumWord kDK_ANIMADDITIVE_TYPE[] = {{L"Replace", 0}, {L"Sum", 1}};
const EnumWord kDK_ANIMACCUM_TYPE[] = {{L"None", 0}, {L"Sum", 1}};
const EnumWord kDK_FORMBORDER_APPEARANCE_TYPE[] = {{L"Raised", 0}, {L"Sunken", 1}, {L"Flat", 2}};
// The middle position is called Middle and has the value 1; the text alignment of a piece style
// calls it Center with the value 2.
const EnumWord kDK_FORM_TEXTHALIGN_TYPE[] = {{L"Left", 0}, {L"Middle", 1}, {L"Right", 2},
    {L"Justify", 3}};
const EnumWord kDK_FORM_TEXTVALIGN_TYPE[] = {{L"Top", 0}, {L"Middle", 1}, {L"Bottom", 2}};
const EnumWord kDK_BUTTON_HIGHLIGHTING_TYPE[] = {{L"Push", 0}, {L"Inverted", 1}};
const EnumWord kDK_CHECKBOX_SHAPE_TYPE[] = {{L"SolidCircle", 0}, {L"SolidSquare", 1},
    {L"SunkenCircle", 2}, {L"SunkenSquare", 3}};
const EnumWord kDK_CHECKBOX_MARK_TYPE[] = {{L"Check", 0}, {L"Cross", 1}, {L"Star", 2},
    {L"Circle", 3}};
const EnumWord kDK_RADIO_SHAPE_TYPE[] = {{L"SolidCircle", 0}, {L"SolidSquare", 1},
    {L"SunkenCircle", 2}, {L"SunkenSquare", 3}};
const EnumWord kDK_RADIO_MARK_TYPE[] = {{L"Check", 0}, {L"Cross", 1}, {L"Star", 2}, {L"Circle", 3}};
const EnumWord kDK_RICHEDITCONTENT_TYPE[] = {{L"RTF", 1}};
const EnumWord kDK_DASHSTYLE_TYPE[] = {{L"None", 0}, {L"Solid", 1}, {L"Dash", 2}};

// The values leave out 3, which is kept for names that are not in this table.
const EnumWord kLayerTypes[] = {{L"Body", 4}, {L"Annotation", 0}, {L"Form", 1}, {L"Foreground", 2},
                                {L"Background", 5}};
// Must stay different from every value in kLayerTypes, since it is what marks a record whose name
// is held in CustomName.
constexpr int32_t kCustomLayerType = 3;

}  // namespace

// The default 0 is no value of the table, so it marks an unknown word.
int XPLConvertText(DRUX_PHYSICALMODEL_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDRUX_PHYSICALMODEL_TYPE, 0);
}

// An unknown word gives 0, which differs from every subset in the table.
int XPLConvertText(DRUX_SUBSET* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDRUX_SUBSET, 0);
}

// Unknown words read as Binary.
int XPLConvertText(XEK_SIGNATURE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_SIGNATURE_TYPE, 1);
}

// The values start at 1, so 0 stands for an algorithm that was not recognised.
int XPLConvertText(XEK_ALGORITHM_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_ALGORITHM_TYPE, 0);
}

// The default equals the only value of the table, so every text gives 1, whether it says X509 or
// not.
int XPLConvertText(XEK_BINARYSIGNDATA_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_BINARYSIGNDATA_TYPE, 1);
}

int XPLConvertText(XEK_TEMPLATEPAGEZORDER_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_TEMPLATEPAGEZORDER_TYPE, 0);
}

int XPLConvertText(XEK_READINGMODE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_READINGMODE_TYPE, 0);
}

// The default is Large, the last row and not the first.
int XPLConvertText(XEK_SCREENSIZE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_SCREENSIZE, 2);
}

int XPLConvertText(DK_PAGESECTION_NUMBERSTYLE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_PAGESECTION_NUMBERSTYLE_TYPE, 0);
}

int XPLConvertText(XEK_PAGEBLOCKFLAG_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PAGEBLOCKFLAG_TYPE, 0);
}

// Unknown words read as VerticalLayout.
int XPLConvertText(XEK_PAGEBLOCKLAYOUT_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PAGEBLOCKLAYOUT_TYPE, 2);
}

// There is no default colour space: 0 lies outside the table's range of 1 to 9 and means that no
// word matched.
int XPLConvertText(DK_COLORSPACE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_COLORSPACE_TYPE, 0);
}

// Unknown words read as UCS-2, not as Symbol, which has the value 0.
int XPLConvertText(DK_FONT_ENCODING_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_FONT_ENCODING_TYPE, 1);
}

// Unknown words read as NonZero.
int XPLConvertText(DK_FILLRULE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_FILLRULE_TYPE, 1);
}

// The default 0 lies outside the table, so an unknown word selects neither rows nor columns.
int XPLConvertText(DK_REFLECTMETHOD_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_REFLECTMETHOD_TYPE, 0);
}

int XPLConvertText(DK_SHADINGMAP_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_SHADINGMAP_TYPE, 0);
}

int XPLConvertText(DK_AUDIOICON_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_AUDIOICON_TYPE, 1);
}

// Every text gives 0, since the default is also the value of the only word.
int XPLConvertText(XEK_SCRIPTLANGUAGE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_SCRIPTLANGUAGE_TYPE, 0);
}

// The default 0 is no annotation type of the table.
int XPLConvertText(DK_ANNOT_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ANNOT_TYPE, 0);
}

int XPLConvertText(XEK_PIECE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECE_TYPE, 0);
}

int XPLConvertText(XEK_PIECEALIGN_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECEALIGN_TYPE, 0);
}

// Unknown words read as Alone, while Around has the value 0. A zeroed field and a converted
// unknown word therefore differ.
int XPLConvertText(XEK_PIECEWRAP_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECEWRAP_TYPE, 1);
}

// The default 0 names no marker; the words start at 1.
int XPLConvertText(XEK_MARKER_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_MARKER_TYPE, 0);
}

int XPLConvertText(XEK_RUBYGROUP_ALIGN* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_RUBYGROUP_ALIGN, 0);
}

int XPLConvertText(XEK_RUBYGROUP_POSITION* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_RUBYGROUP_POSITION, 0);
}

int XPLConvertText(XEK_CAPTION_POSITION* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_CAPTION_POSITION, 0);
}

// Unknown words read as Body, so such a row is taken neither for a header nor for a footer.
int XPLConvertText(XEK_ROW_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_ROW_TYPE, 1);
}

int XPLConvertText(XEK_SECTION_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_SECTION_TYPE, 0);
}

int XPLConvertText(XEK_PIECESTYLE_TEXTALIGN* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECESTYLE_TEXTALIGN, 0);
}

int XPLConvertText(XEK_PIECESTYLE_FONTSTYLE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECESTYLE_FONTSTYLE, 0);
}

int XPLConvertText(XEK_PIECESTYLE_FONTWEIGHT* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kXEK_PIECESTYLE_FONTWEIGHT, 0);
}

int XPLConvertText(DK_VALIGN_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_VALIGN_TYPE, 0);
}

// The default 0 is no destination of the table, whose values run from 1 to 5.
int XPLConvertText(DK_ACTION_DEST_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTION_DEST_TYPE, 0);
}

// The default 0 is no event of the table.
int XPLConvertText(DK_ACTION_EVENT_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTION_EVENT_TYPE, 0);
}

int XPLConvertText(DK_ACTION_LAUNCH_OSTYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTION_LAUNCH_OSTYPE, 0);
}

int XPLConvertText(DK_ACTION_MOVIE_OPTYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTION_MOVIE_OPTYPE, 0);
}

// Unknown words read as Http. "Mail" and "MailAddress" both give 2.
int XPLConvertText(DK_ACTION_SUBMIT_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTION_SUBMIT_TYPE, 1);
}

int XPLConvertText(DK_TIMELINEMSG_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_TIMELINEMSG_TYPE, 0);
}

int XPLConvertText(DK_ACTIONS_HIGHLIGHTMODE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ACTIONS_HIGHLIGHTMODE_TYPE, 0);
}

// The default 0 is no trigger of the table.
int XPLConvertText(DK_ANIMTRIGGER_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ANIMTRIGGER_TYPE, 0);
}

// Unknown words read as Fixed, the last value of the table.
int XPLConvertText(DK_MOTIONANIMROTATE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_MOTIONANIMROTATE_TYPE, 3);
}

int XPLConvertText(DK_ANIMFILL_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ANIMFILL_TYPE, 0);
}

int XPLConvertText(DK_ANIMADDITIVE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ANIMADDITIVE_TYPE, 0);
}

int XPLConvertText(DK_ANIMACCUM_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_ANIMACCUM_TYPE, 0);
}

int XPLConvertText(DK_FORMBORDER_APPEARANCE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_FORMBORDER_APPEARANCE_TYPE, 0);
}

int XPLConvertText(DK_FORM_TEXTHALIGN_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_FORM_TEXTHALIGN_TYPE, 0);
}

// The vertical default is Middle, while the horizontal one above is Left.
int XPLConvertText(DK_FORM_TEXTVALIGN_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_FORM_TEXTVALIGN_TYPE, 1);
}

// Unknown words read as Inverted, not as Push.
int XPLConvertText(DK_BUTTON_HIGHLIGHTING_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_BUTTON_HIGHLIGHTING_TYPE, 1);
}

// Check boxes default to SolidSquare, whereas radio buttons, with the same four words and values,
// default to SolidCircle.
int XPLConvertText(DK_CHECKBOX_SHAPE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_CHECKBOX_SHAPE_TYPE, 1);
}

int XPLConvertText(DK_CHECKBOX_MARK_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_CHECKBOX_MARK_TYPE, 0);
}

int XPLConvertText(DK_RADIO_SHAPE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_RADIO_SHAPE_TYPE, 0);
}

// Unknown words read as Circle, while the check box, with an identical table, falls back to Check.
int XPLConvertText(DK_RADIO_MARK_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_RADIO_MARK_TYPE, 3);
}

// The default 0 is not in the table, so text other than RTF can be told from RTF.
int XPLConvertText(DK_RICHEDITCONTENT_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_RICHEDITCONTENT_TYPE, 0);
}

// Unknown words read as Solid; only the word None gives 0.
int XPLConvertText(DK_DASHSTYLE_TYPE* target, const XMLSAXValue& value)
{
    return ConvertWord(target, value, kDK_DASHSTYLE_TYPE, 1);
}

// The text "1" is stored as 2 and "2" as 1, so code that uses the stored value must not compare it
// with the number in the document.
int XPLConvertText(DK_LINEJOIN_TYPE* target, const XMLSAXValue& value)
{
    return ConvertNumber(target, value, SwapOneAndTwo);
}

int XPLConvertText(DK_LINECAP_TYPE* target, const XMLSAXValue& value)
{
    return ConvertNumber(target, value, SwapOneAndTwo);
}

// "90" is stored as 90, while "45" becomes 0, the same as no turn.
int XPLConvertText(DK_READ_DIRECT* target, const XMLSAXValue& value)
{
    return ConvertNumber(target, value, QuarterTurn);
}

int XPLConvertText(DK_CHAR_DIRECT* target, const XMLSAXValue& value)
{
    return ConvertNumber(target, value, QuarterTurn);
}

// The null mapping lets every number through, negative ones included. E has a fixed 32-bit
// underlying type, so the cast is defined for all of them.
int XPLConvertText(DK_SHADINGEXTEND_TYPE* target, const XMLSAXValue& value)
{
    return ConvertNumber(target, value, nullptr);
}

// ---- Layer type tags ---------------------------------------------------------

__XPL_LAYERTYPETAG::__XPL_LAYERTYPETAG(const __XPL_LAYERTYPETAG& other)
    : Type(other.Type),
      CustomName(other.CustomName != nullptr ? new CUnicodeString(*other.CustomName) : nullptr)
{
}

// Makes a deep copy, so that each record deletes a string of its own.
__XPL_LAYERTYPETAG& __XPL_LAYERTYPETAG::operator=(const __XPL_LAYERTYPETAG& other)
{
    if (this != &other) {
        // The copy is made before the old name is deleted. If the allocation throws, this record
        // still holds its old name and type.
        CUnicodeString* name =
            other.CustomName != nullptr ? new CUnicodeString(*other.CustomName) : nullptr;
        delete CustomName;
        CustomName = name;
        Type = other.Type;
    }
    return *this;
}

// Deleting null does nothing, so records without a custom name need no test.
__XPL_LAYERTYPETAG::~__XPL_LAYERTYPETAG()
{
    delete CustomName;
}

// Unlike the other conversions it loses no unknown word: "body" gives type 4 through the table,
// while "Sketch" gives type 3 with "Sketch" as the name, its case kept.
int XPLConvertText(__XPL_LAYERTYPETAG* target, const XMLSAXValue& value)
{
    if (value.type != XMLSAXValue::kText)
        return kXPLBadArgument;
    const wchar_t* text = value.text != nullptr ? value.text : L"";
    int32_t type = 0;
    if (FindWord(kLayerTypes, text, &type)) {
        target->Type = type;
        return kXPLOK;
    }
    // Made before anything changes: running out of memory leaves the record.
    CUnicodeString* name = new CUnicodeString(text);
    // The old name must go before the pointer is overwritten, or a record converted twice would
    // leak it.
    delete target->CustomName;
    target->CustomName = name;
    target->Type = kCustomLayerType;
    return kXPLOK;
}
