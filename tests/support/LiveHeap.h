// A count of what the test program holds on the heap, so that a test can
// show that the code under test freed everything it allocated, exactly
// once: a leak or a second free changes the count, in a plain Release build
// as much as under the address sanitizer.
//
// In a plain build the program's own operator new and delete count the
// blocks they hand out and take back (blocks from malloc are not counted).
// In an address- or thread-sanitizer build the count is the sanitizer
// allocator's bytes in use, so that its own checks of new and delete pairing
// stay in force.
// Either way the number means something only compared with itself.
#pragma once

#include <cstdint>

// What the program holds on the heap now.
int64_t LiveHeap();

// Remembers the heap when made. Change() is what was allocated since and not
// freed: 0 when everything was given back, negative when more was freed than
// allocated.
class LiveHeapMark {
public:
    LiveHeapMark() : m_start(LiveHeap()) {}
    int64_t Change() const { return LiveHeap() - m_start; }

private:
    int64_t m_start;
};
