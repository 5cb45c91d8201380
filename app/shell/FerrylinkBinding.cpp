// The binding of the transfer service's screens.
#include "shell/FerrylinkBinding.h"

#include <stdexcept>

#include "core/Files.h"

namespace app::ferrylink {

// Passes calls on to the native Ferrylink object each wrapper shares, checking required texts
// first. A missing one ends here in an exception, before the native setter runs, so the record
// keeps its old value.
void detail::MissingFerrylinkArgument(const char* member, const char* parameter) {
    throw std::invalid_argument(std::string(member) + ": the argument \"" + parameter + "\" is required");
}

WebFileInfo WebFileInfo::init() { return WebFileInfo(std::make_shared<::ferrylink::WebFileInfo>()); }

void WebFileInfo::SetStrFileName(const OptText& name) {
    // Tests for absence, not emptiness: an empty string is passed on.
    if (!name) detail::MissingFerrylinkArgument("WebFileInfo.StrFileName", "value");
    m_native->setStrFileName(name);
}

void WebFileInfo::SetStrFileSize(const OptText& size) {
    if (!size) detail::MissingFerrylinkArgument("WebFileInfo.StrFileSize", "value");
    m_native->setStrFileSize(size);
}

void WebFileInfo::SetStrModification(const OptText& text) {
    if (!text) detail::MissingFerrylinkArgument("WebFileInfo.StrModification", "value");
    m_native->setStrModification(text);
}

std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> FerrylinkViewController::DoneDelegate() const {
    return m_native->doneDelegate();
}

void FerrylinkViewController::SetDoneDelegate(std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> delegate) {
    // The native screen gets its copy before the move empties the parameter. The previously kept
    // delegate is released only after the screen has been given the new one.
    m_native->setDoneDelegate(delegate);
    m_keptDoneDelegate = std::move(delegate);
}

}  // namespace app::ferrylink
