// The binding of the transfer service's screens.
#include "shell/FerrylinkBinding.h"

#include <stdexcept>

#include "core/Files.h"

namespace app::ferrylink {

namespace {

[[noreturn]] void MissingFerrylinkArgument(const char* member, const char* parameter) {
    throw std::invalid_argument(std::string(member) + ": the argument \"" + parameter + "\" is required");
}

}  // namespace

WebFileInfo WebFileInfo::init() { return WebFileInfo(std::make_shared<::ferrylink::WebFileInfo>()); }

void WebFileInfo::SetStrFileName(const OptText& name) {
    if (!name) MissingFerrylinkArgument("WebFileInfo.StrFileName", "value");
    m_native->setStrFileName(name);
}

void WebFileInfo::SetStrFileSize(const OptText& size) {
    if (!size) MissingFerrylinkArgument("WebFileInfo.StrFileSize", "value");
    m_native->setStrFileSize(size);
}

void WebFileInfo::SetStrModification(const OptText& text) {
    if (!text) MissingFerrylinkArgument("WebFileInfo.StrModification", "value");
    m_native->setStrModification(text);
}

std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> FerrylinkViewController::DoneDelegate() const {
    return m_native->doneDelegate();
}

void FerrylinkViewController::SetDoneDelegate(std::shared_ptr<::ferrylink::FerrylinkDoneDelegate> delegate) {
    m_native->setDoneDelegate(delegate);
    m_keptDoneDelegate = std::move(delegate);
}

FerrylinkBooksViewController::FerrylinkBooksViewController(
    std::shared_ptr<::ferrylink::FerrylinkBooksViewController> native)
    : FerrylinkViewController(std::move(native)) {}

FerrylinkBooksViewController FerrylinkBooksViewController::initWithNibNameBundle(const OptText& nibName,
                                                                                  const plat::Bundle* bundle) {
    if (!nibName) MissingFerrylinkArgument("FerrylinkBooksViewController.initWithNibNameBundle", "nibName");
    if (!bundle) MissingFerrylinkArgument("FerrylinkBooksViewController.initWithNibNameBundle", "bundle");
    return FerrylinkBooksViewController(::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(*nibName, *bundle));
}

std::shared_ptr<::ferrylink::FerrylinkBooksViewController> FerrylinkBooksViewController::native() const {
    return std::static_pointer_cast<::ferrylink::FerrylinkBooksViewController>(FerrylinkViewController::native());
}

std::shared_ptr<::ferrylink::FerrylinkBooksDoneDelegate> FerrylinkBooksViewController::Delegate() const {
    return native()->delegate();
}

void FerrylinkBooksViewController::SetDelegate(std::shared_ptr<::ferrylink::FerrylinkBooksDoneDelegate> delegate) {
    native()->setDelegate(delegate);
    m_keptDelegate = std::move(delegate);
}

}  // namespace app::ferrylink
