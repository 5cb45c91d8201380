// The streaming XML writer: SAX-like calls turned into XML text on an
// engine stream, in UTF-8 or UTF-16 little-endian, with entity escaping, the
// engine's backslash escapes, typed values and optionally sorted attributes.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

class IEosStream;
struct __DK_POS;
struct __DK_BOX;
struct __DK_MATRIX;

struct EosXMLWriterOptions {
    uint32_t encoding = 0;      // 0 UTF-8, 1 UTF-16 little-endian
    uint8_t noBOM = 0;
    uint8_t noDeclaration = 0;
    uint8_t noAttributeSeparator = 0;
    uint8_t rawText = 0;        // text values written without any escaping
    uint8_t sortedAttributes = 0;
    uint8_t fullEndTags = 0;    // never "/>"; the declaration has no standalone part
    uint32_t decimalPlaces = 3; // taken modulo 11
};

// Call-site codes of the writer.
enum : int {
    kXMLWriterBadEncoding = 3,
    kXMLWriterNotOpened = 9990253,
};

class IEosXMLSAXWriter {
public:
    virtual ~IEosXMLSAXWriter() = default;
    // Removes the base path from the front of a longer path that begins with it.
    virtual void MakeRelativePath(CUnicodeString& path) = 0;
    // A path beginning with "/" replaces the base; another is appended to it.
    virtual void SetBasePath(const CUnicodeString& path) = 0;
    virtual int StartDocument(const EosXMLWriterOptions* options) = 0;
    virtual int EndDocument() = 0;
    virtual int StartElement(const wchar_t* name, const wchar_t* prefix) = 0;
    virtual int EndElement(const wchar_t* name, const wchar_t* prefix) = 0;
    // count -1: up to the terminator; a zero character always ends the text.
    // Unless the text is raw, tabs and line breaks in an attribute value and
    // carriage returns in text are written as character references (with
    // escape, line breaks take the engine's backslash escapes instead), so a
    // reader gives them back unchanged.
    virtual int WriteText(const wchar_t* text, int32_t count, bool escape) = 0;
    // Bytes in the locale's encoding; length -1: up to the zero byte.
    virtual int WriteNarrowText(const char* text, int32_t length) = 0;
    virtual int WriteString(const CUnicodeString& text) = 0;
    virtual int WriteBool(bool value) = 0;
    virtual int WriteInt(int32_t value) = 0;
    virtual int WriteDouble(double value) = 0;
    virtual int WriteLong(int64_t value) = 0;
    virtual int WritePos(const __DK_POS* pos) = 0;
    virtual int WriteMatrix(const __DK_MATRIX* matrix) = 0;
    // Written as x, y, width and height.
    virtual int WriteBox(const __DK_BOX* box) = 0;
    // A colour whose bytes in memory are blue, green, red.
    virtual int WriteColorBytes(uint32_t color) = 0;
    virtual int WriteColor(const int32_t* rgb) = 0;
    virtual int WriteColorARGB(const int32_t* argb) = 0;
    // Bytes as they are, unconverted and unescaped; length -1: up to the zero byte.
    virtual int WriteRaw(const uint8_t* bytes, int32_t length) = 0;
    // Copies another stream's whole content to the output.
    virtual int WriteStream(IEosStream* stream) = 0;
    virtual int StartAttribute(const wchar_t* name) = 0;
    virtual int EndAttribute() = 0;
};

// A writer over the stream (not owned; the writer opens it in mode 2 and
// closes it when destroyed), or null for a missing stream. A base path that
// begins with "/" becomes the base directory for MakeRelativePath.
IEosXMLSAXWriter* CreateXMLSAXStreamWriter(IEosStream* stream, const CUnicodeString& basePath);
