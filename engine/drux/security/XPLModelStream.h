// The growable memory streams into which the security model's writers
// produce a part before it is stored whole, and their owner.
#pragma once

#include "foundation/EosStream.h"

#include <memory>

struct XPLModelStreamReleaser {
    void operator()(IEosStream* stream) const
    {
        IEosStream* held = stream;
        ReleaseEosStream(&held);
    }
};
using XPLModelStreamPtr = std::unique_ptr<IEosStream, XPLModelStreamReleaser>;

// A new growable memory stream open for writing; null when none can be made.
inline XPLModelStreamPtr XPLNewModelStream()
{
    IEosStream* made = nullptr;
    if (CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK || made == nullptr) {
        if (made != nullptr)
            ReleaseEosStream(&made);
        return nullptr;
    }
    return XPLModelStreamPtr(made);
}
