// The one way the EPUB kit reads a container entry or a document whole into
// memory: a read bounded by a cap that depends on what the bytes are for, so
// that a damaged or hostile book (a zip bomb, a declared size of gigabytes)
// answers a code instead of exhausting memory.
#pragma once

#include <cstdint>

class IEosStream;

// What a whole read is for; each kind has its own cap.
enum OCFEntryKind : int {
    kOCFEntryDocument = 0,    // container.xml, OPF, NCX, XHTML chapters
    kOCFEntryStyleSheet = 1,  // CSS
    kOCFEntryFont = 2,        // embedded fonts
    kOCFEntryImage = 3,       // covers and images
    kOCFEntryOther = 4,       // anything else
};

// The caps, in bytes.
constexpr int64_t kOCFMaxDocumentBytes = int64_t(32) << 20;
constexpr int64_t kOCFMaxStyleSheetBytes = int64_t(16) << 20;
constexpr int64_t kOCFMaxFontBytes = int64_t(32) << 20;
constexpr int64_t kOCFMaxImageBytes = int64_t(64) << 20;
constexpr int64_t kOCFMaxOtherBytes = int64_t(64) << 20;
// An entry extracted into a file is bounded too, so that a small book cannot
// fill the disk.
constexpr int64_t kOCFMaxExtractBytes = int64_t(256) << 20;

// Result code of a read whose data would exceed its cap.
constexpr int kOCFEntryTooLarge = 7004;

// The cap of a kind; an unknown kind has the cap of kOCFEntryOther.
int64_t OCFEntryCap(int kind);

// Reads an open stream from its current position to its end into a new[]
// buffer one byte longer than the data (the spare byte is 0), which the
// caller delete[]s. A stream whose length is known and above the kind's cap,
// or that delivers more bytes than the cap, answers kOCFEntryTooLarge and
// allocates nothing of that size. 0, 5 for a missing argument, 6005 when
// memory runs out, or the stream's read code.
int ReadEntryWhole(IEosStream* stream, int kind, uint8_t** bytes, int64_t* length);
