/*
 * Throws the proxies' two errors, invalid_argument for a missing argument and logic_error for a
 * disposed proxy, each opening with the member's name.
 */
#include "shell/sdk/ProxyArguments.h"

namespace app::sdk::detail {

void MissingArgument(const char* member, const char* parameter) {
    throw std::invalid_argument(std::string(member) + ": the argument '" + parameter + "' is missing");
}

void Disposed(const char* member) {
    throw std::logic_error(std::string(member) + ": the proxy has been disposed");
}

}  // namespace app::sdk::detail
