// Prints its own stack through the sanitizer runtime, so that a test sees
// whether the runtime finds its symbolizer: without one, every frame of
// every report is a bare address, and a failure in CI names no function.
#include <sanitizer/common_interface_defs.h>

#include <cstdio>

__attribute__((noinline)) void LectraSymbolizedFrame() {
    __sanitizer_print_stack_trace();
    std::fflush(stderr);
}

int main() {
    LectraSymbolizedFrame();
    return 0;
}
