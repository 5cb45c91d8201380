// CDPKInternalFileOp, the kit's own file operation over a path: the path is
// converted to the locale's multibyte form and opened read only; saving
// reopens it for reading and writing in place.
#pragma once

#include "pdf/parser/DPKCBFileOP.h"

#include <cstdio>
#include <string>

class CDPKInternalFileOp : public IDPKCBFileOP {
public:
    // Opens the path for reading. A null path, a path of kDPKMaxPath
    // characters or more, or one that cannot be opened leave the object
    // without a file and without a path: every operation then answers as
    // without an open file.
    explicit CDPKInternalFileOp(const wchar_t* path);
    ~CDPKInternalFileOp() override;
    CDPKInternalFileOp(const CDPKInternalFileOp&) = delete;
    CDPKInternalFileOp& operator=(const CDPKInternalFileOp&) = delete;

    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    int32_t GetSize() override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* bytes, int32_t count) override;
    // The standard close result; the file is forgotten.
    int32_t Close() override;
    int32_t Reserved1() override { return 1; }
    int32_t Reserved2() override { return 0; }
    // Only mode 1 is served: it reopens the stored path for reading and
    // writing at the same position (once; later requests answer 1 at once).
    int32_t SetMode(int32_t mode) override;
    int32_t Reserved3() override { return 0; }
    void Reserved4() override {}
    int32_t WriteAlt(const void* bytes, int32_t count) override { return Write(bytes, count); }
    void Reserved5() override {}
    // The stored path, or an empty text when there is none.
    void GetPath(wchar_t* destination) override;
    // Stores a copy of the path; a path of kDPKMaxPath characters or more is
    // refused and the old path kept.
    void SetPath(const wchar_t* path) override;

    bool IsOpen() const { return m_file != nullptr; }
    // The descriptor of the open file, or -1.
    int GetDescriptor() const;
    // The stored path in the locale's multibyte form (false without one).
    bool GetNativePath(std::string* path) const;
    // Reads from now on through the given stream (opened for reading), in
    // place of the open file, which is closed; the mode becomes read only.
    // A save that renamed a new file over the path hands it over this way.
    void Adopt(FILE* file);

private:
    // The last transfer, so a switch between reading and writing on one
    // open stream gets the positioning call the C library requires.
    enum class LastTransfer { kNone, kRead, kWrite };

    bool StorePath(const wchar_t* path);
    FILE* OpenPath(const char* mode) const;
    void Transfer(LastTransfer next);

    FILE* m_file = nullptr;
    int32_t m_mode = kDPKModeRead;
    wchar_t* m_path = nullptr;
    LastTransfer m_last = LastTransfer::kNone;
};
