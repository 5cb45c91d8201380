// The base of the code tables through which the document font engine
// converts characters for fonts whose character maps are not indexed by
// Unicode: two columns of 32-bit codes, one row per conversion, and the two
// operations a table offers (where it reads itself from, and the
// conversion of one code).
#pragma once

#include <cstdint>
#include <vector>

class CXPLCodeCovert {
public:
    CXPLCodeCovert() = default;
    CXPLCodeCovert(const CXPLCodeCovert&) = delete;
    CXPLCodeCovert& operator=(const CXPLCodeCovert&) = delete;
    // Frees both columns.
    virtual ~CXPLCodeCovert() = default;

    // The folder whose table files the table reads: 1, or 0 for an empty
    // folder.
    virtual int SetResourceFolder(const wchar_t* folder) = 0;
    // The code of the second column for a code of the first; 0 for none.
    virtual uint32_t Convert(uint32_t code) = 0;

    uint32_t GetRowCount() const { return static_cast<uint32_t>(First.size()); }

    std::vector<uint32_t> First;
    std::vector<uint32_t> Second;
};
