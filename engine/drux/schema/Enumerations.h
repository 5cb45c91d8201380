// The enumerations of the format and the conversion of their words.
//
// Each enumeration is a 32-bit integer type of its own, so that its value
// writer finds its word table. A word matches when the whole text equals it,
// ignoring the case of the letters A to Z only; nothing is trimmed. The
// first matching word of the table gives the value; any other text, the
// empty text included, stores the type's default and still succeeds (0). A
// value that is not text gives 5 and leaves the target unchanged.
//
// Five enumerations are written as numbers (text by the 32-bit integer rule,
// or an integer): line joins and caps swap 1 and 2 and read anything else as
// 0; reading and character directions keep 90, 180 and 270 and read
// anything else as 0; shading extends keep any number.
#pragma once

#include "drux/schema/ParserBindings.h"

#include <cstdint>

class CUnicodeString;

// Word enumerations.
enum DRUX_PHYSICALMODEL_TYPE : int32_t {};
enum DRUX_SUBSET : int32_t {};
enum XEK_SIGNATURE_TYPE : int32_t {};
enum XEK_ALGORITHM_TYPE : int32_t {};
enum XEK_BINARYSIGNDATA_TYPE : int32_t {};
enum XEK_TEMPLATEPAGEZORDER_TYPE : int32_t {};
enum XEK_READINGMODE_TYPE : int32_t {};
enum XEK_SCREENSIZE : int32_t {};
enum DK_PAGESECTION_NUMBERSTYLE_TYPE : int32_t {};
enum XEK_PAGEBLOCKFLAG_TYPE : int32_t {};
enum XEK_PAGEBLOCKLAYOUT_TYPE : int32_t {};
enum DK_COLORSPACE_TYPE : int32_t {};
enum DK_FONT_ENCODING_TYPE : int32_t {};
enum DK_FILLRULE_TYPE : int32_t {};
enum DK_REFLECTMETHOD_TYPE : int32_t {};
enum DK_SHADINGMAP_TYPE : int32_t {};
enum DK_AUDIOICON_TYPE : int32_t {};
enum XEK_SCRIPTLANGUAGE_TYPE : int32_t {};
enum DK_ANNOT_TYPE : int32_t {};
enum XEK_PIECE_TYPE : int32_t {};
enum XEK_PIECEALIGN_TYPE : int32_t {};
enum XEK_PIECEWRAP_TYPE : int32_t {};
enum XEK_MARKER_TYPE : int32_t {};
enum XEK_RUBYGROUP_ALIGN : int32_t {};
enum XEK_RUBYGROUP_POSITION : int32_t {};
enum XEK_CAPTION_POSITION : int32_t {};
enum XEK_ROW_TYPE : int32_t {};
enum XEK_SECTION_TYPE : int32_t {};
enum XEK_PIECESTYLE_TEXTALIGN : int32_t {};
enum XEK_PIECESTYLE_FONTSTYLE : int32_t {};
enum XEK_PIECESTYLE_FONTWEIGHT : int32_t {};
enum DK_VALIGN_TYPE : int32_t {};
enum DK_ACTION_DEST_TYPE : int32_t {};
enum DK_ACTION_EVENT_TYPE : int32_t {};
enum DK_ACTION_LAUNCH_OSTYPE : int32_t {};
enum DK_ACTION_MOVIE_OPTYPE : int32_t {};
enum DK_ACTION_SUBMIT_TYPE : int32_t {};
enum DK_TIMELINEMSG_TYPE : int32_t {};
enum DK_ACTIONS_HIGHLIGHTMODE_TYPE : int32_t {};
enum DK_ANIMTRIGGER_TYPE : int32_t {};
enum DK_MOTIONANIMROTATE_TYPE : int32_t {};
enum DK_ANIMFILL_TYPE : int32_t {};
enum DK_ANIMADDITIVE_TYPE : int32_t {};
enum DK_ANIMACCUM_TYPE : int32_t {};
enum DK_FORMBORDER_APPEARANCE_TYPE : int32_t {};
enum DK_FORM_TEXTHALIGN_TYPE : int32_t {};
enum DK_FORM_TEXTVALIGN_TYPE : int32_t {};
enum DK_BUTTON_HIGHLIGHTING_TYPE : int32_t {};
enum DK_CHECKBOX_SHAPE_TYPE : int32_t {};
enum DK_CHECKBOX_MARK_TYPE : int32_t {};
enum DK_RADIO_SHAPE_TYPE : int32_t {};
enum DK_RADIO_MARK_TYPE : int32_t {};
enum DK_RICHEDITCONTENT_TYPE : int32_t {};
enum DK_DASHSTYLE_TYPE : int32_t {};

// Numeric enumerations.
enum DK_LINEJOIN_TYPE : int32_t {};
enum DK_LINECAP_TYPE : int32_t {};
enum DK_READ_DIRECT : int32_t {};
enum DK_CHAR_DIRECT : int32_t {};
enum DK_SHADINGEXTEND_TYPE : int32_t {};

// A layer's type: a word of the table ("Body" 4, "Annotation" 0, "Form" 1,
// "Foreground" 2, "Background" 5), or 3 with a name of the document's own.
// The record owns its custom name, which is null unless the type is 3.
struct __XPL_LAYERTYPETAG {
    int32_t Type = 0;
    CUnicodeString* CustomName = nullptr;

    __XPL_LAYERTYPETAG() = default;
    __XPL_LAYERTYPETAG(const __XPL_LAYERTYPETAG& other);
    __XPL_LAYERTYPETAG& operator=(const __XPL_LAYERTYPETAG& other);
    ~__XPL_LAYERTYPETAG();
};

int XPLConvertText(DRUX_PHYSICALMODEL_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DRUX_SUBSET* target, const XMLSAXValue& value);
int XPLConvertText(XEK_SIGNATURE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_ALGORITHM_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_BINARYSIGNDATA_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_TEMPLATEPAGEZORDER_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_READINGMODE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_SCREENSIZE* target, const XMLSAXValue& value);
int XPLConvertText(DK_PAGESECTION_NUMBERSTYLE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PAGEBLOCKFLAG_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PAGEBLOCKLAYOUT_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_COLORSPACE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_FONT_ENCODING_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_FILLRULE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_REFLECTMETHOD_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_SHADINGMAP_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_AUDIOICON_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_SCRIPTLANGUAGE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ANNOT_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECEALIGN_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECEWRAP_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_MARKER_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_RUBYGROUP_ALIGN* target, const XMLSAXValue& value);
int XPLConvertText(XEK_RUBYGROUP_POSITION* target, const XMLSAXValue& value);
int XPLConvertText(XEK_CAPTION_POSITION* target, const XMLSAXValue& value);
int XPLConvertText(XEK_ROW_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_SECTION_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECESTYLE_TEXTALIGN* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECESTYLE_FONTSTYLE* target, const XMLSAXValue& value);
int XPLConvertText(XEK_PIECESTYLE_FONTWEIGHT* target, const XMLSAXValue& value);
int XPLConvertText(DK_VALIGN_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTION_DEST_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTION_EVENT_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTION_LAUNCH_OSTYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTION_MOVIE_OPTYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTION_SUBMIT_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_TIMELINEMSG_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ACTIONS_HIGHLIGHTMODE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ANIMTRIGGER_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_MOTIONANIMROTATE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ANIMFILL_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ANIMADDITIVE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_ANIMACCUM_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_FORMBORDER_APPEARANCE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_FORM_TEXTHALIGN_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_FORM_TEXTVALIGN_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_BUTTON_HIGHLIGHTING_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_CHECKBOX_SHAPE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_CHECKBOX_MARK_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_RADIO_SHAPE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_RADIO_MARK_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_RICHEDITCONTENT_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_DASHSTYLE_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_LINEJOIN_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_LINECAP_TYPE* target, const XMLSAXValue& value);
int XPLConvertText(DK_READ_DIRECT* target, const XMLSAXValue& value);
int XPLConvertText(DK_CHAR_DIRECT* target, const XMLSAXValue& value);
int XPLConvertText(DK_SHADINGEXTEND_TYPE* target, const XMLSAXValue& value);
// A word stores only the type; other text stores type 3 and a new copy of
// the whole text as the custom name, replacing the one held before.
int XPLConvertText(__XPL_LAYERTYPETAG* target, const XMLSAXValue& value);
