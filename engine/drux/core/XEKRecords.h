// The flat records that cross the DRUX kit's interfaces: byte buffers, the
// description of an extension part, the creator, modifier and custom items
// of the document information, the entries of a document's validation, and
// the requests and answers of the reflowed structure.
//
// Text members point to zero-terminated wide strings. In records the kit
// fills they point into the model's own strings (valid until the field
// changes or its object dies) and are null for an empty field; in records a
// caller hands in, null stands for an empty text.
#pragma once

#include "drux/core/kit/XEKFlowTypes.h"
#include "foundation/DKTypes.h"

#include <cstdint>

struct __DK_BITMAPBUFFER_DEV;

// A block of bytes and its type name (a file extension such as "jpg"). Bytes
// the kit hands out are new[] arrays given back through the free operation
// of the interface that handed them out.
struct __XEK_DATABUFFER {
    static constexpr int kTypeNameSize = 32;  // characters, the terminator included

    wchar_t TypeName[kTypeNameSize];
    int64_t Length;
    uint8_t* Data;
};

// Frees the bytes (new[]), sets the length to 0 and empties the type name.
// Nothing for null.
void XEKFreeDataBuffer(__XEK_DATABUFFER* buffer);
// Copies at most 31 characters of the text (null: none) into the type name.
void XEKSetTypeName(__XEK_DATABUFFER* buffer, const wchar_t* text);

// Describes an extension part: its five texts, and its data either as a
// local file (when SourceFile is not null) or as bytes.
struct __XEK_EXTPARTINFO {
    const wchar_t* PartID;
    const wchar_t* Name;
    const wchar_t* Version;
    const wchar_t* Author;
    const wchar_t* Company;
    const wchar_t* SourceFile;
    __XEK_DATABUFFER Data;
};

struct __XEK_DOCCREATORINFO {
    const wchar_t* Creator;
    const wchar_t* CreationDate;
    const wchar_t* Version;
    const wchar_t* CreatorID;
};

struct __XEK_DOCMODIFIERINFO {
    const wchar_t* Modifier;
    const wchar_t* ModDate;
    const wchar_t* Version;
    const wchar_t* ModifierID;
};

struct __XEK_DOCCUSTOMINFO {
    const wchar_t* ItemName;
    const wchar_t* ItemValue;
};

// One diagnostic of a document's test load. Part and Message are new[]
// arrays owned by the array of entries the package file hands out.
struct __XEK_VALIDATIONENTRY {
    int32_t Level;  // 1 notice, 2 warning, 3 error
    int64_t Code;
    wchar_t* Part;
    wchar_t* Message;
};

// One entry of a structure's logical outline: kind 0 a story, 1 a section
// or sub-section; its own index in the list; its depth (0 a story, 1 its
// sections, one more per level of sub-section); its name, null when empty
// (the model's own text, valid while the structure lives).
struct XEK_OUTLINEENTRY {
    int32_t Kind = 0;
    int32_t Index = 0;
    int32_t Depth = 0;
    const wchar_t* Title = nullptr;
};

// One font of a document's or page's resources as the kit hands it out:
// its name and, for a font that is not embedded, the file the document's
// font engine finds for it (new[] texts, none when absent), whether it is
// embedded, and its charset (2 symbol, 128 Shift-JIS, 134 GB2312, 136 Big5,
// else 1).
struct __XEK_FONTINFO {
    wchar_t* Name = nullptr;
    wchar_t* Path = nullptr;
    bool Embedded = false;
    int32_t Charset = 1;
};

// ---- The reflowed structure -------------------------------------------------------------------

// The gamma handed to the output system; values outside 0.1 to 10 act as 1.
struct __DK_RENDERGAMMA {
    double Gamma = 1.0;
};

// A request to lay out (and draw) one reflowed page from a position:
// placed at the start offset along the flow, the page filled forward
// (align mode 2) or backward to the offset (align mode 1). The output type
// and device go to CreateOutputSystem; the page box is in device units.
struct __DK_FLOWRENDEROPTION {
    int32_t nOutputType = 0;
    const __DK_BITMAPBUFFER_DEV* pDevice = nullptr;
    int32_t nDPI = 96;
    __DK_BOX rcPaint = {0, 0, 0, 0};
    __DK_FLOWPOSITION posStart;
    double dStartOffset = 0;
    int32_t nAlignMode = 2;
    double dDrawBand = 65536.0;
    double dScale = 1.0;
    uint64_t nRenderFlags = 0;
    __DK_RENDERGAMMA stGamma;
    bool bLayoutOnly = false;
};

// A request to lay a page out around two anchors, in a direction (0, 1 or
// 2), with a band fraction.
struct __DK_FLOWANCHOROPTION {
    int32_t nOutputType = 0;
    const __DK_BITMAPBUFFER_DEV* pDevice = nullptr;
    int32_t nDPI = 96;
    __DK_BOX rcPaint = {0, 0, 0, 0};
    __DK_FLOWPOSITION posAnchorA;
    __DK_FLOWPOSITION posAnchorB;
    int32_t nDirection = 0;
    double dBandFraction = 0;
    double dScale = 1.0;
    uint64_t nRenderFlags = 0;
    __DK_RENDERGAMMA stGamma;
    bool bLayoutOnly = false;
};

// A request to lay out (and draw) the range from start to end.
struct __DK_FLOWRANGEOPTION {
    int32_t nOutputType = 0;
    const __DK_BITMAPBUFFER_DEV* pDevice = nullptr;
    int32_t nDPI = 96;
    __DK_BOX rcPaint = {0, 0, 0, 0};
    __DK_FLOWPOSITION posStart;
    __DK_FLOWPOSITION posEnd;
    double dScale = 1.0;
    uint64_t nRenderFlags = 0;
    __DK_RENDERGAMMA stGamma;
    bool bLayoutOnly = false;
};

// One laid-out element of a reflowed line: kind 1 a character (code 10 for
// a line break), 2 an image (with the page reference and unit ID of its
// piece); its visible flag, origin and box.
struct XEK_FLOWELEMRECT {
    int32_t Kind = 1;
    uint8_t Visible = 1;
    int32_t Code = 0;
    double X = 0;
    double Y = 0;
    int64_t PageRef = 0;
    int64_t UnitID = 0;
    __DK_BOX Box = {0, 0, 0, 0};
};
// The same record as the flow layout engine fills it.
using XPL_FLOWELEMENT = XEK_FLOWELEMRECT;

// A search of the structure's text: the pattern (zero-terminated), whether
// case must match, a reserved switch, whole words only, any of the words,
// and the length of context around each hit.
struct XEK_STRUCTSEARCH {
    const wchar_t* Pattern = nullptr;
    bool MatchCase = false;
    bool Reserved = false;
    bool WholeWord = false;
    bool AnyWord = false;
    int32_t ContextLength = 0;
};

// One hit of a search: its range, its context (a new[] text given back
// through the structure's FreeSearchHits) and where the match lies in it.
struct XEK_STRUCTSEARCHHIT {
    uint32_t StartParagraph = 0;
    uint32_t StartElement = 0;
    uint32_t EndParagraph = 0;
    uint32_t EndElement = 0;
    wchar_t* Context = nullptr;
    int32_t Offset = 0;
    int32_t Length = 0;
};
