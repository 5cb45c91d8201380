// The decoded bytes of a stream object, read up to a limit: for the readers
// that take a stream's data whole (metadata packets, mesh vertices) and
// must not let a small file make them read or hold more than they can use.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The first limit bytes of the stream's decoded data (fewer when it ends
// sooner or stops decoding); false, with no bytes, when the handle is no
// stream or its data cannot be reached.
bool PDFReadDecodedBytes(const CDPKObjectHandle& stream, size_t limit, std::vector<uint8_t>* bytes);
