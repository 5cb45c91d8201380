// Feeds arbitrary bytes to the JPEG decoder: bounds first, then pixels
// sampled down by the factors the first byte picks.
#include "RenderFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    renderfuzz::DecodeWith(JpegImageDecoderFactory, data, size);
    return 0;
}
