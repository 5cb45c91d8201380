// A file's name and bytes, as the model hands out the content of a package
// part or of a local file, and as a caller hands in data that replaces a
// part.
#pragma once

#include <cstdint>

struct XPLFileData {
    // Characters of the name, the terminating zero included: a longer name
    // is cut to 31 characters.
    static constexpr int kNameSize = 32;

    wchar_t Name[kNameSize] = {};
    int64_t Length = 0;
    uint8_t* Data = nullptr;  // new[] array of Length bytes, owned

    XPLFileData() = default;
    XPLFileData(const XPLFileData& other);
    XPLFileData& operator=(const XPLFileData& other);
    ~XPLFileData();

    // Frees the bytes and empties the record.
    void Clear();
    void SetName(const wchar_t* name);
    bool IsEmpty() const { return Data == nullptr || Length <= 0; }
    // Replaces the content by a copy of the bytes; false (the record is then
    // empty, its name kept) when memory runs out or the arguments are bad.
    bool Assign(const uint8_t* bytes, int64_t length);
    // Takes over a new[] array.
    void Adopt(uint8_t* bytes, int64_t length);
};
