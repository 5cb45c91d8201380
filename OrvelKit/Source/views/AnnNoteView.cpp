/*
 * Shows a note either as a small icon or as an editing form, two child views of which one is
 * hidden, and flips between them. Opening runs setBOpened and then flipOpen, whose end handler
 * completes the form and takes the keyboard. Closing starts in setClosedNotefromPoint, which saves
 * the text, fades the shadow on a tablet and ends in flipClosed at the point kept in ptClosed_.
 * The close and delete controls only ask the delegate, which has to carry the step out. The view
 * must be owned by a shared_ptr, since its animations and delegate calls use shared_from_this.
 */
#include "views/AnnNoteView.h"

#include <cmath>

#include "shared/CMKLocalized.h"
#include "core/Device.h"
#include "core/Files.h"
#include "ui/Draw.h"

namespace {

// The animation ids of the note's blocks.
constexpr const char* kNoteOpenAnimation = "openNote";
// Used for the fade in both directions, so the id does not tell opening from closing; the end
// handler given to fadeShadow does.
constexpr const char* kNoteShadowAnimation = "noteShadow";
constexpr const char* kNoteCloseAnimation = "closeNote";

}  // namespace

void CustomNoteButton::drawContent(plat::Gc& gc) {
    // A yellow sheet with its top-right corner folded and three lines.
    const plat::Size size = bounds().size;
    // A third of the shorter side: at 29 × 25 the fold is about 8.3, so the top edge stops near x
    // = 19.7 and the slant meets the right edge near y = 9.3.
    const double fold = std::min(size.width, size.height) / 3;
    gc.setRGBFillColor(1, 0.86, 0.3, 1);
    gc.beginPath();
    gc.moveToPoint(1, 1);
    gc.addLineToPoint(size.width - 1 - fold, 1);
    gc.addLineToPoint(size.width - 1, 1 + fold);
    gc.addLineToPoint(size.width - 1, size.height - 1);
    gc.addLineToPoint(1, size.height - 1);
    gc.closePath();
    gc.fillPath();
    gc.setRGBStrokeColor(0.55, 0.42, 0.1, 1);
    gc.setLineWidth(1);
    gc.beginPath();
    for (int line = 1; line <= 3; ++line) {
        // At a height of 25 the lines fall at about 8.6, 14.1 and 19.7, between the sheet's edges
        // at 1 and 24.
        const double y = size.height * line / 4.5 + 3;
        gc.moveToPoint(5, y);
        gc.addLineToPoint(size.width - 6, y);
    }
    gc.strokePath();
}

// Makes both forms at once. Which members exist depends on the idiom: a tablet gets
// shadowforiPad_, contentView_ and buttonCloseRemark_, a phone gets confirmButtonforiPhone_, and
// the pointers of the other idiom stay null, so shared code must test them or the idiom.
AnnNoteView::AnnNoteView(plat::Rect frame) : AnnotationView(frame) {
    const plat::Size size = frame.size;
    const unsigned stretch = plat::kFlexibleWidth | plat::kFlexibleHeight;
    setAutoresizesSubviews(true);
    openedView_ = plat::View::make(plat::Rect(0, 0, size.width, size.height));
    openedView_->setAutoresizingMask(stretch);
    addSubview(openedView_);
    authorlabel_ = std::make_shared<plat::Label>();
    timelabel_ = std::make_shared<plat::Label>();
    buttonDeleteRemark_ = std::make_shared<plat::Button>();
    buttonDeleteRemark_->setTitleForState(u"\u2715", plat::kControlStateNormal);
    buttonDeleteRemark_->addTargetForControlEvents([this](plat::Control* sender) { onDeleteNote(sender); },
                                                   plat::kControlEventTouchUpInside);
    if (isTablet()) {
        shadowforiPad_ = plat::View::make(plat::Rect(0, 0, size.width, size.height));
        shadowforiPad_->setBackgroundColor(plat::Color::blackColor());
        shadowforiPad_->setAlpha(0);
        shadowforiPad_->setHidden(true);
        shadowforiPad_->setAutoresizingMask(stretch);
        // Added before contentView_, so that the panel lies above the shadow and is not dimmed
        // with the page.
        openedView_->addSubview(shadowforiPad_);
        // The panel has no autoresizing mask; setControlsPosition must run after a change of size
        // to centre it again.
        contentView_ = plat::View::make(plat::Rect(0, 0, kPanelWidth, kPanelHeight));
        contentView_->setBackgroundColor(plat::Color::rgba(1, 0.98, 0.86, 1));
        contentView_->layer().setCornerRadius(8);
        contentView_->layer().setMasksToBounds(true);
        openedView_->addSubview(contentView_);
        authorlabel_->setFrame(plat::Rect(16, 12, 300, 20));
        timelabel_->setFrame(plat::Rect(16, 34, 300, 18));
        buttonCloseRemark_ = std::make_shared<plat::Button>(plat::Rect(kPanelWidth - 44, 8, 36, 30));
        buttonCloseRemark_->setTitleForState(u"\u00D7", plat::kControlStateNormal);
        buttonCloseRemark_->addTargetForControlEvents([this](plat::Control* sender) { onClickCloseButton(sender); },
                                                      plat::kControlEventTouchUpInside);
        buttonDeleteRemark_->setFrame(plat::Rect(kPanelWidth - 84, 8, 36, 30));
        textViewRemarkContent_ = std::make_shared<CustomTextView>(plat::Rect(16, 60, kPanelWidth - 32, 350));
        for (const std::shared_ptr<plat::View>& part :
             {std::shared_ptr<plat::View>(authorlabel_), std::shared_ptr<plat::View>(timelabel_),
              std::shared_ptr<plat::View>(buttonCloseRemark_), std::shared_ptr<plat::View>(buttonDeleteRemark_),
              std::shared_ptr<plat::View>(textViewRemarkContent_)})
            contentView_->addSubview(part);
        setControlsPosition();
    } else {
        openedView_->setBackgroundColor(plat::Color::rgba(1, 0.98, 0.86, 1));
        authorlabel_->setFrame(plat::Rect(28, 16, size.width - 140, 20));
        timelabel_->setFrame(plat::Rect(28, 38, size.width - 140, 18));
        confirmButtonforiPhone_ = std::make_shared<plat::Button>(plat::Rect(size.width - 84, 16, 64, 32));
        confirmButtonforiPhone_->setAutoresizingMask(plat::kFlexibleLeftMargin);
        confirmButtonforiPhone_->setTitleForState(CMKLocalizedString("STRING_DONE"), plat::kControlStateNormal);
        confirmButtonforiPhone_->addTargetForControlEvents([this](plat::Control* sender) { onClickCloseButton(sender); },
                                                           plat::kControlEventTouchUpInside);
        buttonDeleteRemark_->setFrame(plat::Rect(size.width - 124, 16, 36, 32));
        buttonDeleteRemark_->setAutoresizingMask(plat::kFlexibleLeftMargin);
        // A 320 × 480 view gives a text of 261 × 368. finishedOpenNoteFinishedContext sets the
        // same frame after the flip, so both formulas must change together.
        textViewRemarkContent_ = std::make_shared<CustomTextView>(
            plat::Rect(28, 66, size.width - 59, size.height - 112));
        textViewRemarkContent_->setAutoresizingMask(stretch);
        textViewRemarkContent_->setAlpha(0);
        for (const std::shared_ptr<plat::View>& part :
             {std::shared_ptr<plat::View>(authorlabel_), std::shared_ptr<plat::View>(timelabel_),
              std::shared_ptr<plat::View>(confirmButtonforiPhone_), std::shared_ptr<plat::View>(buttonDeleteRemark_),
              std::shared_ptr<plat::View>(textViewRemarkContent_)})
            openedView_->addSubview(part);
    }
    closedView_ = std::make_shared<CustomNoteButton>(plat::Rect(0, 0, kClosedWidth, kClosedHeight));
    // A tap on the icon opens the note.
    closedView_->addTargetForControlEvents([this](plat::Control* sender) { openNote(sender); },
                                           plat::kControlEventTouchUpInside);
    addSubview(closedView_);
    bOpened_ = true;
    closedView_->setHidden(true);
}

bool AnnNoteView::isTablet() const { return plat::Device::profile().idiom == plat::Idiom::Pad; }

// openingNote goes out before anything changes, so a delegate that reads bOpened() during the call
// still gets the old value. A repeated true is reported again; false reports nothing here.
void AnnNoteView::setBOpened(bool opened) {
    if (opened)
        if (auto delegate = annotationDelegate()) delegate->openingNote(this);
    bOpened_ = opened;
    openedView_->setHidden(!opened);
    closedView_->setHidden(opened);
}

void AnnNoteView::openNote(const plat::Object* sender) {
    // Without a sender the opened form is taken to be in place already, as it is after
    // construction, so bOpened_ and the frames are left alone.
    if (!sender) {
        textViewRemarkContent_->becomeFirstResponder();
        if (auto delegate = annotationDelegate()) delegate->openedNote(this);
        return;
    }
    setBOpened(true);
    // The view is about to grow over its superview, where later siblings would otherwise cover it.
    if (plat::View* parent = superview()) parent->bringSubviewToFront(this);
    flipOpen();
}

void AnnNoteView::flipOpen() {
    plat::View* parent = superview();
    // Held weakly, so a pending animation does not keep a removed note alive; the end handler then
    // does nothing.
    std::weak_ptr<plat::View> weakSelf = std::static_pointer_cast<plat::View>(shared_from_this());
    plat::View::beginAnimationsContext(kNoteOpenAnimation, nullptr);
    plat::View::setAnimationDuration(kFlipDuration);
    plat::View::setAnimationCurve(plat::AnimationCurve::EaseInOut);
    plat::View::setAnimationTransitionForViewCache(plat::AnimationTransition::FlipFromLeft, this, true);
    plat::View::setAnimationDidStop([weakSelf](const std::string& id, bool finished, const void* context) {
        if (auto self = std::static_pointer_cast<AnnNoteView>(weakSelf.lock()))
            self->finishedOpenNoteFinishedContext(id, finished, context);
    });
    if (parent) setFrame(parent->frame());
    // Has to follow setFrame, as it centres the panel in the new bounds.
    setControlsPosition();
    closedView_->setFrame(plat::Rect((bounds().size.width - kClosedWidth) / 2,
                                     (bounds().size.height - kClosedHeight) / 2, kClosedWidth, kClosedHeight));
    plat::View::commitAnimations();
}

// The finished flag is ignored, so a flip cut short continues the same way. A phone reports
// openedNote at once. A tablet reports it after the fade, about 0.5 + 0.2 = 0.7 seconds after the
// flip began, when the keyboard has already been asked for.
void AnnNoteView::finishedOpenNoteFinishedContext(const std::string&, bool, const void*) {
    if (isTablet()) {
        shadowforiPad_->setHidden(false);
        fadeShadow(kShadowAlpha, &AnnNoteView::finishedOpenNoteforiPadFinishedContext);
    } else {
        const plat::Size size = bounds().size;
        textViewRemarkContent_->setFrame(plat::Rect(28, 66, size.width - 59, size.height - 112));
        if (auto delegate = annotationDelegate()) delegate->openedNote(this);
        textViewRemarkContent_->setAlpha(1);
    }
    textViewRemarkContent_->becomeFirstResponder();
}

void AnnNoteView::finishedOpenNoteforiPadFinishedContext(const std::string&, bool, const void*) {
    if (auto delegate = annotationDelegate()) delegate->openedNote(this);
}

// In 768 × 1024 the panel's corner is ((768 − 424) / 2, (1024 − 426) / 2 − 20) = (172, 279). A
// phone's parts lie directly in openedView_, so there is nothing to place.
void AnnNoteView::setControlsPosition() {
    if (!isTablet() || !contentView_) return;
    const plat::Size size = bounds().size;
    contentView_->setFrame(plat::Rect((size.width - kPanelWidth) / 2, (size.height - kPanelHeight) / 2 - kPanelLift,
                                      kPanelWidth, kPanelHeight));
}

// Only places the icon: bOpened_ and the hidden flags stay as they are, and changing the form is
// left to setBOpened. The point (100, 200) gives the frame (100, 175, 29, 25).
void AnnNoteView::setClosedNoteWithNoAnimation(plat::Point point) {
    if (!isTablet()) textViewRemarkContent_->setAlpha(0);
    if (shadowforiPad_) shadowforiPad_->setHidden(true);
    setFrame(plat::Rect(point.x, point.y - kClosedHeight, kClosedWidth, kClosedHeight));
    closedView_->setFrame(plat::Rect(0, 0, kClosedWidth, kClosedHeight));
}

// Does nothing when the data object is absent or of another type, as the cast then gives null.
void AnnNoteView::saveText() {
    if (auto note = std::dynamic_pointer_cast<CMKAnnSimpleTextObject>(dataObject_))
        note->setStrContent(textViewRemarkContent_->text());
}

void AnnNoteView::setClosedNotefromPoint(plat::Point point) {
    if (!isTablet()) textViewRemarkContent_->setAlpha(0);
    // Kept in a field because on a tablet flipClosed runs later, from the end of the fade.
    ptClosed_ = point;
    // Comes before closingNotebegin, so that the delegate finds the edited text in the data
    // object.
    saveText();
    // Keeps the view alive to the end of the method even if the delegate drops its own reference.
    auto keep = shared_from_this();
    if (auto delegate = annotationDelegate()) delegate->closingNotebegin(this);
    textViewRemarkContent_->resignFirstResponder();
    if (!isTablet()) {
        flipClosed();
        return;
    }
    fadeShadow(0, &AnnNoteView::finishedSetShadowAnimationFinishedContext);
}

// For the tablet only, as shadowforiPad_ is null on a phone and is not tested here. Opening passes
// 0.36 and the handler that reports openedNote; closing passes 0 and the handler that starts
// flipClosed.
void AnnNoteView::fadeShadow(double alpha, EndHandler end) {
    std::weak_ptr<plat::View> weakSelf = std::static_pointer_cast<plat::View>(shared_from_this());
    plat::View::beginAnimationsContext(kNoteShadowAnimation, nullptr);
    plat::View::setAnimationDuration(kShadowDuration);
    plat::View::setAnimationCurve(plat::AnimationCurve::EaseInOut);
    plat::View::setAnimationDidStop([weakSelf, end](const std::string& id, bool finished, const void* context) {
        if (auto self = std::static_pointer_cast<AnnNoteView>(weakSelf.lock())) (self.get()->*end)(id, finished, context);
    });
    shadowforiPad_->setAlpha(alpha);
    plat::View::commitAnimations();
}

void AnnNoteView::finishedSetShadowAnimationFinishedContext(const std::string&, bool, const void*) { flipClosed(); }

void AnnNoteView::flipClosed() {
    plat::View::beginAnimationsContext(kNoteCloseAnimation, nullptr);
    plat::View::setAnimationDuration(kFlipDuration);
    plat::View::setAnimationCurve(plat::AnimationCurve::EaseInOut);
    plat::View::setAnimationTransitionForViewCache(plat::AnimationTransition::FlipFromLeft, this, true);
    setFrame(plat::Rect(ptClosed_.x, ptClosed_.y - kClosedHeight, kClosedWidth, kClosedHeight));
    closedView_->setFrame(plat::Rect(0, 0, kClosedWidth, kClosedHeight));
    // Done inside the animation block, so the swap of the two forms belongs to the flip. bOpened_
    // is false from here on, while the view is still moving.
    setBOpened(false);
    plat::View::commitAnimations();
}

void AnnNoteView::onClickCloseButton(const plat::Object*) {
    auto keep = shared_from_this();
    if (auto delegate = annotationDelegate()) delegate->closeView(this);
}

// The delegate and the view are both held across the two calls, because deleteAnnObject may
// release the view before deleteNote receives it.
void AnnNoteView::onDeleteNote(const plat::Object*) {
    auto keep = shared_from_this();
    auto delegate = annotationDelegate();
    if (!delegate) return;
    delegate->deleteAnnObject(this);
    delegate->deleteNote(this);
}

void AnnNoteView::touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) {
    // The closed form's tap test compares the centre with where it was when
    // the touch began.
    if (!bOpened_) ptCenter_ = center();
    AnnotationView::touchesBeganWithEvent(touches, event);
}

void AnnNoteView::handleTouchEnd(const plat::TouchSet& touches) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    auto keep = shared_from_this();
    if (bOpened_ && isTablet()) {
        plat::View* parent = superview();
        const plat::Size outer = parent ? parent->bounds().size : bounds().size;
        const plat::Rect box(std::trunc((outer.width - kPanelWidth) / 2), std::trunc((outer.height - kPanelHeight) / 2),
                             kPanelWidth, kPanelHeight);
        if (isInRectInRect(at, box)) {
            textViewRemarkContent_->resignFirstResponder();
            return;
        }
        // Saved first, so the delegate can already read the new text in closeView.
        saveText();
        if (auto delegate = annotationDelegate()) delegate->closeView(this);
        return;
    }
    if (bOpened_) {
        // On a phone such a touch only puts the keyboard away; closing is asked for by the
        // confirmation control.
        textViewRemarkContent_->resignFirstResponder();
        return;
    }
    const plat::Point middle = center();
    // Tells a tap from a drag by how far the view itself has moved: a centre that went from (50,
    // 50) to (52, 49) still opens the note, one at (53, 50) does not.
    if (std::fabs(middle.x - ptCenter_.x) <= 2 && std::fabs(middle.y - ptCenter_.y) <= 2) {
        setBOpened(true);
        flipOpen();
    }
}

void AnnNoteView::touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event&) { handleTouchEnd(touches); }

void AnnNoteView::touchesCancelledWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    handleTouchEnd(touches);
}
