// The result row's cell and the texts of a result row.
#include "search/SearchViewCell.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/Text.h"
#include "search/SearchResources.h"

namespace app::search {

namespace {

// Turns a result dictionary into the strings of a row and builds the cell that shows them.
// SearchResultRowTexts reads the dictionary, and both it and setStr cut the match with
// HighlightRangeInText, so printed and drawn rows mark the same units. Ranges count UTF-16 units
// while the strings of SearchRowTexts are UTF-8, so a text is converted before it is measured or
// cut.
std::string Localised(std::string_view key) { return plat::str::toUtf8(LocalizedSearchString(key)); }

// "%.2f" of a number, whatever the process's locale.
std::string TwoDecimals(double value) {
    // A very large double can need over 300 characters in fixed notation. to_chars then reports an
    // error instead of overrunning the buffer, and the result is empty.
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// The first case that fits wins: outside docType 3, a result with both a page and a percentage
// shows its page.
std::string RowPageText(const plat::Dict& result, int32_t docType) {
    const plat::Value percent = result.get(kResultPercentKey);
    // EPUB gives its percentage as a text with two decimals already.
    if (docType == 3 && (result.has(kResultPageKey) || result.has(kResultPercentKey)))
        return percent.describe() + "%";
    if (result.has(kResultPageKey))
        return Localised("STRING_PAGE_PRE") + result.get(kResultPageKey).describe() + Localised("STRING_PAGE_END");
    if (result.has(kResultPercentKey)) {
        // A fraction of the book, read in single precision as it always was.
        const float hundredths = static_cast<float>(percent.toDouble()) * 100.0f;
        // A stored 0.5 becomes 50.0f and reads "50.00%".
        return TwoDecimals(static_cast<double>(hundredths)) + "%";
    }
    return std::string();
}

}  // namespace

std::optional<plat::Range> HighlightRangeInText(size_t textUnits, int64_t begin, int64_t length) {
    const auto size = static_cast<int64_t>(textUnits);
    // Past this check a start of 0 or more leaves at least one unit before the end, so the last
    // return never gives an empty range.
    if (length <= 0 || begin >= size) return std::nullopt;
    // Kept free of overflow for any pair of numbers: a start before the
    // text keeps what reaches into it, an end past the text stops there.
    if (begin < 0) {
        // A positive plus a negative number cannot overflow. Begin -3 with length 5 leaves 2
        // units, {0, 2}; with length 2 it leaves -1, so no match.
        const int64_t inside = length + begin;
        if (inside <= 0) return std::nullopt;
        return plat::Range{0, std::min(inside, size)};
    }
    // Compares with the room left, since begin + length could overflow. For 10 units, begin 8 and
    // length 5 give {8, 2}.
    return plat::Range{begin, std::min(length, size - begin)};
}

std::string SearchRowTexts::contextWithMatchMarked(std::string_view open, std::string_view close) const {
    if (!match) return context;
    const plat::Str units = plat::str::fromUtf8(context);
    // The match must lie within this context, as SearchResultRowTexts stores it: substr throws
    // when its start is past the end. "a cat sat" with match {2, 3} and square brackets gives "a
    // [cat] sat".
    const auto from = static_cast<size_t>(match->location), length = static_cast<size_t>(match->length);
    std::string marked = plat::str::toUtf8(std::u16string_view(units).substr(0, from));
    marked += open;
    marked += plat::str::toUtf8(std::u16string_view(units).substr(from, length));
    marked += close;
    marked += plat::str::toUtf8(std::u16string_view(units).substr(from + length));
    return marked;
}

SearchRowTexts SearchResultRowTexts(const plat::Dict& result, int32_t docType) {
    SearchRowTexts texts;
    texts.position = result.get(kResultCatalogInfoKey).toUtf8();
    if (texts.position.empty()) texts.position = Localised("STRING_NO_CATALOG");
    texts.page = RowPageText(result, docType);
    texts.context = result.get(kResultContentTextKey).toUtf8();
    // The engines' numbers are 32-bit; a missing one is 0.
    const auto begin = static_cast<int32_t>(result.get(kResultMatchBeginKey).toInt(0));
    const auto length = static_cast<int32_t>(result.get(kResultMatchLengthKey).toInt(0));
    // Measured in UTF-16 units, because the UTF-8 byte count is larger for non-ASCII text and
    // would let the range run past the end.
    texts.match = HighlightRangeInText(plat::str::fromUtf8(texts.context).size(), begin, length);
    return texts;
}

plat::Color SearchViewCell::highlightColor() { return plat::Color::rgba(0.88, 0.43, 0.02, 1); }

// The text label's width of 290 and the bold 14 of setStr are also what SearchViewController
// measures row heights with, so they must change together or rows stop fitting their text.
SearchViewCell::SearchViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier)
    : PublicSettingsCell(style, std::move(reuseIdentifier)),
      m_positionLabel(std::make_shared<plat::Label>(plat::Rect(15, 9, 144, 29))),
      m_pageLabel(std::make_shared<plat::Label>(plat::Rect(227, 9, 78, 29))),
      m_textLabel(std::make_shared<plat::Label>(plat::Rect(15, 37, 290, 48))) {
    m_positionLabel->setFont(plat::Font::boldSystemFontOfSize(14));
    m_positionLabel->setTextColor(brownTextColor());
    m_positionLabel->setBackgroundColor(plat::Color::clear());

    m_pageLabel->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin);
    m_pageLabel->setTextAlignment(plat::TextAlignment::Right);
    m_pageLabel->setTextColor(brownTextColor());
    m_pageLabel->setFont(plat::Font::boldSystemFontOfSize(14));
    m_pageLabel->setBackgroundColor(plat::Color::clear());

    m_textLabel->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    m_textLabel->setBackgroundColor(plat::Color::clear());
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(plat::LineBreakMode::WordWrap);
    m_textLabel->setCentersVertically(false);

    // The qualified call is needed: this class's own textLabel() hides the base one and would
    // return the label that shows the hit.
    if (plat::Label* standard = PublicSettingsCell::textLabel()) standard->setHidden(true);
    contentView()->addSubview(m_positionLabel);
    contentView()->addSubview(m_pageLabel);
    contentView()->addSubview(m_textLabel);
}

void SearchViewCell::setStr(const plat::Str& text, plat::Range range, double) {
    m_textLabel->setText(text);
    m_textLabel->setTextColor(brownTextColor());
    m_textLabel->setFont(plat::Font::boldSystemFontOfSize(14));
    // The caller may pass the engine's raw numbers, as they are cut to the text here before any
    // label range is set.
    m_highlight = HighlightRangeInText(text.size(), range.location, range.length);
    if (m_highlight) {
        m_textLabel->setColorRanges({{*m_highlight, highlightColor()}});
        m_textLabel->setFontRanges({{*m_highlight, plat::Font::boldSystemFontOfSize(15)}});
    } else {
        // The table hands cells out again for other rows, so the ranges of the previous hit must
        // be cleared or they would stay on this text.
        m_textLabel->setColorRanges({});
        m_textLabel->setFontRanges({});
    }
    m_textLabel->setNeedsDisplay();
}

}  // namespace app::search
