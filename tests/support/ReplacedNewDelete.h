// The program's replaceable operator new and delete, defined over two
// functions that the including file declares before it includes this one:
//     void* HeapAllocate(std::size_t size);   // null when it fails
//     void HeapRelease(void* block) noexcept; // null is allowed
// Plain new throws std::bad_alloc where HeapAllocate fails; the nothrow forms
// answer null. The over-aligned forms keep their library versions, which
// pair with each other. Include it in one source file of a program only.
#pragma once

#include <cstddef>
#include <new>

void* operator new(std::size_t size)
{
    void* block = HeapAllocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return HeapAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return HeapAllocate(size); }
void operator delete(void* block) noexcept { HeapRelease(block); }
void operator delete[](void* block) noexcept { HeapRelease(block); }
void operator delete(void* block, std::size_t) noexcept { HeapRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { HeapRelease(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { HeapRelease(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { HeapRelease(block); }
