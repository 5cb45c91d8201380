// The byte layout of an XDA package: result codes, the package header, the
// per-entry version record, the encoding-code list element, the exact
// read/write helpers and the entry-name normaliser.
//
// All integers in a package are unsigned little-endian. A package has one
// offset width W (2, 4 or 8 bytes) that applies to every file offset and
// stored data size; the fixed 4-byte fields stay 4 bytes wide.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/UnicodeString.h"

class IEosStream;

// ---- Result codes of the package container ----------------------------------
enum : int {
    kXDANoStream = 6,             // a needed stream could not be made
    kXDANoObject = 8,             // a needed object is missing or could not be made
    kXDABadMagic = 5000,          // package header does not start with "@XDA"
    kXDABadVersion = 5001,        // version other than 1.0 or 1.1
    kXDABadHeader = 5002,         // reserved byte, width or first-block offset
    kXDAHeaderShort = 5003,       // the header cannot be read completely
    kXDAHeaderWrite = 5004,
    kXDAHeaderUpdate = 5005,
    kXDABadBlockSetup = 5010,     // block without container, bad width or version
    kXDABlockHeader = 5021,
    kXDADigest = 5022,            // digest or check byte does not match
    kXDANameTable = 5023,
    kXDAEntryTable = 5024,
    kXDAEntryUnreadable = 5025,   // stored data of an entry cannot be read
    kXDAChainShort = 5026,        // chain ends before the announced block count
    kXDABlockPatch = 5032,
    kXDANameTableWrite = 5033,
    kXDAEntryTableWrite = 5034,
    kXDADataWrite = 5035,
    kXDABadName = 5050,           // entry name cannot be normalised
    kXDANodeAdd = 5051,
    kXDANodeRemove = 5052,
    kXDANoEntry = 5054,
    kXDANoFolder = 5060,          // work or resource folder missing, bad create arguments
    kXDACollect = 5061,
    kXDASchemaEmbed = 5062,
    kXDANoPackageStream = 5063,
    kXDARecordMissing = 5064,
    kXDAWorkStream = 5065,
    kXDAFileStream = 5066,
    kXDANoSchema = 5068,
    kXDABadArgument = 5070,
    kXDAWrapStream = 5071,
    kXDAReadOnly = 5072,
};

// Encoding codes of an entry's chain.
enum : int {
    kXDACodeStored = 0,      // in a decode request: deliver the stored bytes
    kXDACodeBinaryXML = 1,
    kXDACodeDeflate = 2,
    kXDACodeAES = 128,
    kXDACodeEnd = 255,       // ends a code list; in a request: decode fully
};

// Entry-table kinds.
enum : int {
    kXDAKindNone = 0,
    kXDAKindAdd = 1,
    kXDAKindAppend = 2,
    kXDAKindReplace = 3,
    kXDAKindRemove = 4,
    kXDAKindEnd = 15,
};

enum : int {
    kXDAVersion10 = 0x100,
    kXDAVersion11 = 0x101,
    kXDAMaxStoredCodes = 7,  // codes of one entry record, the end mark not counted
    kXDACodeSlots = 8,
    // An entry's header at its widest: check byte, an 8-byte size, codes.
    kXDAEntryHeadBytes = 1 + 8 + kXDACodeSlots,
    kXDAMaxNameLength = 1024,
};

// The key record a caller hands with code 128; passed unchanged to the
// encrypted stream.
struct __XDA_KEYRECORD {
    const uint8_t* key;
    int64_t keyLength;
    const wchar_t* algorithm;  // "AES-128-CTR"
};

// One element of a code list handed to the container, or a decode request.
struct __XDA_ECSITEM {
    uint8_t code;
    const __XDA_KEYRECORD* key;  // for code 128
};

// ---- Exact reads and writes ---------------------------------------------------

// Reads exactly n bytes (1 <= n <= capacity) to the start of destination.
// 5 no stream, 10040150 bad n, 10040151 the stream failed with 1,
// 10040152 fewer than n bytes.
int ReadExact(IEosStream* stream, void* destination, int64_t capacity, int64_t n);
// Writes the first n bytes of source. 10040160 bad n, 5 no stream,
// 10040162 the stream failed with 1.
int WriteExact(IEosStream* stream, const void* source, int64_t capacity, int64_t n);

// Whether width is one of the package offset widths 2, 4 and 8.
bool IsValidXDAWidth(int width);
// The width-byte little-endian value at p (width 1 to 8), zero-extended.
int64_t XDAValueAt(const uint8_t* p, int width);
// Whether value is not negative and fits in width bytes (width 1 to 8).
bool XDAValueFits(int64_t value, int width);

// Reads a width-byte little-endian value (width 1 to 8) into *value,
// zero-extended. 0, or ReadExact's code.
int ReadXDAValue(IEosStream* stream, int width, int64_t* value);
// Writes value as width bytes; 1 when it is negative or does not fit.
int WriteXDAValue(IEosStream* stream, int width, int64_t value);

// ---- Entry names ----------------------------------------------------------------

// Turns a caller's path into the normalised form "/a/b/c": base is put in
// front of a relative path, backslashes become "/", empty and "." segments go,
// ".." removes the segment before it. 0, 5050 for an empty, too long or
// forbidden path, 10040240 for a ".." with no segment before it.
int NormalizeEntryPath(std::wstring& out, const wchar_t* path, const wchar_t* base);
int NormalizeEntryPath(CUnicodeString& out, const wchar_t* path, const wchar_t* base);

// Strict UTF-8 conversions of entry names: false for text that is not
// well-formed (overlong forms, surrogates, values above U+10FFFF).
bool XDADecodeUTF8(const char* bytes, size_t length, std::wstring& out);
bool XDAEncodeUTF8(const std::wstring& text, std::string& out);

// ---- Package header ---------------------------------------------------------------

struct __XDA_HEADER {
    // A new header: version 1.1, no block; a width other than 2, 4 or 8 gives 4.
    explicit __XDA_HEADER(int width = 4);

    // Seeks to 0 and reads the header. 5000 to 5003.
    int Read(IEosStream* stream);
    // Writes the header at the stream's position. 5004, 10030110.
    int Write(IEosStream* stream);
    // Rewrites the block count and, unless firstBlock is negative, the
    // first-block offset, in one write. 5005, 10030142, 10030145.
    int Update(IEosStream* stream, int64_t count, int64_t firstBlock);
    // 0x100 or 0x101, else 10030090.
    int SetVersion(int version);

    int HeaderSize() const { return 22 + width; }

    uint8_t reserved = 0;
    int version = kXDAVersion11;
    int width = 4;             // effective width 2, 4 or 8
    uint8_t storedWidth = 4;   // width byte as read (0 stands for 4)
    uint32_t blockCount = 0;
    int64_t firstBlock = 0;
};

// ---- One version record of one entry in one block -----------------------------------

struct __XDA_ENTRYITEM {
    __XDA_ENTRYITEM() = default;
    virtual ~__XDA_ENTRYITEM();
    __XDA_ENTRYITEM(const __XDA_ENTRYITEM&) = delete;
    __XDA_ENTRYITEM& operator=(const __XDA_ENTRYITEM&) = delete;

    // The code at index; throws std::out_of_range("Exceed max allowed ECS
    // count.") beyond the number held.
    uint8_t GetCode(int index) const;
    // Appends a code; throws the same error when all slots are taken.
    void AddCode(uint8_t code);
    // Releases the data stream.
    void DropData();
    // A record superseded inside its unsaved block: not live, kind 1, no data.
    void Reset();
    // Whether a record of this kind carries stored data (add, append,
    // replace), whether or not its data stream is open.
    bool HasData() const { return kind >= kXDAKindAdd && kind <= kXDAKindReplace; }

    int blockIndex = 0;
    int64_t entryId = 0;
    int subIndex = 0;
    bool live = false;
    int kind = kXDAKindNone;
    bool tail = false;
    int codeCount = 0;
    uint8_t codes[kXDACodeSlots] = {};
    std::wstring name;
    IEosStream* data = nullptr;   // read-only sub-range over the stored data, owned
    int64_t readOffset = 0;       // data offset as read, relative to the data base
    int64_t writeOffset = 0;      // data offset to write
    uint8_t check = 0;
    int64_t storedSize = -1;      // stored data size, -1 until known
};
