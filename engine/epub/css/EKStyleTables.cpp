/*
 * Turns the names found in style sheets and XHTML or SVG markup into integer codes or colours.
 * Constant arrays hold the names, Build loads them into the lookup tables, and the two Find
 * overloads query a table by character range or by terminated string. Build has to run before a
 * lookup can succeed. Element and property identifiers come from positions in their arrays, so the
 * order of those arrays matters, while the other arrays spell out their codes.
 * FontSizeKeywordFactor is the follow-up step for font size keywords, taking a code from the font
 * size table.
 */
#include "epub/css/EKStyleTables.h"

#include <iterator>

namespace {

// One spelling and its code. Several spellings may carry the same code, which is how synonyms are
// expressed below.
struct NameCode {
    const wchar_t* name;
    int32_t code;
};

// The array is taken by reference so that its length is deduced, and an entry added to an array
// needs no count changed elsewhere.
template <typename Table, size_t N>
void Fill(Table& table, const NameCode (&entries)[N])
{
    for (const NameCode& e : entries)
        table.emplace(e.name, e.code);
}

// Element names in identifier order, from 2.
const wchar_t* const kElementNames[] = {
    L"a", L"abbr", L"acronym", L"address", L"applet", L"area", L"b", L"base", L"basefont", L"bdo",
    L"big", L"blockquote", L"body", L"br", L"button", L"caption", L"center", L"cite", L"code",
    L"col", L"colgroup", L"dd", L"del", L"dfn", L"dir", L"div", L"dl", L"dt", L"em", L"fieldset",
    L"font", L"form", L"frame", L"frameset", L"head", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6",
    L"hr", L"html", L"i", L"iframe", L"img", L"input", L"ins", L"kbd", L"label", L"legend", L"li",
    L"link", L"map", L"menu", L"meta", L"noframes", L"noscript", L"object", L"ol", L"optgroup",
    L"option", L"p", L"param", L"pre", L"q", L"s", L"samp", L"script", L"select", L"small",
    L"span", L"strike", L"strong", L"style", L"sub", L"sup", L"table", L"tbody", L"td",
    L"textarea", L"tfoot", L"th", L"thead", L"title", L"tr", L"tt", L"u", L"ul", L"var",
    L"image", L"rect", L"circle", L"ellipse", L"line", L"polyline", L"polygon", L"path",
    L"svg:image", L"svg:rect", L"svg:circle", L"svg:ellipse", L"svg:line", L"svg:polyline",
    L"svg:polygon", L"svg:path", L"svg", L"svg:svg", L"ruby", L"rt", L"rb", L"rp", L"rtc", L"rbc",
    // The sectioning and grouping elements of later HTML, and two inline
    // ones, so that selectors naming them match.
    L"article", L"aside", L"details", L"figcaption", L"figure", L"footer", L"header", L"hgroup",
    L"main", L"mark", L"nav", L"section", L"summary", L"time",
};
// The identifier is the array index plus 2, so "a" is 2 and "time" is 129; 0 and 1 are kept for
// any element and an unknown name in selectors. A name inserted in the middle would shift the
// identifiers after it, so new names belong at the end. The assertion notices a changed count but
// not a changed order.
static_assert(std::size(kElementNames) == 128, "element identifiers 2 to 129");

// Property names in identifier order, from 1.
const wchar_t* const kPropertyNames[] = {
    L"color",
    L"background-color",
    L"float",
    L"page-break-before",
    L"page-break-after",
    L"page-break-inside",
    L"margin-top",
    L"margin-bottom",
    L"margin-left",
    L"margin-right",
    L"margin",
    L"padding-top",
    L"padding-bottom",
    L"padding-left",
    L"padding-right",
    L"padding",
    L"width",
    L"min-width",
    L"max-width",
    L"height",
    L"min-height",
    L"max-height",
    L"font-family",
    L"font-weight",
    L"font-style",
    L"font-size",
    L"font-variant",
    L"font",
    L"text-align",
    L"text-decoration",
    L"text-transform",
    L"text-indent",
    L"letter-spacing",
    L"word-spacing",
    L"line-height",
    L"background-image",
    L"background-repeat",
    L"background-attachment",
    L"background-position",
    L"background",
    L"border",
    L"border-left",
    L"border-right",
    L"border-top",
    L"border-bottom",
    L"border-color",
    L"border-width",
    L"border-style",
    L"border-top-color",
    L"border-bottom-color",
    L"border-left-color",
    L"border-right-color",
    L"border-top-width",
    L"border-bottom-width",
    L"border-left-width",
    L"border-right-width",
    L"border-top-style",
    L"border-bottom-style",
    L"border-left-style",
    L"border-right-style",
    L"outline",
    L"outline-style",
    L"outline-width",
    L"outline-color",
    L"outline-offset",
    L"display",
    L"white-space",
    L"direction",
    L"unicode-bidi",
    L"vertical-align",
    L"list-style",
    L"list-style-type",
    L"list-style-position",
    L"list-style-image",
    L"border-collapse",
    L"border-spacing",
    L"caption-side",
    L"empty-cells",
    L"table-layout",
    L"src",
    L"ruby-position",
    L"ruby-align",
};
// The identifier is the index plus 1, running from "color" at 1 to "ruby-align" at 82. As with the
// elements, reordering renumbers properties without failing this check, so code that uses the
// numbers has to be kept in step.
static_assert(std::size(kPropertyNames) == 82, "property identifiers 1 to 82");

// A colour keyword with its components. The first component is 255 in each entry and red, green
// and blue follow, as in tomato: 255, 99, 71.
struct NamedColor {
    const wchar_t* name;
    EKColorEntry color;
};

// The extended colour keywords with their standard components, less
// darkgoldenrod, darkgrey, darkolivegreen, darkslategrey, dimgrey, grey,
// lightgray, lightslategrey, mediumseagreen, slategrey and yellowgreen.
const NamedColor kColors[] = {
    {L"aliceblue", {255, 240, 248, 255}},
    {L"antiquewhite", {255, 250, 235, 215}},
    {L"aqua", {255, 0, 255, 255}},
    {L"aquamarine", {255, 127, 255, 212}},
    {L"azure", {255, 240, 255, 255}},
    {L"beige", {255, 245, 245, 220}},
    {L"bisque", {255, 255, 228, 196}},
    {L"black", {255, 0, 0, 0}},
    {L"blanchedalmond", {255, 255, 235, 205}},
    {L"blue", {255, 0, 0, 255}},
    {L"blueviolet", {255, 138, 43, 226}},
    {L"brown", {255, 165, 42, 42}},
    {L"burlywood", {255, 222, 184, 135}},
    {L"cadetblue", {255, 95, 158, 160}},
    {L"chartreuse", {255, 127, 255, 0}},
    {L"chocolate", {255, 210, 105, 30}},
    {L"coral", {255, 255, 127, 80}},
    {L"cornflowerblue", {255, 100, 149, 237}},
    {L"cornsilk", {255, 255, 248, 220}},
    {L"crimson", {255, 220, 20, 60}},
    {L"cyan", {255, 0, 255, 255}},
    {L"darkblue", {255, 0, 0, 139}},
    {L"darkcyan", {255, 0, 139, 139}},
    {L"darkgray", {255, 169, 169, 169}},
    {L"darkgreen", {255, 0, 100, 0}},
    {L"darkkhaki", {255, 189, 183, 107}},
    {L"darkmagenta", {255, 139, 0, 139}},
    {L"darkorange", {255, 255, 140, 0}},
    {L"darkorchid", {255, 153, 50, 204}},
    {L"darkred", {255, 139, 0, 0}},
    {L"darksalmon", {255, 233, 150, 122}},
    {L"darkseagreen", {255, 143, 188, 143}},
    {L"darkslateblue", {255, 72, 61, 139}},
    {L"darkslategray", {255, 47, 79, 79}},
    {L"darkturquoise", {255, 0, 206, 209}},
    {L"darkviolet", {255, 148, 0, 211}},
    {L"deeppink", {255, 255, 20, 147}},
    {L"deepskyblue", {255, 0, 191, 255}},
    {L"dimgray", {255, 105, 105, 105}},
    {L"dodgerblue", {255, 30, 144, 255}},
    {L"firebrick", {255, 178, 34, 34}},
    {L"floralwhite", {255, 255, 250, 240}},
    {L"forestgreen", {255, 34, 139, 34}},
    {L"fuchsia", {255, 255, 0, 255}},
    {L"gainsboro", {255, 220, 220, 220}},
    {L"ghostwhite", {255, 248, 248, 255}},
    {L"gold", {255, 255, 215, 0}},
    {L"goldenrod", {255, 218, 165, 32}},
    {L"gray", {255, 128, 128, 128}},
    {L"green", {255, 0, 128, 0}},
    {L"greenyellow", {255, 173, 255, 47}},
    {L"honeydew", {255, 240, 255, 240}},
    {L"hotpink", {255, 255, 105, 180}},
    {L"indianred", {255, 205, 92, 92}},
    {L"indigo", {255, 75, 0, 130}},
    {L"ivory", {255, 255, 255, 240}},
    {L"khaki", {255, 240, 230, 140}},
    {L"lavender", {255, 230, 230, 250}},
    {L"lavenderblush", {255, 255, 240, 245}},
    {L"lawngreen", {255, 124, 252, 0}},
    {L"lemonchiffon", {255, 255, 250, 205}},
    {L"lightblue", {255, 173, 216, 230}},
    {L"lightcoral", {255, 240, 128, 128}},
    {L"lightcyan", {255, 224, 255, 255}},
    {L"lightgoldenrodyellow", {255, 250, 250, 210}},
    {L"lightgreen", {255, 144, 238, 144}},
    {L"lightgrey", {255, 211, 211, 211}},
    {L"lightpink", {255, 255, 182, 193}},
    {L"lightsalmon", {255, 255, 160, 122}},
    {L"lightseagreen", {255, 32, 178, 170}},
    {L"lightskyblue", {255, 135, 206, 250}},
    {L"lightslategray", {255, 119, 136, 153}},
    {L"lightsteelblue", {255, 176, 196, 222}},
    {L"lightyellow", {255, 255, 255, 224}},
    {L"lime", {255, 0, 255, 0}},
    {L"limegreen", {255, 50, 205, 50}},
    {L"linen", {255, 250, 240, 230}},
    {L"magenta", {255, 255, 0, 255}},
    {L"maroon", {255, 128, 0, 0}},
    {L"mediumaquamarine", {255, 102, 205, 170}},
    {L"mediumblue", {255, 0, 0, 205}},
    {L"mediumorchid", {255, 186, 85, 211}},
    {L"mediumpurple", {255, 147, 112, 219}},
    {L"mediumslateblue", {255, 123, 104, 238}},
    {L"mediumspringgreen", {255, 0, 250, 154}},
    {L"mediumturquoise", {255, 72, 209, 204}},
    {L"mediumvioletred", {255, 199, 21, 133}},
    {L"midnightblue", {255, 25, 25, 112}},
    {L"mintcream", {255, 245, 255, 250}},
    {L"mistyrose", {255, 255, 228, 225}},
    {L"moccasin", {255, 255, 228, 181}},
    {L"navajowhite", {255, 255, 222, 173}},
    {L"navy", {255, 0, 0, 128}},
    {L"oldlace", {255, 253, 245, 230}},
    {L"olive", {255, 128, 128, 0}},
    {L"olivedrab", {255, 107, 142, 35}},
    {L"orange", {255, 255, 165, 0}},
    {L"orangered", {255, 255, 69, 0}},
    {L"orchid", {255, 218, 112, 214}},
    {L"palegoldenrod", {255, 238, 232, 170}},
    {L"palegreen", {255, 152, 251, 152}},
    {L"paleturquoise", {255, 175, 238, 238}},
    {L"palevioletred", {255, 219, 112, 147}},
    {L"papayawhip", {255, 255, 239, 213}},
    {L"peachpuff", {255, 255, 218, 185}},
    {L"peru", {255, 205, 133, 63}},
    {L"pink", {255, 255, 192, 203}},
    {L"plum", {255, 221, 160, 221}},
    {L"powderblue", {255, 176, 224, 230}},
    {L"purple", {255, 128, 0, 128}},
    {L"red", {255, 255, 0, 0}},
    {L"rosybrown", {255, 188, 143, 143}},
    {L"royalblue", {255, 65, 105, 225}},
    {L"saddlebrown", {255, 139, 69, 19}},
    {L"salmon", {255, 250, 128, 114}},
    {L"sandybrown", {255, 244, 164, 96}},
    {L"seagreen", {255, 46, 139, 87}},
    {L"seashell", {255, 255, 245, 238}},
    {L"sienna", {255, 160, 82, 45}},
    {L"silver", {255, 192, 192, 192}},
    {L"skyblue", {255, 135, 206, 235}},
    {L"slateblue", {255, 106, 90, 205}},
    {L"slategray", {255, 112, 128, 144}},
    {L"snow", {255, 255, 250, 250}},
    {L"springgreen", {255, 0, 255, 127}},
    {L"steelblue", {255, 70, 130, 180}},
    {L"tan", {255, 210, 180, 140}},
    {L"teal", {255, 0, 128, 128}},
    {L"thistle", {255, 216, 191, 216}},
    {L"tomato", {255, 255, 99, 71}},
    {L"turquoise", {255, 64, 224, 208}},
    {L"violet", {255, 238, 130, 238}},
    {L"wheat", {255, 245, 222, 179}},
    {L"white", {255, 255, 255, 255}},
    {L"whitesmoke", {255, 245, 245, 245}},
    {L"yellow", {255, 255, 255, 0}},
};
// Names are the keys, so two of them may carry one colour, as aqua and cyan do, or fuchsia and
// magenta. Adding or removing a name means changing this count too.
static_assert(std::size(kColors) == 136, "136 colour names");

// The keys include the @ sign, so the name looked up must still have it.
const NameCode kAtRules[] = {{L"@font-face", kEKAtFontFace}, {L"@page", kEKAtPage},
                             {L"@media", kEKAtMedia},         {L"@import", kEKAtImport},
                             {L"@important", kEKAtImport},    {L"@charset", kEKAtCharset},
                             {L"@namespace", kEKAtNamespace}};
// The numbering starts at 1, although the alignment field marks its unset state with -1 and not
// with 0.
const NameCode kTextAlign[] = {{L"left", 1}, {L"right", 2}, {L"center", 3}, {L"justify", 4}};
// Codes 2 to 8 are the ones FontSizeKeywordFactor handles, with medium at 5 as the middle size, so
// the two must change together. The keywords larger and smaller have named codes of their own,
// because in CSS they depend on the enclosing size and not on a fixed scale.
const NameCode kFontSize[] = {{L"xx-small", 2}, {L"x-small", 3}, {L"small", 4},
                              {L"medium", 5},   {L"large", 6},   {L"x-large", 7},
                              {L"xx-large", 8}, {L"larger", kEKFontSizeLarger},
                              {L"smaller", kEKFontSizeSmaller}};
// The codes are the weights themselves, which fits the 100 to 900 range of
// EKStyleFont::fontWeight. The keywords bolder and lighter give the fixed weights 900 and 200,
// whatever the enclosing weight is.
const NameCode kFontWeight[] = {{L"normal", 400}, {L"bold", 700}, {L"bolder", 900}, {L"lighter", 200},
                                {L"100", 100},    {L"200", 200},  {L"300", 300},    {L"400", 400},
                                {L"500", 500},    {L"600", 600},  {L"700", 700},    {L"800", 800},
                                {L"900", 900}};
// An explicit normal is 1, not 0, because merging takes 0 as unset. Thus normal can override an
// inherited italic: 1 replaces 2, whereas 0 would leave the 2 standing.
const NameCode kFontStyle[] = {{L"normal", 1}, {L"italic", 2}, {L"oblique", 3}};
// These are the codes listed at EKStylePageBreak::before; auto is a value of its own, distinct
// from the unset 0.
const NameCode kPageBreak[] = {{L"auto", 1}, {L"always", 2}, {L"avoid", 3},
                               {L"left", 4}, {L"right", 5},  {L"null", 6}};
// Each code is a separate bit, so that several keywords can be held in one integer: underline with
// overline is 1 + 4 = 5. The keyword none has its own bit, which keeps an explicit none apart from
// a decoration that was not set.
const NameCode kTextDecoration[] = {{L"underline", 1}, {L"blink", 2}, {L"overline", 4},
                                    {L"line-through", 8}, {L"none", 16}};
// Top and bottom belong to the vertical axis, left and right to the horizontal one, but center has
// one code for both. Its axis therefore has to be worked out from the rest of the value.
const NameCode kBackgroundPosition[] = {{L"none", 2}, {L"top", 3},   {L"bottom", 4},
                                        {L"left", 5}, {L"right", 6}, {L"center", 7}};
// As with the font style, none is 1 so that it can cancel a transform in a merge that reads 0 as
// unset.
const NameCode kTextTransform[] = {{L"none", 1}, {L"capitalize", 2}, {L"uppercase", 3}, {L"lowercase", 4}};
const NameCode kFontVariant[] = {{L"normal", 1}, {L"small-caps", 2}};
// Plain repeat is the CSS default, yet it has a code above 0 so that a rule can bring it back over
// an earlier no-repeat.
const NameCode kBackgroundRepeat[] = {{L"repeat", 1}, {L"no-repeat", 2}, {L"repeat-x", 3}, {L"repeat-y", 4}};
const NameCode kBackgroundAttachment[] = {{L"scroll", 1}, {L"fixed", 2}};
// The keywords none and hidden stay apart although both draw no line: in the CSS collapsed border
// model hidden suppresses the neighbouring borders, while none gives way to them.
const NameCode kBorderStyle[] = {{L"none", 1},   {L"hidden", 2}, {L"dotted", 3}, {L"dashed", 4},
                                 {L"solid", 5},  {L"double", 6}, {L"groove", 7}, {L"ridge", 8},
                                 {L"inset", 9},  {L"outset", 10}};
// Codes 9 to 18 are the table roles, inline-table among them. This is the only value table here
// that lists inherit, so in the others that keyword is not found.
const NameCode kDisplay[] = {{L"inline", 1},
                             {L"none", 2},
                             {L"block", 3},
                             {L"inline-block", 4},
                             {L"list-item", 5},
                             {L"run-in", 6},
                             {L"compact", 7},
                             {L"marker", 8},
                             {L"table", 9},
                             {L"inline-table", 10},
                             {L"table-row-group", 11},
                             {L"table-header-group", 12},
                             {L"table-footer-group", 13},
                             {L"table-row", 14},
                             {L"table-column-group", 15},
                             {L"table-column", 16},
                             {L"table-cell", 17},
                             {L"table-caption", 18},
                             {L"inherit", 19}};
const NameCode kWhiteSpace[] = {{L"normal", 1}, {L"pre", 2}, {L"nowrap", 3}, {L"pre-wrap", 4}, {L"pre-line", 5}};
const NameCode kDirection[] = {{L"ltr", 1}, {L"rtl", 2}};
// Two kinds of name share this numbering: 1 to 4 are positioning schemes and 5 to 8 are sides of
// the box.
const NameCode kPosition[] = {{L"static", 1}, {L"relative", 2}, {L"absolute", 3}, {L"fixed", 4},
                              {L"top", 5},    {L"bottom", 6},   {L"left", 7},     {L"right", 8}};
// The codes equal kEKBorderWidthThin, kEKBorderWidthMedium and kEKBorderWidthThick. Code 1 is
// missing on purpose of that enumeration, where it means an explicit width held in the width
// length.
const NameCode kBorderWidth[] = {{L"thin", 2}, {L"medium", 3}, {L"thick", 4}};
const NameCode kUnicodeBidi[] = {{L"normal", 1}, {L"embed", 2}, {L"bidi-override", 3}};
// The percent sign is keyed like a unit name, so the text that follows a number can be looked up
// as it stands. No unit has code 0, since a length of unit 0 counts as unset.
const NameCode kUnits[] = {{L"em", 3}, {L"px", 4}, {L"ex", 5},  {L"%", 6},  {L"pt", 7},
                           {L"in", 8}, {L"cm", 9}, {L"mm", 10}, {L"pc", 11}};
// These are the CSS generic family keywords; a real font name is not found here, which tells the
// two apart.
const NameCode kGenericFamilies[] = {{L"serif", 1}, {L"sans-serif", 2}, {L"cursive", 3},
                                     {L"fantasy", 4}, {L"monospace", 5}};
// The numbering starts at 1 because EKStyleBox::verticalAlign gives 0 a meaning of its own, that
// the alignment is a length, and uses -1 for unset.
const NameCode kVerticalAlign[] = {{L"baseline", 1}, {L"top", 2},      {L"middle", 3},   {L"bottom", 4},
                                   {L"sub", 5},      {L"super", 6},    {L"text-top", 7}, {L"text-bottom", 8}};
// The latin and alpha spellings are synonyms in CSS and share a code, 10 for lower case and 11 for
// upper case. Code that turns a number back into a name therefore cannot tell which spelling was
// used. An explicit none is 1, apart from the unset 0.
const NameCode kListStyleType[] = {{L"none", 1},          {L"disc", 2},
                                   {L"circle", 3},        {L"square", 4},
                                   {L"decimal", 5},       {L"decimal-leading-zero", 6},
                                   {L"lower-roman", 7},   {L"upper-roman", 8},
                                   {L"lower-greek", 9},   {L"lower-latin", 10},
                                   {L"lower-alpha", 10},  {L"upper-latin", 11},
                                   {L"upper-alpha", 11},  {L"armenian", 12},
                                   {L"georgian", 13}};
const NameCode kListStylePosition[] = {{L"inside", 1}, {L"outside", 2}};
// Both models have a code above 0, so an explicit separate can override an earlier collapse.
const NameCode kBorderCollapse[] = {{L"separate", 1}, {L"collapse", 2}};
const NameCode kCaptionSide[] = {{L"top", 1}, {L"bottom", 2}};
const NameCode kEmptyCells[] = {{L"hide", 1}, {L"show", 2}};
const NameCode kTableLayout[] = {{L"automatic", 1}, {L"fixed", 2}};
const NameCode kRubyPosition[] = {{L"above", 1}, {L"inline", 2}};
const NameCode kRubyAlign[] = {{L"auto", 1},   {L"left", 2},   {L"center", 3},
                               {L"right", 4},  {L"distribute-letter", 5},
                               {L"distribute-space", 6}, {L"line-edge", 7}};

// XHTML attribute and value tables. The attribute codes share one numbering
// except in the shape table, which numbers its own attributes.
const NameCode kHyperlinkAttributes[] = {{L"target", 4}, {L"href", 5}};
// The attribute class has code 0, so a lookup must be judged by the result of Find and not by
// whether the value is non-zero.
const NameCode kCommonAttributes[] = {{L"class", 0}, {L"style", 1}, {L"align", 2},   {L"id", 3},
                                      {L"width", 6}, {L"height", 7}, {L"valign", 24}, {L"border", 25}};
// Codes from this table must not be mixed with those of the others: width is 3 here but 6 in the
// common and SVG tables, and 3 in the common table means id. Only xlink:href (22) and transform
// (23) agree with the SVG table.
const NameCode kShapeAttributes[] = {{L"style", 0},  {L"x", 1},          {L"y", 2},          {L"width", 3},
                                     {L"height", 4}, {L"rx", 5},         {L"ry", 6},         {L"cx", 7},
                                     {L"cy", 8},     {L"r", 9},          {L"x1", 10},        {L"y1", 11},
                                     {L"x2", 12},    {L"y2", 13},        {L"points", 14},    {L"d", 15},
                                     {L"fill", 16},  {L"stroke", 17},    {L"xlink:href", 22}, {L"transform", 23}};
// Width and height repeat the common codes 6 and 7, so they mean the same whichever of the two
// tables is asked. Mixed-case names such as viewBox keep the capitals they have in SVG, where
// attribute names are case-sensitive.
const NameCode kSvgAttributes[] = {{L"width", 6},       {L"height", 7},         {L"x", 17},
                                   {L"y", 18},          {L"viewBox", 19},       {L"enable-background", 20},
                                   {L"xml:space", 21},  {L"xlink:href", 22},    {L"transform", 23},
                                   {L"preserveAspectRatio", 26}};
// Only the reserved target names are listed; a target that names a particular frame is not found.
const NameCode kTargets[] = {{L"_blank", 1}, {L"_parent", 2}, {L"_self", 3}, {L"_top", 4}};
// href has the same code, 5, as in the hyperlink table, in keeping with the shared numbering.
const NameCode kLinkAttributes[] = {{L"href", 5}, {L"rel", 8}, {L"type", 9}};
// Codes 10 to 16 lie between the link attributes, which end at 9, and the first SVG-only code, 17.
// A new attribute needs a number unused in all the tables that share the numbering.
const NameCode kFrameAttributes[] = {{L"frameborder", 10}, {L"noresize", 11}, {L"marginheight", 12},
                                     {L"marginwidth", 13}, {L"name", 14},     {L"scrolling", 15},
                                     {L"src", 16}};
// Maps charset names to Windows code page numbers, with common variant spellings side by side: the
// GB names all give 936. A name that is not listed, such as utf-8, is not found, so the caller has
// to handle that case itself.
const NameCode kCharsets[] = {{L"gb2312", 936},    {L"gb-2312", 936}, {L"gb18030", 936},
                              {L"gb-18030", 936},  {L"gbk", 936},     {L"big5", 950},
                              {L"shift-jis", 932}, {L"shift_jis", 932}, {L"johab", 949}};

}  // namespace

// Fills the tables from the arrays above. Nothing is cleared first, so it is meant for tables that
// are still empty. A new array takes effect only once it is loaded here.
void EKStyleTables::Build()
{
    for (const NamedColor& c : kColors)
        colors.emplace(c.name, c.color);

    // Adding 1 keeps 0 from being the identifier of a property.
    for (size_t i = 0; i < std::size(kPropertyNames); ++i)
        properties.emplace(kPropertyNames[i], static_cast<int32_t>(i + 1));
    Fill(atRules, kAtRules);
    Fill(textAlign, kTextAlign);
    Fill(fontSize, kFontSize);
    Fill(fontWeight, kFontWeight);
    Fill(fontStyle, kFontStyle);
    Fill(pageBreak, kPageBreak);
    Fill(textDecoration, kTextDecoration);
    Fill(backgroundPosition, kBackgroundPosition);
    Fill(textTransform, kTextTransform);
    Fill(fontVariant, kFontVariant);
    Fill(backgroundRepeat, kBackgroundRepeat);
    Fill(backgroundAttachment, kBackgroundAttachment);
    Fill(borderStyle, kBorderStyle);
    Fill(display, kDisplay);
    Fill(whiteSpace, kWhiteSpace);
    Fill(direction, kDirection);
    Fill(position, kPosition);
    Fill(borderWidth, kBorderWidth);
    Fill(unicodeBidi, kUnicodeBidi);
    Fill(verticalAlign, kVerticalAlign);
    Fill(listStyleType, kListStyleType);
    Fill(listStylePosition, kListStylePosition);
    Fill(borderCollapse, kBorderCollapse);
    Fill(captionSide, kCaptionSide);
    Fill(emptyCells, kEmptyCells);
    Fill(tableLayout, kTableLayout);
    Fill(rubyPosition, kRubyPosition);
    Fill(rubyAlign, kRubyAlign);
    Fill(units, kUnits);
    Fill(genericFamilies, kGenericFamilies);

    // Both element tables get the same identifiers, so a name has one number whichever table is
    // asked. The offset of 2 must match the numbering that selectors use.
    for (size_t i = 0; i < std::size(kElementNames); ++i) {
        elements.emplace(kElementNames[i], static_cast<int32_t>(i + 2));
        wideElements.emplace(kElementNames[i], static_cast<int32_t>(i + 2));
    }
    // Lets a selector written as a:link match as the plain element a. The 2 is the identifier of
    // "a", the first name in kElementNames, and would have to follow if that name moved. The entry
    // exists only in this table, so the other one does not know a:link.
    wideElements.emplace(L"a:link", 2);

    // The attribute tables stay separate because their codes overlap; merging the shape table into
    // another would make width ambiguous.
    Fill(hyperlinkAttributes, kHyperlinkAttributes);
    Fill(commonAttributes, kCommonAttributes);
    Fill(shapeAttributes, kShapeAttributes);
    Fill(svgAttributes, kSvgAttributes);
    Fill(targets, kTargets);
    Fill(linkAttributes, kLinkAttributes);
    Fill(frameAttributes, kFrameAttributes);
    Fill(charsets, kCharsets);
}

// Looks up a name given as a range, so it can be a piece of a longer text without a terminator. On
// a miss *value is left untouched, which lets a caller preset a default. A null value pointer asks
// only whether the name exists.
bool EKStyleTables::Find(const EKWideTable& table, EKCharRange name, int32_t* value)
{
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    if (value)
        *value = it->second;
    return true;
}

bool EKStyleTables::Find(const EKNameTable& table, const wchar_t* name, int32_t* value)
{
    // A null name is reported as not found before it reaches the table, so callers can pass on an
    // absent attribute without a test of their own.
    if (!name)
        return false;
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    if (value)
        *value = it->second;
    return true;
}

// Makes a range for the other Find overload out of a terminated string. The end lies on the
// terminator, which is left out, so "em" gives two characters. An empty string gives an empty
// range at its own address, and null gives a default range.
EKCharRange EKStyleTables::RangeOf(const wchar_t* text)
{
    if (!text)
        return {};
    const wchar_t* end = text;
    while (*end)
        ++end;
    return {text, end};
}

// Gives the factor of a keyword relative to medium, each step being 1.2 times the one below. With
// medium at 12pt, x-large (code 7) is 12 × 1.44 = 17.28pt and small (code 4) is 10pt.
double FontSizeKeywordFactor(int32_t code)
{
    switch (code) {
    // Three steps below medium: 1 / 1.728, or about 0.58.
    case 2: return 1.0 / (1.2 * 1.2 * 1.2);
    case 3: return 1.0 / (1.2 * 1.2);
    case 4: return 1.0 / 1.2;
    case 6: return 1.2;
    case 7: return 1.2 * 1.2;
    case 8: return 1.2 * 1.2 * 1.2;
    // Medium (code 5) lands here with its factor of 1, as does a code that has no case above, so
    // an unexpected code leaves the size unscaled.
    default: return 1.0;
    }
}
