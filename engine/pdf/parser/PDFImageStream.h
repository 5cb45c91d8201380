// CPDFImageStream, the lines of an image's decoded data as samples of one
// byte each, for the image objects of the content layer: 1-, 2- and 4-bit
// samples are unpacked most significant bits first, 8-bit samples pass and
// 16-bit samples keep their high byte. Sample values are not scaled.
#pragma once

#include "pdf/parser/CommonStream.h"

#include <cstdint>
#include <vector>

class CPDFImageStream {
public:
    // A line of more samples than this is not read.
    static constexpr int64_t kMaxLineSize = int64_t{1} << 28;

    // The source is not counted: the caller keeps it alive. Sizes that are
    // not positive, a depth other than 1, 2, 4, 8 and 16 or a line above
    // kMaxLineSize samples leave the stream unable to read.
    CPDFImageStream(ICommonStream* source, int32_t width, int32_t components, int32_t bitsPerComponent);
    virtual ~CPDFImageStream();
    CPDFImageStream(const CPDFImageStream&) = delete;
    CPDFImageStream& operator=(const CPDFImageStream&) = delete;

    // Reads and unpacks the next line; samples past the end of the data are
    // 0. 1 on success, 0 when the stream cannot read.
    int32_t ReadLine();
    // The next line: min(line size, size) bytes of it are copied to the
    // destination. 0 for no destination or when the line cannot be read.
    int32_t GetPixels(uint8_t* destination, int32_t size);
    // Copies the next packed line ((bits x samples + 7) / 8 bytes) of the
    // source unchanged; bytes past the end of the data are 0. 1, or 0 for no
    // destination or when the stream cannot read.
    int32_t ReadPackedLine(uint8_t* destination);

    // Samples per line, and the line size (rounded up to a multiple of 8
    // for 1-bit samples).
    int32_t GetSamplesPerLine() const { return m_samplesPerLine; }
    int32_t GetLineSize() const { return m_lineSize; }
    int32_t GetPackedLineSize() const { return m_packedSize; }
    const uint8_t* GetLine() const { return m_line.data(); }

private:
    // Reads the packed line into m_packed, zero-filled past the data.
    bool ReadPacked();

    ICommonStream* m_source;
    int32_t m_bitsPerComponent;
    int32_t m_samplesPerLine = 0;
    int32_t m_lineSize = 0;
    int32_t m_packedSize = 0;
    std::vector<uint8_t> m_line;
    std::vector<uint8_t> m_packed;
    int32_t m_position = 0;
    bool m_valid = false;
};
