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
#include "FerrylinkFontsViewController.h"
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

namespace detail {
[[noreturn]] void MissingFerrylinkArgument(const char* member, const char* parameter);
}

// A screen of one kind (Native) with its own delegate (ScreenDelegate);
// `kName` names it in the argument errors.
template <class Native, class ScreenDelegate, const char* kName>
class FerrylinkScreen : public FerrylinkViewController {
public:
    // Both arguments are required.
    static FerrylinkScreen initWithNibNameBundle(const OptText& nibName, const plat::Bundle* bundle) {
        if (!nibName) detail::MissingFerrylinkArgument(kName, "nibName");
        if (!bundle) detail::MissingFerrylinkArgument(kName, "bundle");
        return FerrylinkScreen(Native::initWithNibNameBundle(*nibName, *bundle));
    }
    std::shared_ptr<ScreenDelegate> Delegate() const { return native()->delegate(); }
    // Sets the screen's own delegate and keeps it; none clears both.
    void SetDelegate(std::shared_ptr<ScreenDelegate> delegate) {
        native()->setDelegate(delegate);
        m_keptDelegate = std::move(delegate);
    }
    std::shared_ptr<Native> native() const {
        return std::static_pointer_cast<Native>(FerrylinkViewController::native());
    }

private:
    explicit FerrylinkScreen(std::shared_ptr<Native> native) : FerrylinkViewController(std::move(native)) {}
    std::shared_ptr<ScreenDelegate> m_keptDelegate;
};

inline constexpr char kBooksScreenName[] = "FerrylinkBooksViewController.initWithNibNameBundle";
inline constexpr char kFontsScreenName[] = "FerrylinkFontsViewController.initWithNibNameBundle";

// The books screen and the fonts screen.
using FerrylinkBooksViewController =
    FerrylinkScreen<::ferrylink::FerrylinkBooksViewController, ::ferrylink::FerrylinkBooksDoneDelegate, kBooksScreenName>;
using FerrylinkFontsViewController =
    FerrylinkScreen<::ferrylink::FerrylinkFontsViewController, ::ferrylink::FerrylinkFontsDelegate, kFontsScreenName>;

}  // namespace app::ferrylink
