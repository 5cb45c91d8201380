// The views that show annotations over a page view, one view a visible
// annotation: AnnotationView, the base (edit menus and their submenus, the
// pick test, the line-width conversion, the touches of the text kinds), and
// the kinds AnnHighlightView (the page under the highlight drawn again,
// darkened by the colour, or coloured at night), AnnUnderlineView and
// AnnCrosslineView (a line at the bottom or through the middle of each text
// rectangle, in the annotation's colour, style and width) and AnnPencilView
// (a freehand stroke recorded while the finger draws it, a finished stroke
// dragged within the page). AnnNoteView, the note, is in AnnNoteView.h.
//
// A view reports every change through AnnViewDelegate (the annotation
// controller, held weakly), which also places the menus. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "annotations/CMKAnnotationObject.h"
#include "core/Value.h"
#include "ui/Controls.h"
#include "ui/View.h"

class AnnotationView;

class AnnViewDelegate {
public:
    virtual ~AnnViewDelegate() = default;
    virtual void touchPencilBegan(AnnotationView* view) = 0;
    virtual void touchPencilEnd(AnnotationView* view) = 0;
    virtual void closeView(AnnotationView* view) = 0;
    virtual void doneAnnotation(AnnotationView* view) = 0;
    virtual void closingNotebegin(AnnotationView* view) = 0;
    virtual plat::Rect openingNote(AnnotationView* view) = 0;
    virtual void openedNote(AnnotationView* view) = 0;
    virtual void deleteNote(AnnotationView* view) = 0;
    virtual void deleteAnnObject(AnnotationView* view) = 0;
    virtual void updateAnnObject(AnnotationView* view) = 0;
    virtual bool isShowEditMenu() = 0;
    virtual void cancelEditMenu(bool cancel) = 0;
    virtual void didShowEditMenu(AnnotationView* view) = 0;
    virtual void shareMenu(AnnotationView* view) = 0;
    // The menu's target for the rectangles, in getShowMenuView's
    // coordinates; `down` stays true for a menu above its target.
    virtual plat::Rect getEditMenuRectBDown(const std::shared_ptr<plat::Array>& rects, bool* down) = 0;
    virtual std::shared_ptr<plat::View> getShowMenuView() = 0;
    virtual bool isShowShareMenu() = 0;
};

class AnnotationView : public plat::View {
public:
    // A tap moves less than this on both axes.
    static constexpr double kTapReach = 20;
    // Line widths (points at 72 an inch) become view units at these
    // densities: a tablet, a phone, a 736-point-high phone.
    static constexpr double kTabletDensity = 132;
    static constexpr double kPhoneDensity = 163;
    static constexpr double kPhone736Density = 134;
    // The colours of the menus (0 to 255), highlight and line kinds.
    struct MenuColour {
        const char* action;
        const char* titleKey;
        int red, green, blue;
    };
    static const std::vector<MenuColour>& highlightColours();
    static const std::vector<MenuColour>& lineColours();

    // Scale 1, not in the current rectangle, touches on.
    explicit AnnotationView(plat::Rect frame);

    // Whether the point lies strictly inside the rectangle.
    static bool isInRectInRect(plat::Point point, plat::Rect rect);
    // The pick test (the view's own coordinates); the base: inside the
    // frame's rectangle.
    virtual bool isPicked(plat::Point point);
    int32_t getObjectType() const;
    // A width in points at 72 an inch in the view's units, at least 1.
    double lineWidth2Pixel(double width) const;
    // Shows the kind's edit menu, or hides this view's visible one.
    void showEditTextMenu();
    void showColorMenu(plat::Rect rect);

    // ---- Menu actions ------------------------------------------------------------------------
    void selectColorMenuItem(const plat::Object* sender);
    void selectLineStyleMenuItem(const plat::Object* sender);
    void selectLineWidthMenuItem(const plat::Object* sender);
    void selectShareItem(const plat::Object* sender);
    void selectDeleteItem(const plat::Object* sender);
    void backToEditMenuItem(const plat::Object* sender);
    // A colour of the tables (0 to 255 a component).
    void selectColor(int red, int green, int blue);
    // A line style code (1 to 4), a line width (1 to 5).
    void selectLineStyle(int32_t style);
    void selectLineWidth(double width);

    bool canBecomeFirstResponder() const override { return true; }
    // Only the menu actions, and only while this view is first responder.
    bool canPerformActionWithSender(const std::string& action, const plat::Object* sender) const override;
    bool performAction(const std::string& action, const plat::Object* sender) override;
    void touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesCancelledWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;

    std::shared_ptr<CMKAnnotationObject> dataObject() const { return dataObject_; }
    void setDataObject(std::shared_ptr<CMKAnnotationObject> object) { dataObject_ = std::move(object); }
    std::shared_ptr<AnnViewDelegate> annotationDelegate() const { return annotationDelegate_.lock(); }
    void setAnnotationDelegate(std::weak_ptr<AnnViewDelegate> delegate) { annotationDelegate_ = std::move(delegate); }
    plat::Rect rcParentView() const { return rcParentView_; }
    void setRcParentView(plat::Rect rect) { rcParentView_ = rect; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    plat::Point ptStart() const { return ptStart_; }
    bool isInCurrentRect() const { return isInCurrentRect_; }
    void setIsInCurrentRect(bool inside) { isInCurrentRect_ = inside; }

protected:
    // The object's line width (1 for kinds without one).
    double objectWidth() const;
    void setObjectWidth(double width);
    // The rectangles the menus are placed by, and the menu shown there.
    std::shared_ptr<plat::Array> menuRects(bool editOrWidth) const;
    void showMenu(std::vector<plat::MenuItem> items, bool editOrWidth);
    // The text kinds' pick test: strictly inside one of the object's
    // rectangles, moved into the view.
    bool isPickedByRects(plat::Point point) const;
    // The stroke colour of the line kinds: the object's, else opaque red.
    plat::Color strokeColour() const;

    std::shared_ptr<CMKAnnotationObject> dataObject_;
    std::weak_ptr<AnnViewDelegate> annotationDelegate_;
    plat::Rect rcParentView_;
    double scale_ = 1.0;
    plat::Point ptStart_;
    bool isInCurrentRect_ = false;
};

// A highlight (kind 4): the page under each rectangle, in the colour's
// darken blend (colour blend at night).
class AnnHighlightView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;
    bool isPicked(plat::Point point) override;
    void drawRect(plat::Rect rect) override;
    std::shared_ptr<plat::View> layerView() const { return layerView_.lock(); }
    void setLayerView(const std::shared_ptr<plat::View>& view) { layerView_ = view; }

private:
    std::weak_ptr<plat::View> layerView_;
};

// The line kinds: an underline (kind 5) at each rectangle's bottom, a
// cross-line (kind 6) through its middle.
class AnnUnderlineView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;
    bool isPicked(plat::Point point) override;
    void drawRect(plat::Rect rect) override;

protected:
    // Where the line runs across a rectangle: 1 its bottom, 0.5 its middle.
    virtual double lineAt() const { return 1.0; }
};

class AnnCrosslineView : public AnnUnderlineView {
public:
    using AnnUnderlineView::AnnUnderlineView;

protected:
    double lineAt() const override { return 0.5; }
};

// A freehand stroke (kind 7).
class AnnPencilView : public AnnotationView {
public:
    using AnnotationView::AnnotationView;
    void drawRect(plat::Rect rect) override;
    void touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    bool bDone() const { return bDone_; }
    void setBDone(bool done) { bDone_ = done; }
    plat::Point ptClick() const { return ptClick_; }
    plat::Point originInParent() const { return originInParent_; }
    void setOriginInParent(plat::Point origin) { originInParent_ = origin; }

private:
    // The stroke's object and its point list, made on the first touch.
    std::shared_ptr<plat::Array> strokePoints();
    bool bDone_ = false;
    plat::Point ptClick_;
    plat::Point originInParent_;
};
