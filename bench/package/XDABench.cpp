// Reading every entry of a generated package of 2,000 entries and 200 MiB,
// beside a plain read of the same file, apart and alternating in one
// benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"

namespace {

constexpr int kEntries = 2000;
constexpr int64_t kPackageBytes = int64_t(200) << 20;
// The division drops a fraction: 209,715,200 / 2000 gives 104,857 bytes, so the entries together
// hold 1,200 bytes less than 200 MiB.
constexpr int64_t kEntryBytes = kPackageBytes / kEntries;
// Smaller than an entry, so streaming one takes at least two reads, for example 65,536 and then
// 39,321 bytes.
constexpr int64_t kChunk = 65536;

struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};

// The package, made on first use in a private folder that is removed when
// the benchmark ends.
class BenchPackage {
public:
    static BenchPackage& Get()
    {
        // Built once, by the first benchmark that asks, and destroyed at normal program exit,
        // which is when the folder is removed.
        static BenchPackage package;
        return package;
    }
    // True only when every entry was added and the package was saved. The benchmarks test it
    // before using the path or names.
    bool Ok() const { return m_ok; }
    const std::wstring& Path() const { return m_path; }
    const std::vector<std::wstring>& Names() const { return m_names; }
    // Gives a new container that the caller owns, or null when creation fails. It builds its paths
    // from m_dir, so the constructor sets that before calling here.
    druxns::IEosContainer* NewContainer() const
    {
        const std::wstring resources = m_dir + L"/resources/";
        __XDA_SETTINGS settings = {m_dir.c_str(), resources.c_str(), 3, 0, 1};
        druxns::IEosContainer* made = nullptr;
        return CreateXDAContainer(1, &settings, &made) == 0 ? made : nullptr;
    }

    ~BenchPackage()
    {
        // m_dir stays empty when no folder could be made, and then there is nothing to remove.
        if (!m_dir.empty())
            EosRemoveDirTree(m_dir.c_str());
    }

private:
    // Makes the folder, creates the package in it, adds the entries and saves. Any failing step
    // returns with m_ok still false; a folder already made is still removed by the destructor, as
    // m_dir is set straight after its creation.
    BenchPackage()
    {
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is unset or empty falls back to /tmp.
        const std::string base = tmp && *tmp ? tmp : "/tmp";
        wchar_t made[1024];
        if (EosCreatePrivateTempDirectory(1024, made, std::wstring(base.begin(), base.end()).c_str(),
                                          L"lectra-xdabench-") <= 0)
            return;
        m_dir = made;
        m_path = m_dir + L"/book.xda";
        // This container only writes the package. It is destroyed when the constructor ends, so
        // the benchmarks read the saved file through containers of their own.
        std::unique_ptr<druxns::IEosContainer, ContainerDeleter> c(NewContainer());
        if (!c || c->Create(m_path.c_str(), 0, 0, 8, 0) != 0)
            return;
        std::vector<uint8_t> data(static_cast<size_t>(kEntryBytes));
        // The start value must not be zero: the shifts and exclusive ors below would then give
        // zero for ever. Being fixed, it yields the same package contents on each run.
        uint32_t state = 2463534242u;
        for (int i = 0; i < kEntries; ++i) {
            // The state runs on from entry to entry, so the one buffer is refilled with different
            // bytes each time. Pseudo-random bytes also leave compression next to nothing to gain.
            for (uint8_t& b : data) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                b = static_cast<uint8_t>(state);
            }
            // Spreads the entries over twenty folders of a hundred: entry 1234 becomes
            // /Doc_12/res/part1234.bin. The names are kept in this order, and the reading loops
            // follow it.
            m_names.push_back(L"/Doc_" + std::to_wstring(i / 100) + L"/res/part" + std::to_wstring(i) + L".bin");
            if (c->AddEntryFromBuffer(m_names.back().c_str(), data.data(), kEntryBytes, nullptr, 0, false) != 0)
                return;
        }
        m_ok = c->Save(0, 0) == 0;
    }

    std::wstring m_dir;
    std::wstring m_path;
    std::vector<std::wstring> m_names;
    bool m_ok = false;
};

// Opens the package, reads every entry whole through ReadEntry and closes
// it; the bytes read, or -1 on a failure.
int64_t ReadEveryEntry(const BenchPackage& package, druxns::IEosContainer* c, std::vector<uint8_t>& buffer)
{
    // Opening and closing happen in each call, so their cost is part of what the callers time.
    if (c->OpenFile(package.Path().c_str(), true) != 0)
        return -1;
    int64_t total = 0;
    for (const std::wstring& name : package.Names()) {
        // Passed by pointer and set again for each entry: it goes in as the room in the buffer,
        // and its value after the call is what is added to the total. The buffer must therefore
        // hold at least kEntryBytes.
        int64_t length = kEntryBytes;
        if (c->ReadEntry(name.c_str(), buffer.data(), &length, 0, nullptr) != 0)
            return -1;
        total += length;
        c->CloseEntryStreams(name.c_str());
    }
    c->Close();
    return total;
}

// Reads the package file from start to end with fread in 64 KiB pieces; the
// bytes read, or -1 when it cannot be opened.
int64_t PlainRead(const std::string& path, std::vector<uint8_t>& buffer)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    int64_t total = 0;
    size_t got;
    // The piece size is the size of the caller's buffer, which must not be empty. A short last
    // piece is counted at its true length.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        total += static_cast<int64_t>(got);
    std::fclose(file);
    return total;
}

void BM_XDAReadEveryEntry(benchmark::State& state)
{
    BenchPackage& package = BenchPackage::Get();
    if (!package.Ok()) {
        state.SkipWithError("cannot make the package");
        return;
    }
    // One container serves all iterations. Creating it is not timed, while opening the package in
    // it is.
    std::unique_ptr<druxns::IEosContainer, ContainerDeleter> c(package.NewContainer());
    std::vector<uint8_t> buffer(static_cast<size_t>(kEntryBytes));
    int64_t total = 0;
    for (auto _ : state) {
        const int64_t read = ReadEveryEntry(package, c.get(), buffer);
        if (read < 0) {
            state.SkipWithError("read failed");
            return;
        }
        // Adds up the bytes really delivered, so the reported rate does not rest on the nominal
        // package size.
        total += read;
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_XDAReadEveryEntry)->Unit(benchmark::kMillisecond);

void BM_XDAStreamEveryEntry(benchmark::State& state)
{
    BenchPackage& package = BenchPackage::Get();
    if (!package.Ok()) {
        state.SkipWithError("cannot make the package");
        return;
    }
    std::unique_ptr<druxns::IEosContainer, ContainerDeleter> c(package.NewContainer());
    // One chunk, not a whole entry: this benchmark measures reading in pieces, where
    // BM_XDAReadEveryEntry fetches each entry in one call.
    std::vector<uint8_t> buffer(static_cast<size_t>(kChunk));
    int64_t total = 0;
    for (auto _ : state) {
        if (c->OpenFile(package.Path().c_str(), true) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        for (const std::wstring& name : package.Names()) {
            IEosStream* stream = nullptr;
            // The order matters: the stream pointer is used only once OpenEntryStream has
            // succeeded.
            if (c->OpenEntryStream(name.c_str(), &stream, 0, nullptr, false) != 0 ||
                stream->Open(kEosModeRead) != kEosOK) {
                state.SkipWithError("stream failed");
                return;
            }
            int64_t got = 0;
            // Stops on a status other than kEosOK or on a read that gives no bytes. Each pass adds
            // what was read, which may be less than a chunk.
            while (stream->Read(buffer.data(), kChunk, &got) == kEosOK && got > 0)
                total += got;
            // Closes by entry name; the stream pointer is not used after this.
            c->CloseEntryStreams(name.c_str());
        }
        c->Close();
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_XDAStreamEveryEntry)->Unit(benchmark::kMillisecond);

void BM_XDAPlainFileRead(benchmark::State& state)
{
    BenchPackage& package = BenchPackage::Get();
    if (!package.Ok()) {
        state.SkipWithError("cannot make the package");
        return;
    }
    const std::string path(package.Path().begin(), package.Path().end());
    std::vector<uint8_t> buffer(static_cast<size_t>(kChunk));
    int64_t total = 0;
    for (auto _ : state) {
        // Opens and closes the file in each iteration, as the container benchmarks do with the
        // package. The count covers the whole file, including what the container stores besides
        // entry data.
        const int64_t read = PlainRead(path, buffer);
        if (read < 0) {
            state.SkipWithError("fopen failed");
            return;
        }
        total += read;
    }
    state.SetBytesProcessed(total);
}
BENCHMARK(BM_XDAPlainFileRead)->Unit(benchmark::kMillisecond);

// Every entry through ReadEntry and the plain read of the same file, one
// after the other in each iteration, so that both see the same load of a
// shared machine; "x plain" is the plain read's time over the container's
// (1 would be as fast as the plain read).
void BM_XDARatioToPlainRead(benchmark::State& state)
{
    BenchPackage& package = BenchPackage::Get();
    if (!package.Ok()) {
        state.SkipWithError("cannot make the package");
        return;
    }
    std::unique_ptr<druxns::IEosContainer, ContainerDeleter> c(package.NewContainer());
    const std::string path(package.Path().begin(), package.Path().end());
    // Two buffers because the sizes differ: ReadEntry needs room for a whole entry, while the
    // plain read takes its piece size from its buffer.
    std::vector<uint8_t> entryBuffer(static_cast<size_t>(kEntryBytes));
    std::vector<uint8_t> plainBuffer(static_cast<size_t>(kChunk));
    double ours = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int64_t a = ReadEveryEntry(package, c.get(), entryBuffer);
        const auto t1 = std::chrono::steady_clock::now();
        const int64_t b = PlainRead(path, plainBuffer);
        const auto t2 = std::chrono::steady_clock::now();
        // Tested after the last clock reading, so the check falls into neither time and a failed
        // pass is left out of both sums.
        if (a < 0 || b < 0) {
            state.SkipWithError("read failed");
            return;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    // Worked example: 50 ms for the plain read against 80 ms for the container gives 0.625.
    state.counters["x plain"] = ours > 0 ? plain / ours : 0;
}
BENCHMARK(BM_XDARatioToPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
