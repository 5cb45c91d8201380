// The enumeration words of the format: matching rules, the defaults for
// unknown words (which stored documents rely on) and the numeric forms.
#include "TestModel.h"

#include "drux/schema/DataWriters.h"
#include "drux/schema/Enumerations.h"

#include <functional>
#include <string>

using namespace schematest;

namespace {

template <typename E>
int32_t Read(const wchar_t* text, int* rc = nullptr)
{
    E value = static_cast<E>(-77);
    const int result = XPLConvertText(&value, TextValue(text));
    if (rc != nullptr)
        *rc = result;
    return static_cast<int32_t>(value);
}

struct WordCase {
    const char* type;
    std::function<int32_t(const wchar_t*)> read;
    const wchar_t* text;
    int32_t expected;
};

#define READER(T) #T, [](const wchar_t* text) { return Read<T>(text); }

TEST(Enumerations, ExampleWords)
{
    const WordCase cases[] = {
        {READER(DK_ACTION_DEST_TYPE), L"FitH", 3},
        {READER(DK_ACTION_DEST_TYPE), L"fith", 3},
        {READER(DK_ACTION_DEST_TYPE), L"FITH", 3},
        {READER(DK_ACTION_DEST_TYPE), L"FitH ", 0},
        {READER(DK_ACTION_DEST_TYPE), L" FitH", 0},
        {READER(DK_ACTION_DEST_TYPE), L"Fi", 0},
        {READER(DK_ACTION_DEST_TYPE), L"", 0},
        {READER(XEK_PIECEWRAP_TYPE), L"Wrap", 1},
        {READER(XEK_PAGEBLOCKLAYOUT_TYPE), L"Grid", 2},
        {READER(XEK_SCREENSIZE), L"Huge", 2},
        {READER(DRUX_SUBSET), L"drux_a-1", 1},
        {READER(DRUX_SUBSET), L"OFD", 1},
        {READER(DRUX_SUBSET), L"DRUX_Full", 16},
        {READER(DRUX_SUBSET), L"DRUX", 0},
        {READER(DK_FONT_ENCODING_TYPE), L"Courier", 1},
        {READER(DK_FONT_ENCODING_TYPE), L"prc", 4},
        {READER(XEK_SCRIPTLANGUAGE_TYPE), L"VBScript", 0},
        {READER(XEK_SCRIPTLANGUAGE_TYPE), L"JavaScript", 0},
        {READER(DK_ACTION_EVENT_TYPE), L"wp", 17},
        {READER(DK_ACTION_EVENT_TYPE), L"PWS", 13},
        {READER(DK_REFLECTMETHOD_TYPE), L"Column", 2},
        {READER(DK_SHADINGMAP_TYPE), L"Repeat", 1},
        {READER(DK_ANNOT_TYPE), L"Watermark", 13},
        {READER(DK_CHECKBOX_SHAPE_TYPE), L"Round", 1},
        {READER(DK_RADIO_SHAPE_TYPE), L"Round", 0},
        {READER(DK_CHECKBOX_MARK_TYPE), L"Tick", 0},
        {READER(DK_RADIO_MARK_TYPE), L"Tick", 3},
        {READER(DK_DASHSTYLE_TYPE), L"Dotted", 1},
        {READER(XEK_SECTION_TYPE), L"titlepage", 20},
        // Only the letters A to Z fold: the Kelvin sign is no "k".
        {READER(DK_ANNOT_TYPE), L"Lin\u212A", 0},
        {READER(DK_ANNOT_TYPE), L"LINK", 3},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(c.read(c.text), c.expected) << c.type << " " << testing::PrintToString(std::wstring(c.text));
}

TEST(Enumerations, UnknownWordsGiveEachTypesDefault)
{
    struct Default {
        const char* type;
        std::function<int32_t(const wchar_t*)> read;
        int32_t value;
    };
    const Default defaults[] = {
        {READER(DRUX_PHYSICALMODEL_TYPE), 0},
        {READER(DRUX_SUBSET), 0},
        {READER(XEK_SIGNATURE_TYPE), 1},
        {READER(XEK_ALGORITHM_TYPE), 0},
        {READER(XEK_BINARYSIGNDATA_TYPE), 1},
        {READER(XEK_TEMPLATEPAGEZORDER_TYPE), 0},
        {READER(XEK_READINGMODE_TYPE), 0},
        {READER(XEK_SCREENSIZE), 2},
        {READER(DK_PAGESECTION_NUMBERSTYLE_TYPE), 0},
        {READER(XEK_PAGEBLOCKFLAG_TYPE), 0},
        {READER(XEK_PAGEBLOCKLAYOUT_TYPE), 2},
        {READER(DK_COLORSPACE_TYPE), 0},
        {READER(DK_FONT_ENCODING_TYPE), 1},
        {READER(DK_FILLRULE_TYPE), 1},
        {READER(DK_REFLECTMETHOD_TYPE), 0},
        {READER(DK_SHADINGMAP_TYPE), 0},
        {READER(DK_AUDIOICON_TYPE), 1},
        {READER(XEK_SCRIPTLANGUAGE_TYPE), 0},
        {READER(DK_ANNOT_TYPE), 0},
        {READER(XEK_PIECE_TYPE), 0},
        {READER(XEK_PIECEALIGN_TYPE), 0},
        {READER(XEK_PIECEWRAP_TYPE), 1},
        {READER(XEK_MARKER_TYPE), 0},
        {READER(XEK_RUBYGROUP_ALIGN), 0},
        {READER(XEK_RUBYGROUP_POSITION), 0},
        {READER(XEK_CAPTION_POSITION), 0},
        {READER(XEK_ROW_TYPE), 1},
        {READER(XEK_SECTION_TYPE), 0},
        {READER(XEK_PIECESTYLE_TEXTALIGN), 0},
        {READER(XEK_PIECESTYLE_FONTSTYLE), 0},
        {READER(XEK_PIECESTYLE_FONTWEIGHT), 0},
        {READER(DK_VALIGN_TYPE), 0},
        {READER(DK_ACTION_DEST_TYPE), 0},
        {READER(DK_ACTION_EVENT_TYPE), 0},
        {READER(DK_ACTION_LAUNCH_OSTYPE), 0},
        {READER(DK_ACTION_MOVIE_OPTYPE), 0},
        {READER(DK_ACTION_SUBMIT_TYPE), 1},
        {READER(DK_TIMELINEMSG_TYPE), 0},
        {READER(DK_ACTIONS_HIGHLIGHTMODE_TYPE), 0},
        {READER(DK_ANIMTRIGGER_TYPE), 0},
        {READER(DK_MOTIONANIMROTATE_TYPE), 3},
        {READER(DK_ANIMFILL_TYPE), 0},
        {READER(DK_ANIMADDITIVE_TYPE), 0},
        {READER(DK_ANIMACCUM_TYPE), 0},
        {READER(DK_FORMBORDER_APPEARANCE_TYPE), 0},
        {READER(DK_FORM_TEXTHALIGN_TYPE), 0},
        {READER(DK_FORM_TEXTVALIGN_TYPE), 1},
        {READER(DK_BUTTON_HIGHLIGHTING_TYPE), 1},
        {READER(DK_CHECKBOX_SHAPE_TYPE), 1},
        {READER(DK_CHECKBOX_MARK_TYPE), 0},
        {READER(DK_RADIO_SHAPE_TYPE), 0},
        {READER(DK_RADIO_MARK_TYPE), 3},
        {READER(DK_RICHEDITCONTENT_TYPE), 0},
        {READER(DK_DASHSTYLE_TYPE), 1},
    };
    for (const Default& d : defaults) {
        EXPECT_EQ(d.read(L"no such word"), d.value) << d.type;
        EXPECT_EQ(d.read(L""), d.value) << d.type;
        EXPECT_EQ(d.read(nullptr), d.value) << d.type;
    }
}

TEST(Enumerations, WordTypesTakeOnlyText)
{
    int rc = 0;
    EXPECT_EQ(Read<DK_ACTION_DEST_TYPE>(L"Fit", &rc), 2);
    EXPECT_EQ(rc, kXPLOK);
    DK_ACTION_DEST_TYPE dest = static_cast<DK_ACTION_DEST_TYPE>(4);
    EXPECT_EQ(XPLConvertText(&dest, IntValue(2)), kXPLBadArgument);
    EXPECT_EQ(XPLConvertText(&dest, BoolValue(true)), kXPLBadArgument);
    EXPECT_EQ(dest, 4);
    DRUX_SUBSET subset = static_cast<DRUX_SUBSET>(16);
    EXPECT_EQ(XPLConvertText(&subset, DoubleValue(1)), kXPLBadArgument);
    EXPECT_EQ(subset, 16);

    CXPLTextDataWriter<XEK_PIECE_TYPE> writer;
    XEK_PIECE_TYPE piece = static_cast<XEK_PIECE_TYPE>(0);
    const XMLSAXValue text = TextValue(L"Ruby");
    EXPECT_EQ(writer.Write(&piece, &text), kXPLOK);
    EXPECT_EQ(piece, 17);
    EXPECT_EQ(writer.Write(nullptr, &text), kXPLBadArgument);
}

TEST(Enumerations, NumericForms)
{
    struct Case {
        const char* type;
        std::function<int32_t(const wchar_t*)> read;
        const wchar_t* text;
        int32_t expected;
    };
    const Case cases[] = {
        {READER(DK_LINEJOIN_TYPE), L"0", 0},   {READER(DK_LINEJOIN_TYPE), L"1", 2},
        {READER(DK_LINEJOIN_TYPE), L"2", 1},   {READER(DK_LINEJOIN_TYPE), L"3", 0},
        {READER(DK_LINEJOIN_TYPE), L"-1", 0},  {READER(DK_LINEJOIN_TYPE), L"round", 0},
        {READER(DK_LINECAP_TYPE), L"1", 2},    {READER(DK_LINECAP_TYPE), L" 2", 1},
        {READER(DK_READ_DIRECT), L"90", 90},   {READER(DK_READ_DIRECT), L"45", 0},
        {READER(DK_READ_DIRECT), L"360", 0},   {READER(DK_READ_DIRECT), L"-90", 0},
        {READER(DK_READ_DIRECT), L" 180", 180}, {READER(DK_CHAR_DIRECT), L"270", 270},
        {READER(DK_CHAR_DIRECT), L"0", 0},     {READER(DK_SHADINGEXTEND_TYPE), L"7", 7},
        {READER(DK_SHADINGEXTEND_TYPE), L"-3", -3},
    };
#undef READER
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.text), c.expected) << c.type << " " << testing::PrintToString(std::wstring(c.text));

    DK_LINEJOIN_TYPE join = static_cast<DK_LINEJOIN_TYPE>(0);
    EXPECT_EQ(XPLConvertText(&join, IntValue(1)), kXPLOK);
    EXPECT_EQ(join, 2);
    EXPECT_EQ(XPLConvertText(&join, DoubleValue(1)), kXPLBadArgument);
    EXPECT_EQ(join, 2);
    DK_SHADINGEXTEND_TYPE extend = static_cast<DK_SHADINGEXTEND_TYPE>(0);
    EXPECT_EQ(XPLConvertText(&extend, IntValue(12)), kXPLOK);
    EXPECT_EQ(extend, 12);
}

TEST(Enumerations, LayerTypeTags)
{
    __XPL_LAYERTYPETAG tag;
    EXPECT_EQ(XPLConvertText(&tag, TextValue(L"body")), kXPLOK);
    EXPECT_EQ(tag.Type, 4);
    EXPECT_EQ(tag.CustomName, nullptr);

    EXPECT_EQ(XPLConvertText(&tag, TextValue(L"Watermarks")), kXPLOK);
    EXPECT_EQ(tag.Type, 3);
    ASSERT_NE(tag.CustomName, nullptr);
    EXPECT_EQ(*tag.CustomName, L"Watermarks");

    // A second custom name replaces the first; a word leaves the name.
    EXPECT_EQ(XPLConvertText(&tag, TextValue(L" Body")), kXPLOK);
    EXPECT_EQ(tag.Type, 3);
    EXPECT_EQ(*tag.CustomName, L" Body");
    EXPECT_EQ(XPLConvertText(&tag, TextValue(L"BACKGROUND")), kXPLOK);
    EXPECT_EQ(tag.Type, 5);
    ASSERT_NE(tag.CustomName, nullptr);
    EXPECT_EQ(*tag.CustomName, L" Body");

    __XPL_LAYERTYPETAG copy = tag;
    ASSERT_NE(copy.CustomName, nullptr);
    EXPECT_NE(copy.CustomName, tag.CustomName);
    EXPECT_EQ(*copy.CustomName, L" Body");
    __XPL_LAYERTYPETAG other;
    other = copy;
    EXPECT_EQ(*other.CustomName, L" Body");
    const __XPL_LAYERTYPETAG& alias = other;
    other = alias;
    EXPECT_EQ(*other.CustomName, L" Body");

    EXPECT_EQ(XPLConvertText(&tag, IntValue(4)), kXPLBadArgument);
    EXPECT_EQ(tag.Type, 5);
}

}  // namespace
