// Page 1 of the sample book opened and drawn as a protected book (owner and
// user passwords, its document, page, resource, picture and font parts
// encrypted, the picture under a segment key of its own) beside the same
// book unprotected, in one run: each iteration opens and draws both from
// memory, and the counters give the milliseconds of each and their ratio.
#include "DruxGenSecurity.h"
#include "DruxPageRender.h"
#include "MemoryFileOp.h"
#include "SampleBook.h"
#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/kit/DruxKit.h"
#include "foundation/EosFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The sample book written plain and protected.
struct ProtectedBenchBooks {
    druxgen::Bytes Plain;
    druxgen::Bytes Protected;

    ProtectedBenchBooks()
    {
        druxgen::WriteBytes(lectrarender::SampleBook(), Plain);
        wchar_t base[1024] = {};
        wchar_t folder[1024] = {};
        if (EosGetTempDirectory(1024, base) <= 0 ||
            EosCreatePrivateTempDirectory(1024, folder, base, L"protectbench-") <= 0)
            return;
        const std::wstring path = std::wstring(folder) + L"/book.drux";
        druxgen::Protection protection;
        protection.OwnerPassword = L"owner";
        protection.UserPassword = L"user";
        protection.Segments = {{1, 1, {L"/Doc_1/Img/Image.png"}}};
        protection.Permissions = {{0, 1, 0xFFFF}, {1, 1, 0xFFFF}};
        if (druxgen::WriteFile(lectrarender::SampleBook(), path).empty() &&
            druxgen::ProtectFile(path, protection, 0).empty()) {
            std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
            Protected.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EosRemoveDirTree(folder);
    }
};

// Opens the book from memory with the password and draws page 1; the
// seconds it took, or a negative number when it failed.
double ProtectedBenchOpenAndDraw(const druxgen::Bytes& bytes, const wchar_t* password)
{
    const auto start = std::chrono::steady_clock::now();
    druxgen::MemoryFileOp callback(bytes, true);
    IXEKDRUXFile* file = nullptr;
    IXEKDoc* document = nullptr;
    bool drawn = false;
    if (DruxKitCreateFile(&file) == 0 && file != nullptr && file->OpenFileOP(&callback, 0) == 0 &&
        file->OpenDoc(&document, 0, password) == 0) {
        lectrarender::PageBitmap bitmap;
        drawn = lectrarender::RenderDocumentPage(document, lectrarender::RenderOptions{}, &bitmap, nullptr) == 0;
        benchmark::DoNotOptimize(bitmap.pixels.data());
    }
    DruxKitReleaseFile(file);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return drawn ? took.count() : -1;
}

void ProtectedBeside(benchmark::State& state)
{
    if (!lectrarender::StartKitOnce()) {
        state.SkipWithError("the kit did not start");
        return;
    }
    static const ProtectedBenchBooks books;
    if (books.Plain.empty() || books.Protected.empty()) {
        state.SkipWithError("the books were not written");
        return;
    }
    double plain = 0;
    double locked = 0;
    for (auto _ : state) {
        const double a = ProtectedBenchOpenAndDraw(books.Plain, nullptr);
        const double b = ProtectedBenchOpenAndDraw(books.Protected, L"user");
        if (a < 0 || b < 0) {
            state.SkipWithError("page 1 was not drawn");
            return;
        }
        plain += a;
        locked += b;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000 * plain / n;
    state.counters["protected_ms"] = 1000 * locked / n;
    state.counters["ratio"] = plain > 0 ? locked / plain : 0;
}

BENCHMARK(ProtectedBeside)->Unit(benchmark::kMillisecond);

}  // namespace
