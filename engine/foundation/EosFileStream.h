// File stream (kind 1): a file by wide path, read and written through a
// 65,536-byte window of its own, and the process-wide registry that opens,
// shares and closes the files of every file stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/EosStreamBase.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

class CEosFileStream : public CEosStreamBase {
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
    // Closes the stream and deletes its file, even when it was never opened.
    void Discard() override;
    int64_t GetLength() override { return m_length; }
    bool IsEOF() override;
    int GetKind() override { return kEosKindFile; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int Write(const void* data, int64_t size) override;
    int Flush() override;
    int64_t Tell() override { return m_file ? m_position : -1; }
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override;
    bool IsRandomAccess() override { return true; }
    IEosStream* Clone() override;
    int GetAccess() override { return m_access; }
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override;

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
    FILE* m_file = nullptr;
    int m_mode = kEosModeNone;
    int m_access = kEosAccessRead;
    int64_t m_length = -1;      // counts from the append base
    int64_t m_position = 0;
    int64_t m_appendBase = 0;   // file size at opening in mode 3, else 0
    uint8_t* m_window = nullptr;
    int64_t m_cursor = 0;       // index of the position in the window
    int64_t m_validEnd = 0;     // valid bytes in the window
    int64_t m_windowOffset = 0; // stream offset of the window's first byte
    bool m_dirty = false;
};

// The process's open files, per path. Read-only files that a stream gives
// back stay open for reuse (at most three per path) while another stream of
// the same path is still open; they close together with the last one.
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
    // mode 1), or null.
    FILE* OpenFile(const CUnicodeString& path, int mode, bool noLock);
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
