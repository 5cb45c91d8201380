// Opens arbitrary bytes as an EPUB book through the kit, as the reader
// does, lays out the first page of chapter 1 and draws it into a small
// bitmap. The kit is started once; the bytes go into a file of a private
// folder, which is removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "EpubPageRender.h"

namespace {

struct FuzzState {
    lectraepub::EpubKitSession session;
    std::string folder;
    std::string book;

    FuzzState()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-epubfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            folder = pattern;
            book = folder + "/book.epub";
        }
    }
    ~FuzzState()
    {
        std::error_code error;
        if (!folder.empty())
            std::filesystem::remove_all(folder, error);
    }
};

FuzzState& State()
{
    static FuzzState state;
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzState& state = State();
    if (!state.session.Started() || state.book.empty())
        return 0;
    {
        std::ofstream out(state.book, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    EKReaderSettings settings;
    settings.pageWidth = 200;
    settings.pageHeight = 260;
    settings.marginX = 8;
    settings.marginY = 8;
    lectraepub::EpubDocument document;
    std::string error;
    if (!document.Open(state.book, settings, &error))
        return 0;
    lectraepub::PageBitmap bitmap;
    document.RenderPage(1, 1, &bitmap);
    return 0;
}
