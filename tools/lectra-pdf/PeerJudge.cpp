#include "PeerJudge.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lectrapdf {

namespace {

// The 3 x 3 box average of each channel over the top-left width x height
// of the picture (pixels past an edge repeat the edge), as 0xRRGGBB.
std::vector<uint32_t> PeerJudgeBlur(const lectrapage::PageBitmap& picture, int32_t width, int32_t height)
{
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sums[3] = {0, 0, 0};
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const uint32_t rgb =
                        picture.RGB(std::clamp(x + dx, 0, width - 1), std::clamp(y + dy, 0, height - 1));
                    for (int c = 0; c < 3; ++c)
                        sums[c] += rgb >> (8 * c) & 0xFF;
                }
            out[size_t(y) * size_t(width) + size_t(x)] =
                (sums[2] + 4) / 9 << 16 | (sums[1] + 4) / 9 << 8 | (sums[0] + 4) / 9;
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
    for (size_t i = 0; i < softA.size(); ++i) {
        int32_t worst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int32_t(softA[i] >> shift & 0xFF) - int32_t(softB[i] >> shift & 0xFF)));
        differ += worst > 64;
    }
    return double(differ) / double(softA.size());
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
