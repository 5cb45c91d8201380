// Engine utility functions of the model: the private work folder of a
// package file, the whole-file readers of a local file named by a caller or
// of a part of the document's package, the names and kinds of the engine's
// algorithm types, and the brush and pen of a unit's fill and stroke.
#pragma once

#include "drux/core/XPLFileData.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLDocContext;
class IDKOutputBrush;
class IDKOutputPen;
struct XPLCryptInfo;
struct __DK_COLOR;
struct __XPL_DASH;

// Result codes of the readers' call sites.
enum : int {
    kXPLTempNoSystemFolder = 21180047,
    kXPLTempSystemName = 21180050,
    kXPLTempFolderName = 21180056,
    kXPLTempCreateFailed = 21180060,
    kXPLFileInfoNoPath = 21180159,
    kXPLFileInfoOpenFailed = 21180163,
    kXPLFileInfoReadFailed = 21180164,
    kXPLPartInfoReadFailed = 21180190,
};

// Makes a new private folder "~DRUX" + six random characters (mode 0700,
// readable only by this user) in the folder, or in the system's temporary
// folder when the folder is empty, marked in use (EosCreatePrivateTempDirectory;
// the mark in *inUse, to be released once the folder is removed), and
// answers its path. 21180047 when there is no system folder, 21180050
// (system folder) or 21180056 (given folder) when the path would be too
// long, 21180060 when the folder cannot be made.
int XPLGetTempFilePath(const CUnicodeString& folder, CUnicodeString& path, int* inUse = nullptr);
// Removes the folders XPLGetTempFilePath made in the folder (the system's
// temporary folder when it is empty) that no living process marks in use:
// those of processes that were killed.
void XPLRemoveStaleTempFolders(const CUnicodeString& folder);

// Reads a whole local file into the record, named after the file: 21180159
// for an empty path; the open failure (21180163 for a generic one) or the
// read failure (21180164). Only callers of the kit name local files; no
// path read from a book ever reaches this reader.
int XPLGetFileInfo(const CUnicodeString& path, XPLFileData* data);

// Reads a whole package part through the document context, named after the
// part's file name: 5 without context, path or record; a read failure gives
// its code, a generic one 21180190.
int XPLGetPartInfo(CXPLDocContext* context, const CUnicodeString& path, const XPLCryptInfo& crypt,
                   XPLFileData* data);

// The file name of a path: what follows its last "/" or backslash.
const wchar_t* XPLFileNameOf(const CUnicodeString& path);

// The kind of one of the engine's numeric algorithm types: 1 digest (1 MD5,
// 2 SHA-1, 3 SHA-256), 2 cipher (4 AES-128-CTR, 5 AES-128-CBC), 3 signature
// (6 ECDSA, 7 RSA); 0 for any other type.
int32_t XPLGetAlgorithmKind(int32_t type);
// 1 with the name of the type ("MD5", "SHA-1", ...); 0 for any other type,
// the name then untouched.
int XPLGetAlgorithmName(int32_t type, CUnicodeString& name);

// Sets an output system's brush and pen (either may be null) from a unit's
// colours (either may be null) and line values. The alpha factor (the
// unit's alpha) scales each colour's alpha unless it lies within 0.0001 of
// 1; the result is cut toward zero into 0..255. Without a fill colour the
// brush is transparent white, without a stroke colour the pen opaque black.
// The pen then takes, in this order, its colour, the width times the scale,
// the cap (both ends), the join and the miter limit; join and cap codes pass
// unchanged. A dash of at least two lengths makes the pen dashed with the
// even number of lengths below its count, each times the scale, and the
// offset times the scale; any other dash (or none) makes it solid.
void XPLSetBrushPenColor(IDKOutputBrush* brush, IDKOutputPen* pen, const __DK_COLOR* fill,
                         const __DK_COLOR* stroke, int32_t join, const __XPL_DASH* dash, int32_t cap,
                         float alphaFactor, double scale, double width, double miterLimit);
