// Whole-file readers of the model: a local file named by a caller, or a part
// of the document's package.
#pragma once

#include "drux/core/XPLFileData.h"
#include "foundation/UnicodeString.h"

class CXPLDocContext;
struct XPLCryptInfo;

// Result codes of the readers' call sites.
enum : int {
    kXPLFileInfoNoPath = 21180159,
    kXPLFileInfoOpenFailed = 21180163,
    kXPLFileInfoReadFailed = 21180164,
    kXPLPartInfoReadFailed = 21180190,
};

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
