// What the tests of text forms share: a string's text as a std::wstring, and
// heap copies that end exactly at their terminator.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstring>
#include <memory>
#include <string>

namespace texttest {

inline std::wstring Str(const CUnicodeString& s)
{
    return std::wstring(s.GetBuffer());
}

// A heap copy of exactly the text and its terminator, so that the address
// sanitizer reports any read past the terminator.
inline std::unique_ptr<wchar_t[]> Exact(const std::wstring& text)
{
    std::unique_ptr<wchar_t[]> copy(new wchar_t[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return copy;
}

}  // namespace texttest
