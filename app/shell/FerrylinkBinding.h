// The application's binding of the transfer service's screens: thin
// objects that call Ferrylink directly. A required argument that is missing
// throws std::invalid_argument before anything is called. Ferrylink holds
// its delegates weakly, so the delegate properties also keep the object last
// set alive for as long as the binding object lives.
//
//     auto screen = app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(nib, bundle);
//     screen.SetDoneDelegate(transmitter);
//     root->presentViewControllerAnimatedCompletion(screen.native(), true, {});
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkViewController.h"

namespace plat {
class Bundle;
}

namespace app::ferrylink {

// An application string that may be missing.
using OptText = std::optional<std::string>;

// One listed file's record.
class WebFileInfo {
public:
    static WebFileInfo init();
    OptText StrFileName() const { return m_native->strFileName(); }
    void SetStrFileName(const OptText& name);
    OptText StrFileSize() const { return m_native->strFileSize(); }
    void SetStrFileSize(const OptText& size);
    OptText StrModification() const { return m_native->strModification(); }
    void SetStrModification(const OptText& text);
    const std::shared_ptr<::ferrylink::WebFileInfo>& native() const { return m_native; }

private:
    explicit WebFileInfo(std::shared_ptr<::ferrylink::WebFileInfo> native) : m_native(std::move(native)) {}
    std::shared_ptr<::ferrylink::WebFileInfo> m_native;
};

// The screens' base: the done delegate.
class FerrylinkViewController {
public:
    std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> DoneDelegate() const;
    // Sets the screen's done delegate and keeps it; none clears both.
    void SetDoneDelegate(std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> delegate);
    const std::shared_ptr<::ferrylink::FerrylinkViewController>& native() const { return m_native; }

protected:
    explicit FerrylinkViewController(std::shared_ptr<::ferrylink::FerrylinkViewController> native)
        : m_native(std::move(native)) {}

private:
    std::shared_ptr<::ferrylink::FerrylinkViewController> m_native;
    std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> m_keptDoneDelegate;
};

// The books screen.
class FerrylinkBooksViewController : public FerrylinkViewController {
public:
    // Both arguments are required.
    static FerrylinkBooksViewController initWithNibNameBundle(const OptText& nibName, const plat::Bundle* bundle);
    std::shared_ptr<::ferrylink::FerrylinkBooksDoneDelegate> Delegate() const;
    // Sets the screen's own delegate and keeps it; none clears both.
    void SetDelegate(std::shared_ptr<::ferrylink::FerrylinkBooksDoneDelegate> delegate);
    std::shared_ptr<::ferrylink::FerrylinkBooksViewController> native() const;

private:
    explicit FerrylinkBooksViewController(std::shared_ptr<::ferrylink::FerrylinkBooksViewController> native);
    std::shared_ptr<::ferrylink::FerrylinkBooksDoneDelegate> m_keptDelegate;
};

}  // namespace app::ferrylink
