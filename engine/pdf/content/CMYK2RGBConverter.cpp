/*
 * Turns CMYK channels into RGB bytes through a grid loaded from disk. ConvertShared gets the
 * process-wide converter from GetShared, whose first call runs Load; Load builds the path, and
 * LoadFile finds the grid with FindTableOffset and builds the table over it. Convert then answers
 * from the recent conversions or walks the table. It dereferences the table unchecked and changes
 * the cache and m_cells, so it needs a loaded converter and one caller at a time.
 */
#include "pdf/content/CMYK2RGBConverter.h"

#include "foundation/EosByteOrder.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/DFEFile.h"
#include "pdf/parser/DFESystemFileIO.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

enum : int32_t {
    kTiffMagic = 42,
    kTagStripOffsets = 273,
    kDirectoryEntryBytes = 12,
};

// The shared converter and the lock of its conversions. The one-time guard
// serialises their creation (and their release); the pointer is read
// without it once set.
struct SharedConverter {
    std::mutex guard;
    std::atomic<CCMYK2RGBConverter*> converter{nullptr};
    EosMutexHandle lock = nullptr;
};

SharedConverter& Shared()
{
    static SharedConverter shared;
    return shared;
}

// Truncates, so 0.5 gives 127 and only a full 1.0 reaches 255.
int32_t ToChannel(double x) { return static_cast<int32_t>(SLClamp01(x) * 255.0); }

}  // namespace

CCMYK2RGBConverter::~CCMYK2RGBConverter()
{
    // Left to themselves the members would go in reverse order of declaration, the grid before the
    // table that points into it.
    Unload();
}

bool CCMYK2RGBConverter::Load(IDFESystemFileIO* fileIO)
{
    Unload();
    if (!fileIO)
        return false;
    char folder[kPathBufferSize] = {};
    fileIO->GetWorkingDirectory(kPathBufferSize, folder);
    const size_t length = std::strlen(folder);
    // The reserve covers the path's 21 characters and its zero with one byte to spare: a folder of
    // 236 characters fills 258 of the 260 bytes. No separator is inserted, so the folder must end
    // with one.
    if (length + kPathReserve > size_t(kPathBufferSize) - 1)
        return false;
    const size_t resource = std::strlen(kResourcePath);
    char path[kPathBufferSize];
    std::memcpy(path, folder, length);
    std::memcpy(path + length, kResourcePath, resource + 1);
    return LoadFile(path);
}

bool CCMYK2RGBConverter::LoadFile(const char* path)
{
    Unload();
    CDFEFile file;
    if (!path || !file.Open(path, "rb"))
        return false;
    // Held locally until completely read, so each early return frees it and the members stay
    // empty.
    std::unique_ptr<uint8_t[]> grid(new (std::nothrow) uint8_t[C4Dim4BitTable::kGridBytes3]);
    if (!grid)
        return false;
    const int64_t offset = FindTableOffset(file);
    if (offset < 0 || file.Seek(static_cast<int32_t>(offset), SEEK_SET) != 0)
        return false;
    if (file.Read(grid.get(), C4Dim4BitTable::kGridBytes3) != C4Dim4BitTable::kGridBytes3)
        return false;
    file.Close();
    m_grid = std::move(grid);
    // The table keeps a raw pointer into the grid, so the grid moves into its member first. The
    // cache is emptied below because its entries may come from an earlier grid.
    m_table = std::make_unique<C4Dim4BitTable>(m_grid.get(), 3);
    m_recentFilled = 0;
    m_recentNext = 0;
    m_loaded = 1;
    return true;
}

int64_t CCMYK2RGBConverter::FindTableOffset(CDFEFile& file)
{
    uint8_t header[8];
    if (file.Seek(0, SEEK_SET) != 0 || file.Read(header, sizeof header) != int32_t(sizeof header))
        return -1;
    if (EosGetLE16(header + 2) != kTiffMagic)
        return -1;
    const uint32_t directory = EosGetLE32(header + 4);
    // The margin of 2 keeps directory + 2, the seek past the entry count, within int32_t.
    if (directory > INT32_MAX - 2 || file.Seek(static_cast<int32_t>(directory), SEEK_SET) != 0)
        return -1;
    uint8_t head[14];
    // Only the two count bytes are required; a shorter read than 14 is accepted.
    if (file.Read(head, sizeof head) < 2)
        return -1;
    const uint32_t entries = EosGetLE16(head);
    if (entries == 0 || file.Seek(static_cast<int32_t>(directory + 2), SEEK_SET) != 0)
        return -1;
    // At most 65535 entries of 12 bytes: the directory's size is bounded by
    // its 16-bit count. Only the entries really read are scanned.
    std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[entries * kDirectoryEntryBytes]);
    if (!table)
        return -1;
    const int32_t got = file.Read(table.get(), int32_t(entries * kDirectoryEntryBytes));
    for (int32_t i = 0; i + kDirectoryEntryBytes <= got; i += kDirectoryEntryBytes)
        if (EosGetLE16(table.get() + i) == kTagStripOffsets) {
            const uint32_t value = EosGetLE32(table.get() + i + 8);
            return value > INT32_MAX ? -1 : int64_t{value};
        }
    return -1;
}

void CCMYK2RGBConverter::Convert(int32_t c, int32_t m, int32_t y, int32_t k, uint8_t* red,
                                 uint8_t* green, uint8_t* blue)
{
    const int32_t inks[4] = {c, m, y, k};
    // The first entry in slot order within tolerance wins, not the nearest. A hit stores nothing,
    // so differences don't add up: after cyan 100 is converted, 102 reuses its result, but 104 is
    // still compared with 100 and is converted anew.
    for (int32_t e = 0; e < m_recentFilled; ++e) {
        bool near = true;
        for (int32_t axis = 0; axis < 4 && near; ++axis)
            near = std::abs(inks[axis] - m_recent[e][axis]) <= kRecentTolerance;
        if (near) {
            *red = m_recent[e][4];
            *green = m_recent[e][5];
            *blue = m_recent[e][6];
            return;
        }
    }
    for (int32_t axis = 0; axis < 4; ++axis)
        m_cells[axis] = static_cast<uint8_t>(inks[axis]);
    // Convert8 writes its results over the ink bytes, which is why the cache entry below takes its
    // inks from the parameters.
    m_table->Convert8({&m_cells[0], &m_cells[1], &m_cells[2], &m_cells[3]}, 1);
    uint8_t* entry = m_recent[m_recentNext];
    for (int32_t axis = 0; axis < 4; ++axis)
        entry[axis] = static_cast<uint8_t>(inks[axis]);
    entry[4] = *red = m_cells[0];
    entry[5] = *green = m_cells[1];
    entry[6] = *blue = m_cells[2];
    // Round-robin, oldest first, without a count that could overflow.
    m_recentNext = (m_recentNext + 1) % kRecentCount;
    if (m_recentFilled < kRecentCount)
        ++m_recentFilled;
}

void CCMYK2RGBConverter::Unload()
{
    m_table.reset();
    m_grid.reset();
    m_loaded = 0;
}

CCMYK2RGBConverter* CCMYK2RGBConverter::GetShared()
{
    SharedConverter& shared = Shared();
    CCMYK2RGBConverter* converter = shared.converter.load(std::memory_order_acquire);
    if (converter)
        return converter;
    std::lock_guard<std::mutex> guard(shared.guard);
    converter = shared.converter.load(std::memory_order_relaxed);
    if (!converter) {
        converter = new CCMYK2RGBConverter;
        converter->Load(SLGetKitFileIO());
        shared.lock = EosMutexCreate();
        // Stored last: a thread that sees the pointer without taking the guard also sees the
        // finished load and the lock.
        shared.converter.store(converter, std::memory_order_release);
    }
    return converter;
}

bool CCMYK2RGBConverter::ConvertShared(const double* cmyk, double* rgb)
{
    CCMYK2RGBConverter* converter = GetShared();
    // Read after GetShared, which creates the lock.
    const EosMutexHandle lock = Shared().lock;
    // Without its lock the shared cache cannot be used safely.
    if (!converter->IsLoaded() || !lock)
        return false;
    uint8_t bytes[3];
    EosMutexLock(lock);
    converter->Convert(ToChannel(cmyk[0]), ToChannel(cmyk[1]), ToChannel(cmyk[2]),
                       ToChannel(cmyk[3]), &bytes[0], &bytes[1], &bytes[2]);
    EosMutexUnlock(lock);
    for (int32_t j = 0; j < 3; ++j)
        rgb[j] = bytes[j] / 255.0;
    return true;
}

// No conversion may be running: the guard holds off creation only, while ConvertShared uses the
// converter and its lock without it.
void CCMYK2RGBConverter::ReleaseShared()
{
    SharedConverter& shared = Shared();
    std::lock_guard<std::mutex> guard(shared.guard);
    delete shared.converter.exchange(nullptr, std::memory_order_acq_rel);
    EosMutexDestroy(shared.lock);
    shared.lock = nullptr;
}
