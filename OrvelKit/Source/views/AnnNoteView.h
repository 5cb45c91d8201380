// AnnNoteView: a note (kind 1) on a page. Closed, it is a 29 × 25 icon at
// the note's place; opened, it covers the page view with a panel holding
// the note's text for editing, its author and its time (on a tablet a
// 424 × 426 panel over a dimming shadow, on a phone a text view over most
// of the screen). It flips between the two forms and reports each step
// through AnnViewDelegate: openingNote, openedNote, closingNotebegin,
// closeView (a tap outside the tablet panel), deleteAnnObject then
// deleteNote (the delete control). The note's text is saved before
// closeView and again when the close begins. The forms are built in code,
// the tablet's or the phone's by the device profile. Main thread only.
#pragma once

#include <memory>

#include "views/AnnotationView.h"
#include "ui/Controls.h"

// The closed note's icon: a button that draws a folded yellow sheet.
class CustomNoteButton : public plat::Button {
public:
    explicit CustomNoteButton(plat::Rect frame) : plat::Button(frame) {}

protected:
    void drawContent(plat::Gc& gc) override;
};

// The note's text.
class CustomTextView : public plat::TextView {
public:
    explicit CustomTextView(plat::Rect frame) : plat::TextView(frame) {}
};

class AnnNoteView : public AnnotationView {
public:
    // The closed icon's size; the tablet's panel; the phone's text view's
    // insets; the flip and the shadow's fade.
    static constexpr double kClosedWidth = 29;
    static constexpr double kClosedHeight = 25;
    static constexpr double kPanelWidth = 424;
    static constexpr double kPanelHeight = 426;
    static constexpr double kPanelLift = 20;
    static constexpr double kFlipDuration = 0.5;
    static constexpr double kShadowDuration = 0.2;
    static constexpr double kShadowAlpha = 0.36;

    // Builds the forms for the device's idiom; opened; on a phone the text
    // is transparent and the confirmation control titled "STRING_DONE".
    explicit AnnNoteView(plat::Rect frame);

    bool bOpened() const { return bOpened_; }
    // YES tells the delegate the note is opening; shows the form.
    void setBOpened(bool opened);
    // Opens the note: with a sender by a flip (the view brought to the
    // front), without one at once.
    void openNote(const plat::Object* sender);
    // The tablet's panel centred a little above the middle.
    void setControlsPosition();
    // The closed icon at the point (its bottom-left corner), at once.
    void setClosedNoteWithNoAnimation(plat::Point point);
    // Saves the text and closes the note by a flip, ending at the point.
    void setClosedNotefromPoint(plat::Point point);
    void onClickCloseButton(const plat::Object* sender);
    void onDeleteNote(const plat::Object* sender);
    void finishedOpenNoteFinishedContext(const std::string& animation, bool finished, const void* context);
    void finishedOpenNoteforiPadFinishedContext(const std::string& animation, bool finished, const void* context);
    void finishedSetShadowAnimationFinishedContext(const std::string& animation, bool finished, const void* context);

    void touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesCancelledWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;

    std::shared_ptr<plat::View> openedView() const { return openedView_; }
    std::shared_ptr<CustomNoteButton> closedView() const { return closedView_; }
    std::shared_ptr<plat::View> contentView() const { return contentView_; }
    std::shared_ptr<CustomTextView> textViewRemarkContent() const { return textViewRemarkContent_; }
    std::shared_ptr<plat::Label> authorlabel() const { return authorlabel_; }
    std::shared_ptr<plat::Label> timelabel() const { return timelabel_; }
    std::shared_ptr<plat::Button> buttonCloseRemark() const { return buttonCloseRemark_; }
    std::shared_ptr<plat::Button> buttonDeleteRemark() const { return buttonDeleteRemark_; }
    std::shared_ptr<plat::Button> confirmButtonforiPhone() const { return confirmButtonforiPhone_; }
    std::shared_ptr<plat::View> shadowforiPad() const { return shadowforiPad_; }
    std::shared_ptr<plat::View> parentView() const { return parentView_.lock(); }
    void setParentView(const std::shared_ptr<plat::View>& view) { parentView_ = view; }
    plat::Point ptClosed() const { return ptClosed_; }
    void setPtClosed(plat::Point point) { ptClosed_ = point; }
    plat::Point ptCenter() const { return ptCenter_; }
    void setPtCenter(plat::Point point) { ptCenter_ = point; }

private:
    bool isTablet() const;
    // The text into the note's object.
    void saveText();
    using EndHandler = void (AnnNoteView::*)(const std::string&, bool, const void*);
    // The tablet's shadow faded to the alpha, then the handler.
    void fadeShadow(double alpha, EndHandler end);
    // The flip to the opened form over the superview's frame.
    void flipOpen();
    // The flip to the closed form at ptClosed.
    void flipClosed();
    void handleTouchEnd(const plat::TouchSet& touches);

    bool bOpened_ = false;
    std::shared_ptr<plat::View> openedView_;
    std::shared_ptr<CustomNoteButton> closedView_;
    std::shared_ptr<plat::View> contentView_;
    std::shared_ptr<CustomTextView> textViewRemarkContent_;
    std::shared_ptr<plat::Label> authorlabel_, timelabel_;
    std::shared_ptr<plat::Button> buttonCloseRemark_, buttonDeleteRemark_, confirmButtonforiPhone_;
    std::shared_ptr<plat::View> shadowforiPad_;
    std::weak_ptr<plat::View> parentView_;
    plat::Point ptClosed_, ptCenter_;
};
