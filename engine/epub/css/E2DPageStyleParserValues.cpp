// The declarations of CE2DPageStyleParser: each property's value read into
// the record it writes, with the shorthands and the @font-face step.
#include <string>
#include <vector>

#include "epub/css/E2DPageStyleParser.h"
#include "epub/css/EKStyleTables.h"
#include "epub/css/StyleValueReaders.h"
#include "epub/package/EpubPackage.h"

namespace {

// Copies a range into a string of its own. A range is only two pointers into the parsed text with
// no NUL at its end, so anything kept beyond the parse goes through this copy. An empty range
// gives an empty string.
CUnicodeString Text(EKCharRange range)
{
    if (range.Empty())
        return CUnicodeString();
    return CUnicodeString(std::wstring(range.begin, range.end).c_str());
}

// Families come back in the order written, since the first one is the preferred font. Duplicates
// stay in the list.
std::vector<CUnicodeString> ParseFamilyList(EKCharRange value)
{
    std::vector<CUnicodeString> families;
    // The three strips run one after the other on both ends, so nested quotes come off from the
    // outside in: "'A'" loses the double quotes first, then the single ones, and A remains.
    for (EKCharRange item : SplitCSSValue(value, true)) {
        // Family names may be quoted with either kind of quote.
        for (wchar_t strip : {L'"', L'\'', L','}) {
            while (item.begin < item.end && *item.begin == strip)
                ++item.begin;
            while (item.end > item.begin && item.end[-1] == strip)
                --item.end;
        }
        // An item made of nothing but quotes or commas has shrunk to nothing by now and must not
        // become a family with an empty name.
        if (!item.Empty())
            families.push_back(Text(item));
    }
    return families;
}

// Gives the style's record of one kind and makes it on first use, which keeps a style sparse: a
// kind no declaration touches stays null. Callers fetch the record before they read the value, so
// a value that cannot be read still leaves a record behind. The test relies on the pointers of a
// new style being null.
template <typename T>
T& Record(EKStyle& style, T* EKStyle::*part)
{
    if (!(style.*part))
        style.*part = new T;
    return *(style.*part);
}

// The four sides of edges and borders as the records order them.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

// Distributes one to four words over the sides: parse(side, word) reads a
// word into a side, copy(from, to) copies what was read.
template <typename Parse, typename Copy>
void DistributeFour(const std::vector<EKCharRange>& words, Parse parse, Copy copy)
{
    // The words follow the CSS order top, right, bottom, left, and missing ones are taken from the
    // opposite side or from top. For example, 1em 2em 3em gives top 1em, left and right 2em,
    // bottom 3em.
    switch (words.size()) {
    case 0:
        // A value without words leaves all sides as earlier declarations of the rule set them.
        return;
    case 1:
        // Copying depends on success. Otherwise a word that cannot be read would spread whatever
        // the top side held before over the other three.
        if (parse(kTop, words[0])) {
            copy(kTop, kRight);
            copy(kTop, kLeft);
            copy(kTop, kBottom);
        }
        return;
    case 2:
        if (parse(kTop, words[0]))
            copy(kTop, kBottom);
        if (parse(kLeft, words[1]))
            copy(kLeft, kRight);
        return;
    case 3:
        parse(kTop, words[0]);
        if (parse(kLeft, words[1]))
            copy(kLeft, kRight);
        parse(kBottom, words[2]);
        return;
    // Four or more words end here. Each of the first four is read on its own, so one bad word does
    // not stop the others, and words after the fourth are ignored.
    default:
        parse(kTop, words[0]);
        parse(kRight, words[1]);
        parse(kBottom, words[2]);
        parse(kLeft, words[3]);
        return;
    }
}

// Turns a side number into the field itself, so the callers can read into a side and copy between
// sides without a switch of their own. Any number other than left, top or right means bottom.
EKLength& EdgeSide(EKStyleEdges& edges, int side)
{
    switch (side) {
    case kLeft: return edges.left;
    case kTop: return edges.top;
    case kRight: return edges.right;
    default: return edges.bottom;
    }
}

// The same mapping as EdgeSide for borders. It returns the whole side, and the callers pick
// colour, width or style from it.
EKBorderSide& BorderSide(EKStyleBorder& border, int side)
{
    switch (side) {
    case kLeft: return border.left;
    case kTop: return border.top;
    case kRight: return border.right;
    default: return border.bottom;
    }
}

// Reads values against the kit's tables.
class ValueReader {
public:
    // Keeps a reference to the tables, not a copy, so a reader must not outlive them. The methods
    // below make one on the stack for each call.
    explicit ValueReader(const EKStyleTables& tables) : m_tables(tables) {}

    // The table passed in gives the field its meaning: the same number stands for different
    // keywords in different tables, so table and field must be paired correctly by the caller.
    bool Keyword(const EKWideTable& table, EKCharRange word, int32_t& field) const
    {
        return EKStyleTables::Find(table, TrimCSS(word), &field);
    }

    bool Length(EKCharRange word, EKLength& length) const { return ParseCSSLength(m_tables, length, TrimCSS(word)); }

    bool Color(EKCharRange word, EKColor& color) const
    {
        // The kind is cleared before parsing, so calling this on a word that is no colour can wipe
        // a colour read earlier. Shorthands must therefore stop offering words to it once a colour
        // has been taken.
        color.kind = kEKColorUnset;
        return ParseColor(m_tables, color, TrimCSS(word));
    }

    // Keywords are tried before lengths and end up as lengths too, so the style stores one form of
    // size and no keyword code.
    bool FontSize(EKCharRange word, EKLength& size) const
    {
        int32_t code = 0;
        if (Keyword(m_tables.fontSize, word, code)) {
            // The relative keywords become em factors: larger is 1.2 em and smaller is 1 / 1.2,
            // about 0.833 em. The two are inverse, so a smaller inside a larger gives 1.2 x 0.833
            // = 1, the size it started from.
            if (code == kEKFontSizeLarger)
                size = EKLength{kEKUnitEm, 1.2};
            else if (code == kEKFontSizeSmaller)
                size = EKLength{kEKUnitEm, 1.0 / 1.2};
            else
                size = EKLength{kEKUnitDefaultSizeFactor, FontSizeKeywordFactor(code)};
            return true;
        }
        return Length(word, size);
    }

    bool Spacing(EKCharRange word, EKLength& spacing) const
    {
        // The end of the range is kNormal + 6, the six letters without the closing NUL, because
        // ranges of the text carry no NUL either.
        static const wchar_t kNormal[] = L"normal";
        if (RangeCompare(TrimCSS(word), {kNormal, kNormal + 6}) == 0) {
            // The keyword is stored as a plain number 0, an explicit value, so it overwrites a
            // spacing that an earlier declaration of the rule set.
            spacing = EKLength{kEKUnitNumber, 0.0};
            return true;
        }
        return Length(word, spacing);
    }

    // A width is a pair of fields: the kind, and a length that counts only when the kind is
    // explicit. A keyword changes the kind alone and may leave an old length behind, so code using
    // the width must look at the kind first.
    bool BorderWidth(EKCharRange word, EKBorderSide& side) const
    {
        int32_t kind = 0;
        if (Keyword(m_tables.borderWidth, word, kind)) {
            side.widthKind = kind;
            return true;
        }
        // The kind turns explicit only after the length was read, so a word that is no width
        // leaves the earlier kind in place.
        if (!Length(word, side.width))
            return false;
        side.widthKind = kEKBorderWidthExplicit;
        return true;
    }

    // Colour, width and style in any order, each taken once.
    bool BorderSideValue(EKCharRange value, EKBorderSide& side) const
    {
        // False tells the border shorthand that there is nothing to copy to the other sides.
        if (value.Empty())
            return false;
        bool color = false, width = false, style = false;
        for (const EKCharRange& word : SplitCSSValue(value, false)) {
            // The flags let each component be taken once and protect what was taken. With red
            // solid, red is the colour; solid then skips Color, which would clear the kind again,
            // fails as a width and is taken as the style.
            if (!color && Color(word, side.color))
                color = true;
            else if (!width && BorderWidth(word, side))
                width = true;
            else if (!style && Keyword(m_tables.borderStyle, word, side.style))
                style = true;
        }
        // True means that the value was not empty. It does not say that any word was recognised,
        // as words that fit nothing are passed over.
        return true;
    }

    // One or two words of a background position; a third position of 50 %
    // fills what the words left unset.
    bool BackgroundPosition(const std::vector<EKCharRange>& words, EKStyleBackground& background) const
    {
        // Refused before anything is written, so the record keeps its earlier position.
        if (words.empty() || words.size() > 2)
            return false;
        for (size_t i = 0; i < words.size(); ++i) {
            int32_t code = 0;
            // A keyword chooses its axis by its code and not by its place, so a vertical keyword
            // may come before a horizontal one. Codes 3 and 4 set Y, 5 and 6 set X; any other code
            // sets nothing here and leaves the axis to the 50 % step below.
            if (Keyword(m_tables.backgroundPosition, words[i], code)) {
                if (code == 3)
                    background.positionY = EKLength{kEKUnitPercent, 0};
                else if (code == 4)
                    background.positionY = EKLength{kEKUnitPercent, 100};
                else if (code == 5)
                    background.positionX = EKLength{kEKUnitPercent, 0};
                else if (code == 6)
                    background.positionX = EKLength{kEKUnitPercent, 100};
                continue;
            }
            // A length has no axis of its own, so its place decides: in 20% 30% the first word is
            // X and the second Y. If the first word is neither keyword nor length, the result is
            // false, and the background shorthand sees that this is no position.
            if (!Length(words[i], i == 0 ? background.positionX : background.positionY))
                return i > 0;
        }
        // In a fresh record the single word 20% gives X 20 % and Y 50 %.
        if (!background.positionX.IsSet())
            background.positionX = EKLength{kEKUnitPercent, 50};
        if (!background.positionY.IsSet())
            background.positionY = EKLength{kEKUnitPercent, 50};
        return true;
    }

private:
    const EKStyleTables& m_tables;
};

}  // namespace

// Dispatches on the property, and each case writes straight into the style, so a later declaration
// of the same rule overwrites an earlier one. The readers' results are mostly ignored: a value
// that cannot be read is dropped without a message. The tables are dereferenced at once, so
// m_tables must be set before this is called.
void CE2DPageStyleParser::ApplyProperty(EKStyle& style, int32_t property, EKCharRange value)
{
    const ValueReader read(*m_tables);
    const EKStyleTables& t = *m_tables;

    // An image reference: the first resource found, else the first path.
    const auto image = [&](EKCharRange word, CUnicodeString& path, EKResource*& resource) {
        std::vector<CUnicodeString> paths;
        std::vector<EKResource*> resources;
        CollectUrls(word, kEKResourceImage, paths, resources);
        // Path and resource are taken from the same entry so that they belong together. If a value
        // names a.png and b.png and the book has only b.png, the result is b.png with its
        // resource, although a.png comes first in the paths.
        if (!resources.empty()) {
            path = resources.front()->path;
            resource = resources.front();
            return true;
        }
        // A word without a url reference must report false, so that the background and list-style
        // shorthands can offer it to another component.
        if (paths.empty())
            return false;
        path = paths.front();
        return true;
    };

    switch (property) {
    case kEKPropColor:
        read.Color(value, Record(style, &EKStyle::font).color);
        break;
    case kEKPropBackgroundColor:
        read.Color(value, Record(style, &EKStyle::background).color);
        break;
    case kEKPropFloat:
        read.Keyword(t.position, value, Record(style, &EKStyle::box).floatMode);
        break;
    case kEKPropPageBreakBefore:
        read.Keyword(t.pageBreak, value, Record(style, &EKStyle::pageBreak).before);
        break;
    case kEKPropPageBreakAfter:
        read.Keyword(t.pageBreak, value, Record(style, &EKStyle::pageBreak).after);
        break;
    case kEKPropPageBreakInside:
        read.Keyword(t.pageBreak, value, Record(style, &EKStyle::pageBreak).inside);
        break;
    case kEKPropMarginTop:
    case kEKPropMarginBottom:
    case kEKPropMarginLeft:
    case kEKPropMarginRight:
    case kEKPropPaddingTop:
    case kEKPropPaddingBottom:
    case kEKPropPaddingLeft:
    case kEKPropPaddingRight: {
        // Works only while the four margin constants come directly before or otherwise below the
        // padding ones, each group in the order top, bottom, left, right. Reordering them would
        // send values to the wrong record or side.
        const bool margin = property <= kEKPropMarginRight;
        EKStyleEdges& edges = Record(style, margin ? &EKStyle::margin : &EKStyle::padding);
        // The distance from the first constant of the group indexes kSides. Padding-left is 2
        // after padding-top, and kSides[2] is kLeft.
        const int order = property - (margin ? kEKPropMarginTop : kEKPropPaddingTop);
        static const int kSides[] = {kTop, kBottom, kLeft, kRight};
        read.Length(value, EdgeSide(edges, kSides[order]));
        break;
    }
    case kEKPropMargin:
    case kEKPropPadding: {
        EKStyleEdges& edges = Record(style, property == kEKPropMargin ? &EKStyle::margin : &EKStyle::padding);
        DistributeFour(
            SplitCSSValue(value, false), [&](int side, EKCharRange word) { return read.Length(word, EdgeSide(edges, side)); },
            [&](int from, int to) { EdgeSide(edges, to) = EdgeSide(edges, from); });
        break;
    }
    case kEKPropWidth:
        read.Length(value, Record(style, &EKStyle::box).width);
        break;
    case kEKPropMinWidth:
        read.Length(value, Record(style, &EKStyle::box).minWidth);
        break;
    case kEKPropMaxWidth:
        read.Length(value, Record(style, &EKStyle::box).maxWidth);
        break;
    case kEKPropHeight:
        read.Length(value, Record(style, &EKStyle::box).height);
        break;
    case kEKPropMinHeight:
        read.Length(value, Record(style, &EKStyle::box).minHeight);
        break;
    case kEKPropMaxHeight:
        read.Length(value, Record(style, &EKStyle::box).maxHeight);
        break;
    case kEKPropFontFamily: {
        // A later list goes in front of the families already collected.
        EKStyleFont& font = Record(style, &EKStyle::font);
        std::vector<CUnicodeString> families = ParseFamilyList(value);
        // With A declared first and B, C later in the same rule, the list becomes B, C, A, so the
        // older families remain as fallbacks.
        families.insert(families.end(), font.families.begin(), font.families.end());
        font.families = std::move(families);
        break;
    }
    case kEKPropFontWeight:
        read.Keyword(t.fontWeight, value, Record(style, &EKStyle::font).fontWeight);
        break;
    case kEKPropFontStyle:
        read.Keyword(t.fontStyle, value, Record(style, &EKStyle::font).fontStyle);
        break;
    case kEKPropFontSize:
        read.FontSize(value, Record(style, &EKStyle::font).fontSize);
        break;
    case kEKPropFontVariant:
        read.Keyword(t.fontVariant, value, Record(style, &EKStyle::font).fontVariant);
        break;
    case kEKPropFont: {
        EKStyleFont& font = Record(style, &EKStyle::font);
        if (value.Empty())
            break;
        // The words before the first '"' or ','; the last of them carries the
        // rest of the value, the family list.
        const wchar_t* listStart = value.begin;
        // Family names may hold spaces, so only the part before the list is split into words. In
        // italic 12px Arial, serif the scan stops at the comma, the words are italic, 12px and
        // Arial, and the last is stretched to Arial, serif.
        while (listStart < value.end && *listStart != L'"' && *listStart != L',')
            ++listStart;
        std::vector<EKCharRange> words = SplitCSSValue({value.begin, listStart}, false);
        if (listStart < value.end) {
            // A value that starts with the list has no word to stretch, and back() on an empty
            // vector would be undefined.
            if (words.empty())
                break;
            words.back().end = value.end;
        }
        // The components are style, variant, weight, size and families, and word i is tried from
        // component i on. In bold 12px Arial, bold fails as style and variant and is the weight;
        // 12px fails as variant and weight and is the size; Arial reaches the families.
        for (size_t i = 0; i < words.size() && i < 5; ++i) {
            const EKCharRange word = words[i];
            for (size_t component = i; component < 5; ++component) {
                if (component == 0 && read.Keyword(t.fontStyle, word, font.fontStyle))
                    break;
                if (component == 1 && read.Keyword(t.fontVariant, word, font.fontVariant))
                    break;
                if (component == 2 && read.Keyword(t.fontWeight, word, font.fontWeight))
                    break;
                if (component == 3 && IsCSSDigit(*word.begin)) {
                    const wchar_t* slash = word.begin;
                    while (slash < word.end && *slash != L'/')
                        ++slash;
                    // Both parts are read into locals first, so that size and line height are
                    // stored together or not at all. 12px/1.5 gives size 12px and line height 1.5,
                    // while 12px/ has an empty second part and writes neither.
                    EKLength size, lineHeight;
                    const bool hasLineHeight = slash < word.end;
                    // With a slash the second part starts one character after it. Without one,
                    // slash equals the end of the word, and adding 1 would step past it.
                    const EKCharRange second{slash + (hasLineHeight ? 1 : 0), word.end};
                    if (read.Length({word.begin, slash}, size) &&
                        (!hasLineHeight || (!second.Empty() && IsCSSDigit(*second.begin) && read.Length(second, lineHeight)))) {
                        font.fontSize = size;
                        if (hasLineHeight)
                            font.lineHeight = lineHeight;
                        break;
                    }
                    continue;
                }
                if (component == 4) {
                    // The shorthand replaces the collected families, unlike font-family, which
                    // puts its own in front of them.
                    font.families = ParseFamilyList(word);
                    break;
                }
            }
        }
        break;
    }
    case kEKPropTextAlign:
        read.Keyword(t.textAlign, value, Record(style, &EKStyle::text).textAlign);
        break;
    case kEKPropTextDecoration: {
        EKStyleText& text = Record(style, &EKStyle::text);
        // Starts from 0 so that this declaration replaces an earlier one; the bits of its own
        // words are then combined, and underline line-through sets both.
        text.textDecoration = 0;
        for (const EKCharRange& word : SplitCSSValue(value, false)) {
            int32_t bit = 0;
            if (read.Keyword(t.textDecoration, word, bit))
                text.textDecoration |= bit;
        }
        break;
    }
    case kEKPropTextTransform:
        read.Keyword(t.textTransform, value, Record(style, &EKStyle::text).textTransform);
        break;
    case kEKPropTextIndent:
        read.Length(value, Record(style, &EKStyle::text).textIndent);
        break;
    case kEKPropLetterSpacing:
        read.Spacing(value, Record(style, &EKStyle::text).letterSpacing);
        break;
    case kEKPropWordSpacing:
        read.Spacing(value, Record(style, &EKStyle::text).wordSpacing);
        break;
    case kEKPropLineHeight:
        read.Length(value, Record(style, &EKStyle::font).lineHeight);
        break;
    case kEKPropBackgroundImage: {
        EKStyleBackground& background = Record(style, &EKStyle::background);
        image(value, background.image, background.imageResource);
        break;
    }
    case kEKPropBackgroundRepeat:
        read.Keyword(t.backgroundRepeat, value, Record(style, &EKStyle::background).repeat);
        break;
    case kEKPropBackgroundAttachment:
        read.Keyword(t.backgroundAttachment, value, Record(style, &EKStyle::background).attachment);
        break;
    case kEKPropBackgroundPosition:
        read.BackgroundPosition(SplitCSSValue(value, false), Record(style, &EKStyle::background));
        break;
    case kEKPropBackground: {
        // Colour, image, repeat, attachment, position: each word goes to the
        // first component from the current stage on that takes it.
        EKStyleBackground& background = Record(style, &EKStyle::background);
        const std::vector<EKCharRange> words = SplitCSSValue(value, false);
        // The stage only moves forward, so components must come in the listed order, though some
        // may be left out. With red no-repeat, red is the colour and the stage becomes 1;
        // no-repeat fails as an image, is taken as the repeat, and the stage becomes 3.
        size_t stage = 0;
        for (size_t i = 0; i < words.size() && stage < 5; ++i) {
            bool taken = false;
            for (size_t component = stage; component < 5 && !taken; ++component) {
                switch (component) {
                case 0: taken = read.Color(words[i], background.color); break;
                case 1: taken = image(words[i], background.image, background.imageResource); break;
                case 2: taken = read.Keyword(t.backgroundRepeat, words[i], background.repeat); break;
                case 3: taken = read.Keyword(t.backgroundAttachment, words[i], background.attachment); break;
                default: {
                    // A position may span two words, so the next word is offered along with this
                    // one.
                    std::vector<EKCharRange> position{words[i]};
                    if (i + 1 < words.size())
                        position.push_back(words[i + 1]);
                    taken = read.BackgroundPosition(position, background);
                    // Skips the second word if there was one: the pair adds 1 to i, a single last
                    // word adds 0.
                    if (taken)
                        i += position.size() - 1;
                    break;
                }
                }
                if (taken)
                    stage = component + 1;
            }
            // A word nobody takes still raises the stage. Together with the step above, every
            // round raises it by at least one, so the loop runs five times at most.
            if (!taken)
                ++stage;
        }
        break;
    }
    case kEKPropBorder: {
        EKStyleBorder& border = Record(style, &EKStyle::border);
        // The value is parsed once, into the top side, and the whole side is then copied to the
        // other three. An empty value changes none of them.
        if (read.BorderSideValue(value, border.top))
            border.left = border.right = border.bottom = border.top;
        break;
    }
    case kEKPropBorderLeft:
        read.BorderSideValue(value, Record(style, &EKStyle::border).left);
        break;
    case kEKPropBorderRight:
        read.BorderSideValue(value, Record(style, &EKStyle::border).right);
        break;
    case kEKPropBorderTop:
        read.BorderSideValue(value, Record(style, &EKStyle::border).top);
        break;
    case kEKPropBorderBottom:
        read.BorderSideValue(value, Record(style, &EKStyle::border).bottom);
        break;
    case kEKPropBorderColor: {
        EKStyleBorder& border = Record(style, &EKStyle::border);
        // Only the colours are copied between sides, so widths and styles set by other
        // declarations of the rule survive.
        DistributeFour(
            SplitCSSValue(value, false), [&](int side, EKCharRange w) { return read.Color(w, BorderSide(border, side).color); },
            [&](int from, int to) { BorderSide(border, to).color = BorderSide(border, from).color; });
        break;
    }
    case kEKPropBorderWidth: {
        EKStyleBorder& border = Record(style, &EKStyle::border);
        DistributeFour(
            SplitCSSValue(value, false), [&](int side, EKCharRange w) { return read.BorderWidth(w, BorderSide(border, side)); },
            [&](int from, int to) {
                // Kind and length have to travel together, because the length means nothing
                // without the explicit kind.
                BorderSide(border, to).widthKind = BorderSide(border, from).widthKind;
                BorderSide(border, to).width = BorderSide(border, from).width;
            });
        break;
    }
    case kEKPropBorderStyle: {
        EKStyleBorder& border = Record(style, &EKStyle::border);
        DistributeFour(
            SplitCSSValue(value, false),
            [&](int side, EKCharRange w) { return read.Keyword(t.borderStyle, w, BorderSide(border, side).style); },
            [&](int from, int to) { BorderSide(border, to).style = BorderSide(border, from).style; });
        break;
    }
    case kEKPropBorderTopColor:
    case kEKPropBorderBottomColor:
    case kEKPropBorderLeftColor:
    case kEKPropBorderRightColor:
    case kEKPropBorderTopWidth:
    case kEKPropBorderBottomWidth:
    case kEKPropBorderLeftWidth:
    case kEKPropBorderRightWidth:
    case kEKPropBorderTopStyle:
    case kEKPropBorderBottomStyle:
    case kEKPropBorderLeftStyle:
    case kEKPropBorderRightStyle: {
        // Each group of four is ordered top, bottom, left, right.
        static const int kSides[] = {kTop, kBottom, kLeft, kRight};
        // Needs the twelve constants to be consecutive: colours, then widths, then styles. The
        // remainder by 4 gives the side and the group of four gives the component.
        // Border-left-width has offset 6, so 6 % 4 = 2 is left, and 6 is below 8, a width.
        const int offset = property - kEKPropBorderTopColor;
        EKBorderSide& side = BorderSide(Record(style, &EKStyle::border), kSides[offset % 4]);
        if (offset < 4)
            read.Color(value, side.color);
        else if (offset < 8)
            read.BorderWidth(value, side);
        else
            read.Keyword(t.borderStyle, value, side.style);
        break;
    }
    case kEKPropOutline:
        // An outline has one side for the whole box, so the border readers serve it unchanged and
        // nothing has to be copied.
        read.BorderSideValue(value, Record(style, &EKStyle::outline).side);
        break;
    case kEKPropOutlineStyle:
        read.Keyword(t.borderStyle, value, Record(style, &EKStyle::outline).side.style);
        break;
    case kEKPropOutlineWidth:
        read.BorderWidth(value, Record(style, &EKStyle::outline).side);
        break;
    case kEKPropOutlineColor:
        read.Color(value, Record(style, &EKStyle::outline).side.color);
        break;
    case kEKPropOutlineOffset:
        read.Length(value, Record(style, &EKStyle::outline).offset);
        break;
    case kEKPropDisplay:
        read.Keyword(t.display, value, Record(style, &EKStyle::box).display);
        break;
    case kEKPropWhiteSpace:
        read.Keyword(t.whiteSpace, value, Record(style, &EKStyle::text).whiteSpace);
        break;
    case kEKPropDirection:
        read.Keyword(t.direction, value, Record(style, &EKStyle::text).direction);
        break;
    case kEKPropUnicodeBidi:
        read.Keyword(t.unicodeBidi, value, Record(style, &EKStyle::text).unicodeBidi);
        break;
    case kEKPropVerticalAlign: {
        EKStyleBox& box = Record(style, &EKStyle::box);
        // The keyword is tried first. When the value is a length instead, the code is set to 0 so
        // that a keyword from an earlier declaration does not stay beside the length.
        if (!read.Keyword(t.verticalAlign, value, box.verticalAlign) && read.Length(value, box.verticalAlignLength))
            box.verticalAlign = 0;
        break;
    }
    case kEKPropListStyle: {
        EKStyleList& list = Record(style, &EKStyle::list);
        size_t stage = 0;
        for (const EKCharRange& word : SplitCSSValue(value, false)) {
            if (stage >= 3)
                break;
            // Here the stage moves only when a word is taken. In disc inside, disc is the type and
            // the stage becomes 1, then inside is tried from the position on and taken there.
            for (size_t component = stage; component < 3; ++component) {
                const bool taken = component == 0   ? read.Keyword(t.listStyleType, word, list.type)
                                   : component == 1 ? read.Keyword(t.listStylePosition, word, list.position)
                                                    : image(word, list.image, list.imageResource);
                if (taken) {
                    ++stage;
                    break;
                }
            }
        }
        break;
    }
    case kEKPropListStyleType:
        read.Keyword(t.listStyleType, value, Record(style, &EKStyle::list).type);
        break;
    case kEKPropListStylePosition:
        read.Keyword(t.listStylePosition, value, Record(style, &EKStyle::list).position);
        break;
    case kEKPropListStyleImage: {
        EKStyleList& list = Record(style, &EKStyle::list);
        image(value, list.image, list.imageResource);
        break;
    }
    case kEKPropBorderCollapse:
        read.Keyword(t.borderCollapse, value, Record(style, &EKStyle::table).borderCollapse);
        break;
    case kEKPropBorderSpacing: {
        EKStyleTable& table = Record(style, &EKStyle::table);
        const std::vector<EKCharRange> words = SplitCSSValue(value, false);
        // One length serves both directions, and two are horizontal, then vertical. Any other
        // number of words leaves the spacing as it was.
        if (words.size() == 1) {
            if (read.Length(words[0], table.spacingH))
                table.spacingV = table.spacingH;
        } else if (words.size() == 2) {
            read.Length(words[0], table.spacingH);
            read.Length(words[1], table.spacingV);
        }
        break;
    }
    case kEKPropCaptionSide:
        read.Keyword(t.captionSide, value, Record(style, &EKStyle::table).captionSide);
        break;
    case kEKPropEmptyCells:
        read.Keyword(t.emptyCells, value, Record(style, &EKStyle::table).emptyCells);
        break;
    case kEKPropTableLayout:
        read.Keyword(t.tableLayout, value, Record(style, &EKStyle::table).tableLayout);
        break;
    case kEKPropRubyPosition:
        read.Keyword(t.rubyPosition, value, Record(style, &EKStyle::ruby).position);
        break;
    case kEKPropRubyAlign:
        read.Keyword(t.rubyAlign, value, Record(style, &EKStyle::ruby).align);
        break;
    default:  // src belongs to @font-face rules only
        break;
    }
}

// Gathers the current rule's declarations into one font record and registers it as a face. The
// record and both lists are locals, so the pointers handed to the registry are valid only during
// that call.
void CE2DPageStyleParser::ApplyFontFace()
{
    EKStyleFont font;
    std::vector<CUnicodeString> paths;
    std::vector<EKResource*> files;
    const ValueReader read(*m_tables);
    for (const EKDeclaration& declaration : m_declarations) {
        // The first entry without a name marks the end of the rule's declarations; entries after
        // it are not read.
        if (declaration.name.Empty())
            break;
        int32_t property = 0;
        // Names outside the property table are skipped, and so are known properties that a font
        // face does not use, as no branch below takes them. Each later declaration replaces the
        // earlier one: families are assigned and not joined, and CollectUrls empties its lists, so
        // of two src declarations only the second one's files count.
        if (!EKStyleTables::Find(m_tables->properties, declaration.name, &property))
            continue;
        if (property == kEKPropFontFamily)
            font.families = ParseFamilyList(declaration.value);
        else if (property == kEKPropFontWeight)
            read.Keyword(m_tables->fontWeight, declaration.value, font.fontWeight);
        else if (property == kEKPropFontStyle)
            read.Keyword(m_tables->fontStyle, declaration.value, font.fontStyle);
        else if (property == kEKPropSrc)
            CollectUrls(declaration.value, kEKResourceFont, paths, files);
    }
    // A face whose files are not in the book still names its family; it gets
    // no files of its own.
    if (!paths.empty() && !font.families.empty())
        m_context->styles.RegisterFontFace(&font, files.empty() ? nullptr : &files, false);
}
