// The stream filter library: encoders and decoders of the standard stream
// filters behind two interfaces, made by a numeric filter type code. Bytes
// enter and leave only through the caller's callbacks.
#pragma once

#include <cstdint>

// Stores in *count the bytes placed in the buffer (0: the source is
// exhausted). Returns -1 on a read failure, 0 when nothing follows what this
// call delivered, any other value when more may follow.
typedef int32_t (*FilterReadProc)(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count);
// Stores in *written the bytes taken.
typedef int32_t (*FilterWriteProc)(void* opaque, const uint8_t* data, uint32_t size, uint32_t* written);

// Filter type codes: encoders are even, the matching decoder the next odd
// code; DCT, JBIG2 and JPEG 2000 have decoders only.
enum : int {
    kFilterDCT = 1,
    kFilterFaxEncode = 2,
    kFilterFaxDecode = 3,
    kFilterFlateEncode = 4,
    kFilterFlateDecode = 5,
    kFilterLZWEncode = 6,
    kFilterLZWDecode = 7,
    kFilterRunEncode = 8,
    kFilterRunDecode = 9,
    kFilterA85Encode = 10,
    kFilterA85Decode = 11,
    kFilterHexEncode = 12,
    kFilterHexDecode = 13,
    kFilterJBIG2Decode = 15,
    kFilterJPXDecode = 20,
    kFilterDCTByteReads = 101,  // DCT reading its source one byte per read
};

class CEncoder {
public:
    virtual ~CEncoder() = default;
    // Stores the opaque pointer and callback and returns 1; 0 when either is null.
    virtual int Init(void* opaque, FilterWriteProc write) = 0;
    // The filter's parameter record, or null for its defaults. -1 on failure,
    // otherwise 0 or a size given by the filter.
    virtual int SetParams(const void* params) = 0;
    virtual int Encode(const uint8_t* data, int32_t length) = 0;
    virtual int Flush() = 0;
    // Encodes what is held back, writes the end-of-data mark and the rest.
    virtual int Encode_EOD() = 0;
};

class CDecoder {
public:
    virtual ~CDecoder() = default;
    virtual int Init(void* opaque, FilterReadProc read) = 0;
    virtual int SetParams(const void* params) = 0;
    // *length is the destination's capacity on entry and the bytes delivered
    // on return. -1 on failure, 0 when these are the last bytes, any other
    // value while more may follow.
    virtual int Decode(uint8_t* destination, uint32_t* length) = 0;
};

// Null for a code the factory does not know.
CEncoder* CreateEncoder(int type);
CDecoder* CreateDecoder(int type);
// Destroy the filter the pointer holds, if any, and clear the pointer.
void DestroyEncoder(CEncoder** encoder);
int DestroyDecoder(CDecoder** decoder);
