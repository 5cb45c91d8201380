// The place of the reading screen on the home page.
//
// The element draws nothing: its renderer installs an open handler, and the
// shared logic opens a book by calling `Open`, which hands the book's path
// and an option (passed through unchanged) to that handler and answers its
// result code. Until a handler is installed every open answers
// `kNoOpenHandler`.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tk/Element.h"

namespace app {

using OpenBookHandler = std::function<int32_t(const std::string& path, const std::string& option)>;

class ReadingView : public plat::tk::Element {
public:
    // The answer of an open while no handler is installed.
    static constexpr int32_t kNoOpenHandler = 4;

    ReadingView();
    ~ReadingView() override;

    // Replaces the handler (an empty one removes it).
    void SetOpenHandler(OpenBookHandler handler);
    const OpenBookHandler& OpenHandler() const { return m_openHandler; }

    // The handler's result for `path` and `option`, or `kNoOpenHandler`
    // without one; a failure inside the handler reaches the caller.
    int32_t Open(const std::string& path, const std::string& option);

private:
    OpenBookHandler m_openHandler;
};

}  // namespace app
