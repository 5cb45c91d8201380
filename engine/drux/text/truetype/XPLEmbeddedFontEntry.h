// One font of a loaded embedded font cluster: the code records (code and
// glyph number, sorted by code) and the bytes of its subset, both borrowed
// from the cluster file, through which a font resource reads its codes and
// its font program and the font engine takes the glyph of each code.
#pragma once

#include "drux/security/XSLFontFileCluster.h"

#include <cstdint>

struct XPL_FONTDATA;

// Result codes of BuildTrueTypeFile's call sites.
enum : int {
    kXPLEntryTempFolder = 20490100,
    kXPLEntryTempNameA = 20490101,
    kXPLEntryTempNameB = 20490102,
    kXPLEntryCreateFile = 20490106,
    kXPLEntryWriteFile = 20490107,
    kXPLEntryCloseFile = 20490108,
    kXPLEntryLoadSubset = 20490128,
    kXPLEntryWriteFont = 20490133,
    kXPLEntryOpenFont = 20490139,
    kXPLEntryReadFont = 20490140,
};

// One font of a loaded cluster: its code records (sorted by code) and its
// bytes, all borrowed from the cluster file.
class CXPLEmbeddedFontEntry {
public:
    CXPLEmbeddedFontEntry(XSLCodeRecord* records, uint32_t count, const uint8_t* data,
                          uint32_t length)
        : Records(records), Count(count), Data(data), Length(length)
    {
    }

    // The glyph number of the first record of the code; 0 without one.
    uint32_t GetGlyph(uint32_t code) const;
    uint32_t GetCodeCount() const { return Count; }
    // The code at a position; 0 beyond the end.
    uint32_t GetCode(uint32_t index) const { return index < Count ? Records[index].Key : 0; }
    // The first record of the old code takes the new code (and the glyph of
    // the first record of the new code, when there is one), then the
    // records are sorted by code again: 1, or 0 when the old code has no
    // record.
    int ReplaceCode(uint32_t oldCode, uint32_t newCode);
    // A standalone TrueType file of the entry's subset whose character map
    // sends the code of record i to glyph 3 + i (the subset's glyph of that
    // record), into the record (extension "ttf"; the bytes are the caller's
    // to free with delete[]): 0, 5 without a record, or the code of the
    // step that failed. The subset passes through two files of a private
    // work folder, which goes whatever the outcome.
    int BuildTrueTypeFile(XPL_FONTDATA* data);

    const uint8_t* GetData() const { return Data; }
    uint32_t GetLength() const { return Length; }

private:
    XSLCodeRecord* Records;
    uint32_t Count;
    const uint8_t* Data;
    uint32_t Length;
};
