// CMKReadingDocDelegate: what the reading views ask of the page controller
// that drives them, and what they tell it. The views hold it weakly (a
// request while there is none does nothing); CMKDocController implements it.
// Main thread, except where a call says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CMKDocPageData;
class CMKDocPageGroupView;
namespace plat {
class Object;
class View;
}  // namespace plat

class CMKReadingDocDelegate {
public:
    using PageData = std::shared_ptr<CMKDocPageData>;
    // Tags of the page data table (setPageDataForTag).
    static constexpr const char* kTagCurrent = "Current";
    static constexpr const char* kTagPrevious = "Previous";
    static constexpr const char* kTagNext = "Next";

    virtual ~CMKReadingDocDelegate() = default;

    // ---- Page data -------------------------------------------------------------------------
    // The page before or after; null before the first or after the last page.
    virtual PageData getPreviousPageDatafrom(const PageData& pageData) = 0;
    virtual PageData getNextPageDatafrom(const PageData& pageData) = 0;
    // Records the page data of a page group's cells under the tag.
    virtual void setPageDataForTag(const std::shared_ptr<plat::View>& group, const std::string& tag) = 0;
    virtual bool canPageNext() = 0;
    virtual bool canPageNextfrom(const std::shared_ptr<CMKDocPageGroupView>& group) = 0;
    virtual bool canPagePreviousfrom(const std::shared_ptr<CMKDocPageGroupView>& group) = 0;
    // The table and the current page data after the visible group changed.
    virtual void updatePageNumber() = 0;
    // 0 fixed pages, 1 reflow.
    virtual int64_t getDocStrategy() = 0;

    // ---- Layout and drawing ----------------------------------------------------------------
    // Sizes a page group's cells to their pages.
    virtual void setPageCellFrame(const std::shared_ptr<CMKDocPageGroupView>& group) = 0;
    // A view prepared a neighbouring page group (on its loading queue): its
    // images are drawn.
    virtual void toNextDocPageCellView(bool, const std::shared_ptr<CMKDocPageGroupView>& group) = 0;
    virtual void toPreviousDocPageCellView(bool, const std::shared_ptr<CMKDocPageGroupView>& group) = 0;
    // Reflowed pages get the white separator except in night mode.
    virtual bool isShowWhiteSeperate() = 0;
    // Whether queued work for `target` is still wanted (any thread).
    virtual bool isNeedLoadingPage(const std::shared_ptr<plat::Object>& target) = 0;
    virtual int32_t getPageAnimationType() = 0;

    // ---- Scrolling, dragging and turning ----------------------------------------------------
    virtual void resetDragStatus() = 0;
    virtual void didScrollPageRect() = 0;
    virtual void dragScrolledPage() = 0;
    virtual void didDraggedCleanOperation() = 0;
    virtual void didTurnPage() = 0;
    virtual void alreadyLastPage() = 0;
    virtual void alreadyFirstPage() = 0;

    // ---- Brightness ------------------------------------------------------------------------
    virtual void setLightDegree(double degree) = 0;
    virtual void saveLightDegree(double degree) = 0;
};
