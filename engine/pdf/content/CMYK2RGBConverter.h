// CCMYK2RGBConverter, the kit-wide owner of the CMYK-to-RGB lookup table:
// it reads the grid from "Resource/cmyk2rgb.dat" under the kit's working
// folder, walks it with C4Dim4BitTable and remembers its last three
// conversions.
//
// The resource file is a little-endian TIFF file whose first strip is the
// grid: 42 at offset 2, the first directory's offset at 4, and the grid
// (17^4 points of red, green, blue; point (C, M, Y, K) at
// (((C × 17 + M) × 17 + Y) × 17 + K) × 3) at the value of the first
// directory entry with tag 273. The byte-order mark, field types and counts
// are not examined.
//
// One converter serves the process. It is made, with the lock that guards
// its conversions, under a one-time guard on the first DeviceCMYK
// conversion that may use it, and loaded then; a failed load is not tried
// again until ReleaseShared (the kit's termination) drops it, after which
// the next need makes and loads a new one.
#pragma once

#include "pdf/content/C4Dim4BitTable.h"
#include "foundation/EosSync.h"

#include <cstdint>
#include <memory>

class CDFEFile;
class IDFESystemFileIO;

class CCMYK2RGBConverter {
public:
    // The resource's path below the working folder, appended directly.
    static constexpr const char* kResourcePath = "Resource/cmyk2rgb.dat";
    // The working folder is read into this many bytes; with the resource
    // path and its zero it must fit, so a folder of more than 236
    // characters is refused.
    static constexpr int32_t kPathBufferSize = 260;
    static constexpr int32_t kPathReserve = 23;
    static constexpr int32_t kRecentCount = 3;
    // Channels within this distance of a recent conversion reuse its result.
    static constexpr int32_t kRecentTolerance = 2;

    CCMYK2RGBConverter() = default;
    ~CCMYK2RGBConverter();
    CCMYK2RGBConverter(const CCMYK2RGBConverter&) = delete;
    CCMYK2RGBConverter& operator=(const CCMYK2RGBConverter&) = delete;

    // Reads the resource under the file service's working folder and builds
    // the table; true when loaded. Any failure leaves the converter
    // unloaded. A null service loads nothing.
    bool Load(IDFESystemFileIO* fileIO);
    // Builds the table from a resource file at a path (Load's work after the
    // path is made).
    bool LoadFile(const char* path);
    // The grid offset of the open resource file, or −1.
    static int64_t FindTableOffset(CDFEFile& file);
    // Converts channels (0..255) to red, green and blue bytes. Only for a
    // loaded converter, under the shared lock for the shared one.
    void Convert(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* red, uint8_t* green,
                 uint8_t* blue);
    // Frees the table and the grid.
    void Unload();
    bool IsLoaded() const { return m_loaded != 0; }

    // The shared converter: a DeviceCMYK colour (four values, clamped to
    // 0..1 and truncated to channels) converted through the table under
    // its lock into rgb. False, with rgb untouched, when the table is not
    // loaded (the caller uses the formula instead).
    static bool ConvertShared(const double* cmyk, double* rgb);
    // The shared converter, made and loaded on first call; never null.
    static CCMYK2RGBConverter* GetShared();
    // Destroys the shared converter and its lock (the kit's termination).
    static void ReleaseShared();

private:
    std::unique_ptr<C4Dim4BitTable> m_table;
    std::unique_ptr<uint8_t[]> m_grid;
    // The one-pixel channel record handed to the table.
    uint8_t m_cells[4] = {};
    // The recent conversions: C, M, Y, K, red, green, blue.
    uint8_t m_recent[kRecentCount][7] = {};
    int32_t m_recentFilled = 0;  // entries in use, up to kRecentCount
    int32_t m_recentNext = 0;    // the entry replaced next (the oldest)
    uint8_t m_loaded = 0;
};
