// Reading a 64 MiB file through the file stream in 64 KiB reads, and the
// same content through a deflate stream over a file stream, beside a plain
// fread of the file.
#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An exact multiple of kReadSize, 1024 blocks. The write loops put out whole blocks until they
// reach this size, and every read benchmark demands exactly this total, so a size that is not a
// multiple would overshoot and end each run as a short read.
constexpr int64_t kFileSize = int64_t(64) << 20;
constexpr int64_t kReadSize = int64_t(64) << 10;

// A 64 MiB file in a private work folder, made on first use and removed
// when the benchmark ends.
class BenchFile {
public:
    static const BenchFile& Get()
    {
        // Built on the first call and destroyed at normal program exit, so every benchmark shares
        // one file and the constructor's cost stays outside their timed loops.
        static BenchFile file;
        return file;
    }
    const std::wstring& WidePath() const { return m_path; }
    const std::string& Path() const { return m_narrow; }
    bool Ok() const { return m_ok; }

    ~BenchFile()
    {
        // Empty when the folder could not be made, and then there is nothing to remove. Otherwise
        // the whole tree goes, including the deflated copy that DeflatedFile puts beside data.bin.
        if (!m_dir.empty())
            EosRemoveDirTree(m_dir.c_str());
    }

private:
    // A constructor cannot return a status, so each early return leaves m_ok false and the
    // benchmarks test Ok() before they use a path.
    BenchFile()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        wchar_t buffer[1024];
        if (EosCreatePrivateTempDirectory(1024, buffer, std::wstring(base.begin(), base.end()).c_str(),
                                          L"lectra-streambench-") <= 0)
            return;
        m_dir = buffer;
        m_path = m_dir + L"/data.bin";
        m_narrow.assign(m_path.begin(), m_path.end());
        FILE* f = std::fopen(m_narrow.c_str(), "wb");
        if (!f)
            return;
        std::vector<unsigned char> block(static_cast<size_t>(kReadSize));
        // The step of 31 is odd, so the bytes run through all 256 values and then repeat: 7, 38,
        // 69 and so on up to 255 at index 8, then 30 at index 9. DeflatedFile fills its block by
        // the same formula, which keeps both contents equal.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i * 31 + 7);
        bool ok = true;
        for (int64_t written = 0; written < kFileSize && ok; written += kReadSize)
            ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
        // fclose stands first so that it runs even after a failed write. Its result counts too,
        // since buffered data may only reach the disk there.
        m_ok = std::fclose(f) == 0 && ok;
    }

    std::wstring m_dir;
    std::wstring m_path;
    std::string m_narrow;
    bool m_ok = false;
};

void BM_FileStreamRead(benchmark::State& state)
{
    const BenchFile& file = BenchFile::Get();
    if (!file.Ok()) {
        state.SkipWithError("cannot make the 64 MiB file");
        return;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(kReadSize));
    // One stream object serves all iterations. Each pass opens and closes it again, so both are
    // part of the measured time.
    CEosFileStream stream(file.WidePath().c_str(), 0);
    for (auto _ : state) {
        if (stream.Open(kEosModeRead) != kEosOK) {
            state.SkipWithError("open failed");
            return;
        }
        int64_t total = 0;
        int64_t got = 0;
        // The loop ends on an error as well as at the end of the file; the comparison of total
        // with kFileSize tells the two apart.
        while (stream.Read(buffer.data(), kReadSize, &got) == kEosOK && got > 0)
            total += got;
        stream.Close();
        if (total != kFileSize) {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_FileStreamRead)->Unit(benchmark::kMillisecond);

void BM_FreadRead(benchmark::State& state)
{
    const BenchFile& file = BenchFile::Get();
    if (!file.Ok()) {
        state.SkipWithError("cannot make the 64 MiB file");
        return;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(kReadSize));
    for (auto _ : state) {
        FILE* f = std::fopen(file.Path().c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            return;
        }
        int64_t total = 0;
        size_t got;
        // fread returns 0 both at the end and on an error, so the total decides here too. The file
        // is closed before that check, which lets the early return leave nothing open.
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            total += int64_t(got);
        std::fclose(f);
        if (total != kFileSize) {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_FreadRead)->Unit(benchmark::kMillisecond);

// The same 64 MiB content stored deflated, written once through the deflate
// stream; the path of the compressed file, or empty on failure.
const std::wstring& DeflatedFile()
{
    // The lambda runs once per process, and a failure is kept as well: the empty path stays for
    // later calls.
    static std::wstring path = [] {
        const BenchFile& file = BenchFile::Get();
        if (!file.Ok())
            return std::wstring();
        std::wstring target = file.WidePath() + L".z";
        EosFileStreamParam fp{target.c_str(), 0};
        IEosStream* inner = nullptr;
        if (CreateEosStream(&inner, kEosKindFile, &fp, kEosModeNone) != kEosOK)
            return std::wstring();
        EosZipStreamParam zp{inner, 0};
        IEosStream* zip = nullptr;
        if (CreateEosStream(&zip, kEosKindZip, &zp, kEosModeWrite) != kEosOK)
            return std::wstring();
        std::vector<unsigned char> block(static_cast<size_t>(kReadSize));
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<unsigned char>(i * 31 + 7);
        bool ok = true;
        for (int64_t written = 0; written < kFileSize && ok; written += kReadSize)
            ok = zip->Write(block.data(), kReadSize) == kEosOK;
        // Close comes before the && so that it runs after a failed write too. A deflate stream can
        // hold back output until it is finished, so success is known only after this call.
        ok = zip->Close() == kEosOK && ok;
        ReleaseEosStream(&zip);
        return ok ? target : std::wstring();
    }();
    return path;
}

void BM_ZipStreamRead(benchmark::State& state)
{
    // Fetched before the loop, so compressing the content is not timed.
    const std::wstring& path = DeflatedFile();
    if (path.empty()) {
        state.SkipWithError("cannot make the deflated file");
        return;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(kReadSize));
    for (auto _ : state) {
        EosFileStreamParam fp{path.c_str(), 0};
        IEosStream* inner = nullptr;
        IEosStream* zip = nullptr;
        EosZipStreamParam zp{nullptr, 0};
        // The order matters: zp.inner is still null until the comma expression sets it, and ||
        // reaches that expression only once the file stream exists.
        if (CreateEosStream(&inner, kEosKindFile, &fp, kEosModeNone) != kEosOK ||
            (zp.inner = inner, CreateEosStream(&zip, kEosKindZip, &zp, kEosModeRead)) != kEosOK) {
            state.SkipWithError("open failed");
            return;
        }
        int64_t total = 0;
        int64_t got = 0;
        while (zip->Read(buffer.data(), kReadSize, &got) == kEosOK && got > 0)
            total += got;
        ReleaseEosStream(&zip);
        if (total != kFileSize) {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Counts the inflated bytes, not the smaller number read from disk, so the rate compares
    // directly with the two plain reads.
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ZipStreamRead)->Unit(benchmark::kMillisecond);

}  // namespace
