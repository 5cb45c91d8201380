// Reads the fuzzer's bytes as a book of the library, as the Documents scan
// reads a book it finds: the first byte picks the kind (DRUX, PDF, plain
// text, EPUB), the rest is written as a book of that extension into the
// sandbox's Documents, and the shell's document service opens it through
// the SDK's document facade, reads its title, author, publisher and number
// and its cover, asked for at the catalogue's thumbnail size (the book's own
// picture, else page 1 drawn at 200 × 356: at the catalogue's cover size,
// 1080 × 1920, a page of a few hundred thousand clips takes a sanitized
// build 8 s and 460 MB instead of half a second). An opened book always has
// a title; a cover keeps within the decodable bounds and its file reads
// back at its size; the book's file is left as it was. The kits start once,
// before the first input, as the SDK starts them, over the build's
// resource bundle, with the reader's two default fonts and no system fonts;
// a PDF page's interpretation reads at most the fuzzing bound of operators.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "../pdf/PdfFuzzLimits.h"
#include "director/CMKKitStartup.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Text.h"
#include "shell/BookDocument.h"
#include "shell/BookDocumentService.h"
#include "shell/CoverImages.h"
#include "ui/Draw.h"

namespace {

constexpr size_t kBookFuzzMaxInput = 1u << 20;
// The catalogue's 200-point thumbnail width, at the cover's proportions.
constexpr float kBookFuzzCoverWidth = 200;
constexpr float kBookFuzzCoverHeight = 356;
constexpr const char* kBookFuzzExtensions[] = {"drux", "pdf", "txt", "epub"};

// The sandbox in a private folder, the kits started over the bundle.
class BookFuzzState {
public:
    static BookFuzzState& Get() {
        static BookFuzzState* state = new BookFuzzState();
        return *state;
    }
    bool Ready() const { return ready_; }

private:
    BookFuzzState() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-bookfuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        // The state lives as long as the process and is never destroyed, so
        // what it makes in the temporary folder (the kits' working folder
        // among it) goes inside the private folder, which the exit removes.
        setenv("TMPDIR", root_.c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Get().root_, ignored);
        });
        plat::Env& env = plat::Env::current();
        env.profile = plat::DeviceProfile::named("tablet");
        env.resources = LECTRA_BUILD_RESOURCES;
        auto sandbox = plat::Sandbox::open(root_);
        if (!sandbox) return;
        env.home = sandbox->root();
        plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
        if (!plat::Bundle::named("OrvelKitResources") || !plat::fs::createDirectories(sandbox->tmp(), 0700)) return;
        // Over the bundle's folder, the sandbox's tmp/ folder as the working
        // folder; the kits stay started until the process ends.
        const plat::Str working = plat::str::fromUtf8(sandbox->tmp() + "/");
        ready_ = CMKKitStartup::start(CMKKitStartup::kAllKits, plat::Str(), working) == CMKKitStartup::kAllKits;
    }

    std::string root_;
    bool ready_ = false;
};

bool BookFuzzWithinBounds(const plat::Image& image) {
    const int64_t w = image.pixelWidth(), h = image.pixelHeight();
    return w > 0 && h > 0 && w <= plat::Image::kMaxDecodedSide && h <= plat::Image::kMaxDecodedSide &&
           w * h <= plat::Image::kMaxDecodedPixels;
}

}  // namespace

// The kits start before the first input rather than inside it: their start-up
// is not timed as that input's, nor taken for memory the input kept, for
// which libFuzzer runs an input a second time to look for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pdffuzz::LimitContentForFuzzing();
    BookFuzzState::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kBookFuzzMaxInput) return 0;
    BookFuzzState& state = BookFuzzState::Get();
    if (!state.Ready()) abort();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string book =
        plat::Sandbox::current().documents() + "/book." + kBookFuzzExtensions[data[0] % 4];
    if (!plat::fs::writeAtomic(book, bytes)) abort();

    app::shell::BookDocumentService service;
    service.SetCoverSize(kBookFuzzCoverWidth, kBookFuzzCoverHeight);
    if (service.Open(book, plat::Secret())) {
        if (service.Title().empty()) abort();
        service.Author();
        service.Publisher();
        service.ReadInfoNumber();
        if (auto cover = service.ReadCover()) {
            if (!BookFuzzWithinBounds(*cover)) abort();
            const std::string file = app::shell::StoredCoverFile(cover);
            if (!file.empty()) {
                auto back = plat::Image::fromFile(file);
                if (!back || back->pixelWidth() != cover->pixelWidth() ||
                    back->pixelHeight() != cover->pixelHeight())
                    abort();
                plat::fs::remove(file);
            }
        }
    }
    service.Close();
    // Reading a book for the library never writes it.
    if (plat::fs::readFile(book).value_or(std::string(1, '\0')) != bytes) abort();
    plat::fs::remove(book);
    return 0;
}
