// The kit's file-operation callback interface, through which bytes are
// exchanged with callers that read files through callbacks, and the
// callback over an engine stream with which a package part is handed out.
#pragma once

#include <cstdint>

class IEosStream;

class IXEKCBFileOP {
public:
    // A new callback over the same data, or null.
    virtual IXEKCBFileOP* Clone() = 0;
    // True when opened.
    virtual bool Open(bool readOnly) = 0;
    virtual void Close() = 0;
    virtual int64_t GetSize() = 0;
    // Origin 0 start, 1 current, 2 end; the new position, negative on failure.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual bool IsReadOnly() = 0;
    // Bytes read, negative on failure.
    virtual int64_t Read(void* buffer, int64_t size) = 0;
    // Bytes written, negative on failure.
    virtual int64_t Write(const void* data, int64_t size) = 0;
    virtual int Flush() = 0;
    virtual ~IXEKCBFileOP() = default;
};

// A read-only callback over an engine stream. With the ownership flag the
// callback releases the stream when it is destroyed; without it the stream
// belongs to someone else (a package's entry stream).
class CXEKStream2FileOp final : public IXEKCBFileOP {
public:
    CXEKStream2FileOp(IEosStream* stream, bool ownsStream) : Stream(stream), OwnsStream(ownsStream) {}
    ~CXEKStream2FileOp() override;
    CXEKStream2FileOp(const CXEKStream2FileOp&) = delete;
    CXEKStream2FileOp& operator=(const CXEKStream2FileOp&) = delete;

    IXEKCBFileOP* Clone() override { return nullptr; }
    bool Open(bool readOnly) override;
    void Close() override;
    int64_t GetSize() override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    bool IsReadOnly() override { return true; }
    int64_t Read(void* buffer, int64_t size) override;
    int64_t Write(const void* data, int64_t size) override { return -1; }
    int Flush() override { return 0; }

    IEosStream* GetStream() const { return Stream; }
    bool IsOwner() const { return OwnsStream; }

private:
    IEosStream* Stream;
    bool OwnsStream;
};
