// A file-operation callback over bytes in memory, as a caller of the DRUX
// kit would hand in a book that is not a plain file. Clones share the
// bytes. It counts what it is asked, so that tests can check the adapters,
// and it can refuse to be opened for writing (a read-only medium) or write
// fewer bytes than it is given (a full medium).
#pragma once

#include "drux/core/XEKFileOp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace druxgen {

class MemoryFileOp final : public IXEKCBFileOP {
public:
    struct Counts {
        int Opens = 0;
        int WritableOpens = 0;
        int Closes = 0;
        int Reads = 0;
        int Writes = 0;
        int Clones = 0;
        int Destroyed = 0;
    };

    explicit MemoryFileOp(std::vector<uint8_t> bytes, bool readOnly = false)
        : m_bytes(std::make_shared<std::vector<uint8_t>>(std::move(bytes))),
          m_counts(std::make_shared<Counts>()), m_readOnly(readOnly)
    {
    }
    ~MemoryFileOp() override { ++m_counts->Destroyed; }

    IXEKCBFileOP* Clone() override
    {
        ++m_counts->Clones;
        if (!CanClone)
            return nullptr;
        auto* copy = new MemoryFileOp(*this);
        copy->m_position = 0;
        return copy;
    }
    bool Open(bool readOnly) override
    {
        ++m_counts->Opens;
        if (!readOnly) {
            ++m_counts->WritableOpens;
            if (m_readOnly)
                return false;
        }
        m_position = 0;
        return true;
    }
    void Close() override { ++m_counts->Closes; }
    int64_t GetSize() override { return static_cast<int64_t>(m_bytes->size()); }
    int64_t Seek(int64_t offset, int origin) override
    {
        int64_t base = origin == 0 ? 0 : origin == 1 ? m_position : GetSize();
        if (origin < 0 || origin > 2 || base + offset < 0)
            return -1;
        m_position = base + offset;
        return m_position;
    }
    int64_t Tell() override { return m_position; }
    bool IsReadOnly() override { return m_readOnly; }
    int64_t Read(void* buffer, int64_t size) override
    {
        ++m_counts->Reads;
        if (size < 0)
            return -1;
        const int64_t left = std::max<int64_t>(0, GetSize() - m_position);
        const int64_t count = std::min(size, left);
        if (count > 0)
            std::memcpy(buffer, m_bytes->data() + m_position, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    int64_t Write(const void* data, int64_t size) override
    {
        ++m_counts->Writes;
        if (m_readOnly || size < 0)
            return -1;
        const int64_t count = WriteLimit >= 0 ? std::min(size, WriteLimit) : size;
        if (m_position + count > GetSize())
            m_bytes->resize(static_cast<size_t>(m_position + count));
        if (count > 0)
            std::memcpy(m_bytes->data() + m_position, data, static_cast<size_t>(count));
        m_position += count;
        return count;
    }
    int Flush() override { return FlushResult; }

    const std::vector<uint8_t>& Bytes() const { return *m_bytes; }
    // Shared by the callback and its clones.
    const Counts& GetCounts() const { return *m_counts; }

    bool CanClone = true;
    int64_t WriteLimit = -1;  // at most this many bytes per write; -1 all
    int FlushResult = 0;

private:
    MemoryFileOp(const MemoryFileOp&) = default;

    std::shared_ptr<std::vector<uint8_t>> m_bytes;
    std::shared_ptr<Counts> m_counts;
    bool m_readOnly;
    int64_t m_position = 0;
};

}  // namespace druxgen
