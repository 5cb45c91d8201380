// The flat records that cross the DRUX kit's interfaces: byte buffers, the
// description of an extension part, the creator, modifier and custom items
// of the document information, and the entries of a document's validation.
//
// Text members point to zero-terminated wide strings. In records the kit
// fills they point into the model's own strings (valid until the field
// changes or its object dies) and are null for an empty field; in records a
// caller hands in, null stands for an empty text.
#pragma once

#include <cstdint>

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
