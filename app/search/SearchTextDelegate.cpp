// The search screen's delegate: its messages do nothing by default.
#include "search/SearchTextDelegate.h"

namespace app::search {

SearchTextDelegate::~SearchTextDelegate() = default;

}  // namespace app::search
