// File-system and path functions of the engine.
//
// The engine names files with wide paths; they are converted to bytes in the
// locale's code page (code page 0) before they reach the C library. Every
// file function fails for a null or empty path and for a path whose
// conversion fails or gives no bytes. Failures are reported by null, false,
// 0 or -1 only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CUnicodeString;

// ---------------------------------------------------------------------------
// Files

// Open modes of EosOpenFile.
enum : int {
    kEosOpenRead = 1,        // "rb"
    kEosOpenWrite = 2,       // "wb"
    kEosOpenAppend = 3,      // "ab"
    kEosOpenReadWrite = 4,   // "r+b"
    kEosOpenCreateRW = 5,    // "w+b"
};
// Flag bit of EosOpenFile and EosCloseFile: take or release no advisory lock.
constexpr int kEosFileNoLock = 1;

// Opens a file in mode 1 to 5. Unless flags has kEosFileNoLock, a whole-file
// advisory lock is taken without waiting: shared for mode 1, exclusive for
// the others; when it is refused the file is closed and null returned. The
// locks exclude other processes; within one process they do not conflict.
// Modes 2 and 5 empty the file only once the lock is granted, so a refused
// open never destroys the content of a file another process holds.
FILE* EosOpenFile(const wchar_t* path, int mode, int flags);
// Flushes, releases the advisory lock (unless flags has kEosFileNoLock) and
// closes the file. Returns fclose's result; 0 for null.
int EosCloseFile(FILE* file, int flags);

// Removes a file (not a directory); true when it was removed.
bool EosRemoveFile(const wchar_t* path);
// Puts a file written beside `to` in its place, replacing a file there in
// one step, and makes the change durable. The written file takes the
// permissions of the file it replaces (a new one, what the process's
// file-creation mask leaves of 0666); its data is synced, it is renamed over
// `to` and the folder is synced. True when renamed.
bool EosRenameFile(const wchar_t* from, const wchar_t* to);
// A hook for tests that watch or fail renames: while one is set, every
// EosRenameFile (packages put in place included) is handed to it with its
// byte paths, and its answer (0 success) stands for the rename's. Null, the
// default, renames.
using EosRenameWrapper = int (*)(const char* from, const char* to);
void EosSetRenameWrapper(EosRenameWrapper wrapper);
// The rename itself, through the hook: 0 or -1.
int EosRenamePath(const char* from, const char* to);
// Creates one directory with permissions 0775.
bool EosCreateDirectory(const wchar_t* path);
bool EosFileExists(const wchar_t* path);
// Size in bytes, or -1 when the path does not exist or cannot be examined.
int64_t EosGetFileSize(const wchar_t* path);

// Remove a directory with everything in it; true when the directory itself
// was removed at the end. Entries that cannot be removed are skipped. The
// working directory is never changed, and symbolic links are removed as
// links, never followed (a path that is itself a link is refused). The root
// directory is refused.
bool EosRemoveDirTree(const wchar_t* path);
bool EosRemoveDirTreeA(const char* path);

// Writes dir, a "/" when dir does not end with one, prefix, and "%ld-%ld" of
// the current time in seconds and a process-wide counter that is increased
// on every call, cut to size - 1 characters and terminated. Returns the
// length, or 0 (writing nothing) for a size below 2, a null argument or an
// empty dir. The name is predictable: for files use EosCreateTempFile.
int EosMakeTempFileName(int size, wchar_t* buffer, const wchar_t* dir, const wchar_t* prefix);
// Copies the temporary directory (cut to size - 1 characters): TMPDIR when
// it is an absolute path naming a directory, without trailing slashes, else
// "/tmp". Its length, or 0 for a size below 1 or a null buffer.
int EosGetTempDirectory(int size, wchar_t* buffer);

// Creates a private work folder dir + "/" + prefix + six random characters,
// readable only by its owner (0700), and writes its path into buffer.
// Returns the path's length, or 0 (creating nothing) when an argument is
// null, dir is empty, or the path does not fit in size - 1 characters.
//
// With `inUse`, the folder is also marked in use (see below) and the mark's
// descriptor written to *inUse (-1 when the file system keeps no such
// marks), to be given to EosReleaseInUse once the folder is removed.
int EosCreatePrivateTempDirectory(int size, wchar_t* buffer, const wchar_t* dir,
                                  const wchar_t* prefix, int* inUse = nullptr);
// Creates a new work file dir + "/" + prefix + six random characters
// exclusively (never an existing file or link; another name is tried on a
// collision), readable only by its owner (0600), and writes its path into
// buffer. Returns the file opened for reading and writing ("w+b", without an
// advisory lock), or null (creating nothing) under the same conditions as
// EosCreatePrivateTempDirectory. With `inUse`, the file is marked in use as
// the folder is there; the mark outlives the returned FILE, until it is given
// to EosReleaseInUse once the file is removed or renamed into its place.
FILE* EosCreateTempFile(int size, wchar_t* buffer, const wchar_t* dir, const wchar_t* prefix,
                        int* inUse = nullptr);
// As EosCreateTempFile for a path in bytes: the new file's descriptor (read
// and write, 0600, close-on-exec) with its path in `path`, or -1 (path
// empty).
int EosCreateTempFileA(std::string& path, const char* dir, const char* prefix, int* inUse = nullptr);

// Work files and folders marked in use. A process that makes one beside a
// book or in a temporary folder holds a lock (flock) on a descriptor of it
// for as long as it needs it, which ends with the process however it ends;
// the parent folder is locked shared while an entry is made and marked, and
// exclusively while stale entries are looked for, so that a look never meets
// an entry between its making and its mark. What a killed process left is
// then told from what a living one is writing.

// Ends a mark (-1 is nothing).
void EosReleaseInUse(int inUse);
// Removes the entries of dir whose names start with prefix, that are this
// user's own regular files (folders with `folders`, and all they hold), not
// links, and that no living process marks in use. Nothing when the folder
// cannot be read or locked, or another process is making an entry in it at
// that moment. The number of entries removed.
int EosRemoveStaleTemporaries(const wchar_t* dir, const wchar_t* prefix, bool folders);
int EosRemoveStaleTemporariesA(const char* dir, const char* prefix, bool folders);

// ---------------------------------------------------------------------------
// Paths ("/" and backslash both separate segments)

// The text after the last "." of the path (a point in a directory name
// counts as well); out is left unchanged when the path has no point.
void GetFileExtension(const CUnicodeString& path, CUnicodeString& out);
// The path up to and including its last separator; "/" when it has none;
// out is left unchanged for an empty path.
void GetFileDirectory(const CUnicodeString& path, CUnicodeString& out);
// newDir, a "/" when it does not end with one, and the file name of the path
// (all of it when the path has no separator). An empty newDir gives a copy of
// the path.
CUnicodeString ReplaceFileDirectory(const CUnicodeString& path, const CUnicodeString& newDir);
// Rewrites path as an absolute path with "/" separators, relative to base
// (ignored when the path starts with a separator), with "." and ".."
// folded. A path that ends with a separator, is empty, or ends in "." or
// ".." keeps a trailing "/". Returns false when a ".." had no segment before
// it to remove (it is dropped), else true.
bool MakeAbsolutePath(CUnicodeString& path, const CUnicodeString& base);

// ---------------------------------------------------------------------------
// File-info record of package parts

struct EosFileInfo {
    wchar_t extension[32];  // zero-terminated
    int64_t length;
    uint8_t* data;          // new[] array of length bytes, owned, or null
};

// Releases target's bytes and clears its length and text, then copies
// source's bytes (when it has some and a positive length) and text. Copying
// a record onto itself changes nothing. 0, or 1 when memory runs out (the
// target is then left empty).
int CopyKeyedBuffer(const EosFileInfo* source, EosFileInfo* target);

// ---------------------------------------------------------------------------
// Standard JPEG Huffman tables (ITU-T T.81 Annex K.3)

// Each table is the 16 code-length counts followed by the symbol values.
struct EosHuffmanTables {
    const uint8_t* lumaDC;
    const uint8_t* lumaAC;
    const uint8_t* chromaDC;
    const uint8_t* chromaAC;
};

extern const EosHuffmanTables kEosStandardHuffmanTables;

// The sum of 16 code-length counts: the number of symbol values after them.
// 0 for null.
int SumHuffmanBits(const uint8_t* counts);
// The table in tables for a DHT selector (class * 16 + identifier): 0 luma
// DC, 16 luma AC, 1 chroma DC, 17 chroma AC; null for any other selector or
// null tables.
const uint8_t* GetStandardHuffmanTable(const EosHuffmanTables* tables, int selector);
