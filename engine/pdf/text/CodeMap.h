// CCodeMap, a sorted table of code pairs (source code to target code) that
// is loaded on its first lookup, and searched by bisection.
#pragma once

#include <cstdint>
#include <vector>

class CCodeMap {
public:
    // A table read from the text resource folder's "Resource/CodeConvert/"
    // + file on first lookup (records of 12 bytes: four hexadecimal digits
    // of the source at bytes 0-3, of the target at bytes 5-8); without a
    // file name the table stays empty until SetRecords.
    explicit CCodeMap(const char* file = nullptr) : m_file(file) {}
    virtual ~CCodeMap() = default;
    CCodeMap(const CCodeMap&) = delete;
    CCodeMap& operator=(const CCodeMap&) = delete;

    // The target of the code (16 bits), 0 when unmapped. The first call
    // loads the table; there is no second attempt.
    virtual uint32_t Map(uint32_t code);

    // Replaces the records (count pairs, sorted by ascending source code)
    // and marks the table loaded.
    void SetRecords(const uint32_t* sources, const uint32_t* targets, int32_t count);
    int32_t GetCount() const { return static_cast<int32_t>(m_sources.size()); }

protected:
    // Fills the records from the table's resource file.
    virtual void Load();

    std::vector<uint32_t> m_sources;
    std::vector<uint32_t> m_targets;
    bool m_attempted = false;
    const char* m_file;
};
