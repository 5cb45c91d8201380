// The PDF kit's file operation over a book's path.
#include "engines/pdf/COVKFileOP.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "core/Text.h"

namespace {

// The characters of a kit path up to its zero; kDPKMaxPath or more when it
// is too long for the path fields (only that far is counted).
size_t FileOPPathLength(const wchar_t* path) {
    size_t length = 0;
    while (path[length] && length < static_cast<size_t>(kDPKMaxPath)) ++length;
    return length;
}

}  // namespace

COVKFileOP::COVKFileOP(const wchar_t* path, int32_t creationFlag) {
    if (!path || FileOPPathLength(path) >= static_cast<size_t>(kDPKMaxPath)) return;
    std::wmemcpy(path_, path, FileOPPathLength(path) + 1);
    file_ = OpenPath("rbe");
    if (!file_) {
        path_[0] = 0;
        return;
    }
    std::wmemcpy(secondPath_, path_, kDPKMaxPath);
    open_ = true;
    mode_ = kDPKModeRead;
    creationFlag_ = creationFlag;
    refCount_ = 0;
}

COVKFileOP::~COVKFileOP() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::FILE* COVKFileOP::OpenPath(const char* mode) const {
    // The file system names files by bytes; the path's characters are taken
    // whole (never cut to 16 bits) into UTF-8.
    const wchar_t* path = secondPath_[0] ? secondPath_ : path_;
    std::string bytes = plat::str::toUtf8(plat::str::fromKit(reinterpret_cast<const char32_t*>(path)));
    if (bytes.empty()) return nullptr;
    return std::fopen(bytes.c_str(), mode);
}

int32_t COVKFileOP::AddRef() { return ++refCount_; }

int32_t COVKFileOP::Release() { return --refCount_; }

int32_t COVKFileOP::GetSize() {
    if (!file_) return 0;
    long position = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
    long size = std::ftell(file_);
    std::fseek(file_, position < 0 ? 0 : position, SEEK_SET);
    return size < 0 ? 0 : static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size);
}

int32_t COVKFileOP::Seek(int32_t offset, int32_t origin) {
    if (!file_) return 0;
    int whence = 0;
    switch (origin) {
        case kDPKSeekStart: whence = SEEK_SET; break;
        case kDPKSeekCurrent: whence = SEEK_CUR; break;
        case kDPKSeekEnd: whence = SEEK_END; break;
        default: return 0;
    }
    std::fseek(file_, offset, whence);
    // The position as the unsigned 32-bit value the interface carries.
    return static_cast<int32_t>(static_cast<uint32_t>(std::ftell(file_)));
}

int32_t COVKFileOP::Read(void* buffer, int32_t count) {
    if (!file_ || !buffer || count <= 0) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int32_t COVKFileOP::Write(const void* bytes, int32_t count) {
    if (!file_ || !bytes || count <= 0) return 0;
    // One item of the whole length: written whole or not at all, and the
    // answer says which (the kit's writer compares it with the count).
    return std::fwrite(bytes, static_cast<size_t>(count), 1, file_) == 1 ? count : 0;
}

int32_t COVKFileOP::Close() { return 0; }

int32_t COVKFileOP::SetMode(int32_t mode) {
    if (mode == mode_ || mode != kDPKModeReadWrite) return 1;
    if (!file_) return 0;
    long position = std::ftell(file_);
    std::fclose(file_);
    file_ = OpenPath("r+be");
    if (!file_) return 0;
    std::fseek(file_, position < 0 ? 0 : position, SEEK_SET);
    mode_ = kDPKModeReadWrite;
    return 1;
}

void COVKFileOP::GetPath(wchar_t* destination) {
    if (!destination) return;
    std::wmemcpy(destination, path_, FileOPPathLength(path_) + 1);
}

void COVKFileOP::SetPath(const wchar_t* path) {
    if (!path || FileOPPathLength(path) >= static_cast<size_t>(kDPKMaxPath)) return;
    std::wmemcpy(path_, path, FileOPPathLength(path) + 1);
}
