#include "pdf/content/C4Dim4BitTable.h"

#include "pdf/content/SLObjectValues.h"

namespace {

// The four axes ordered by falling fraction; equal fractions keep the
// order C, M, Y, K (a stable insertion sort of four).
void OrderAxes(const int32_t* fraction, int32_t* order)
{
    for (int32_t i = 0; i < 4; ++i)
        order[i] = i;
    for (int32_t i = 1; i < 4; ++i) {
        const int32_t axis = order[i];
        int32_t j = i;
        for (; j > 0 && fraction[order[j - 1]] < fraction[axis]; --j)
            order[j] = order[j - 1];
        order[j] = axis;
    }
}

}  // namespace

C4Dim4BitTable::C4Dim4BitTable(const uint8_t* data, int32_t outputs)
{
    const int32_t grid[kMaxInputs] = {kGridPoints, kGridPoints, kGridPoints, kGridPoints};
    SetShape(data, kMaxInputs, outputs, grid);
    for (int32_t d = -256; d < 256; ++d)
        for (int32_t f = 0; f < 16; ++f)
            m_multiply[d + 256][f] = (d * f + 8) / 15;
    for (int32_t axis = 0; axis < kMaxInputs; ++axis)
        for (int32_t v = 0; v < 256; ++v)
            m_index[axis][v] = (v >> 4) * m_strides[axis];
}

// The walk over whole channel arrays: Ink is the channel type, indexShift
// turns a channel into an index-table entry, fractionMask takes its
// fraction, start scales a grid byte to the running value and step moves
// the running value toward the next corner's byte.
template <typename Ink, typename Start, typename Step>
void C4Dim4BitTable::Walk(Ink* const* inks, int32_t count, int32_t indexShift, int32_t fractionMask,
                          Start start, Step step) const
{
    for (int32_t p = 0; p < count; ++p) {
        int32_t fraction[4];
        int32_t base = 0;
        for (int32_t axis = 0; axis < 4; ++axis) {
            const int32_t x = inks[axis][p];
            base += m_index[axis][x >> indexShift];
            fraction[axis] = x & fractionMask;
        }
        int32_t order[4];
        OrderAxes(fraction, order);
        int64_t result[kMaxOutputs] = {};
        for (int32_t j = 0; j < m_outputs; ++j) {
            int64_t r = start(m_data[base + j]);
            int32_t offset = base;
            for (int32_t i = 0; i < 4; ++i) {
                offset += m_strides[order[i]];
                r = step(r, m_data[offset + j], fraction[order[i]]);
            }
            result[j] = r;
        }
        for (int32_t j = 0; j < m_outputs && j < 3; ++j)
            inks[j][p] = static_cast<Ink>(result[j]);
    }
}

int32_t C4Dim4BitTable::Convert8(const Channels8& channels, int32_t count)
{
    if (!m_initialised)
        return m_errorCode;
    uint8_t* const inks[4] = {channels.c, channels.m, channels.y, channels.k};
    Walk(inks, count, 0, 15, [](uint8_t v) { return int64_t{v}; },
         [this](int64_t r, uint8_t v, int32_t f) { return r - m_multiply[r - v + 256][f]; });
    return 1;
}

int32_t C4Dim4BitTable::Convert16(const Channels16& channels, int32_t count)
{
    if (!m_initialised)
        return m_errorCode;
    uint16_t* const inks[4] = {channels.c, channels.m, channels.y, channels.k};
    // Floor division by 4096: the arithmetic shift rounds toward minus infinity.
    Walk(inks, count, 8, 4095, [](uint8_t v) { return int64_t{v} * 256; },
         [](int64_t r, uint8_t v, int32_t f) { return r - (((r - int64_t{v} * 256) * f) >> 12); });
    return 1;
}

int32_t C4Dim4BitTable::ConvertFloat(float* c, float* m, float* y, float* k)
{
    if (!m_initialised)
        return m_errorCode;
    uint8_t bytes[4];
    float* io[4] = {c, m, y, k};
    for (int32_t axis = 0; axis < 4; ++axis)
        bytes[axis] = static_cast<uint8_t>(SLClamp01(*io[axis]) * 255.0);
    Convert8({&bytes[0], &bytes[1], &bytes[2], &bytes[3]}, 1);
    for (int32_t j = 0; j < m_outputs && j < 3; ++j)
        *io[j] = static_cast<float>(bytes[j] / 255.0);
    return 1;
}
