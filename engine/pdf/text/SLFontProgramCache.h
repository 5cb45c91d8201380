// CSLFontProgramCache, a document's embedded font programs by the object
// number of their font-file stream: every font of the document that embeds
// the same stream shares one copy of its bytes, read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class CSLFontProgramCache {
public:
    struct Record {
        std::vector<uint8_t> bytes;  // empty when the program could not be read
    };

    // The record of the stream's object number, null when it was not read.
    Record* Find(int32_t objectNumber)
    {
        auto it = m_records.find(objectNumber);
        return it == m_records.end() ? nullptr : &it->second;
    }
    // Keeps bytes under the object number (replacing nothing already kept).
    Record* Add(int32_t objectNumber, std::vector<uint8_t> bytes)
    {
        return &m_records.emplace(objectNumber, Record{std::move(bytes)}).first->second;
    }
    size_t GetCount() const { return m_records.size(); }

private:
    std::map<int32_t, Record> m_records;
};
