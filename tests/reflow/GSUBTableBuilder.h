// Writes GSUB tables from a short description, for the reader's tests and
// the fuzz seeds: feature records with their lookup indices, lookups of a
// type with single-substitution subtables, and their coverage tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gsubtest {

struct Coverage {
    int format = 1;
    std::vector<uint16_t> glyphs;                     // format 1
    std::vector<std::pair<uint16_t, uint16_t>> ranges; // format 2: start, end
};

struct Subtable {
    int format = 1;
    int16_t delta = 0;                // format 1
    std::vector<uint16_t> substitutes; // format 2
    Coverage coverage;
};

struct Lookup {
    uint16_t type = 1;
    std::vector<Subtable> subtables;
};

struct Feature {
    std::string tag;
    std::vector<uint16_t> lookups;
};

class Writer {
public:
    size_t Size() const { return m_bytes.size(); }
    void U16(uint32_t value) {
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
        m_bytes.push_back(static_cast<uint8_t>(value));
    }
    void Tag(const std::string& tag) {
        for (size_t i = 0; i < 4; ++i) m_bytes.push_back(i < tag.size() ? tag[i] : ' ');
    }
    // Writes a 16-bit value at an earlier place.
    void Patch(size_t at, uint32_t value) {
        m_bytes[at] = static_cast<uint8_t>(value >> 8);
        m_bytes[at + 1] = static_cast<uint8_t>(value);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

inline void WriteCoverage(Writer& w, const Coverage& c) {
    w.U16(c.format);
    if (c.format == 2) {
        w.U16(c.ranges.size());
        uint16_t index = 0;
        for (auto [start, end] : c.ranges) {
            w.U16(start);
            w.U16(end);
            w.U16(index);
            index = static_cast<uint16_t>(index + (end - start + 1));
        }
    } else {
        w.U16(c.glyphs.size());
        for (uint16_t g : c.glyphs) w.U16(g);
    }
}

inline void WriteSubtable(Writer& w, const Subtable& s) {
    size_t start = w.Size();
    w.U16(s.format);
    size_t coverageField = w.Size();
    w.U16(0);
    if (s.format == 2) {
        w.U16(s.substitutes.size());
        for (uint16_t g : s.substitutes) w.U16(g);
    } else {
        w.U16(static_cast<uint16_t>(s.delta));
    }
    w.Patch(coverageField, w.Size() - start);
    WriteCoverage(w, s.coverage);
}

// Version 1.0, an empty script list, the features, then the lookups.
inline std::vector<uint8_t> Build(const std::vector<Feature>& features,
                                  const std::vector<Lookup>& lookups, uint32_t version = 0x00010000) {
    Writer w;
    w.U16(version >> 16);
    w.U16(version & 0xFFFF);
    w.U16(10);  // script list: an empty one right after the header
    w.U16(0);   // feature list, patched below
    w.U16(0);   // lookup list, patched below
    w.U16(0);   // script count

    size_t featureList = w.Size();
    w.Patch(6, featureList);
    w.U16(features.size());
    std::vector<size_t> featureFields;
    for (const Feature& f : features) {
        w.Tag(f.tag);
        featureFields.push_back(w.Size());
        w.U16(0);
    }
    for (size_t i = 0; i < features.size(); ++i) {
        w.Patch(featureFields[i], w.Size() - featureList);
        w.U16(0);  // feature parameters
        w.U16(features[i].lookups.size());
        for (uint16_t index : features[i].lookups) w.U16(index);
    }

    size_t lookupList = w.Size();
    w.Patch(8, lookupList);
    w.U16(lookups.size());
    std::vector<size_t> lookupFields;
    for (size_t i = 0; i < lookups.size(); ++i) {
        lookupFields.push_back(w.Size());
        w.U16(0);
    }
    for (size_t i = 0; i < lookups.size(); ++i) {
        size_t lookup = w.Size();
        w.Patch(lookupFields[i], lookup - lookupList);
        w.U16(lookups[i].type);
        w.U16(0);  // flags
        w.U16(lookups[i].subtables.size());
        std::vector<size_t> subtableFields;
        for (size_t k = 0; k < lookups[i].subtables.size(); ++k) {
            subtableFields.push_back(w.Size());
            w.U16(0);
        }
        for (size_t k = 0; k < lookups[i].subtables.size(); ++k) {
            w.Patch(subtableFields[k], w.Size() - lookup);
            WriteSubtable(w, lookups[i].subtables[k]);
        }
    }
    return w.Take();
}

}  // namespace gsubtest
