// The document information read from the catalogue's XMP metadata stream,
// for files whose trailer has no Info dictionary. Each field is the first
// occurrence of its "pdf:" property in the packet, as an element
// (<pdf:Title>...</pdf:Title>) or an attribute (pdf:Title='...'); values
// are UTF-8 with the five predefined XML entities and numeric character
// references. The packet is read up to kDLXmpMaxBytes of decoded data and
// used as it is (its Length is the encoded length, so nothing is compared
// with it).
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstddef>
#include <string_view>

struct CPDFDocInfo;

inline constexpr size_t kDLXmpMaxBytes = size_t(4) << 20;

// Fills the record's eight fields from the packet's bytes (absent where the
// packet has no value); true when at least one was found.
bool DLParseXmpInfo(std::string_view packet, CPDFDocInfo* info);
// The catalogue's Metadata stream decoded and parsed: false (the record
// untouched) when there is no such stream or nothing was found in it.
bool DLReadXmpMetadata(const CDPKObjectHandle& catalog, CPDFDocInfo* info);
