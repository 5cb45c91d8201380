// The SDK's own texts: a key's text in the default strings table of the
// "OrvelKitResources" bundle for the device's languages, the key itself
// when the bundle or the key is missing.
#pragma once

#include <string_view>

#include "core/Files.h"
#include "core/Text.h"

inline plat::Str CMKLocalizedString(std::string_view key) {
    if (auto bundle = plat::Bundle::named("OrvelKitResources"))
        return bundle->localizedStringForKeyValueTable(key, u"", "");
    return plat::str::fromUtf8(key);
}
