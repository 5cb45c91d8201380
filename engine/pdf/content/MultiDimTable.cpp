/*
 * Interpolates a colour inside a grid of byte samples. SetShape checks the grid and derives a
 * stride per axis, and ConvertFloat refuses to run until that has succeeded. ConvertFloat finds
 * the grid cell around the inputs, then blends the cell's 8 or 16 corners by weight.
 */
#include "pdf/content/MultiDimTable.h"

#include "pdf/content/SLObjectValues.h"

#include <cmath>

CMultiDimTable::CMultiDimTable(const uint8_t* data, int32_t inputs, int32_t outputs,
                               const int32_t* gridPoints)
{
    SetShape(data, inputs, outputs, gridPoints);
}

void CMultiDimTable::SetShape(const uint8_t* data, int32_t inputs, int32_t outputs,
                              const int32_t* gridPoints)
{
    // Cleared first, so a refused shape leaves the table uninitialised even after an accepted one.
    m_initialised = 0;
    if (!data || !gridPoints || inputs < 3 || inputs > kMaxInputs || outputs < 1 ||
        outputs > kMaxOutputs)
        return;
    int32_t stride = outputs;
    // The last axis varies fastest, so strides grow from it backwards: three axes of 17 points
    // with 3 outputs give 867, 51 and 3.
    for (int32_t axis = inputs - 1; axis >= 0; --axis) {
        if (gridPoints[axis] < 2 || gridPoints[axis] > 256)
            return;
        m_gridPoints[axis] = gridPoints[axis];
        m_strides[axis] = stride;
        stride *= gridPoints[axis];
    }
    m_data = data;
    m_inputs = inputs;
    m_outputs = outputs;
    m_initialised = 1;
}

int32_t CMultiDimTable::ConvertFloat(float* c, float* m, float* y, float* k)
{
    if (!m_initialised)
        return m_errorCode;
    if (m_fractions.empty()) {
        m_fractions.resize(kFractionSteps + 1);
        for (int32_t i = 0; i <= kFractionSteps; ++i)
            m_fractions[size_t(i)] = double(i) / kFractionSteps;
    }
    float* io[kMaxInputs] = {c, m, y, k};
    int32_t base = 0;
    double fraction[kMaxInputs] = {};
    for (int32_t axis = 0; axis < m_inputs; ++axis) {
        // With 17 points, 0.3 becomes 4.8: index 4, and fraction 0.8 rounds to step 26, which is
        // 0.8125.
        const double x = SLClamp01(*io[axis]) * (m_gridPoints[axis] - 1);
        int32_t index = static_cast<int32_t>(x);
        // An input of 1 lands on the last point, which has no upper neighbour; the cell before it
        // with fraction 1 gives the same sample.
        if (index >= m_gridPoints[axis] - 1)
            index = m_gridPoints[axis] - 2;
        // The fraction to the nearest of the 32 steps.
        const int32_t step = static_cast<int32_t>(std::lround((x - index) * kFractionSteps));
        fraction[axis] = m_fractions[size_t(step > kFractionSteps ? kFractionSteps : step)];
        base += index * m_strides[axis];
    }
    double result[kMaxOutputs] = {};
    // Bit axis of corner selects the upper neighbour on that axis.
    for (int32_t corner = 0; corner < (1 << m_inputs); ++corner) {
        double weight = 1.0;
        int32_t offset = base;
        for (int32_t axis = 0; axis < m_inputs; ++axis) {
            if ((corner >> axis) & 1) {
                weight *= fraction[axis];
                offset += m_strides[axis];
            } else {
                weight *= 1.0 - fraction[axis];
            }
        }
        for (int32_t j = 0; j < m_outputs; ++j)
            result[j] += weight * m_data[offset + j];
    }
    // Written last, because the outputs overwrite the inputs.
    for (int32_t j = 0; j < m_outputs; ++j)
        *io[j] = static_cast<float>(result[j] / 255.0);
    return 1;
}

int32_t CMultiDimTable::Convert8(const Channels8&, int32_t)
{
    return 0;
}

int32_t CMultiDimTable::Convert16(const Channels16&, int32_t)
{
    return 0;
}
