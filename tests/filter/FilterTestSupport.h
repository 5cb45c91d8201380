// What the filter tests share: fixtures, and a source and a sink that the
// filters read from and write to through their callbacks.
#pragma once

#include <gtest/gtest.h>

#include "filter/Header/Filter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "support/WholeFile.h"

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
    return testsupport::ReadWholeStream<Bytes>(in);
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

// The bytes of a text, for examples written as characters.
inline Bytes B(const std::string& s)
{
    return Bytes(s.begin(), s.end());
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

// The samples after the header of a binary PNM file: the header has 3
// fields for P4, 4 for the others.
inline Bytes PnmBody(const Bytes& file, int fields = 4)
{
    size_t pos = 0;
    for (int field = 0; field < fields; ++field) {
        while (pos < file.size() && std::isspace(file[pos]))
            ++pos;
        while (pos < file.size() && !std::isspace(file[pos]))
            ++pos;
    }
    return Bytes(file.begin() + static_cast<long>(pos) + 1, file.end());
}

// Calls Decode with a destination of `capacity` bytes until it returns 0 or
// below (at most a million calls), recording every result in *results and
// the bytes of every call that did not fail in *bytes.
inline void DecodeRecorded(CDecoder& decoder, uint32_t capacity, Bytes* bytes, std::vector<int>* results)
{
    Bytes buffer(capacity);
    for (int calls = 0; calls < 1000000; ++calls) {
        uint32_t length = capacity;
        const int result = decoder.Decode(buffer.data(), &length);
        results->push_back(result);
        if (result < 0)
            break;
        bytes->insert(bytes->end(), buffer.begin(), buffer.begin() + length);
        if (result == 0)
            break;
    }
}

// A two-way filter (fax, LZW) as an encoder: data in pieces of `piece`
// bytes, each Encode expected to succeed, SetParams expected to return at
// least `minSetParams`; the result of Encode_EOD in *eod, or expected to be 1.
template <class Filter, class Params>
Bytes EncodeTwoWay(const Params* params, const Bytes& data, size_t piece, int* eod, int minSetParams)
{
    auto filter = std::make_unique<Filter>();
    CEncoder* enc = filter.get();
    Sink sink;
    EXPECT_EQ(1, enc->Init(&sink, Sink::Write));
    EXPECT_GE(enc->SetParams(params), minSetParams);
    for (size_t at = 0; at < data.size(); at += piece) {
        const size_t n = std::min(piece, data.size() - at);
        EXPECT_GE(enc->Encode(data.data() + at, int32_t(n)), 0);
    }
    const int rc = enc->Encode_EOD();
    if (eod != nullptr)
        *eod = rc;
    else
        EXPECT_EQ(1, rc);
    return sink.data;
}

struct TwoWayDecoded {
    int setParams = 0;
    int last = 0;  // the last Decode result
    Bytes data;
};

// A two-way filter as a decoder: the input handed out `chunk` bytes per
// read, Decode called with `capacity` bytes until it returns 0 or below.
template <class Filter, class Params>
TwoWayDecoded DecodeTwoWay(const Params* params, const Bytes& input, uint32_t capacity, uint32_t chunk)
{
    auto filter = std::make_unique<Filter>();
    CDecoder* dec = filter.get();
    Source src{input, 0, chunk};
    TwoWayDecoded out;
    EXPECT_EQ(1, dec->Init(&src, Source::Read));
    out.setParams = dec->SetParams(params);
    if (out.setParams < 0)
        return out;
    Bytes buffer(capacity);
    for (int guard = 0; guard < 10'000'000; ++guard) {
        uint32_t length = capacity;
        out.last = dec->Decode(buffer.data(), &length);
        EXPECT_LE(length, capacity);
        out.data.insert(out.data.end(), buffer.begin(), buffer.begin() + length);
        if (out.last <= 0)
            return out;
    }
    ADD_FAILURE() << "Decode never ended";
    return out;
}

}  // namespace filtertest
