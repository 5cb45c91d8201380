// COVKFileOP: the SDK's file operation of the PDF kit over a book's path.
// The PDF engine makes one for every book it opens and deletes it when the
// book closes. It reads and writes through a standard buffered file opened
// read only, and switches to reading and writing (keeping its position) when
// asked. Reference counts are kept but never delete the object: its owner
// does.
//
// Paths are kit text (32-bit characters) of fewer than kDPKMaxPath
// characters; a longer one is refused (the object opens nothing and keeps
// no path). The file is opened by the UTF-8 form of the path's characters.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pdf/parser/DPKCBFileOP.h"

class COVKFileOP : public IDPKCBFileOP {
public:
    // Opens the path read only. The creation flag is kept and not used.
    COVKFileOP(const wchar_t* path, int32_t creationFlag);
    // Closes the file.
    ~COVKFileOP() override;
    COVKFileOP(const COVKFileOP&) = delete;
    COVKFileOP& operator=(const COVKFileOP&) = delete;

    int32_t AddRef() override;
    // Never deletes the object, whatever the count.
    int32_t Release() override;
    // The file's length; the position stays. 0 without a file.
    int32_t GetSize() override;
    // Origins 0 (start), 1 (current) and 2 (end); the new position, or 0
    // without a file or for another origin (nothing moves then).
    int32_t Seek(int32_t offset, int32_t origin) override;
    // The bytes read; 0 without a file.
    int32_t Read(void* buffer, int32_t count) override;
    // The bytes written: count when all of them were, else 0; 0 for null
    // bytes or without a file.
    int32_t Write(const void* bytes, int32_t count) override;
    // Nothing: the destructor closes the file.
    int32_t Close() override;
    int32_t Reserved1() override { return 1; }
    int32_t Reserved2() override { return 0; }
    // Mode 1 from read only reopens the file for reading and writing at the
    // same position (1, or 0 with no file left when that fails). Any other
    // request, or the mode the object is in, answers 1 and changes nothing.
    int32_t SetMode(int32_t mode) override;
    int32_t Reserved3() override { return 0; }
    void Reserved4() override {}
    int32_t WriteAlt(const void* bytes, int32_t count) override { return Write(bytes, count); }
    void Reserved5() override {}
    // The path into a buffer of kDPKMaxPath characters.
    void GetPath(wchar_t* destination) override;
    // Replaces the path GetPath answers (the open file stays); a path of
    // kDPKMaxPath characters or more is refused.
    void SetPath(const wchar_t* path) override;

    // Whether the file opened when the object was made.
    bool IsOpen() const { return open_; }
    int32_t mode() const { return mode_; }
    int32_t referenceCount() const { return refCount_; }

private:
    // The file of the path opened with the mode string, or null.
    std::FILE* OpenPath(const char* mode) const;

    wchar_t path_[kDPKMaxPath] = {};
    wchar_t secondPath_[kDPKMaxPath] = {};
    bool open_ = false;
    int32_t refCount_ = 0;
    int32_t mode_ = kDPKModeRead;
    std::FILE* file_ = nullptr;
    int32_t creationFlag_ = 0;
};
