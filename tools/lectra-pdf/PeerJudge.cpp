#include "PeerJudge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lectrapdf {

namespace {

// The 3 x 3 box average of each channel over the top-left width x height
// of the picture (pixels past an edge repeat the edge), as 0xRRGGBB. The box
// is summed as three pixels across, then three of those sums down, reading
// the pixel bytes directly: a page at 144 dpi has two million pixels, and
// the checked builds' tests judge six blurs a page.
std::vector<uint32_t> PeerJudgeBlur(const lectrapage::PageBitmap& picture, int32_t width, int32_t height)
{
    const size_t w = size_t(width), h = size_t(height), stride = size_t(picture.width) * 4;
    // Blue, green and red (the byte order of a pixel) of three pixels across,
    // row by row; a row the buffer does not hold reads black, as RGB does.
    std::vector<uint16_t> across(w * h * 3, 0);
    for (size_t y = 0; y < h; ++y) {
        if ((y + 1) * stride > picture.pixels.size())
            break;
        const uint8_t* row = picture.pixels.data() + y * stride;
        uint16_t* sums = across.data() + y * w * 3;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* left = row + (x > 0 ? x - 1 : 0) * 4;
            const uint8_t* middle = row + x * 4;
            const uint8_t* right = row + (x + 1 < w ? x + 1 : w - 1) * 4;
            for (size_t c = 0; c < 3; ++c)
                sums[x * 3 + c] = uint16_t(left[c] + middle[c] + right[c]);
        }
    }
    std::vector<uint32_t> out(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint16_t* above = across.data() + (y > 0 ? y - 1 : 0) * w * 3;
        const uint16_t* here = across.data() + y * w * 3;
        const uint16_t* below = across.data() + (y + 1 < h ? y + 1 : h - 1) * w * 3;
        uint32_t* target = out.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
            const size_t at = x * 3;
            const uint32_t blue = uint32_t(above[at] + here[at] + below[at]);
            const uint32_t green = uint32_t(above[at + 1] + here[at + 1] + below[at + 1]);
            const uint32_t red = uint32_t(above[at + 2] + here[at + 2] + below[at + 2]);
            target[x] = (red + 4) / 9 << 16 | (green + 4) / 9 << 8 | (blue + 4) / 9;
        }
    }
    return out;
}

}  // namespace

double BlurredDifference(const lectrapage::PageBitmap& a, const lectrapage::PageBitmap& b)
{
    const int32_t width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    if (width <= 0 || height <= 0)
        return 1;
    const std::vector<uint32_t> softA = PeerJudgeBlur(a, width, height), softB = PeerJudgeBlur(b, width, height);
    int64_t differ = 0;
    const uint32_t* pixelA = softA.data();
    const uint32_t* pixelB = softB.data();
    const size_t count = softA.size();
    for (size_t i = 0; i < count; ++i) {
        int32_t worst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int32_t(pixelA[i] >> shift & 0xFF) - int32_t(pixelB[i] >> shift & 0xFF)));
        differ += worst > 64;
    }
    return double(differ) / double(count);
}

PeerJudgement JudgeAgainstPeers(const lectrapage::PageBitmap& own, const lectrapage::PageBitmap& first,
                                const lectrapage::PageBitmap& second, double margin)
{
    PeerJudgement judgement;
    judgement.references = BlurredDifference(first, second);
    judgement.first = BlurredDifference(own, first);
    judgement.second = BlurredDifference(own, second);
    judgement.referencesAgree = judgement.references <= kReferencesAgree;
    const double bound = judgement.references + margin;
    judgement.agrees = judgement.first <= bound && judgement.second <= bound;
    return judgement;
}

}  // namespace lectrapdf
