// What the filter tests share: fixtures, and a source and a sink that the
// filters read from and write to through their callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace filtertest {

using Bytes = std::vector<uint8_t>;

// A fixture file of tests/data/filter; a missing file fails the test.
inline Bytes LoadFixture(const std::string& name)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string path = std::string(root ? root : "tests/data") + "/filter/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing fixture " << path;
        return {};
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands an encoder's output to the fixture script when it asks for it
// (LECTRA_FIXTURE_OUT names the folder).
inline void OfferFixture(const std::string& name, const Bytes& data)
{
    const char* dir = std::getenv("LECTRA_FIXTURE_OUT");
    if (dir == nullptr)
        return;
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Bytes handed out at most `chunk` per read; records the capacity of every
// read. With `fail` every read reports a failure; `endResult` is what a read
// answers once nothing is left.
struct Source {
    Bytes data;
    size_t pos = 0;
    size_t chunk = SIZE_MAX;
    int32_t endResult = 0;
    bool fail = false;
    std::vector<uint32_t> capacities{};

    static int32_t Read(void* opaque, uint8_t* buffer, uint32_t capacity, uint32_t* count)
    {
        auto* s = static_cast<Source*>(opaque);
        s->capacities.push_back(capacity);
        *count = 0;
        if (s->fail)
            return -1;
        const size_t n = std::min({size_t(capacity), s->chunk, s->data.size() - s->pos});
        if (n > 0)
            std::memcpy(buffer, s->data.data() + s->pos, n);
        s->pos += n;
        *count = uint32_t(n);
        if (n == 0 && s->pos >= s->data.size())
            return s->endResult;
        return s->pos < s->data.size() ? 1 : 0;
    }
};

// Collects what is written; records every write's size. It can take
// `shortBy` bytes fewer than offered, at most `limit` bytes in all, answer
// `result`, or (with `fail`) take nothing and answer -1.
struct Sink {
    Bytes data;
    int writes = 0;
    std::vector<uint32_t> sizes{};
    uint32_t shortBy = 0;
    uint32_t limit = UINT32_MAX;
    int32_t result = 1;
    bool fail = false;

    static int32_t Write(void* opaque, const uint8_t* bytes, uint32_t size, uint32_t* written)
    {
        auto* s = static_cast<Sink*>(opaque);
        ++s->writes;
        s->sizes.push_back(size);
        if (s->fail) {
            *written = 0;
            return -1;
        }
        uint32_t taken = size > s->shortBy ? size - s->shortBy : 0;
        const uint32_t room = s->limit - uint32_t(s->data.size());
        taken = std::min(taken, room);
        s->data.insert(s->data.end(), bytes, bytes + taken);
        *written = taken;
        return s->result;
    }
};

}  // namespace filtertest
