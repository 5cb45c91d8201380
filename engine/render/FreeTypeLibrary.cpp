/*
 * Gives FreeType a memory table whose blocks are cleared on allocation and on growth, then builds
 * the library step by step: create it, add the modules, set their properties. The table is shared
 * by the libraries made here and must outlive them.
 */
#include "render/FreeTypeLibrary.h"

#include FT_MODULE_H

#include <cstdlib>
#include <cstring>

namespace {

void* ZeroedAlloc(FT_Memory, long size)
{
    return size > 0 ? std::calloc(1, static_cast<size_t>(size)) : nullptr;
}

void FreeBlock(FT_Memory, void* block)
{
    std::free(block);
}

// Bytes a block grows by start zeroed too.
void* ZeroedRealloc(FT_Memory, long current, long size, void* block)
{
    void* grown = std::realloc(block, static_cast<size_t>(size));
    // Growing from 16 to 24 bytes clears bytes 16 to 23; shrinking clears nothing.
    if (grown && size > current && current >= 0)
        std::memset(static_cast<char*>(grown) + current, 0, static_cast<size_t>(size - current));
    return grown;
}

FT_MemoryRec_ g_zeroedMemory = {nullptr, ZeroedAlloc, FreeBlock, ZeroedRealloc};

}  // namespace

FT_Error NewFreeTypeLibrary(FT_Library* library)
{
    *library = nullptr;
    const FT_Error error = FT_New_Library(&g_zeroedMemory, library);
    if (error != 0)
        return error;
    FT_Add_Default_Modules(*library);
    FT_Set_Default_Properties(*library);
    return 0;
}

void DoneFreeTypeLibrary(FT_Library library)
{
    if (library)
        FT_Done_Library(library);
}
