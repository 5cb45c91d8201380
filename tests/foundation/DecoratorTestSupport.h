// What the decorator tests share: a memory stream over a buffer the test
// keeps, reading a stream to its end and writing one in uneven pieces.
#pragma once

#include <gtest/gtest.h>

#include "foundation/EosMemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace decoratortest {

using Bytes = std::vector<uint8_t>;

// A memory stream over a buffer the test keeps: the decorator owns the
// stream, the test looks at the bytes.
inline IEosStream* MemoryOver(Bytes& buffer, size_t length)
{
    return new CEosMemoryStream(buffer.data(), int64_t(buffer.size()), int64_t(length));
}

// Reads a stream to its end in chunks of the given size.
inline Bytes ReadAll(IEosStream* s, int64_t chunk)
{
    Bytes out;
    Bytes buf(static_cast<size_t>(chunk));
    for (;;) {
        int64_t got = -1;
        EXPECT_EQ(s->Read(buf.data(), chunk, &got), kEosOK);
        if (got <= 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
}

// Opens the stream for writing, writes data in pieces that grow from
// firstPiece (each next piece is piece * factor + add, so that block
// boundaries fall inside writes) and closes it.
inline void WriteAndClose(IEosStream* s, const Bytes& data, size_t firstPiece, size_t factor, size_t add)
{
    ASSERT_EQ(s->Open(kEosModeWrite), kEosOK);
    size_t at = 0, piece = firstPiece;
    while (at < data.size()) {
        const size_t n = std::min(piece, data.size() - at);
        ASSERT_EQ(s->Write(data.data() + at, int64_t(n)), kEosOK);
        at += n;
        piece = piece * factor + add;
    }
    ASSERT_EQ(s->Close(), kEosOK);
}

}  // namespace decoratortest
