// File stream (kind 1): a file by wide path, read and written through a
// 65,536-byte window of its own, and the process-wide registry that opens,
// shares and closes the files of every file stream.
//
// A file stream stays with the file it first opened: reopening it, emptying
// it and opening its clones reach that same file (device and inode), even
// after another file was renamed over its path, or fail with 6006 once the
// file cannot be reached any more.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/EosStreamBase.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

// The identity of a file, whatever path names it.
struct EosFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool known = false;
};

class CEosFileStream : public CEosStreamBase, public IEosDurableStream {
public:
    enum : int64_t { kWindowSize = 65536 };

    // Throws std::runtime_error for a null or empty path. The stream is
    // created closed.
    CEosFileStream(const wchar_t* path, uint8_t noLock);
    ~CEosFileStream() override;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override { return m_file != nullptr; }
    int Truncate() override;
    // Closes the stream and deletes its file, even when it was never opened
    // (but not another file that was renamed over its path since).
    void Discard() override;
    int64_t GetLength() override { return m_length; }
    bool IsEOF() override;
    int GetKind() override { return kEosKindFile; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    // Reads up to size bytes at offset straight into buffer, leaving the
    // position where it was (bytes the window holds unwritten are written
    // back first). Short only at the stream's end. With keepAfter, a stream
    // opened for reading reads up to that many bytes (at most kAfterSize)
    // past the span in the same system call and keeps them: a later span
    // that lies within them is answered from memory, until anything is
    // written or the access changes.
    int ReadSpan(int64_t offset, void* buffer, int64_t size, int64_t* bytesRead, int64_t keepAfter = 0);
    enum : int64_t { kAfterSize = 32 };
    int Write(const void* data, int64_t size) override;
    int Flush() override;
    int64_t Tell() override { return m_file ? m_position : -1; }
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override;
    bool IsRandomAccess() override { return true; }
    // A new closed stream of the same path and lock flag, bound to the file
    // this stream opened (when it has opened one).
    IEosStream* Clone() override;
    int GetAccess() override { return m_access; }
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override;
    // Writes the window back and waits for the file's data to reach the
    // device (fdatasync). 6001 closed.
    int SyncData() override;

    // The file the stream is bound to (unknown until it was first opened).
    const EosFileIdentity& GetIdentity() const { return m_identity; }

private:
    bool PositionInWindow() const;
    // The window must be written back before the position may be served.
    bool MustLeaveWindow() const;
    int MoveWindow();
    int WriteBackWindow();
    void ResetWindow();
    // Drops the handle and every open-state field (the window is freed).
    void ForgetFile();

    CUnicodeString m_path;
    uint8_t m_noLock;
    EosFileIdentity m_identity;  // the file first opened, kept after closing
    FILE* m_file = nullptr;
    int m_mode = kEosModeNone;
    int m_access = kEosAccessRead;
    int64_t m_length = -1;      // counts from the append base
    int64_t m_position = 0;
    int64_t m_appendBase = 0;   // file size at opening in mode 3, else 0
    uint8_t* m_window = nullptr;
    int64_t m_cursor = 0;       // index of the position in the window
    int64_t m_validEnd = 0;     // valid bytes in the window
    uint8_t m_after[kAfterSize];  // the bytes kept after the last span
    int64_t m_afterOffset = 0;
    int64_t m_afterCount = 0;
    int64_t m_windowOffset = 0; // stream offset of the window's first byte
    bool m_dirty = false;
};

// The process's open files, per path. Read-only files that a stream gives
// back stay open for reuse (at most three per path) while another stream of
// the same path is still open; they close together with the last one. A
// handle kept for reuse serves only an opening of the file it was opened on:
// once another file was renamed over the path, it is not handed out for it.
//
// Every read and write of a file stream is positional (pread, pwrite), so a
// descriptor can be duplicated: an opening bound to a file that its path no
// longer names duplicates a descriptor of that file that the process still
// holds.
//
// Advisory locks are the process's per file: closing any descriptor of a
// file drops every lock the process holds on it, and a lock taken through a
// new descriptor replaces the one held through another. The registry
// therefore keeps the lock of each file (by device and inode, whatever path
// it was opened by) itself, at the strongest level that the streams using
// the file need, and never closes a descriptor of a file while another
// stream still relies on its lock: such a descriptor stays open, unused,
// until no stream needs the lock (it is reused by a later opening of the
// same path and mode).
class CEosFileRegistry {
public:
    enum { kIdleLimit = 3 };

    CEosFileRegistry();
    ~CEosFileRegistry();
    CEosFileRegistry(const CEosFileRegistry&) = delete;
    CEosFileRegistry& operator=(const CEosFileRegistry&) = delete;

    // The process's registry, or null once it is gone (the process is
    // ending).
    static CEosFileRegistry* GetInstance();

    // A file opened in mode 1 to 5 (an idle read-only file of the path in
    // mode 1), or null. With bound, only that file: an idle or duplicated
    // descriptor of it, or the path while it still names it; null when none
    // of them serves (the mode-3 opening of a file the path no longer names,
    // or of one the process no longer holds, among them). Always null when
    // the registry's lock could not be made.
    FILE* OpenFile(const CUnicodeString& path, int mode, bool noLock,
                   const EosFileIdentity* bound = nullptr);
    // Gives a file back. Unknown paths or handles are ignored.
    void CloseFile(const CUnicodeString& path, FILE* file);
    // True while file is a handle of path that a stream holds.
    bool HoldsFile(const CUnicodeString& path, FILE* file);
    // Closes every file of every path and empties the registry.
    void CloseAll();

private:
    struct State;
    EosRWLockHandle m_lock = nullptr;
    State* m_state;
};

// Closes every file of the process's registry (at the kit's shutdown).
void EosCloseAllFiles();
