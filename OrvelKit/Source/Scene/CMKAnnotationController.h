// CMKAnnotationController: the annotation views shown over the page cells.
// The page controller makes one on first need and has it remove the views
// of a page area when the page is drawn anew; showing and editing
// annotations are completed with the annotation views. Main thread only.
#pragma once
#include <memory>
#include "core/Runtime.h"
namespace plat {
class View;
}

class CMKAnnotationController : public plat::Object {
public:
    ~CMKAnnotationController() override;
    // The page controller; not kept alive.
    void setDelegate(std::weak_ptr<plat::Object> delegate) { delegate_ = std::move(delegate); }
    // Removes the shown annotation views that are subviews of `view`.
    virtual void removeAnnotationViewsInView(const std::shared_ptr<plat::View>& view);
    // Removes every shown view and forgets them.
    virtual void clearAnnotaionsView();

private:
    std::weak_ptr<plat::Object> delegate_;
};
