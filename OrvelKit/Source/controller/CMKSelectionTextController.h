// CMKSelectionTextController: the views of one text selection over the
// page group view (the selection view, the loupe and its glass), the
// selection's handle points, its page views and its text object. It relays
// the selection view's touch reports to the selection controller
// (CMKSelectViewControllerDelegate), each with the stored other end of the
// selection. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "views/CMKDocPageView.h"
#include "annotations/CMKPageObject.h"
#include "views/CMKSelectionView.h"
#include "views/MagnifyView.h"
#include "core/Value.h"

// The selection controller's side: every point in the page group view's
// coordinates, the selection's start first and its end second.
class CMKSelectViewControllerDelegate {
public:
    virtual ~CMKSelectViewControllerDelegate() = default;
    virtual void beginchangeStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void beginchangeEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void changeStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void changeEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void didChangedStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void didChangedEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void selectCancelled(plat::Point point) = 0;
    virtual void cancelSelectText(CMKSelectionView* view) = 0;
    virtual void showSelectionMenu() = 0;
};

class CMKSelectionTextController : public plat::Object, public ReadingSelectViewDelegate {
public:
    // The loupe's and the glass's sides once a selection is moved.
    static constexpr double kMovedLoupeSide = 115;
    static constexpr double kMovedGlassSide = 120;

    // Takes its three views out of their superviews.
    ~CMKSelectionTextController() override;

    // Shows the selection's rectangles (page group view coordinates) over
    // the view, making the selection view, the loupe and the glass when
    // they are missing, and moves the loupe and the glass to ptMagnify.
    void addSelectionTextArrayInView(plat::Rect frame, const std::shared_ptr<plat::Array>& rects,
                                     const std::shared_ptr<plat::View>& view);
    // Hides a visible menu and takes the three views away.
    void removeAllSelection();
    bool hasSelection() const { return selectionView_ != nullptr; }
    // NO takes the loupe and the glass away; YES makes them in the view
    // when there is no loupe, and moves both to ptMagnify.
    void setMagnifyVisibleInView(bool visible, const std::shared_ptr<plat::View>& view);
    // Whether the selection runs over a second, different page view.
    bool crossLeftAndRightPage() const;

    // ---- The selection view's reports --------------------------------------------------------
    void beginChangeSelectStartPointEnd(plat::Point start, plat::Point end) override;
    void beginChangeSelectEndPointEnd(plat::Point start, plat::Point end) override;
    void changingSelectStartPointEnd(plat::Point start, plat::Point end) override;
    void changingSelectEndPointEnd(plat::Point start, plat::Point end) override;
    void didChangedSelectStartPointEnd(plat::Point start, plat::Point end) override;
    void didChangedSelectEndPointEnd(plat::Point start, plat::Point end) override;
    void selectCancelled(plat::Point point) override;
    void removeSelectionView(CMKSelectionView* view) override;
    void showSelectionMenu() override;

    // ---- Properties ------------------------------------------------------------------------------
    std::shared_ptr<CMKSelectionView> selectionView() const { return selectionView_; }
    std::shared_ptr<MagnifyView> magnifyView() const { return magnifyView_; }
    std::shared_ptr<MagnifyGlass> magnifyGlass() const { return magnifyGlass_; }
    std::shared_ptr<CMKSelectViewControllerDelegate> selectControllerDelegate() const {
        return selectControllerDelegate_.lock();
    }
    void setSelectControllerDelegate(std::weak_ptr<CMKSelectViewControllerDelegate> delegate) {
        selectControllerDelegate_ = std::move(delegate);
    }
    plat::Point ptMagnify() const { return ptMagnify_; }
    void setPtMagnify(plat::Point point) { ptMagnify_ = point; }
    plat::Point ptStart() const { return ptStart_; }
    void setPtStart(plat::Point point) { ptStart_ = point; }
    plat::Point ptEnd() const { return ptEnd_; }
    void setPtEnd(plat::Point point) { ptEnd_ = point; }
    std::shared_ptr<plat::Array> dataArray() const { return dataArray_; }
    int64_t nPageNumber() const { return nPageNumber_; }
    void setNPageNumber(int64_t page) { nPageNumber_ = page; }
    std::shared_ptr<CMKDocPageView> firstDocPageView() const { return firstDocPageView_.lock(); }
    void setFirstDocPageView(const std::shared_ptr<CMKDocPageView>& view) { firstDocPageView_ = view; }
    std::shared_ptr<CMKDocPageView> secondDocPageView() const { return secondDocPageView_.lock(); }
    void setSecondDocPageView(const std::shared_ptr<CMKDocPageView>& view) { secondDocPageView_ = view; }
    std::shared_ptr<CMKPageTextObject> textInfo() const { return textInfo_; }
    void setTextInfo(std::shared_ptr<CMKPageTextObject> text) { textInfo_ = std::move(text); }

private:
    void removeMagnifier();

    std::shared_ptr<CMKSelectionView> selectionView_;
    std::shared_ptr<MagnifyView> magnifyView_;
    std::shared_ptr<MagnifyGlass> magnifyGlass_;
    std::weak_ptr<CMKSelectViewControllerDelegate> selectControllerDelegate_;
    plat::Point ptMagnify_, ptStart_, ptEnd_;
    std::shared_ptr<plat::Array> dataArray_;
    int64_t nPageNumber_ = 0;
    std::weak_ptr<CMKDocPageView> firstDocPageView_, secondDocPageView_;
    std::shared_ptr<CMKPageTextObject> textInfo_;
};
