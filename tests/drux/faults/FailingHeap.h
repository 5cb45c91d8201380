// An allocator for fault tests: the program's operator new counts the blocks
// it hands out and, once armed, throws std::bad_alloc at a chosen
// allocation, so that a test can make every allocation of an operation fail
// in turn. Only this test program links it.
#pragma once

#include <cstdint>

// Blocks handed out by operator new and not yet freed.
int64_t FailingHeapLiveBlocks();
// The allocation `n` allocations from now (0 is the next one) throws; every
// later one succeeds again.
void FailingHeapArm(int64_t n);
// Disarms; answers whether an allocation failed since the last arming.
bool FailingHeapDisarm();
