// The arithmetic (MQ) encoder and the generic region coding of template 0
// over it, and the segments that wrap the region into a page.
#include "GenericRegionEncoder.h"

#include <array>
#include <cstddef>

namespace {

// The coder's probability states: Qe, the next state after a more probable
// and a less probable symbol, and whether the latter swaps the symbols.
struct State {
    uint16_t qe;
    uint8_t nextMps;
    uint8_t nextLps;
    uint8_t swap;
};
constexpr State kStates[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
};

class MQEncoder {
public:
    MQEncoder() { m_out.push_back(0); }  // the byte before the data, which a carry may reach

    // Codes `bit` in the context whose state and more probable symbol are
    // `context` (state in the low bits, the symbol in bit 7).
    void Encode(uint8_t& context, int bit)
    {
        const int index = context & 0x7F;
        const int mps = context >> 7;
        const State& s = kStates[index];
        m_a -= s.qe;
        if (bit == mps) {
            if (m_a & 0x8000) {
                m_c += s.qe;
                return;
            }
            if (m_a < s.qe)
                m_a = s.qe;
            else
                m_c += s.qe;
            context = uint8_t(s.nextMps | mps << 7);
        } else {
            if (m_a < s.qe)
                m_c += s.qe;
            else
                m_a = s.qe;
            context = uint8_t(s.nextLps | (s.swap ? 1 - mps : mps) << 7);
        }
        do {
            m_a <<= 1;
            m_c <<= 1;
            if (--m_ct == 0)
                ByteOut();
        } while (!(m_a & 0x8000));
    }

    // Ends the coded data with the end marker FF AC.
    std::vector<uint8_t> Finish()
    {
        const uint64_t temp = m_c + m_a;
        m_c |= 0xFFFF;
        if (m_c >= temp)
            m_c -= 0x8000;
        m_c <<= m_ct;
        ByteOut();
        m_c <<= m_ct;
        ByteOut();
        std::vector<uint8_t> data(m_out.begin() + 1, m_out.end());
        if (!data.empty() && data.back() == 0xFF)
            data.pop_back();
        data.push_back(0xFF);
        data.push_back(0xAC);
        return data;
    }

private:
    void ByteOut()
    {
        if (m_out.back() == 0xFF) {
            PutHigh();
        } else if (m_c < 0x8000000) {
            PutLow();
        } else {
            ++m_out.back();
            if (m_out.back() == 0xFF) {
                m_c &= 0x7FFFFFF;
                PutHigh();
            } else {
                PutLow();
            }
        }
    }
    // After an FF byte only 7 bits go into the next byte.
    void PutHigh()
    {
        m_out.push_back(uint8_t(m_c >> 20));
        m_c &= 0xFFFFF;
        m_ct = 7;
    }
    void PutLow()
    {
        m_out.push_back(uint8_t(m_c >> 19));
        m_c &= 0x7FFFF;
        m_ct = 8;
    }

    uint64_t m_a = 0x8000;
    uint64_t m_c = 0;
    int m_ct = 12;
    std::vector<uint8_t> m_out;
};

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// A segment header with no referred-to segments, on page 1.
void Segment(std::vector<uint8_t>& out, uint32_t number, uint8_t type, const std::vector<uint8_t>& data)
{
    Put32(out, number);
    out.push_back(type);
    out.push_back(0);
    out.push_back(1);
    Put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// The region's coded data: each pixel in the context of the 16 pixels that
// template 0 looks at, rows kept unpacked with margins so that no look-up
// needs a bounds check.
std::vector<uint8_t> CodeRegion(const uint8_t* bits, uint32_t width, uint32_t height)
{
    constexpr size_t kMargin = 4;
    const size_t stride = width + 2 * kMargin;
    const size_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> rows[3];  // rows y - 2, y - 1 and y
    for (auto& r : rows)
        r.assign(stride, 0);
    std::vector<uint8_t> contexts(65536, 0);
    MQEncoder coder;
    for (uint32_t y = 0; y < height; ++y) {
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
        uint8_t* cur = rows[2].data() + kMargin;
        for (uint32_t x = 0; x < width; ++x)
            cur[x] = (bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        const uint8_t* up = rows[1].data() + kMargin;
        const uint8_t* up2 = rows[0].data() + kMargin;
        for (int64_t x = 0; x < int64_t(width); ++x) {
            const unsigned cx = cur[x - 1] | cur[x - 2] << 1 | cur[x - 3] << 2 | cur[x - 4] << 3 |
                                up[x + 3] << 4 | up[x + 2] << 5 | up[x + 1] << 6 | up[x] << 7 | up[x - 1] << 8 |
                                up[x - 2] << 9 | up[x - 3] << 10 | up2[x + 2] << 11 | up2[x + 1] << 12 |
                                up2[x] << 13 | up2[x - 1] << 14 | up2[x - 2] << 15;
            coder.Encode(contexts[cx], cur[x]);
        }
    }
    return coder.Finish();
}

}  // namespace

std::vector<uint8_t> GenericRegionEncoder::EncodePage(const uint8_t* bits, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> stream;

    // Page information: size, unknown resolution, eventually lossless,
    // default pixel white, no striping.
    std::vector<uint8_t> page;
    Put32(page, width);
    Put32(page, height);
    Put32(page, 0);
    Put32(page, 0);
    page.push_back(1);
    page.push_back(0);
    page.push_back(0);
    Segment(stream, 0, 48, page);

    // Immediate lossless generic region over the whole page: region
    // information, flags (arithmetic, template 0, no typical prediction),
    // the nominal adaptive pixels, then the coded data.
    std::vector<uint8_t> region;
    Put32(region, width);
    Put32(region, height);
    Put32(region, 0);
    Put32(region, 0);
    region.push_back(0);
    region.push_back(0);
    for (uint8_t at : {3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE})
        region.push_back(at);
    const std::vector<uint8_t> coded = CodeRegion(bits, width, height);
    region.insert(region.end(), coded.begin(), coded.end());
    Segment(stream, 1, 38, region);

    Segment(stream, 2, 49, {});  // end of page
    return stream;
}
