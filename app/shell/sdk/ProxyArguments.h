// The argument checks and conversions the SDK proxies share: a required
// argument that is missing throws std::invalid_argument naming the member
// and the parameter, before anything is sent; the application's UTF-8
// strings become the SDK's strings for one call, and the SDK's strings come
// back as UTF-8.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Text.h"
#include "core/Value.h"

namespace app::sdk {

// An application string that may be missing (the managed null).
using OptText = std::optional<std::string>;

namespace detail {

[[noreturn]] void MissingArgument(const char* member, const char* parameter);
[[noreturn]] void Disposed(const char* member);

// The string, converted; throws when it is missing.
inline plat::Str RequiredText(const OptText& text, const char* member, const char* parameter) {
    if (!text) MissingArgument(member, parameter);
    return plat::str::fromUtf8(*text);
}

// The object (a shared or plain pointer); throws when it is null.
template <class Pointer>
const Pointer& Required(const Pointer& object, const char* member, const char* parameter) {
    if (!object) MissingArgument(member, parameter);
    return object;
}

inline std::string ToText(const plat::Str& text) { return plat::str::toUtf8(text); }
inline OptText ToText(const std::optional<plat::Str>& text) {
    if (!text) return std::nullopt;
    return plat::str::toUtf8(*text);
}

}  // namespace detail
}  // namespace app::sdk
