// AnnotationViewController: the screen that lists the open book's
// annotations page by page, for the reader to jump to one or delete it.
// The page controller makes it on request (not for plain-text and EPUB
// books) and is its delegate; the scene is its scene delegate, through
// which it reaches the book's engine. The application shows and dismisses
// it when the scene's delegate is told to.
//
// So far the screen is its two delegates and the requests it sends them:
// its table and rows are not built yet. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Scene/CMKAnnotationObject.h"
#include "ui/Controls.h"

class AnnotationViewController;
class CMKSceneDelegate;

// What the list screen asks of the page controller.
class GotoAnnotationDelegate {
public:
    virtual ~GotoAnnotationDelegate() = default;
    // The page's annotations for the list (the screen keeps them), or null
    // when the page has none.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnotationsByPageNumber(int64_t pageNumber) = 0;
    // The reader chose this annotation: go to it.
    virtual void annotationViewControllerAnnotationObject(AnnotationViewController* screen,
                                                          const std::shared_ptr<CMKAnnotationObject>& object) = 0;
    // Delete the annotation from the book.
    virtual void deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& object) = 0;
    // The reader wants to go back to reading.
    virtual void popAnnotationViewController(AnnotationViewController* screen) = 0;
};

class AnnotationViewController : public plat::ViewController {
public:
    // The page controller; not kept alive.
    std::shared_ptr<GotoAnnotationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GotoAnnotationDelegate> delegate) { delegate_ = std::move(delegate); }
    // The scene; not kept alive.
    std::shared_ptr<CMKSceneDelegate> sceneDelegate() const { return sceneDelegate_.lock(); }
    void setSceneDelegate(std::weak_ptr<CMKSceneDelegate> scene) { sceneDelegate_ = std::move(scene); }

private:
    std::weak_ptr<GotoAnnotationDelegate> delegate_;
    std::weak_ptr<CMKSceneDelegate> sceneDelegate_;
};
