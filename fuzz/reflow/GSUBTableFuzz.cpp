// Reads arbitrary bytes as a font's GSUB table: the vertical-forms feature
// the font engine asks for, another feature tag taken from the input, and
// the substitution walk over the glyphs it gathered.
#include "reflow/MPGSUBTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMPGSUBTable table;
    table.LoadBytes(data, size);
    table.ReadFeature("kana", "JAN", "vert");
    uint8_t substituted = 0;
    for (const CMPGSUBTable::Subtable& subtable : table.GetSubtables()) {
        if (!subtable.coverage.empty()) table.SubstituteGlyph(subtable.coverage.back(), &substituted);
    }
    table.SubstituteGlyph(0, &substituted);
    // A feature named by the table's last four bytes, so that the search
    // over feature records meets matching tags of every kind.
    if (size >= 4) {
        std::string tag(reinterpret_cast<const char*>(data + size - 4), 4);
        table.ReadFeature("DFLT", "dflt", tag.c_str());
    }
    return 0;
}
