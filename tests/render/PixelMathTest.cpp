// Premultiplying and un-premultiplying channels, against the rounded
// quotients computed in floating point for every pair of bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/PixelMath.h"

namespace {

TEST(PixelMathTest, ChannelsAreTheRoundedQuotientsForEveryPairOfBytes) {
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value) {
            // value x alpha / 255 never lies half-way between two integers.
            const long product = std::lround(value * alpha / 255.0);
            ASSERT_EQ(PixelMath::Multiply(uint8_t(value), uint8_t(alpha)), product) << value << " x " << alpha;
            // A half rounds up.
            const long quotient = alpha == 0 ? 0 : std::min(255L, long(std::floor(value * 255.0 / alpha + 0.5)));
            ASSERT_EQ(PixelMath::Unmultiply(uint8_t(value), uint8_t(alpha)), quotient) << value << " / " << alpha;
        }
    EXPECT_EQ(PixelMath::Premultiply(0x80FF4000u), 0x80802000u);
    EXPECT_EQ(PixelMath::Premultiply(0xFF123456u), 0xFF123456u);
    EXPECT_EQ(PixelMath::Unpremultiply(0x80802000u), 0x80FF4000u);
}

}  // namespace
