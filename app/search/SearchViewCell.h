// A row of the search screen's result list: one hit, with the contents entry
// it lies in, its page (or percentage) and its context with the match
// highlighted; and the texts such a row shows, for anyone who prints a
// result list (lectra's command line).
//
//     auto texts = app::search::SearchResultRowTexts(*result, docType);
//     std::cout << texts.position << "  " << texts.page << "  "
//               << texts.contextWithMatchMarked("[", "]") << '\n';
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Geometry.h"
#include "core/Value.h"
#include "search/PublicSettingsCell.h"
#include "ui/Controls.h"

namespace app::search {

// The keys of a result dictionary the list reads.
inline constexpr char kResultContentTextKey[] = "contentText";
inline constexpr char kResultMatchBeginKey[] = "matchbegin";
inline constexpr char kResultMatchLengthKey[] = "matchlength";
inline constexpr char kResultCatalogInfoKey[] = "catalogInfo";
inline constexpr char kResultPageKey[] = "page";
inline constexpr char kResultPercentKey[] = "percent";

// The part of a text of `textUnits` UTF-16 units that a match of
// (`begin`, `length`) covers: the range cut to the text, none when that
// leaves nothing (an empty range, or one wholly before or past the text).
// Engines count their matches in units of their own, so a range may reach
// past the context they cut.
std::optional<plat::Range> HighlightRangeInText(size_t textUnits, int64_t begin, int64_t length);

// What a result row shows.
struct SearchRowTexts {
    // The contents entry's title, or the localised "no entry" text.
    std::string position;
    // "Page 7" (the localised prefix and suffix around the page), "12.34%"
    // (EPUB), "50.00%" (plain text); empty when the result has neither a
    // page nor a percentage.
    std::string page;
    // The hit with its context, as the engine cut it.
    std::string context;
    // The match within `context`, in UTF-16 units, cut to it; none when
    // nothing of it lies in the context.
    std::optional<plat::Range> match;

    // The context with `open` before the match and `close` after it (the
    // context alone without a match).
    std::string contextWithMatchMarked(std::string_view open, std::string_view close) const;
};

// The texts of the row of `result` in a book of `docType` (0 DRUX, 1 PDF,
// 2 plain text, 3 EPUB), from the "SearchResources" bundle.
SearchRowTexts SearchResultRowTexts(const plat::Dict& result, int32_t docType);

// The result row's cell: the position label and the page label over the
// attributed text label, all brown; the match in orange and a size larger.
class SearchViewCell : public PublicSettingsCell {
public:
    static constexpr char kReuseIdentifier[] = "SearchViewCell";
    // The match's colour.
    static plat::Color highlightColor();

    SearchViewCell(plat::TableViewCellStyle style, std::string reuseIdentifier);

    // Shows `text` in bold 14 with the part of `range` that lies in it in
    // bold 15 and the highlight colour; `width` is not used (the label's
    // own width wraps the text).
    void setStr(const plat::Str& text, plat::Range range, double width);
    // The range highlighted by the last setStr (none when nothing was).
    std::optional<plat::Range> highlightRange() const { return m_highlight; }

    plat::Label* positionLabel() const { return m_positionLabel.get(); }
    plat::Label* pageLabel() const { return m_pageLabel.get(); }
    // This cell's text label is the attributed one; the standard label of
    // the base cell stays hidden.
    plat::Label* textLabel() const { return m_textLabel.get(); }

private:
    std::shared_ptr<plat::Label> m_positionLabel, m_pageLabel, m_textLabel;
    std::optional<plat::Range> m_highlight;
};

}  // namespace app::search
