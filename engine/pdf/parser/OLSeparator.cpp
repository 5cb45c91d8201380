/*
 * Creates the whole set of constants under a once flag, so concurrent first callers wait for it
 * and then share it.
 */
#include "pdf/parser/OLSeparator.h"

#include <mutex>

COLSeparator* COLSeparator::GetConstant(int32_t code)
{
    constexpr int32_t kCount = kOLSepEndObj + 1;
    static COLSeparator* constants[kCount];
    static std::once_flag once;
    if (code < 0 || code >= kCount)
        return nullptr;
    std::call_once(once, [] {
        // The array index is the code itself.
        for (int32_t i = 0; i < kCount; ++i) {
            constants[i] = new COLSeparator(i);
            constants[i]->AddRef();  // never dropped
        }
    });
    return constants[code];
}
