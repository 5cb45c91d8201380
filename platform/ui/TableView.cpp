// Table views and cells: row geometry, cells for visible rows with reuse,
// selection by tap, editing.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "ui/Controls.h"

namespace plat {

namespace {
// Turns the data source's counts and the delegate's heights into a table of row tops per section,
// and keeps cells for just the rows that reach into the visible bounds. reloadData rebuilds that
// table from scratch, while row inserts and reloads patch it when the source's counts agree and
// fall back to a full reload when they don't. Both paths end in layoutRows, which reuses cells
// already shown, asks the source for the rest and moves those out of view into pools by reuse
// identifier. Taps are mapped back to rows through the same tops.
constexpr double kHeaderHeight = 28;
}

TableViewDataSource::~TableViewDataSource() = default;

// The 320 by 44 frame is a starting size; layoutRows gives the cell its row's rect. The Default
// style creates no detail label, so other methods must test for null before using it.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_style(style), m_reuse(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    m_content = std::make_shared<View>(bounds());
    m_content->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(m_content);
    m_imageView = std::make_shared<ImageView>(Rect());
    m_textLabel = std::make_shared<Label>(Rect());
    m_textLabel->setFont(Font::boldSystemFontOfSize(17));
    m_content->addSubview(m_imageView);
    m_content->addSubview(m_textLabel);
    if (style != TableViewCellStyle::Default) {
        m_detailLabel = std::make_shared<Label>(Rect());
        m_detailLabel->setFont(Font::systemFontOfSize(style == TableViewCellStyle::Subtitle ? 13 : 15));
        m_detailLabel->setTextColor(Color::white(0.5));
        m_content->addSubview(m_detailLabel);
    }
}

// The accessory is a child of the cell itself, not of the content view, which layoutSubviews
// narrows to end where the accessory begins.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (m_accessoryView) m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_accessoryView) addSubview(m_accessoryView);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (m_background) m_background->removeFromSuperview();
    m_background = std::move(view);
    if (m_background) insertSubviewAtIndex(m_background, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (m_selectedBackground) m_selectedBackground->removeFromSuperview();
    m_selectedBackground = std::move(view);
    if (m_selectedBackground) {
        m_selectedBackground->setHidden(!m_selected);
        // The plain background stays at the bottom and this one directly above it, both beneath
        // the content. Setting the two in the other order gives the same stacking, as the plain
        // one is inserted at 0.
        insertSubviewAtIndex(m_selectedBackground, m_background ? 1 : 0);
    }
    setNeedsLayout();
}

// A selected background, if there is one, does the showing and the cell's colour is left alone.
// Without it the cell is painted grey or blue and goes back to white when deselected; style None
// changes neither. The label is highlighted just for the painted blue case.
void TableViewCell::setSelectedAnimated(bool selected, bool) {
    m_selected = selected;
    if (m_selectedBackground) m_selectedBackground->setHidden(!selected);
    else if (m_selectionStyle != TableViewCellSelectionStyle::None)
        setBackgroundColor(selected ? (m_selectionStyle == TableViewCellSelectionStyle::Gray ? Color::white(0.85)
                                                                                              : Color::rgba(0.2, 0.5, 1, 1))
                                    : Color::whiteColor());
    m_textLabel->setHighlighted(selected && !m_selectedBackground && m_selectionStyle == TableViewCellSelectionStyle::Blue);
}

// Works inward from both edges. In a 320 by 44 cell, an accessory 20 wide starts at 290 and an
// image 24 wide moves the text to 10 + 24 + 10 = 44, leaving 290 - 44 - 10 = 236 for text. Styles
// other than Subtitle that have a detail label split that width 60 to 40.
void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double right = b.size.width;
    if (m_accessoryView) {
        Size s = m_accessoryView->bounds().size;
        m_accessoryView->setFrame(Rect(b.size.width - s.width - 10, (b.size.height - s.height) / 2, s.width, s.height));
        right = m_accessoryView->frame().minX();
    }
    // Both backgrounds span the full cell, under the accessory as well.
    if (m_background) m_background->setFrame(b);
    if (m_selectedBackground) m_selectedBackground->setFrame(b);
    m_content->setFrame(Rect(0, 0, right, b.size.height));
    double x = 10;
    if (m_imageView->image()) {
        Size s = m_imageView->image()->size();
        m_imageView->setFrame(Rect(x, (b.size.height - s.height) / 2, s.width, s.height));
        x += s.width + 10;
    }
    // A wide image or accessory could leave less than nothing; the labels then get zero width.
    double w = std::max(0.0, right - x - 10);
    if (m_style == TableViewCellStyle::Subtitle && m_detailLabel) {
        m_textLabel->setFrame(Rect(x, 2, w, b.size.height * 0.55));
        m_detailLabel->setFrame(Rect(x, b.size.height * 0.55, w, b.size.height * 0.4));
    } else if (m_detailLabel) {
        m_textLabel->setFrame(Rect(x, 0, w * 0.6, b.size.height));
        m_detailLabel->setFrame(Rect(x + w * 0.6, 0, w * 0.4, b.size.height));
        m_detailLabel->setTextAlignment(TextAlignment::Right);
    } else {
        m_textLabel->setFrame(Rect(x, 0, w, b.size.height));
    }
}

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), m_style(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgba(0.94, 0.94, 0.96, 1) : Color::whiteColor());
    // Lets a table be dragged and spring back even when its rows fit the view.
    setAlwaysBounceVertical(true);
}

// One object serves both roles: it answers the table's questions and also gets the scroll view's
// callbacks.
void TableView::setTableDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    m_tableDelegate = delegate;
    setDelegate(std::move(delegate));
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (m_background) m_background->removeFromSuperview();
    m_background = std::move(view);
    if (m_background) insertSubviewAtIndex(m_background, 0);
}

// Counts come from the geometry last built, not from the source, so they stay in step with the
// tops that other methods index.
int64_t TableView::numberOfSections() const { return static_cast<int64_t>(m_rowTops.size()); }

// Each section stores one top per row plus the end of its last row: three rows of 44 starting at
// 28 are {28, 72, 116, 160}. An empty section has one entry, which gives 0. A section out of range
// also gives 0, and callers rely on that before indexing.
int64_t TableView::numberOfRowsInSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int64_t>(m_rowTops[static_cast<size_t>(section)].size()) - 1;
}

void TableView::reloadData() {
    PLAT_ASSERT_MAIN();
    ++m_reloads;
    // A field editing in a row resigns as its cell goes, and its delegate
    // may reload the table again: the lists are taken out before the cells
    // leave, so that a nested reload finds them empty.
    auto gone = std::exchange(m_visible, {});
    for (auto& [path, cell] : gone) {
        cell->removeFromSuperview();
        m_reuse[cell->reuseIdentifier()].push_back(cell);
    }
    auto headers = std::exchange(m_headers, {});
    for (auto& header : headers) header->removeFromSuperview();
    m_rowTops.clear();
    m_sectionTops.clear();
    // Serves headers and footers alike; both land in m_headers, where PlaceRowsFrom tells them
    // apart by position.
    auto addHeader = [&](const Str& text, double y) {
        auto label = std::make_shared<Label>(Rect(m_style == TableViewStyle::Grouped ? 20 : 10, y, bounds().size.width - 40,
                                                  kHeaderHeight));
        label->setText(text);
        label->setFont(Font::boldSystemFontOfSize(14));
        label->setTextColor(Color::white(0.4));
        addSubview(label);
        m_headers.push_back(label);
    };
    auto source = m_dataSource.lock();
    auto delegate = m_tableDelegate.lock();
    double y = m_style == TableViewStyle::Grouped ? 10 : 0;
    if (source) {
        // A source that gives no number of sections has one. The clamp turns negative counts into
        // 0 and bounds the loop; SourceAgrees applies the same limits so that its comparison
        // holds.
        int64_t sections = std::clamp<int64_t>(source->numberOfSectionsInTableView(this).value_or(1), 0, 100000);
        for (int64_t s = 0; s < sections; ++s) {
            m_sectionTops.push_back(y);
            if (auto title = source->tableViewTitleForHeaderInSection(this, s)) {
                addHeader(*title, y);
                y += kHeaderHeight;
            }
            // A negative count must not reach reserve, where it would turn into a huge size.
            int64_t rows = std::clamp<int64_t>(source->tableViewNumberOfRowsInSection(this, s), 0, 10000000);
            std::vector<double> tops;
            tops.reserve(static_cast<size_t>(rows) + 1);
            for (int64_t r = 0; r < rows; ++r) {
                tops.push_back(y);
                y += RowHeight(delegate.get(), IndexPath{s, r});
            }
            tops.push_back(y);  // the end of the last row
            m_rowTops.push_back(std::move(tops));
            if (auto title = source->tableViewTitleForFooterInSection(this, s)) {
                addHeader(*title, y);
                y += kHeaderHeight;
            }
            if (m_style == TableViewStyle::Grouped) y += 20;
        }
    }
    setContentSize(Size{bounds().size.width, y});
    // The selection is kept by index, and dropped when that row no longer exists.
    if (m_selected && (m_selected->section >= numberOfSections() || m_selected->row >= numberOfRowsInSection(m_selected->section)))
        m_selected.reset();
    layoutRows();
}

// A delegate may leave a row to the table's default height. Negative heights become 0 so that the
// tops never decrease, an order the binary searches over them depend on.
double TableView::RowHeight(TableViewDelegate* delegate, IndexPath path) {
    const double height =
        delegate ? delegate->tableViewHeightForRowAtIndexPath(this, path).value_or(m_rowHeight) : m_rowHeight;
    return std::max(0.0, height);
}

// Replaces the tops of one section from `row` to its end, so `heights` must cover all the rows
// from there on, and `row` may be at most the old row count. With tops {0, 44, 88, 132}, row 1 and
// heights {60, 44}, the result is {0, 44, 104, 148}, and what follows moves down by 16.
void TableView::PlaceRowsFrom(int64_t section, int64_t row, const std::vector<double>& heights) {
    auto& tops = m_rowTops[static_cast<size_t>(section)];
    const double oldEnd = tops.back();
    tops.resize(static_cast<size_t>(row) + heights.size() + 1);
    double y = tops[static_cast<size_t>(row)];
    for (size_t i = 0; i < heights.size(); ++i) {
        y += heights[i];
        tops[static_cast<size_t>(row) + i + 1] = y;
    }
    const double delta = y - oldEnd;
    if (delta == 0) return;
    for (size_t s = static_cast<size_t>(section) + 1; s < m_rowTops.size(); ++s) {
        m_sectionTops[s] += delta;
        for (double& top : m_rowTops[s]) top += delta;
    }
    // The section's footer and everything of the sections after it.
    for (auto& header : m_headers) {
        Rect frame = header->frame();
        // The section's own header lies above its rows' old end and stays put, even when the
        // section was empty.
        if (frame.minY() < oldEnd) continue;
        frame.origin.y += delta;
        header->setFrame(frame);
    }
    setContentSize(Size{contentSize().width, contentSize().height + delta});
}

namespace {

// The rows named in `paths`, by section, in order and each once.
std::map<int64_t, std::vector<int64_t>> RowsBySection(const std::vector<IndexPath>& paths) {
    std::map<int64_t, std::vector<int64_t>> rows;
    for (const IndexPath& path : paths) rows[path.section].push_back(path.row);
    // Sorting comes first because unique drops only neighbouring duplicates. A section is listed
    // just when a path names it, so its list has at least one row and callers can take front() and
    // back().
    for (auto& [section, list] : rows) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return rows;
}

}  // namespace

// Tells whether the stored geometry can be patched. For an insert, paths are numbered as after the
// change: with 3 rows stored and rows 1 and 4 added, the source must report 5, and 4 must be below
// that. For a reload the counts must be unchanged, and sections out of range are ignored. Row
// counts of sections not named aren't compared.
bool TableView::SourceAgrees(const std::map<int64_t, std::vector<int64_t>>& named, bool added) {
    auto source = m_dataSource.lock();
    if (!source ||
        std::clamp<int64_t>(source->numberOfSectionsInTableView(this).value_or(1), 0, 100000) != numberOfSections())
        return false;
    for (const auto& [section, rows] : named) {
        if (section < 0 || section >= numberOfSections()) {
            if (added) return false;
            continue;
        }
        const int64_t total = std::clamp<int64_t>(source->tableViewNumberOfRowsInSection(this, section), 0, 10000000);
        const int64_t expected = numberOfRowsInSection(section) + (added ? static_cast<int64_t>(rows.size()) : 0);
        if (total != expected || (added && (rows.front() < 0 || rows.back() >= total))) return false;
    }
    return true;
}

// The paths use the row numbers after the insert. Row heights are asked for the new rows alone;
// tops, shown cells and the selection are renumbered, and the closing layoutRows fetches cells for
// new rows in view.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    PLAT_ASSERT_MAIN();
    const auto inserted = RowsBySection(paths);
    if (!SourceAgrees(inserted, true)) return reloadData();
    auto delegate = m_tableDelegate.lock();
    for (const auto& [section, rows] : inserted) {
        const auto& tops = m_rowTops[static_cast<size_t>(section)];
        const int64_t total = numberOfRowsInSection(section) + static_cast<int64_t>(rows.size());
        // Heights from the first row inserted on: the new rows' asked, the
        // others' kept.
        std::vector<double> heights;
        heights.reserve(static_cast<size_t>(total - rows.front()));
        size_t next = 0;
        // Rows before the first insert keep their numbers, so the old index starts level with the
        // new one. Inserting row 1 of height 50 into {0, 44, 88, 132} collects 50, then old rows 1
        // and 2, giving {50, 44, 44}.
        size_t old = static_cast<size_t>(rows.front());
        for (int64_t r = rows.front(); r < total; ++r) {
            if (next < rows.size() && rows[next] == r) {
                heights.push_back(RowHeight(delegate.get(), IndexPath{section, r}));
                ++next;
            } else {
                heights.push_back(tops[old + 1] - tops[old]);
                ++old;
            }
        }
        PlaceRowsFrom(section, rows.front(), heights);
    }
    // The cells shown and the selection keep their rows under the new
    // numbers.
    auto moved = [&](IndexPath path) {
        auto it = inserted.find(path.section);
        if (it == inserted.end()) return path;
        int64_t shift = 0;
        // Each inserted row at or before the row's current place pushes it down by one, which
        // needs the list in ascending order. With rows 1 and 3 inserted, old row 1 becomes 2 and
        // old row 2 becomes 4.
        for (int64_t row : it->second) {
            if (row > path.row + shift) break;
            ++shift;
        }
        return IndexPath{path.section, path.row + shift};
    };
    // Built as a second map because changing numbers in place could run into a row not yet moved.
    // Distinct rows stay distinct under the shift, so no cell is lost in emplace.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> shown;
    for (auto& [path, cell] : m_visible) shown.emplace(moved(path), std::move(cell));
    m_visible = std::move(shown);
    if (m_selected) m_selected = moved(*m_selected);
    layoutRows();
}

// A named row's cell goes to the reuse pool, so that layoutRows finds none at its path and asks
// the source for it again if the row is in view. Rows out of range are skipped.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths) {
    PLAT_ASSERT_MAIN();
    const auto reloaded = RowsBySection(paths);
    if (!SourceAgrees(reloaded, false)) return reloadData();
    auto delegate = m_tableDelegate.lock();
    for (const auto& [section, rows] : reloaded) {
        for (int64_t row : rows) {
            if (row < 0 || row >= numberOfRowsInSection(section)) continue;
            const IndexPath path{section, row};
            if (auto it = m_visible.find(path); it != m_visible.end()) {
                it->second->removeFromSuperview();
                m_reuse[it->second->reuseIdentifier()].push_back(it->second);
                m_visible.erase(it);
            }
            const auto& tops = m_rowTops[static_cast<size_t>(section)];
            const double height = RowHeight(delegate.get(), path);
            // The same height leaves the geometry as it is. Otherwise the later rows' heights are
            // gathered from the old tops as well, since PlaceRowsFrom rewrites the section to its
            // end.
            if (height == tops[static_cast<size_t>(row) + 1] - tops[static_cast<size_t>(row)]) continue;
            std::vector<double> heights{height};
            for (size_t r = static_cast<size_t>(row) + 1; r + 1 < tops.size(); ++r) heights.push_back(tops[r + 1] - tops[r]);
            PlaceRowsFrom(section, row, heights);
        }
    }
    layoutRows();
}

// The entry after the last row's top is the section's end, so the height needs no special case
// there. Grouped tables indent by 10 on both sides: a width of 320 leaves 300.
Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section)) return Rect::null();
    const auto& tops = m_rowTops[static_cast<size_t>(path.section)];
    double inset = m_style == TableViewStyle::Grouped ? 10 : 0;
    return Rect(inset, tops[static_cast<size_t>(path.row)], bounds().size.width - 2 * inset,
                tops[static_cast<size_t>(path.row) + 1] - tops[static_cast<size_t>(path.row)]);
}

// Looks at y alone; a point on a header, a footer or a gap between sections has no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        const auto& tops = m_rowTops[static_cast<size_t>(s)];
        if (tops.size() < 2 || point.y < tops.front() || point.y >= tops.back()) continue;
        // Finds the first top beyond the point; the row is the one before it. With {28, 72, 116},
        // y = 72 finds 116 at index 2 and gives row 1, so a shared edge belongs to the lower row.
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y);
        return IndexPath{s, static_cast<int64_t>(it - tops.begin()) - 1};
    }
    return std::nullopt;
}

// The cell leaves the pool as it is handed out, so it can't be given to two rows. Null means that
// the caller has to make a new one.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto& pool = m_reuse[identifier];
    if (pool.empty()) return nullptr;
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Knows just the cells now held for display; a row scrolled out of view gives null.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const {
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

void TableView::layoutRows() {
    auto source = m_dataSource.lock();
    if (!source) return;
    Rect visible = bounds();
    std::map<IndexPath, std::shared_ptr<TableViewCell>> keep;
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        // The rows that reach into the visible band, found by their tops.
        const auto& tops = m_rowTops[static_cast<size_t>(s)];
        const int64_t rows = numberOfRowsInSection(s);
        // Searches the row ends, which are the tops from the second entry on, for the first beyond
        // the visible top. With {0, 44, 88, 132} and a visible top of 50 that is 88, so row 1,
        // partly shown, comes first. An empty section has no ends to search and gives 0.
        int64_t r = std::upper_bound(tops.begin() + 1, tops.end(), visible.minY()) - (tops.begin() + 1);
        for (; r < rows && tops[static_cast<size_t>(r)] < visible.maxY(); ++r) {
            IndexPath path{s, r};
            Rect rect = rectForRowAtIndexPath(path);
            auto it = m_visible.find(path);
            std::shared_ptr<TableViewCell> cell;
            if (it != m_visible.end()) {
                cell = it->second;
                // Taking the cell out of the old map leaves behind just those no longer in view,
                // which are retired after the loop.
                m_visible.erase(it);
            } else {
                cell = source->tableViewCellForRowAtIndexPath(this, path);
                // A row without a cell stays blank and is asked for again on the next pass.
                if (!cell) continue;
                addSubview(cell);
                // A reused cell may still show another row's selection, so the state is set both
                // ways.
                cell->setSelectedAnimated(m_selected && *m_selected == path, false);
            }
            cell->setFrame(rect);
            cell->layoutIfNeeded();
            keep[path] = cell;
        }
    }
    // The rows scrolled away go after the list is whole again (see reloadData).
    auto gone = std::exchange(m_visible, std::move(keep));
    for (auto& [path, cell] : gone) {
        cell->removeFromSuperview();
        m_reuse[cell->reuseIdentifier()].push_back(cell);
    }
}

void TableView::layoutSubviews() {
    // Follows the offset, so the background stays still while the rows scroll over it.
    if (m_background) m_background->setFrame(Rect(contentOffset(), bounds().size));
    layoutRows();
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath path, TableViewScrollPosition position,
                                                               bool animated) {
    Rect rect = rectForRowAtIndexPath(path);
    if (rect.isNull()) return;
    double h = bounds().size.height, y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top: y = rect.minY(); break;
    case TableViewScrollPosition::Middle: y = rect.midY() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = rect.maxY() - h; break;
    // None scrolls just as far as needed: a row above the top edge is brought to the top, one
    // below the bottom edge to the bottom, and a row fully in view leaves the offset alone.
    case TableViewScrollPosition::None:
        if (rect.minY() < y) y = rect.minY();
        else if (rect.maxY() > y + h) y = rect.maxY() - h;
        break;
    }
    // Keeps the ends of the table from being passed: Middle on the first row would otherwise ask
    // for a negative offset. Content shorter than the view gives 0.
    y = std::clamp(y, 0.0, std::max(0.0, contentSize().height - h));
    setContentOffsetAnimated(Point{contentOffset().x, y}, animated);
    layoutRows();
}

// The old row is cleared before the new one is set, so choosing the same row again leaves it
// selected. A row out of view has no cell to update; layoutRows applies the stored selection when
// it gets one. The delegate isn't told, since that is left to touchesEndedWithEvent.
void TableView::selectRowAtIndexPathAnimatedScrollPosition(IndexPath path, bool animated, TableViewScrollPosition position) {
    if (m_selected)
        if (auto old = cellForRowAtIndexPath(*m_selected)) old->setSelectedAnimated(false, animated);
    m_selected = path;
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelectedAnimated(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPathAtScrollPositionAnimated(path, position, animated);
}

// Clears the cell's look in any case, but the stored selection only if it is this row.
void TableView::deselectRowAtIndexPathAnimated(IndexPath path, bool animated) {
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelectedAnimated(false, animated);
    if (m_selected && *m_selected == path) m_selected.reset();
}

void TableView::setEditingAnimated(bool editing, bool) {
    PLAT_ASSERT_MAIN();
    m_editing = editing;
}

void TableView::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    // The scroll view's pan doesn't cancel touches, so the end of a drag arrives here as well and
    // must not select a row.
    if (touches.empty() || isDragging() || isDecelerating()) return;
    Point p = touches[0]->locationInView(this);
    auto path = indexPathForRowAtPoint(p);
    if (!path) return;
    selectRowAtIndexPathAnimatedScrollPosition(*path, false, TableViewScrollPosition::None);
    auto delegate = m_tableDelegate.lock();
    if (!delegate) return;
    auto cell = cellForRowAtIndexPath(*path);
    // The accessory's frame is in the cell's coordinates, so the touch is converted to those too.
    // The target is widened by 10 on each side: a frame from 290 to 310 takes touches from 280 to
    // 320. Such a tap selects the row but reports the accessory in place of the selection.
    if (cell && cell->accessoryView() && cell->accessoryView()->frame().insetBy(-10, -10).contains(
                                             touches[0]->locationInView(cell.get()))) {
        delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(this, *path);
        return;
    }
    delegate->tableViewDidSelectRowAtIndexPath(this, *path);
}

}  // namespace plat
