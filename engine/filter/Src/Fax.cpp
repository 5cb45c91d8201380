// The CCITT fax filter: Group 3 one- and two-dimensional coding (ITU-T T.4)
// and Group 4 coding (ITU-T T.6), in both directions.
#include "filter/Header/Fax.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

const FaxParams kDefaultFaxParams = {0, 0, 0, 0, 1728, 0, 1, 0};

// One code: its length in bits and its value (the bits, right-aligned).
struct Code {
    uint8_t len;
    uint16_t bits;
};

// White run terminating codes, runs 0 to 63.
constexpr Code kWhiteTerm[64] = {
    {8, 0b00110101}, {6, 0b000111},   {4, 0b0111},     {4, 0b1000},     {4, 0b1011},     {4, 0b1100},
    {4, 0b1110},     {4, 0b1111},     {5, 0b10011},    {5, 0b10100},    {5, 0b00111},    {5, 0b01000},
    {6, 0b001000},   {6, 0b000011},   {6, 0b110100},   {6, 0b110101},   {6, 0b101010},   {6, 0b101011},
    {7, 0b0100111},  {7, 0b0001100},  {7, 0b0001000},  {7, 0b0010111},  {7, 0b0000011},  {7, 0b0000100},
    {7, 0b0101000},  {7, 0b0101011},  {7, 0b0010011},  {7, 0b0100100},  {7, 0b0011000},  {8, 0b00000010},
    {8, 0b00000011}, {8, 0b00011010}, {8, 0b00011011}, {8, 0b00010010}, {8, 0b00010011}, {8, 0b00010100},
    {8, 0b00010101}, {8, 0b00010110}, {8, 0b00010111}, {8, 0b00101000}, {8, 0b00101001}, {8, 0b00101010},
    {8, 0b00101011}, {8, 0b00101100}, {8, 0b00101101}, {8, 0b00000100}, {8, 0b00000101}, {8, 0b00001010},
    {8, 0b00001011}, {8, 0b01010010}, {8, 0b01010011}, {8, 0b01010100}, {8, 0b01010101}, {8, 0b00100100},
    {8, 0b00100101}, {8, 0b01011000}, {8, 0b01011001}, {8, 0b01011010}, {8, 0b01011011}, {8, 0b01001010},
    {8, 0b01001011}, {8, 0b00110010}, {8, 0b00110011}, {8, 0b00110100},
};

// White make-up codes, runs 64 to 1,728 in steps of 64.
constexpr Code kWhiteMakeUp[27] = {
    {5, 0b11011},     {5, 0b10010},     {6, 0b010111},    {7, 0b0110111},   {8, 0b00110110},
    {8, 0b00110111},  {8, 0b01100100},  {8, 0b01100101},  {8, 0b01101000},  {8, 0b01100111},
    {9, 0b011001100}, {9, 0b011001101}, {9, 0b011010010}, {9, 0b011010011}, {9, 0b011010100},
    {9, 0b011010101}, {9, 0b011010110}, {9, 0b011010111}, {9, 0b011011000}, {9, 0b011011001},
    {9, 0b011011010}, {9, 0b011011011}, {9, 0b010011000}, {9, 0b010011001}, {9, 0b010011010},
    {6, 0b011000},    {9, 0b010011011},
};

// Black run terminating codes, runs 0 to 63.
constexpr Code kBlackTerm[64] = {
    {10, 0b0000110111},   {3, 0b010},           {2, 0b11},            {2, 0b10},
    {3, 0b011},           {4, 0b0011},          {4, 0b0010},          {5, 0b00011},
    {6, 0b000101},        {6, 0b000100},        {7, 0b0000100},       {7, 0b0000101},
    {7, 0b0000111},       {8, 0b00000100},      {8, 0b00000111},      {9, 0b000011000},
    {10, 0b0000010111},   {10, 0b0000011000},   {10, 0b0000001000},   {11, 0b00001100111},
    {11, 0b00001101000},  {11, 0b00001101100},  {11, 0b00000110111},  {11, 0b00000101000},
    {11, 0b00000010111},  {11, 0b00000011000},  {12, 0b000011001010}, {12, 0b000011001011},
    {12, 0b000011001100}, {12, 0b000011001101}, {12, 0b000001101000}, {12, 0b000001101001},
    {12, 0b000001101010}, {12, 0b000001101011}, {12, 0b000011010010}, {12, 0b000011010011},
    {12, 0b000011010100}, {12, 0b000011010101}, {12, 0b000011010110}, {12, 0b000011010111},
    {12, 0b000001101100}, {12, 0b000001101101}, {12, 0b000011011010}, {12, 0b000011011011},
    {12, 0b000001010100}, {12, 0b000001010101}, {12, 0b000001010110}, {12, 0b000001010111},
    {12, 0b000001100100}, {12, 0b000001100101}, {12, 0b000001010010}, {12, 0b000001010011},
    {12, 0b000000100100}, {12, 0b000000110111}, {12, 0b000000111000}, {12, 0b000000100111},
    {12, 0b000000101000}, {12, 0b000001011000}, {12, 0b000001011001}, {12, 0b000000101011},
    {12, 0b000000101100}, {12, 0b000001011010}, {12, 0b000001100110}, {12, 0b000001100111},
};

// Black make-up codes, runs 64 to 1,728 in steps of 64.
constexpr Code kBlackMakeUp[27] = {
    {10, 0b0000001111},    {12, 0b000011001000},  {12, 0b000011001001},  {12, 0b000001011011},
    {12, 0b000000110011},  {12, 0b000000110100},  {12, 0b000000110101},  {13, 0b0000001101100},
    {13, 0b0000001101101}, {13, 0b0000001001010}, {13, 0b0000001001011}, {13, 0b0000001001100},
    {13, 0b0000001001101}, {13, 0b0000001110010}, {13, 0b0000001110011}, {13, 0b0000001110100},
    {13, 0b0000001110101}, {13, 0b0000001110110}, {13, 0b0000001110111}, {13, 0b0000001010010},
    {13, 0b0000001010011}, {13, 0b0000001010100}, {13, 0b0000001010101}, {13, 0b0000001011010},
    {13, 0b0000001011011}, {13, 0b0000001100100}, {13, 0b0000001100101},
};

// Make-up codes common to both colours, runs 1,792 to 2,560 in steps of 64.
constexpr Code kExtMakeUp[13] = {
    {11, 0b00000001000},  {11, 0b00000001100},  {11, 0b00000001101},  {12, 0b000000010010},
    {12, 0b000000010011}, {12, 0b000000010100}, {12, 0b000000010101}, {12, 0b000000010110},
    {12, 0b000000010111}, {12, 0b000000011100}, {12, 0b000000011101}, {12, 0b000000011110},
    {12, 0b000000011111},
};

constexpr uint32_t kEOL = 0x001;           // 000000000001
constexpr uint32_t kEOLBits = 12;
constexpr uint32_t kMaxRun = 2560;         // the longest make-up code

// Two-dimensional mode codes.
enum Mode : int8_t {
    kModeInvalid = 0,
    kModePass,
    kModeHorizontal,
    kModeV0,
    kModeVR1,
    kModeVR2,
    kModeVR3,
    kModeVL1,
    kModeVL2,
    kModeVL3,
};
constexpr Code kPassCode = {4, 0b0001};
constexpr Code kHorizontalCode = {3, 0b001};
// Vertical codes by offset a1 - b1 + 3.
constexpr Code kVerticalCodes[7] = {
    {7, 0b0000010}, {6, 0b000010}, {3, 0b010}, {1, 0b1}, {3, 0b011}, {6, 0b000011}, {7, 0b0000011},
};

// For each byte value, the number of leading bits equal to its top bit.
constexpr std::array<uint8_t, 256> MakeScanTable()
{
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        const int top = (value >> 7) & 1;
        int n = 0;
        while (n < 8 && ((value >> (7 - n)) & 1) == top)
            ++n;
        table[size_t(value)] = uint8_t(n);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kScanTable = MakeScanTable();

// Decoding tables, indexed by a fixed look-ahead: the run (or mode) and the
// code's length; a length of 0 marks bits that begin no code.
struct Entry {
    int16_t value;
    uint8_t len;
};
constexpr uint32_t kWhiteLook = 12;
constexpr uint32_t kBlackLook = 13;
constexpr uint32_t kModeLook = 7;

struct DecodeTables {
    Entry white[1u << kWhiteLook];
    Entry black[1u << kBlackLook];
    Entry mode[1u << kModeLook];
};

constexpr void AddCode(Entry* table, uint32_t look, const Code& code, int value)
{
    const uint32_t spare = look - code.len;
    const uint32_t first = uint32_t(code.bits) << spare;
    for (uint32_t i = 0; i < (1u << spare); ++i)
        table[first + i] = Entry{int16_t(value), code.len};
}

constexpr DecodeTables MakeTables()
{
    DecodeTables t{};
    for (int run = 0; run < 64; ++run) {
        AddCode(t.white, kWhiteLook, kWhiteTerm[run], run);
        AddCode(t.black, kBlackLook, kBlackTerm[run], run);
    }
    for (int i = 0; i < 27; ++i) {
        AddCode(t.white, kWhiteLook, kWhiteMakeUp[i], 64 * (i + 1));
        AddCode(t.black, kBlackLook, kBlackMakeUp[i], 64 * (i + 1));
    }
    for (int i = 0; i < 13; ++i) {
        AddCode(t.white, kWhiteLook, kExtMakeUp[i], 64 * (i + 28));
        AddCode(t.black, kBlackLook, kExtMakeUp[i], 64 * (i + 28));
    }
    AddCode(t.mode, kModeLook, kPassCode, kModePass);
    AddCode(t.mode, kModeLook, kHorizontalCode, kModeHorizontal);
    const Mode vertical[7] = {kModeVL3, kModeVL2, kModeVL1, kModeV0, kModeVR1, kModeVR2, kModeVR3};
    for (int i = 0; i < 7; ++i)
        AddCode(t.mode, kModeLook, kVerticalCodes[i], vertical[i]);
    return t;
}
constexpr DecodeTables kTables = MakeTables();

// Gives pixels [from, to) of a row the bit value of `fill` (0x00 or 0xFF):
// the partial bytes at either end through masks, the bytes between whole.
inline void FillBits(uint8_t* row, uint32_t from, uint32_t to, uint8_t fill)
{
    if (from >= to)
        return;
    uint32_t first = from >> 3;
    const uint32_t last = (to - 1) >> 3;
    const uint8_t head = uint8_t(0xFF >> (from & 7));
    const uint8_t tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    if (first == last) {
        const uint8_t mask = head & tail;
        row[first] = uint8_t((row[first] & ~mask) | (fill & mask));
        return;
    }
    row[first] = uint8_t((row[first] & ~head) | (fill & head));
    for (++first; first < last; ++first)
        row[first] = fill;
    row[last] = uint8_t((row[last] & ~tail) | (fill & tail));
}

}  // namespace

CFaxFilter::CFaxFilter() = default;

CFaxFilter::~CFaxFilter() = default;

int CFaxFilter::Flush()
{
    return FlushBits();
}

// ---------------------------------------------------------------------------
// Encoder

int CFaxFilter::SetEncodeParams(const void* params)
{
    m_encodeReady = false;
    if (m_ioBuffer == nullptr || m_write == nullptr)
        return -1;
    FaxParams p = kDefaultFaxParams;
    if (params != nullptr)
        std::memcpy(&p, params, sizeof p);
    if (p.columns < 1 || p.columns > kMaxColumns)
        return -1;

    m_k = p.k > 0 ? 1 : p.k;
    m_endOfLine = p.endOfLine == 1;
    m_byteAlign = p.encodedByteAlign == 1;
    m_columns = p.columns;
    m_endOfBlock = p.endOfBlock != 0;
    m_blackIs1 = p.blackIs1 != 0;
    m_rowLength = (uint32_t(m_columns) + 7) / 8;

    m_rowCopy.reset(new (std::nothrow) uint8_t[m_rowLength]);
    if (!m_rowCopy)
        return -1;
    m_encRef.reset();
    m_encCur.reset();
    if (m_k < 0) {
        // Room for a changing element at every pixel, the row end and the
        // run of Columns entries that closes each list.
        const size_t entries = size_t(m_columns) + 10;
        m_encRef.reset(new (std::nothrow) int32_t[entries]);
        m_encCur.reset(new (std::nothrow) int32_t[entries]);
        if (!m_encRef || !m_encCur)
            return -1;
        // The first row is coded against an all-white row.
        std::fill(m_encRef.get(), m_encRef.get() + entries, m_columns);
    }

    m_ioPos = m_ioBuffer;
    m_ioEnd = m_ioBuffer + kIOBufferSize;
    ResetBits();
    if (!MakeBlockBuffer(m_rowLength))
        return -1;
    m_encodeReady = true;
    return int(m_rowLength);
}

int CFaxFilter::WriteEOL()
{
    if (!m_byteAlign)
        return WriteBit(kEOL, kEOLBits);
    // Extra leading 0 bits so that the EOL ends on a byte boundary.
    const uint32_t used = uint32_t(32 - m_freeBits) % 8;
    const uint32_t extra = (12 - used) % 8;
    return WriteBit(kEOL, int(kEOLBits + extra));
}

int CFaxFilter::WriteRun(uint32_t run, int black)
{
    const Code* term = black ? kBlackTerm : kWhiteTerm;
    const Code* makeUp = black ? kBlackMakeUp : kWhiteMakeUp;
    while (run >= kMaxRun) {
        if (WriteBit(kExtMakeUp[12].bits, kExtMakeUp[12].len) < 0)
            return -1;
        run -= kMaxRun;
    }
    if (run >= 64) {
        const uint32_t units = run / 64;
        const Code& code = units <= 27 ? makeUp[units - 1] : kExtMakeUp[units - 28];
        if (WriteBit(code.bits, code.len) < 0)
            return -1;
        run -= units * 64;
    }
    return WriteBit(term[run].bits, term[run].len);
}

uint32_t CFaxFilter::MeasureRun(int black, uint32_t limit)
{
    const uint8_t whole = black ? 0xFF : 0x00;
    uint32_t run = 0;
    while (run < limit) {
        if (m_dwSrcBits == 0) {
            const uint8_t byte = *m_pSrc++;
            // Whole bytes of the run's colour are crossed 8 pixels at a time.
            if (byte == whole && limit - run >= 8) {
                run += 8;
                continue;
            }
            m_dwSrcCurrent = byte;
            m_dwSrcBits = 8;
        }
        if (int((m_dwSrcCurrent >> 7) & 1) != black)
            break;
        uint32_t n = std::min<uint32_t>(kScanTable[m_dwSrcCurrent & 0xFF], m_dwSrcBits);
        n = std::min(n, limit - run);
        m_dwSrcCurrent = (m_dwSrcCurrent << n) & 0xFF;
        m_dwSrcBits -= n;
        run += n;
    }
    return run;
}

int CFaxFilter::EncodeRow1D()
{
    const uint32_t columns = uint32_t(m_columns);
    uint32_t pos = 0;
    int black = 0;
    while (pos < columns) {
        const uint32_t run = MeasureRun(black, columns - pos);
        if (WriteRun(run, black) < 0)
            return -1;
        pos += run;
        black ^= 1;
    }
    return 0;
}

int CFaxFilter::EncodeRow2D()
{
    const int32_t columns = m_columns;
    int32_t* cur = m_encCur.get();
    const int32_t* ref = m_encRef.get();

    // The row's changing elements: the end of each run, white first.
    uint32_t n = 0;
    {
        uint32_t pos = 0;
        int black = 0;
        while (pos < uint32_t(columns)) {
            pos += MeasureRun(black, uint32_t(columns) - pos);
            cur[n++] = int32_t(pos);
            black ^= 1;
        }
        std::fill(cur + n, cur + n + 8, columns);
    }

    int32_t a0 = -1;  // before the first pixel
    int colour = 0;   // of a0: 0 white, 1 black
    uint32_t ia = 0;  // first element of the coding row right of a0
    uint32_t ib = 0;  // first element of the reference row right of a0
    while (a0 < columns) {
        while (cur[ia] <= a0)
            ++ia;
        const int32_t a1 = cur[ia];
        while (ref[ib] <= a0)
            ++ib;
        // b1 changes to the colour opposite a0's: even entries turn black.
        const uint32_t jb = (ib & 1) == uint32_t(colour) ? ib : ib + 1;
        const int32_t b1 = ref[jb];
        const int32_t b2 = ref[jb + 1];

        if (b2 < a1) {
            if (WriteBit(kPassCode.bits, kPassCode.len) < 0)
                return -1;
            a0 = b2;
            continue;
        }
        const int32_t d = a1 - b1;
        if (d >= -3 && d <= 3) {
            const Code& code = kVerticalCodes[d + 3];
            if (WriteBit(code.bits, code.len) < 0)
                return -1;
            a0 = a1;
            colour ^= 1;
            continue;
        }
        const int32_t a2 = cur[ia + 1];
        if (WriteBit(kHorizontalCode.bits, kHorizontalCode.len) < 0 ||
            WriteRun(uint32_t(a1 - std::max(a0, 0)), colour) < 0 ||
            WriteRun(uint32_t(a2 - a1), colour ^ 1) < 0)
            return -1;
        a0 = a2;
    }
    // The coded row is the next row's reference.
    std::swap(m_encRef, m_encCur);
    return 0;
}

int CFaxFilter::EncodeRow(const uint8_t* row)
{
    // Inside the encoder 1 is black.
    if (m_blackIs1) {
        std::memcpy(m_rowCopy.get(), row, m_rowLength);
    } else {
        for (uint32_t i = 0; i < m_rowLength; ++i)
            m_rowCopy[i] = uint8_t(~row[i]);
    }
    m_pSrc = m_rowCopy.get();
    m_dwSrcCurrent = 0;
    m_dwSrcBits = 0;

    if (m_endOfLine) {
        if (WriteEOL() < 0)
            return -1;
    } else if (m_byteAlign) {
        PadToByte();
    }
    if (m_k > 0) {
        // The tag of a one-dimensionally coded row.
        if (WriteBit(1, 1) < 0)
            return -1;
    }
    return m_k < 0 ? EncodeRow2D() : EncodeRow1D();
}

int CFaxFilter::EncodeBlock(const uint8_t* data, int32_t length)
{
    if (!m_encodeReady)
        return -1;
    if (length <= 0)
        return 0;
    if (data == nullptr)
        return -1;
    if (uint32_t(length) % m_rowLength != 0)
        return -2;
    for (uint32_t offset = 0; offset < uint32_t(length); offset += m_rowLength) {
        if (EncodeRow(data + offset) < 0)
            return -1;
    }
    return length;
}

int CFaxFilter::EncodeEOD_W()
{
    if (!m_encodeReady)
        return -1;
    m_encodeReady = false;
    int rc = 0;
    if (m_endOfBlock) {
        // An EOL as at a row start, then the rest of the end code: six
        // EOL-plus-tag codes (K > 0), two EOLs (K < 0) or six EOLs (K = 0).
        rc = WriteEOL();
        if (m_k > 0) {
            if (rc == 0)
                rc = WriteBit(1, 1);
            for (int i = 0; i < 5 && rc == 0; ++i)
                rc = WriteBit((kEOL << 1) | 1, kEOLBits + 1);
        } else if (m_k < 0) {
            if (rc == 0)
                rc = WriteBit(kEOL, kEOLBits);
        } else {
            for (int i = 0; i < 5 && rc == 0; ++i)
                rc = WriteBit(kEOL, kEOLBits);
        }
    }
    m_encRef.reset();
    m_encCur.reset();
    if (rc < 0)
        return -1;
    PadToByte();
    return FlushBits() == 0 ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Decoder

int CFaxFilter::SetDecodeParams(const void* params)
{
    m_decodeReady = false;
    if (m_ioBuffer == nullptr || m_read == nullptr)
        return -1;
    FaxParams p = kDefaultFaxParams;
    if (params != nullptr)
        std::memcpy(&p, params, sizeof p);
    const int32_t columns = p.columns < 1 ? 1 : p.columns;
    if (columns > kMaxColumns)
        return -1;

    m_k = p.k;
    m_endOfLine = p.endOfLine != 0;
    m_byteAlign = p.encodedByteAlign != 0;
    m_columns = columns;
    m_endOfBlock = p.endOfBlock != 0;
    m_blackIs1 = p.blackIs1 != 0;
    m_rowLength = (uint32_t(columns) + 7) / 8;

    // A sound row has at most Columns + 2 entries (the start, one per pixel,
    // the end); damaged rows are cut at the capacity. The reference row also
    // takes the closing Columns entries.
    m_lineCapacity = uint32_t(columns) + 8;
    m_readBuffer.reset(new (std::nothrow) uint8_t[kReadBufferSize]);
    m_codingLine.reset(new (std::nothrow) int32_t[m_lineCapacity + 1]);
    m_refLine.reset(new (std::nothrow) int32_t[m_lineCapacity + 4]);
    m_rowBytes.reset(new (std::nothrow) uint8_t[m_rowLength]);
    if (!m_readBuffer || !m_codingLine || !m_refLine || !m_rowBytes)
        return -1;

    m_readFill = m_readPos = 0;
    m_sourceDone = false;
    m_bitBuffer = 0;
    m_bitCount = 0;
    // The row before the first is all white.
    m_codingLine[0] = 0;
    m_codingLine[1] = columns;
    m_a0 = 1;
    m_rowPos = m_rowLength;
    m_nextLine2D = m_k < 0;
    m_rowError = false;
    m_rowCount = 0;
    m_sawEOL = false;
    m_eof = false;
    m_failed = false;

    if (!MakeBlockBuffer(m_rowLength, 256))
        return -1;
    m_dwBlockFill = 0;
    m_moreData = 1;
    m_decodeReady = true;
    return int(m_rowLength);
}

bool CFaxFilter::NextSourceByte(uint8_t* byte)
{
    if (m_readPos >= m_readFill) {
        if (m_sourceDone)
            return false;
        uint32_t count = 0;
        if (m_read(m_opaque, m_readBuffer.get(), kReadBufferSize, &count) == -1) {
            m_failed = true;
            m_sourceDone = true;
            return false;
        }
        if (count == 0) {
            m_sourceDone = true;
            return false;
        }
        m_readFill = std::min(count, kReadBufferSize);
        m_readPos = 0;
    }
    *byte = m_readBuffer[m_readPos++];
    return true;
}

void CFaxFilter::RefillBits(uint32_t n)
{
    // Whole bytes already read from the source go in while they fit; the
    // source is asked for more only when they do not make up n bits.
    while (m_bitCount <= 56 && m_readPos < m_readFill) {
        m_bitBuffer = (m_bitBuffer << 8) | m_readBuffer[m_readPos++];
        m_bitCount += 8;
    }
    uint8_t byte = 0;
    while (m_bitCount < n && NextSourceByte(&byte)) {
        m_bitBuffer = (m_bitBuffer << 8) | byte;
        m_bitCount += 8;
    }
}

inline uint64_t CFaxFilter::LookBits(uint32_t n)
{
    if (m_bitCount < n)
        RefillBits(n);
    const uint64_t mask = (uint64_t(1) << n) - 1;
    if (m_bitCount >= n)
        return (m_bitBuffer >> (m_bitCount - n)) & mask;
    // Past the end of the source: 0 bits.
    return (m_bitBuffer << (n - m_bitCount)) & mask;
}

inline bool CFaxFilter::EatBits(uint32_t n)
{
    if (m_bitCount < n) {
        RefillBits(n);
        if (m_bitCount < n)
            return false;
    }
    // Bits above the count are left in the buffer: LookBits masks them off.
    m_bitCount -= n;
    return true;
}

bool CFaxFilter::SkipZerosAndEOL()
{
    while (LookBits(kEOLBits) == 0) {
        if (!EatBits(1))
            return false;
    }
    if (LookBits(kEOLBits) == kEOL) {
        EatBits(kEOLBits);
        m_sawEOL = true;
    }
    return true;
}

bool CFaxFilter::EOLAhead(bool requireSecond)
{
    constexpr uint32_t kWindow = 48;
    const uint64_t bits = LookBits(kWindow);
    uint32_t zeros = 0;
    while (zeros < kWindow && ((bits >> (kWindow - 1 - zeros)) & 1) == 0)
        ++zeros;
    if (zeros < kEOLBits - 1 || zeros >= kWindow)
        return false;
    if (!requireSecond)
        return true;
    // In a stream that has shown no EOL so far, an EOL comes only in the
    // end-of-block code, so a second EOL (or the end of the data) must follow
    // it. This tells an EOL that ends on a byte boundary apart from fill bits
    // before a row that starts with a long white run (7 leading 0 bits).
    const uint32_t after = zeros + 1 + (m_k > 0 ? 1 : 0);
    if (after + 11 > kWindow)
        return false;
    if (((bits >> (kWindow - after - 11)) & 0x7FF) != 0)
        return false;
    // The 0 bits that stand for the data past its end are no second EOL by
    // themselves: the data ends after an EOL of the end-of-block code only
    // when that EOL ends on a byte boundary. Seven fill bits and a last row
    // coded 0000100 (23 white pixels) also make eleven 0 bits and a 1, which
    // end inside a byte.
    if (m_bitCount < after + 11)
        return (m_bitCount - (zeros + 1)) % 8 == 0;
    return true;
}

bool CFaxFilter::ReadRun(int black, int32_t* run)
{
    const Entry* table = black ? kTables.black : kTables.white;
    const uint32_t look = black ? kBlackLook : kWhiteLook;
    // Runs past the row end are all alike; the cap keeps the sum in range.
    const int32_t cap = m_columns + 1;
    int32_t total = 0;
    for (;;) {
        const Entry& e = table[LookBits(look)];
        int32_t value = 0;
        if (e.len == 0) {
            // Not a code: one bit is dropped and counts as a run of 1.
            if (!EatBits(1))
                return false;
            value = 1;
        } else {
            if (!EatBits(e.len))
                return false;
            value = e.value;
        }
        total = std::min(total + value, cap);
        if (value < 64)
            break;
    }
    *run = total;
    return true;
}

bool CFaxFilter::DecodeRow1D()
{
    int32_t* line = m_codingLine.get();
    const int32_t columns = m_columns;
    uint32_t a0 = 0;
    int32_t cur = 0;
    line[0] = 0;
    while (cur < columns) {
        if (a0 + 1 >= m_lineCapacity) {
            m_rowError = true;
            break;
        }
        int32_t run = 0;
        if (!ReadRun(int(a0 & 1), &run))
            return false;
        cur = std::min(cur + run, columns + 1);
        line[++a0] = cur;
    }
    m_a0 = a0;
    return true;
}

bool CFaxFilter::DecodeRow2D()
{
    int32_t* line = m_codingLine.get();
    int32_t* ref = m_refLine.get();
    const int32_t columns = m_columns;

    // The previous row becomes the reference, closed by Columns entries.
    // Entries before the close are below Columns, so every index moved
    // below stays within the close.
    uint32_t n = 0;
    while (n <= m_a0 && line[n] < columns) {
        ref[n] = std::max(line[n], 0);
        ++n;
    }
    const uint32_t refEnd = n + 3;
    for (uint32_t i = n; i <= refEnd; ++i)
        ref[i] = columns;

    auto advanceB1 = [&](uint32_t b1, int32_t pos) {
        while (b1 + 2 <= refEnd && ref[b1] <= pos && ref[b1] < columns)
            b1 += 2;
        return b1;
    };

    uint32_t b1 = 1;
    uint32_t a0 = 0;
    int32_t cur = 0;
    line[0] = 0;
    while (line[a0] < columns) {
        const Entry& e = kTables.mode[LookBits(kModeLook)];
        if (e.len == 0) {
            // Not a mode code: the data ends here.
            m_eof = true;
            return false;
        }
        if (!EatBits(e.len))
            return false;
        const int mode = e.value;

        if (mode == kModePass) {
            if (ref[b1] < columns) {
                cur = ref[b1 + 1];
                b1 += 2;
            }
            continue;
        }

        if (mode == kModeHorizontal) {
            int32_t first = 0;
            int32_t second = 0;
            const int black = int(a0 & 1);
            if (!ReadRun(black, &first) || !ReadRun(black ^ 1, &second))
                return false;
            if (first > 0 || second > 0) {
                if (a0 + 2 >= m_lineCapacity) {
                    m_rowError = true;
                    break;
                }
                line[a0 + 1] = std::min(cur + first, columns + 1);
                line[a0 + 2] = std::min(line[a0 + 1] + second, columns + 1);
                a0 += 2;
                cur = line[a0];
                b1 = advanceB1(b1, cur);
            }
            continue;
        }

        // Vertical modes: the reference's b1 plus an offset of -3 to +3.
        static constexpr int kOffsets[] = {0, 0, 0, 0, 1, 2, 3, -1, -2, -3};
        const int d = kOffsets[mode];
        int32_t pos = ref[b1] + d;
        if (d < 0 && a0 != 0 && pos <= cur)
            continue;  // a leftward code that would not move right: ignored
        pos = std::max(pos, 0);
        if (a0 + 1 >= m_lineCapacity) {
            m_rowError = true;
            break;
        }
        line[++a0] = pos;
        cur = pos;
        if (d >= 0) {
            if (ref[b1] < columns)
                ++b1;
        } else if (b1 > 0) {
            --b1;
        }
        b1 = advanceB1(b1, pos);
    }
    m_a0 = a0;
    return true;
}

bool CFaxFilter::DecodeRow(uint8_t* row)
{
    if (m_rowCount == 0) {
        // Zero bits and an EOL before the first row, then its tag.
        if (!SkipZerosAndEOL())
            return false;
        if (m_k > 0) {
            const uint64_t tag = LookBits(1);
            if (!EatBits(1))
                return false;
            m_nextLine2D = tag == 0;
        }
        // A second EOL right away: the end-of-block code of data without rows.
        if (m_endOfBlock && m_sawEOL && LookBits(kEOLBits) == kEOL)
            return false;
    }
    m_rowError = false;
    const bool ok = m_nextLine2D ? DecodeRow2D() : DecodeRow1D();
    if (!ok)
        return false;  // a row cut off by the end of the data is dropped
    FinishRow();
    RenderRow(row);
    ++m_rowCount;
    return true;
}

void CFaxFilter::FinishRow()
{
    int32_t* line = m_codingLine.get();
    const int32_t columns = m_columns;

    // A row that does not end exactly at Columns: elements beyond it are
    // dropped and the row is closed at Columns.
    if (line[m_a0] != columns) {
        m_rowError = true;
        while (m_a0 > 0 && line[m_a0] > columns)
            --m_a0;
        if (line[m_a0] != columns)
            line[++m_a0] = columns;  // the capacity keeps one spare entry
    }

    bool gotEOL = false;
    if (m_byteAlign) {
        // Rows start on a byte boundary: either right after an EOL that ends
        // on one (zero fill before the EOL), or after fill bits that follow
        // the row.
        if (EOLAhead(!m_endOfLine && !m_sawEOL)) {
            while (LookBits(kEOLBits) == 0)
                EatBits(1);
            EatBits(kEOLBits);
            gotEOL = true;
        } else if (m_bitCount % 8 != 0) {
            EatBits(m_bitCount % 8);
        }
    }
    if (!gotEOL) {
        while (LookBits(kEOLBits) == 0) {
            if (!EatBits(1)) {
                m_eof = true;
                return;
            }
        }
        if (LookBits(kEOLBits) == kEOL) {
            EatBits(kEOLBits);
            gotEOL = true;
        }
    }
    // Only EOLs between rows count: the first EOL of the end-of-block code
    // is found here too, but the data ends right after it.
    if (gotEOL && !(m_endOfBlock && LookBits(kEOLBits) == kEOL))
        m_sawEOL = true;

    if (m_k > 0) {
        const uint64_t tag = LookBits(1);
        if (!EatBits(1)) {
            m_eof = true;
            return;
        }
        m_nextLine2D = tag == 0;
    }

    if (m_endOfBlock && gotEOL) {
        if (LookBits(kEOLBits) == kEOL) {
            // The end of the block: the rest of its EOLs are taken unchecked.
            EatBits(kEOLBits);
            if (m_k > 0)
                EatBits(1);
            if (m_k >= 0) {
                for (int i = 0; i < 4; ++i) {
                    EatBits(kEOLBits);
                    if (m_k > 0)
                        EatBits(1);
                }
            }
            m_eof = true;
        }
    } else if (m_rowError && m_endOfLine && !gotEOL) {
        // Resynchronise on the next EOL.
        while (LookBits(kEOLBits) != kEOL) {
            if (!EatBits(1)) {
                m_eof = true;
                return;
            }
        }
        EatBits(kEOLBits);
        if (m_k > 0) {
            const uint64_t tag = LookBits(1);
            if (!EatBits(1)) {
                m_eof = true;
                return;
            }
            m_nextLine2D = tag == 0;
        }
    }
}

void CFaxFilter::RenderRow(uint8_t* row)
{
    const uint32_t columns = uint32_t(m_columns);
    // The row starts white; black goes over the black runs, over any part
    // the changing elements leave uncovered and over the bits after the last
    // pixel. Black is 0 bits, or 1 bits with BlackIs1.
    const uint8_t black = m_blackIs1 ? 0xFF : 0x00;
    std::memset(row, ~black & 0xFF, m_rowLength);
    uint32_t pos = 0;
    const int32_t* line = m_codingLine.get();
    for (uint32_t i = 1; i <= m_a0 && pos < columns; ++i) {
        const uint32_t end = uint32_t(std::clamp<int32_t>(line[i], int32_t(pos), int32_t(columns)));
        if ((i & 1) == 0)
            FillBits(row, pos, end, black);
        pos = end;
    }
    FillBits(row, pos, m_rowLength * 8, black);
}

int CFaxFilter::DecodeNextByte()
{
    if (m_rowPos >= m_rowLength) {
        if (m_eof || !m_decodeReady)
            return -1;
        if (!DecodeRow(m_rowBytes.get())) {
            m_eof = true;
            return -1;
        }
        m_rowPos = 0;
    }
    return m_rowBytes[m_rowPos++];
}

int CFaxFilter::ReadByte()
{
    if (m_decodeReady && m_rowPos < m_rowLength)
        return m_rowBytes[m_rowPos++];
    return DecodeNextByte();
}

int CFaxFilter::DecodeBlock(uint8_t* buffer, uint32_t* length)
{
    if (length == nullptr || !m_decodeReady)
        return -1;
    if (*length > 0 && buffer == nullptr)
        return -1;
    const uint32_t room = *length;
    uint32_t n = 0;
    while (n < room) {
        if (m_rowPos < m_rowLength) {
            const uint32_t take = std::min(room - n, m_rowLength - m_rowPos);
            std::memcpy(buffer + n, m_rowBytes.get() + m_rowPos, take);
            m_rowPos += take;
            n += take;
            continue;
        }
        // A row that fits goes straight to the buffer, handed out whole;
        // one that does not is kept to be handed out in part.
        const bool fits = room - n >= m_rowLength;
        if (m_eof || !DecodeRow(fits ? buffer + n : m_rowBytes.get())) {
            m_eof = true;
            *length = n;
            return m_failed ? -1 : 0;
        }
        if (fits)
            n += m_rowLength;
        else
            m_rowPos = 0;
    }
    return int(m_rowLength);
}
