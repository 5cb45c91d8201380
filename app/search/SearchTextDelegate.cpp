// The search screen's delegate.
#include "search/SearchTextDelegate.h"

namespace app::search {

SearchTextDelegate::~SearchTextDelegate() = default;

}  // namespace app::search
