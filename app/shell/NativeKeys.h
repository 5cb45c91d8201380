// The keys, as platform strings, with which the reading screen reads and
// writes the reading SDK's position dictionaries: made once, from the fixed
// texts, before their first use.
#pragma once

#include "core/Value.h"

namespace app::shell {

class NativeKeys {
public:
    // Makes sure the keys exist; does nothing else.
    static void EnsureKeys();

    static const plat::Str& Page();
    static const plat::Str& Para();
    static const plat::Str& Elem();
    static const plat::Str& Percent();
    static const plat::Str& TotalNumber();
    // Made with the others; the reading screen reads the scale through the
    // SDK's own calls.
    static const plat::Str& FlowScale();
    static const plat::Str& CurrentPageNumber();
};

}  // namespace app::shell
