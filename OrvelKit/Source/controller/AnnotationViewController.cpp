// The annotation list screen: building it, gathering the sections, the rows
// and their tinted images, choosing, edit mode and deletion.
#include "controller/AnnotationViewController.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "views/AnnotationViewCell.h"
#include "annotations/CMKPageObject.h"
#include "controller/CMKSceneDelegate.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "shared/CMKLocalized.h"
#include "core/Device.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

// The system version above which the title bar sits lower on a phone, the
// rows take their edit-mode colour and only edit mode deletes.
constexpr const char* kAnnListLaterSystem = "6.1.4";

// The system version from which the screen follows a window turned on its
// side.
constexpr const char* kAnnListSideWindowSystem = "8.0";

bool AnnListIsTablet() { return plat::Device::profile().idiom == plat::Idiom::Pad; }

// The comparison is strict: 6.1.4 itself still counts as the earlier system, and only a version
// above it gives true.
bool AnnListLaterSystem() {
    return plat::str::compareVersions(plat::Device::profile().systemVersion, kAnnListLaterSystem) > 0;
}

plat::Color AnnListEditRowColor() {
    // The components are single-precision values widened to double, so 0.98f arrives as about
    // 0.98000002 and not as the double 0.98.
    return plat::Color::rgba(static_cast<double>(0.98f), static_cast<double>(0.96f), static_cast<double>(0.94f), 1);
}

plat::Color AnnListDimmedTitle() { return plat::Color::white(0.5); }

// The title bar buttons' picture; a light tab when the bundle lacks it.
std::shared_ptr<const plat::Image> AnnListButtonImage() {
    // Each step can come back empty (the bundle, the path, the picture), and any of them falls
    // through to the plain tab, which has the 53 by 31 size of the button frames.
    if (auto bundle = plat::Bundle::named("OrvelKitResources"))
        if (auto path = bundle->pathForResourceOfType("BookView_NavigationButton", "png"))
            if (auto picture = plat::Image::fromFile(*path)) return picture;
    return plat::Image::solid(53, 31, plat::Color::rgba(232 / 255.0, 214 / 255.0, 190 / 255.0));
}

// The page number put into the section title's "%ld"; a title without one
// is shown as it is. The title is never used as a printf format.
plat::Str AnnListPageTitle(const plat::Str& format, int64_t page) {
    // An int64_t needs at most 20 characters with its sign, so 24 always suffice and the error
    // code of to_chars goes unread. No terminator is written, which is why the text is built from
    // the range up to end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, page).ptr;
    std::string text = plat::str::toUtf8(format);
    // Only the first "%ld" is replaced: "Page %ld" with page 12 gives "Page 12". Other percent
    // signs stay as they are.
    const auto at = text.find("%ld");
    if (at == std::string::npos) return format;
    text.replace(at, 3, std::string(digits, end));
    return plat::str::fromUtf8(text);
}

}  // namespace

std::shared_ptr<CMKAnnotationObject> AnnotationList::objectAt(int64_t row) const {
    // The range is checked while row is still signed; a negative row cast to size_t would turn
    // into a huge index.
    if (!objs_ || !objs_->annObjects() || row < 0 || row >= objs_->getAnnotationCount()) return nullptr;
    // An element of another class makes the cast give null, so callers must test the result even
    // for a row within the count.
    return std::dynamic_pointer_cast<CMKAnnotationObject>(
        objs_->annObjects()->at(static_cast<size_t>(row)).objectPtr());
}

AnnotationViewController::AnnotationViewController() = default;
AnnotationViewController::~AnnotationViewController() = default;

int32_t AnnotationViewController::rowPosition(int64_t row, int64_t count) {
    // A lone row is both first and last, so it has to be caught before the two tests below. With
    // three rows, rows 0, 1 and 2 give 1, 3 and 2.
    if (count <= 1) return 0;
    if (row == 0) return 1;
    if (row == count - 1) return 2;
    return 3;
}

// The two forms differ only in the separator: the T between day and hour becomes a space. Text
// that fails the check comes back unchanged, so a row still has something to show.
plat::Str AnnotationViewController::shownTime(const plat::Str& stored) {
    const std::string text = plat::str::toUtf8(stored);
    const plat::DateFormat storedForm(kStoredTimeFormat);
    auto parsed = storedForm.parse(text);
    // The parse rolls a day or second past its end over ("02-30" reads as
    // March 2): only a time that is written back the same names the moment
    // stored, any other is shown as it is.
    if (!parsed || storedForm.format(*parsed) != text) return stored;
    return plat::str::fromUtf8(plat::DateFormat(kShownTimeFormat).format(*parsed));
}

void AnnotationViewController::viewDidLoad() {
    plat::ViewController::viewDidLoad();
    const plat::Str title = CMKLocalizedString(kKeyTitle);
    setTitle(title);
    const plat::Rect screen = plat::Device::screenBounds();
    plat::Size size = screen.size;
    // A window turned on its side takes the screen's sides swapped.
    if (plat::str::compareVersions(plat::Device::profile().systemVersion, kAnnListSideWindowSystem) >= 0)
        if (plat::Window* window = plat::Application::sharedApplication().keyWindow())
            if (window->frame().size.height <= window->frame().size.width) std::swap(size.width, size.height);
    // The frame has to be set before the list is made, because the phone layout below reads its
    // size back from the view.
    view()->setFrame(plat::Rect(0, 0, size.width, size.height));
    // Until getAnnotation sets this, an empty list means "not gathered yet", and the footer keeps
    // quiet instead of saying there are no annotations.
    bGetAnnotationFinished_ = false;
    const bool tablet = AnnListIsTablet();
    const bool later = AnnListLaterSystem();
    const plat::Color brown = AnnotationViewCell::brownColor();

    auto titleLabel = std::make_shared<plat::Label>(plat::Rect(80, 0, 130, 44));
    titleLabel->setBackgroundColor(plat::Color::clear());
    titleLabel->setFont(plat::Font::boldSystemFontOfSize(17));
    titleLabel->setTextColor(brown);
    titleLabel->setTextAlignment(plat::TextAlignment::Center);
    titleLabel->setText(title);

    // The button actions hold the screen weakly: the screen owns its view and the view its
    // buttons, so a strong capture would close a cycle. shared_from_this also requires that a
    // shared_ptr already owns the screen when its view loads.
    std::weak_ptr<AnnotationViewController> weak =
        std::static_pointer_cast<AnnotationViewController>(shared_from_this());
    // Makes a title bar button, adds it to the view and returns it so that the caller can still
    // move it. The tag matters beyond this method: actionEdit finds the back button by it.
    auto barButton = [&](plat::Rect frame, const char* key, int64_t tag, plat::Control::Action action) {
        auto button = plat::Button::buttonWithType(plat::ButtonType::Custom);
        button->setBackgroundImageForState(AnnListButtonImage(), plat::kControlStateNormal);
        button->setTitleColorForState(brown, plat::kControlStateNormal);
        button->setTag(tag);
        button->setTitleFont(plat::Font::boldSystemFontOfSize(12));
        button->setFrame(frame);
        button->addTargetForControlEvents(std::move(action), plat::kControlEventTouchUpInside);
        button->setTitleForState(CMKLocalizedString(key), plat::kControlStateNormal);
        view()->addSubview(button);
        view()->bringSubviewToFront(button.get());
        return button;
    };
    // On a phone with a later system the button sits 20 lower, at 28 instead of 8, in line with
    // the edit button and title moved further down.
    barButton(!tablet && later ? plat::Rect(10, 28, 53, 31) : plat::Rect(10, 8, 53, 31), kKeyBack, kBackTag,
              [weak](plat::Control*) {
                  if (auto screen = weak.lock()) screen->backToRead();
              });
    // This frame is the tablet's; both phone branches below replace it, which is why the button is
    // kept.
    auto edit = barButton(plat::Rect(224, 8, 53, 31), kKeyEdit, kEditTag, [weak](plat::Control* sender) {
        if (auto screen = weak.lock()) screen->actionEdit(dynamic_cast<plat::Button*>(sender));
    });

    if (tablet) {
        tableView_ = std::make_shared<plat::TableView>(plat::Rect(0, 45, 290, 298), plat::TableViewStyle::Grouped);
        tableView_->setContentInset({0, 0, -20, 0});
    } else {
        const plat::Size size = view()->frame().size;
        // The list leaves 46 free above and below: in a view 480 high it starts at 46, is 388 high
        // and ends at 434.
        tableView_ = std::make_shared<plat::TableView>(plat::Rect(0, 46, size.width, size.height - 92),
                                                       plat::TableViewStyle::Grouped);
        if (later) {
            // 63 is the button's width of 53 plus a margin of 10, mirroring the back button. On a
            // screen 320 wide this gives x = 257 and a title 130 wide, the same numbers as the
            // fixed frames in the other branch.
            edit->setFrame(plat::Rect(screen.size.width - 63, 28, 53, 31));
            titleLabel->setFrame(plat::Rect(95, 20, screen.size.width - 190, 45));
            // The top moves down by 20 and the height shrinks by 20, so the lower edge stays where
            // it was: in a view 568 high the list runs from 66 to 522, still 46 short of the
            // bottom.
            tableView_->setFrame(plat::Rect(0, 66, screen.size.width, size.height - 112));
        } else {
            edit->setFrame(plat::Rect(257, 8, 53, 31));
            titleLabel->setFrame(plat::Rect(95, 0, 130, 45));
        }
        edit->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin);
        titleLabel->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin |
                                        plat::kFlexibleBottomMargin);
        tableView_->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    }

    view()->addSubview(titleLabel);
    view()->bringSubviewToFront(titleLabel.get());
    tableView_->setBackgroundColor(plat::Color::clear());
    tableView_->setOpaque(false);
    tableView_->setBackgroundView(nullptr);
    tableView_->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(std::static_pointer_cast<plat::TableViewDataSource>(weak.lock()));
    tableView_->setTableDelegate(std::static_pointer_cast<plat::TableViewDelegate>(weak.lock()));

    // The page count, read once.
    auto info = plat::Dict::make();
    auto scene = sceneDelegate();
    // The count is set nowhere else in this class, so the scene delegate must be in place before
    // the view loads. Without a scene or engine the dictionary is read as it was made, empty.
    if (auto engine = scene ? scene->getDocEngine() : nullptr) engine->getDocInfo(info);
    nTotalPageNumber_ = info->get(kCMKInfoNumber).toInt();

    view()->addSubview(tableView_);
    view()->setBackgroundColor(plat::Color::clear());
    process_ = 0;
}

void AnnotationViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    refreshData();
}

void AnnotationViewController::refreshData() {
    // A delayed perform: the screen is kept until it has run.
    plat::MainLoop::main().performAfter(shared_from_this(), plat::PerformKey{"showAnnotation"}, plat::Seconds(0),
                                        [this] { showAnnotation(); });
}

void AnnotationViewController::showAnnotation() {
    // Gathering comes first because the reload makes the table ask the data source methods, which
    // read arrayAnnotation_. The list is null if this runs before the view has loaded, and then
    // only the gathering happens.
    getAnnotation();
    if (tableView_) tableView_->reloadData();
}

// Rebuilds the sections from nothing. Pages without annotations are skipped, so a section's index
// is not its page number: with annotations on pages 1 and 3 only, section 1 is page 3, and
// AnnotationList carries the number.
void AnnotationViewController::getAnnotation() {
    arrayAnnotation_.clear();
    // Locked once for the whole loop, so the delegate cannot go away between two pages.
    auto delegate = this->delegate();
    for (int64_t page = 1; delegate && page <= nTotalPageNumber_; ++page)
        if (auto objects = delegate->getAnnotationsByPageNumber(page))
            arrayAnnotation_.push_back(std::make_shared<AnnotationList>(page, std::move(objects)));
    // Set even when there was no delegate or nothing was found; together with an empty array it
    // lets the footer show the "no annotations" text.
    bGetAnnotationFinished_ = true;
}

// Picks the kind's picture, redraws it into a fresh context and lays the colour over it. The three
// text-markup kinds share one picture, so the tint alone tells them apart; without a colour they
// look the same.
std::shared_ptr<const plat::Image> AnnotationViewController::getAnnotationImage(
    const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation) return nullptr;
    const int32_t kind = annotation->nType();
    const char* name = nullptr;
    switch (kind) {
    case CMKAnnTypeNote: name = "remarkSmall"; break;
    case CMKAnnTypeHighlight:
    case CMKAnnTypeUnderline:
    case CMKAnnTypeDeleteline: name = "TextAnnotation"; break;
    case CMKAnnTypePencil: name = "FreelineAnnotation"; break;
    // Other kinds leave before the bundle is touched.
    default: return nullptr;
    }
    auto bundle = plat::Bundle::named("OrvelKitResources");
    auto path = bundle ? bundle->pathForResourceOfType(name, "png") : std::nullopt;
    auto base = path ? plat::Image::fromFile(*path) : nullptr;
    if (!base) return nullptr;
    const plat::Size size = base->size();
    // The context takes the picture's own size and scale, so the redrawn image keeps its
    // resolution.
    plat::ImageContext context(size, false, base->scale());
    plat::Gc& gc = context.gc();
    // This context is y-down and draws images upright, so the picture needs
    // no flip; the bars below are placed as they sit on the upright picture.
    gc.drawImage(plat::Rect(0, 0, size.width, size.height), *base);
    if (annotation->color()) {
        gc.setFillColor(*annotation->color());
        switch (kind) {
        case CMKAnnTypeHighlight:
            // Darken keeps the darker value of each channel: light parts of the picture take the
            // colour while black strokes stay black.
            gc.setBlendMode(plat::BlendMode::Darken);
            gc.fillRect(plat::Rect(0, 0, size.width, size.height));
            break;
        case CMKAnnTypeUnderline:
            // A bar 2 high whose lower edge is 2 above the picture's bottom.
            gc.setBlendMode(plat::BlendMode::Normal);
            // For a picture 20 high the bar runs from 16 to 18.
            gc.fillRect(plat::Rect(0, size.height - 4, size.width, 2));
            break;
        case CMKAnnTypeDeleteline:
            gc.setBlendMode(plat::BlendMode::Normal);
            // Centred on the height: for a picture 20 high the bar runs from 9 to 11.
            gc.fillRect(plat::Rect(0, (size.height - 2) / 2, size.width, 2));
            break;
        case CMKAnnTypePencil:
            // Lighten is the reverse of the highlight's mode: dark strokes take the colour and
            // white stays white.
            gc.setBlendMode(plat::BlendMode::Lighten);
            gc.fillRect(plat::Rect(0, 0, size.width, size.height));
            break;
        default: break;
        }
    }
    return context.image();
}

void AnnotationViewController::backToRead() {
    if (auto delegate = this->delegate()) delegate->popAnnotationViewController(this);
}

// Switches the list between reading and editing. Everything that changes with the mode follows
// from one flag, so button titles, back button, separators, inset and rows change together.
void AnnotationViewController::actionEdit(plat::Button* sender) {
    if (!tableView_) return;
    // No member keeps the back button, so it is looked up by tag; the code below copes with its
    // absence.
    auto* back = dynamic_cast<plat::Button*>(view()->viewWithTag(kBackTag));
    // Read before setEditingAnimated flips the state, and it means the mode being switched to.
    const bool entering = !tableView_->isEditing();
    const bool later = AnnListLaterSystem();
    auto inset = tableView_->contentInset();
    if (sender)
        sender->setTitleForState(CMKLocalizedString(entering ? kKeyDone : kKeyEdit), plat::kControlStateNormal);
    if (back) {
        back->setTitleColorForState(entering ? AnnListDimmedTitle() : AnnotationViewCell::brownColor(),
                                    plat::kControlStateNormal);
        // The back button is off during editing, so the reader leaves edit mode before leaving the
        // screen by it.
        back->setEnabled(!entering);
    }
    if (later)
        tableView_->setSeparatorStyle(entering ? plat::TableViewCellSeparatorStyle::SingleLine
                                               : plat::TableViewCellSeparatorStyle::None);
    // The inset is changed relative to its current value, so entering and leaving must alternate.
    // On a tablet the bottom goes from -20 to 180 and back to -20.
    inset.bottom += entering ? kEditInset : -kEditInset;
    tableView_->setContentInset(inset);
    tableView_->setEditingAnimated(entering, true);
    // The reload has to follow the mode change, because the rows ask the table whether it is
    // editing when they choose their colours.
    tableView_->reloadData();
}

void AnnotationViewController::willAnimateRotationToInterfaceOrientationDuration(plat::InterfaceOrientation,
                                                                                 double) {
    // A tablet keeps the fixed frame from viewDidLoad.
    if (AnnListIsTablet() || !tableView_) return;
    const plat::Rect bounds = view()->bounds();
    tableView_->setFrame(plat::Rect(0, 46, bounds.size.width, bounds.size.height - 92));
    tableView_->reloadData();
}

void AnnotationViewController::didRotateFromInterfaceOrientation(plat::InterfaceOrientation orientation) {
    // Lays out once more after the turn, when the view's bounds may differ from those read at its
    // start. Neither argument is used there, so the zero duration has no effect.
    willAnimateRotationToInterfaceOrientationDuration(orientation, 0);
}

// ---- The list's data source and delegate ----------------------------------------------------------------------

std::shared_ptr<CMKAnnotationObject> AnnotationViewController::objectAt(plat::IndexPath path) const {
    // While nothing is listed the table still has one section, and a path into it ends here as
    // null.
    if (path.section < 0 || path.section >= static_cast<int64_t>(arrayAnnotation_.size())) return nullptr;
    return arrayAnnotation_[static_cast<size_t>(path.section)]->objectAt(path.row);
}

std::optional<int64_t> AnnotationViewController::numberOfSectionsInTableView(plat::TableView*) {
    // At least one section is reported even for an empty list, because the "no annotations" text
    // is a section footer and would otherwise have no place to appear.
    return std::max<int64_t>(1, static_cast<int64_t>(arrayAnnotation_.size()));
}

int64_t AnnotationViewController::tableViewNumberOfRowsInSection(plat::TableView*, int64_t section) {
    // Covers the single section of an empty list, which has no entry in the array and so no rows.
    if (section < 0 || section >= static_cast<int64_t>(arrayAnnotation_.size())) return 0;
    const auto& objects = arrayAnnotation_[static_cast<size_t>(section)]->objs();
    return objects ? objects->getAnnotationCount() : 0;
}

std::optional<plat::Str> AnnotationViewController::tableViewTitleForHeaderInSection(plat::TableView*,
                                                                                    int64_t section) {
    if (section < 0 || section >= static_cast<int64_t>(arrayAnnotation_.size())) return std::nullopt;
    return AnnListPageTitle(CMKLocalizedString(kKeyPageNumber),
                            arrayAnnotation_[static_cast<size_t>(section)]->pagenumber());
}

// Besides giving the text, this sets the row height of the whole table: zero while the "no
// annotations" text shows, kRowHeight otherwise. Every call sets it again, so the height recovers
// once annotations appear.
std::optional<plat::Str> AnnotationViewController::tableViewTitleForFooterInSection(plat::TableView* table,
                                                                                    int64_t) {
    if (!arrayAnnotation_.empty() || !bGetAnnotationFinished_) {
        if (table) table->setRowHeight(kRowHeight);
        return std::nullopt;
    }
    if (table) table->setRowHeight(0);
    return CMKLocalizedString(kKeyNoAnnotations);
}

std::shared_ptr<plat::TableViewCell> AnnotationViewController::tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                                             plat::IndexPath path) {
    // Cells are reused under this identifier and may still carry another row's content, so
    // whatever is not set again below stays visible from the earlier row.
    const std::string identifier(AnnotationViewCell::kReuseIdentifier);
    auto cell = std::dynamic_pointer_cast<AnnotationViewCell>(table ? table->dequeueReusableCellWithIdentifier(identifier)
                                                                    : nullptr);
    if (!cell) cell = std::make_shared<AnnotationViewCell>(plat::TableViewCellStyle::Default, identifier);
    if (!arrayAnnotation_.empty()) {
        // The count comes from the same method the table asks, so the last row's position agrees
        // with the rows really shown.
        const int64_t count = tableViewNumberOfRowsInSection(table, path.section);
        const int32_t position = rowPosition(path.row, count);
        cell->backgroundCellView()->setPosition(position);
        cell->selectedBackgroundCellView()->setIsSelectedBackgroundView(true);
        // The normal and the selected background get the same position, so both treat the row
        // alike as first, last, middle or alone.
        cell->selectedBackgroundCellView()->setPosition(position);
        if (auto annotation = objectAt(path)) {
            cell->labelTime()->setText(shownTime(annotation->createdTime()));
            cell->annImage()->setBackgroundColor(plat::Color::clear());
            // The picture is read and tinted again each time a row is set up; nothing is cached
            // here.
            cell->annImage()->setImage(getAnnotationImage(annotation));
            switch (annotation->nType()) {
            case CMKAnnTypeNote:
                if (auto note = std::dynamic_pointer_cast<CMKAnnSimpleTextObject>(annotation))
                    cell->labelContent()->setText(note->strContent());
                break;
            case CMKAnnTypeHighlight:
            case CMKAnnTypeUnderline:
            case CMKAnnTypeDeleteline: {
                auto scene = sceneDelegate();
                auto engine = scene ? scene->getDocEngine() : nullptr;
                // Without the text the label keeps what it showed.
                if (auto text = engine ? engine->getContentTextforAnnObject(annotation) : nullptr)
                    cell->labelContent()->setText(text->strContent());
                break;
            }
            // A pencil stroke has no text to show, and the label must be emptied or a reused cell
            // would show the text of its earlier row.
            case CMKAnnTypePencil: cell->labelContent()->setText(plat::Str()); break;
            default: break;
            }
        }
    }
    if (!AnnListIsTablet()) cell->backgroundCellView()->setNeedsDisplay();
    // Has to come after the block above: the -1 replaces the position set there for rows in edit
    // mode.
    if (AnnListLaterSystem() && table && table->isEditing()) {
        cell->backgroundCellView()->setPosition(-1);
        cell->setBackgroundColor(AnnListEditRowColor());
    } else {
        // Needed for reused cells, which may still have the edit-mode colour.
        cell->setBackgroundColor(plat::Color::clear());
    }
    return cell;
}

std::optional<bool> AnnotationViewController::tableViewCanEditRowAtIndexPath(plat::TableView* table,
                                                                             plat::IndexPath) {
    if (!AnnListLaterSystem()) return true;
    // A missing table counts as not editing.
    return table && table->isEditing();
}

void AnnotationViewController::tableViewCommitEditingStyleForRowAtIndexPath(plat::TableView* table,
                                                                           plat::TableViewCellEditingStyle style,
                                                                           plat::IndexPath path) {
    if (style != plat::TableViewCellEditingStyle::Delete) return;
    // This shared reference keeps the annotation alive through the deletion and while
    // getAnnotation empties the sections.
    auto annotation = objectAt(path);
    auto delegate = this->delegate();
    if (!annotation || !delegate) return;
    delegate->deleteAnnotation(annotation);
    // Everything is gathered again instead of removing one row: a page that loses its last
    // annotation can lose its section, which shifts the ones after it. Unlike refreshData this
    // runs at once, so the table reloads from lists that already match the book.
    getAnnotation();
    if (table) table->reloadData();
}

void AnnotationViewController::tableViewDidSelectRowAtIndexPath(plat::TableView*, plat::IndexPath path) {
    auto annotation = objectAt(path);
    auto delegate = this->delegate();
    // The screen only reports the choice and does not close itself; a path without an annotation,
    // or a delegate that is gone, makes the tap do nothing.
    if (annotation && delegate) delegate->annotationViewControllerAnnotationObject(this, annotation);
}
