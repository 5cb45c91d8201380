/*
 * Turns the marks and bookmarks of an open book, or the rows of the annotation list screen, into
 * printable lines of text. The small helpers each format one piece, and ReadAnnLine joins them
 * into the line of one mark. ReadAnnotationLines asks the engine page by page, drops repeated
 * marks, adds the bookmarks from their own list and sorts the whole. ReadAnnotationListLines
 * instead asks the screen's controller as a table view would and keeps the order of the screen, so
 * its caller has to let the screen gather its marks first. Nothing is kept between calls.
 */
#include "ReadAnnotations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

#include "views/AnnotationViewCell.h"
#include "controller/AnnotationViewController.h"
#include "annotations/CMKAnnotationObject.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "core/Text.h"

namespace {

// A number with at most two decimals, without trailing zeros.
std::string ReadAnnNumber(double value) {
    // Infinities and NaN have no digits to trim, so they print as 0.
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    // The fixed format with two decimals always writes a point, and that point stops the loop
    // below: 100.00 loses its decimals but keeps the zeros of 100, and 2.50 becomes 2.5.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A small negative such as -0.001 is rounded to -0.00 and trimmed to -0; it must read the same
    // as zero.
    return text == "-0" ? "0" : text;
}

template <class Integer>
std::string ReadAnnInteger(Integer value) {
    char buffer[32];
    // to_chars writes no terminating null, so the string's end is taken from result.ptr. The
    // longest 64-bit value takes 20 characters, which the buffer holds.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Two hex digits of a byte, from `digits` (upper or lower case).
void ReadAnnAppendHex(std::string& out, unsigned byte, const char* digits) {
    out += digits[(byte >> 4) & 15];
    out += digits[byte & 15];
}

std::string ReadAnnColour(const std::optional<plat::Color>& colour) {
    if (!colour) return "none";
    std::string text = "#";
    auto channel = [&](double value) {
        // A channel outside 0 to 1 is clamped and a NaN counts as 0, so the result fits two
        // digits. For example 0.5 gives 127.5, rounded to 128 and printed as 80.
        const auto byte = static_cast<unsigned>(
            std::lround(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0) * 255));
        ReadAnnAppendHex(text, byte, "0123456789ABCDEF");
    };
    channel(colour->red);
    channel(colour->green);
    channel(colour->blue);
    // An opaque colour stays at six digits; an alpha of 0.5 adds 80 as a fourth pair.
    if (colour->alpha < 1) channel(colour->alpha);
    return text;
}

// Quoted, with quotes, backslashes and line breaks escaped. A mark's text
// comes from the book: every other control character (C0, DEL and
// the C1 controls U+0080 to U+009F) is printed as an escape, so that a
// hostile note cannot send escape sequences to the reader's terminal.
std::string ReadAnnQuoted(const plat::Str& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string utf8 = plat::str::toUtf8(text);
    std::string quoted = "\"";
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and would pass
        // the test for values below 0x20.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            quoted += "\\x";
            ReadAnnAppendHex(quoted, c, kHex);
        } else if (c == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9f) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            quoted += "\\u00";
            ReadAnnAppendHex(quoted, next, kHex);
        } else {
            // The bytes of other multi-byte characters pass through one at a time and so stay
            // valid UTF-8.
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string ReadAnnRect(plat::Rect r) {
    return '[' + ReadAnnNumber(r.origin.x) + "," + ReadAnnNumber(r.origin.y) + " " + ReadAnnNumber(r.size.width) +
           "x" + ReadAnnNumber(r.size.height) + "]";
}

// Page, object and character index joined by colons, or a question mark for an end that is
// missing.
std::string ReadAnnPosition(const std::shared_ptr<CMKRefPosObject>& pos) {
    if (!pos) return "?";
    return ReadAnnInteger(pos->nPageNumber()) + ":" + ReadAnnInteger(pos->nRefID()) + ":" +
           ReadAnnInteger(pos->nObjectElemIndex());
}

const char* ReadAnnKind(int32_t type) {
    switch (type) {
    case CMKAnnTypeNote: return "note";
    case CMKAnnTypeBookmark: return "bookmark";
    case CMKAnnTypeHighlight: return "highlight";
    case CMKAnnTypeUnderline: return "underline";
    case CMKAnnTypeDeleteline: return "cross";
    case CMKAnnTypePencil: return "pencil";
    default: return "unknown";
    }
}

// The line of a mark the engine answered for `page` (a DRUX text mark's
// own page number is not kept; its range starts there).
std::string ReadAnnLine(CMKDocEngine& engine, const std::shared_ptr<CMKAnnotationObject>& mark, int64_t page) {
    // Starts with the part all kinds share; the casts below add what only one kind has, and the
    // text is kept aside because it goes last.
    std::string line = std::string(ReadAnnKind(mark->nType())) + " page " + ReadAnnInteger(page);
    plat::Str text;
    if (auto block = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(mark)) {
        if (auto range = block->refObject()) {
            // A text mark with a range prints its two ends; one without prints its rectangles
            // instead.
            line += " range " + ReadAnnPosition(range->startPos()) + "-" + ReadAnnPosition(range->endPos());
        } else {
            line += " rects";
            if (auto rects = block->rectsArray())
                for (const plat::Value& value : rects->items()) line += ' ' + ReadAnnRect(value.toRect());
        }
        // The covered text is asked of the engine, since it belongs to the page; when there is no
        // answer the line ends in empty quotes.
        if (auto covered = engine.getContentTextforAnnObject(mark)) text = covered->strContent();
    } else if (auto stroke = std::dynamic_pointer_cast<CMKAnnPencilObject>(mark)) {
        auto points = stroke->arrayPoints();
        line += " points " + ReadAnnInteger(points ? points->size() : 0);
        // Without points the box would be built from the infinities below and print as zeros, so
        // it is left out.
        if (points && !points->empty()) {
            // Starting from the infinities lets the first point set all four sides. Points 10,20
            // and 30,25 give the box [10,20 20x5].
            double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
            for (const plat::Value& value : points->items()) {
                const plat::Point p = value.toPoint();
                left = std::min(left, p.x);
                top = std::min(top, p.y);
                right = std::max(right, p.x);
                bottom = std::max(bottom, p.y);
            }
            line += " box " + ReadAnnRect(plat::Rect(left, top, right - left, bottom - top));
        }
    } else if (auto note = std::dynamic_pointer_cast<CMKAnnNoteObject>(mark)) {
        line += " at " + ReadAnnNumber(note->ptPosition().x) + "," + ReadAnnNumber(note->ptPosition().y);
        text = note->strContent();
    } else if (auto simple = std::dynamic_pointer_cast<CMKAnnSimpleTextObject>(mark)) {
        text = simple->strContent();
    }
    line += " colour " + ReadAnnColour(mark->color());
    // Tested apart from the chain above, so that width and style follow the colour whichever
    // branch ran.
    if (auto lineMark = std::dynamic_pointer_cast<CMKAnnLineObject>(mark))
        line += " width " + ReadAnnNumber(lineMark->width()) + " style " + ReadAnnInteger(lineMark->style());
    if (auto stroke = std::dynamic_pointer_cast<CMKAnnPencilObject>(mark))
        line += " width " + ReadAnnNumber(stroke->width());
    return line + " text " + ReadAnnQuoted(text);
}

}  // namespace

std::vector<std::string> ReadAnnotationLines(CMKDocEngine& engine) {
    std::vector<std::pair<int64_t, std::string>> lines;
    // A mark that spans two pages is answered for each; it is one mark.
    std::set<uint64_t> stored;
    // Pages are numbered from 1, so the last page is included in the loop.
    const int64_t pages = static_cast<int64_t>(engine.getTotalPageNum());
    for (int64_t page = 1; page <= pages; ++page) {
        auto objects = engine.getAnnObjectsfromPageNumberWithViewRect(page, plat::Rect(0, 0, 768, 1024));
        if (!objects || !objects->annObjects()) continue;
        for (const plat::Value& value : objects->annObjects()->items()) {
            auto mark = value.object<CMKAnnotationObject>();
            // Bookmarks are listed from getBookMark below; taking them here too would print them
            // twice.
            if (!mark || mark->nType() == CMKAnnTypeBookmark) continue;
            // The insert fails for an ID already seen, and as pages go upwards the mark stays on
            // its first page. An ID of 0 identifies nothing, so such marks are all kept.
            if (mark->nID() != 0 && !stored.insert(mark->nID()).second) continue;
            lines.emplace_back(page, ReadAnnLine(engine, mark, page));
        }
    }
    if (auto bookMarks = engine.getBookMark())
        for (const plat::Value& value : bookMarks->items()) {
            auto entry = value.dict();
            if (!entry) continue;
            const int64_t page = entry->get(kCMKBookMarkPageNo).toInt();
            lines.emplace_back(page, "bookmark page " + ReadAnnInteger(page) + " text " +
                                         ReadAnnQuoted(entry->get(kCMKBookMarkTitle).toStr()));
        }
    // Pairs compare by page number first and then by text, so page 2 comes before page 10 and the
    // engine's own order has no effect.
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> answer;
    answer.reserve(lines.size());
    for (auto& entry : lines) answer.push_back(std::move(entry.second));
    return answer;
}

std::vector<std::string> ReadAnnotationListLines(AnnotationViewController& screen) {
    std::vector<std::string> lines;
    auto table = screen.tableView();
    if (!table) return lines;
    // A controller that gives no number of sections is taken to have one.
    const int64_t sections = screen.numberOfSectionsInTableView(table.get()).value_or(1);
    for (int64_t section = 0; section < sections; ++section) {
        if (auto header = screen.tableViewTitleForHeaderInSection(table.get(), section))
            lines.push_back("section " + ReadAnnQuoted(*header));
        const int64_t rows = screen.tableViewNumberOfRowsInSection(table.get(), section);
        const auto& entries = screen.arrayAnnotation();
        // The second condition keeps the index into the entries valid when the screen has more
        // sections than lists of marks; such a section still prints its title and footer.
        for (int64_t row = 0; row < rows && section < static_cast<int64_t>(entries.size()); ++row) {
            auto mark = entries[static_cast<size_t>(section)]->objectAt(row);
            // The controller fills the cell just as for display, so the time and text below are
            // those of the screen, while the kind comes from the mark itself.
            auto cell = std::dynamic_pointer_cast<AnnotationViewCell>(
                screen.tableViewCellForRowAtIndexPath(table.get(), {section, row}));
            if (!mark || !cell) continue;
            lines.push_back(std::string("row ") + ReadAnnKind(mark->nType()) + " time " +
                            ReadAnnQuoted(cell->labelTime()->text()) + " text " +
                            ReadAnnQuoted(cell->labelContent()->text()) +
                            (cell->annImage()->image() ? " picture" : " no picture"));
        }
        if (auto footer = screen.tableViewTitleForFooterInSection(table.get(), section))
            lines.push_back("footer " + ReadAnnQuoted(*footer));
    }
    return lines;
}
