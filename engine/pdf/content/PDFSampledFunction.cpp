/*
 * The constructor checks the function dictionary, charges the sample count to the caller's budget
 * and has the stream unpacked into m_samples; m_ok is set only when all of that succeeds.
 * Transform then takes each input through Domain and Encode to a grid position, blends the samples
 * around it and takes the result through Decode. It tests none of the tables itself, so it depends
 * on a construction that ran to its end.
 */
#include "pdf/content/PDFSampledFunction.h"

#include "foundation/EosByteOrder.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

enum : int32_t {
    kMaxBitsPerSample = 32,
    kReadChunk = 65536,
};

}  // namespace

CPDFSampledFunction::CPDFSampledFunction(const CDPKObjectHandle& object,
                                         CPDFFunctionBudget& budget)
{
    COLDict* dict = SLDictOf(object);
    // The limit on m_inputs keeps Transform's corner array, 1 << kMaxInputs = 256 doubles, large
    // enough.
    if (!InitDomainRange(dict) || !HasRange() || m_inputs > kMaxInputs)
        return;
    const COLArray* sizes = SLAsArray(dict->Get("Size"));
    if (!sizes || sizes->GetCount() != m_inputs)
        return;
    // The table's sample count, in 64 bits so that no product can wrap.
    int64_t count = m_outputs;
    for (int32_t i = 0; i < m_inputs; ++i) {
        const CDPKObjectHandle size = sizes->GetAt(i);
        if (!size.IsInteger() || size.GetInteger() < 1)
            return;
        m_sizes[i] = size.GetInteger();
        count *= m_sizes[i];
        // Testing after each factor stops at the first excess, before another size multiplies it:
        // 3 outputs with sizes 4 and 5 take count through 3, 12 and 60.
        if (count > budget.values)
            return;
    }
    const CDPKObjectHandle bitsHandle = dict->Get("BitsPerSample");
    if (!bitsHandle.IsInteger())
        return;
    const int32_t bits = bitsHandle.GetInteger();
    if (bits < 1 || bits > kMaxBitsPerSample)
        return;

    // Encode and Decode count when they have exactly the pairs needed.
    const COLArray* encode = SLAsArray(dict->Get("Encode"));
    // An array of another length falls back to the defaults, but one of the right length that
    // ReadPairs rejects fails the construction.
    if (encode && encode->GetCount() == 2 * m_inputs) {
        if (!ReadPairs(encode, m_inputs, m_encode))
            return;
    } else {
        for (int32_t i = 0; i < m_inputs; ++i) {
            m_encode[i][0] = 0.0;
            // The default puts the ends of the domain on the first and last samples: a size of 5
            // gives 0..4.
            m_encode[i][1] = m_sizes[i] - 1.0;
        }
    }
    const COLArray* decode = SLAsArray(dict->Get("Decode"));
    if (decode && decode->GetCount() == 2 * m_outputs) {
        if (!ReadPairs(decode, m_outputs, m_decode))
            return;
    } else {
        // Range stands in for Decode here; the HasRange test above ensures that there is one.
        for (int32_t j = 0; j < m_outputs; ++j) {
            m_decode[j][0] = m_range[j][0];
            m_decode[j][1] = m_range[j][1];
        }
    }
    COLStream* stream = SLAsStream(object);
    // The budget is charged last, so a dictionary rejected above costs nothing.
    if (stream && budget.Spend(count) && ReadSamples(stream, count, bits))
        m_ok = 1;
}

bool CPDFSampledFunction::ReadSamples(COLStream* stream, int64_t count, int32_t bits)
{
    // No decoded stream of the kit holds 2^31 bytes or more, so a table
    // needing that many could never be filled.
    const int64_t needed = (count * bits + 7) / 8;
    // needed is rounded up to whole bytes: 5 samples of 12 bits are 60 bits, so 8 bytes.
    if (needed > INT32_MAX)
        return false;
    ICommonStream* data = stream->GetDecodedStream();
    if (!data)
        return false;
    // The bytes are gathered as they arrive, so memory follows the data
    // really present and not the size the dictionary claims.
    std::vector<uint8_t> bytes;
    data->Reset();
    while (static_cast<int64_t>(bytes.size()) < needed) {
        const int32_t want = static_cast<int32_t>(
            std::min<int64_t>(kReadChunk, needed - static_cast<int64_t>(bytes.size())));
        const size_t at = bytes.size();
        bytes.resize(at + size_t(want));
        int32_t got = 0;
        data->Read(bytes.data() + at, want, &got);
        // got sizes the vector next, so it must stay within the room just made for this read.
        got = std::clamp(got, 0, want);
        bytes.resize(at + size_t(got));
        // A read that brings nothing ends the gathering, whether at the end of the data or on an
        // error; without this the loop would never finish on a short stream.
        if (got == 0)
            break;
    }
    data->Close();
    data->Release();

    // Only whole samples count, which also keeps pos inside bytes below: 5 bytes at 12 bits hold 3
    // samples, and the last 4 bits are dropped.
    const int64_t present = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) * 8 / bits);
    m_samples.resize(size_t(present));
    // The largest sample value maps to 1, so 8 bits scale by 1/255. Working in doubles also covers
    // 32 bits, where a 32-bit shift would be undefined.
    const double scale = 1.0 / (std::ldexp(1.0, bits) - 1.0);
    size_t pos = 0;
    uint64_t buffer = 0;
    int32_t buffered = 0;
    for (int64_t k = 0; k < present; ++k) {
        uint32_t value = 0;
        if (bits == 8) {
            value = bytes[pos++];
        } else if (bits == 16) {
            value = EosGetBE16(bytes.data() + pos);
            pos += 2;
        } else if (bits == 32) {
            value = EosGetBE32(bytes.data() + pos);
            pos += 4;
        } else {
            // Samples run on across byte boundaries without gaps.
            while (buffered < bits) {
                // At most 30 unread bits are left when a byte is added, so the 64-bit buffer never
                // loses one that is still needed.
                buffer = buffer << 8 | bytes[pos++];
                buffered += 8;
            }
            buffered -= bits;
            // The mask removes bits already used. At 12 bits the bytes AB CD EF give ABC with 4
            // bits left over, then DEF. A width of 32 has its own branch, so the shift of 1 stays
            // defined.
            value = static_cast<uint32_t>(buffer >> buffered) & ((uint32_t{1} << bits) - 1);
        }
        m_samples[size_t(k)] = value * scale;
    }
    return true;
}

void CPDFSampledFunction::Transform(const double* in, double* out) const
{
    int32_t lower[kSLFunctionMaxValues];
    int32_t upper[kSLFunctionMaxValues];
    double fraction[kSLFunctionMaxValues];
    for (int32_t i = 0; i < m_inputs; ++i) {
        const double span = m_domain[i][1] - m_domain[i][0];
        // An empty domain evaluates at its lower end instead of dividing by 0.
        double x = m_encode[i][0];
        if (span != 0.0)
            x += (in[i] - m_domain[i][0]) / span * (m_encode[i][1] - m_encode[i][0]);
        // The clamp keeps both neighbours within the grid. With domain 0..1, size 5 and default
        // Encode, 0.6 gives x = 2.4: lower 2, upper 3, fraction 0.4. At a whole position the two
        // coincide, so the last sample needs no neighbour beyond it.
        x = SLClampTo(x, 0.0, m_sizes[i] - 1.0);
        lower[i] = static_cast<int32_t>(std::floor(x));
        upper[i] = static_cast<int32_t>(std::ceil(x));
        fraction[i] = x - lower[i];
    }
    // Bit i of a corner number chooses upper or lower for input i.
    const int32_t corners = 1 << m_inputs;
    double s[1 << kMaxInputs];
    for (int32_t j = 0; j < m_outputs; ++j) {
        for (int32_t c = 0; c < corners; ++c) {
            // The index is built from the last input down, so that input 0 varies fastest: sizes 4
            // and 3 at position (2, 1) give 1 * 4 + 2 = 6.
            int64_t index = 0;
            for (int32_t i = m_inputs - 1; i >= 0; --i)
                index = index * m_sizes[i] + ((c >> i) & 1 ? upper[i] : lower[i]);
            // Entries 2h and 2h + 1 differ only in input 0. After one halving they differ only in
            // input 1, which is why the rounds below must take the inputs in ascending order.
            s[c] = GetSample(index * m_outputs + j);
        }
        // Input 0 first, halving the list until one value remains.
        for (int32_t i = 0, n = corners; i < m_inputs; ++i, n /= 2)
            for (int32_t h = 0; h < n / 2; ++h)
                s[h] = (1.0 - fraction[i]) * s[2 * h] + fraction[i] * s[2 * h + 1];
        // s[0] is now a weighted mean within 0..1; with Decode -1..1, 0.25 becomes -0.5.
        out[j] = FinishOutput(j, m_decode[j][0] + s[0] * (m_decode[j][1] - m_decode[j][0]));
    }
}
