/*
 * Copies a stream's decoded data into a vector in blocks, up to the limit or the first short read.
 * When Reset fails the answer is still true, with no bytes.
 */
#include "pdf/parser/PDFStreamBytes.h"

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLStream.h"

#include <algorithm>

bool PDFReadDecodedBytes(const CDPKObjectHandle& stream, size_t limit, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    if (stream.GetKind() != kOLKindStream + 1 || !stream.GetObject())
        return false;
    ICommonStream* data = static_cast<COLStream*>(stream.GetObject())->GetDecodedStream();
    if (!data)
        return false;
    if (data->Reset()) {
        constexpr size_t kBlock = 65536;
        while (bytes->size() < limit) {
            const size_t at = bytes->size();
            const size_t want = std::min(kBlock, limit - at);
            bytes->resize(at + want);
            int32_t count = 0;
            data->Read(bytes->data() + at, static_cast<int32_t>(want), &count);
            // Cuts the part of the block that was not filled: 100 bytes read at offset 65536 leave
            // a size of 65636.
            bytes->resize(at + static_cast<size_t>(count > 0 ? count : 0));
            if (count < static_cast<int32_t>(want))
                break;
        }
    }
    data->Close();
    data->Release();
    return true;
}
