// lectra-epub render BOOK --chapter N --page P --size WxH [--dpi D]
//   [--font-size PT] [--margins H,V] -o OUT.png: draws one page of an EPUB
//   book through the EPUB kit into a white page and writes it as PNG.
// lectra-epub pages BOOK --size WxH [...] --out DIR: paginates every
//   chapter, writes DIR/cCCC-pPPPP.png and prints each chapter's page count.
// Sizes and margins are pixels at the resolution (96 dots per inch unless
// --dpi says otherwise); the horizontal margin goes left and right, the
// vertical one top and bottom, and a chapter's body margins wider than them
// take their place.
#include "EpubPageRender.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-epub render BOOK --chapter N --page P --size WxH [--dpi D] [--font-size PT]\n"
                 "                          [--margins H,V] -o OUT.png\n"
                 "       lectra-epub pages BOOK --size WxH [--dpi D] [--font-size PT] [--margins H,V] --out DIR\n";
    return 2;
}

template <typename T>
bool Number(const std::string& text, T* value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

// "AxB" or "A,B" into two integers.
bool Pair(const std::string& text, char separator, int32_t* a, int32_t* b)
{
    const size_t at = text.find(separator);
    return at != std::string::npos && Number(text.substr(0, at), a) && Number(text.substr(at + 1), b);
}

// Four digits at least, zero-padded.
std::string Padded(int32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

std::string PageName(int32_t chapter, int32_t page)
{
    return 'c' + Padded(chapter) + "-p" + Padded(page) + ".png";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const std::string book = argv[2];
    if (command != "render" && command != "pages")
        return Usage();
    EKReaderSettings settings;
    // The page as the book sets it: the body's own margins where they are
    // wider than the page margins given.
    settings.marginRule = 2;
    int32_t chapter = 1, page = 1;
    std::string output;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        bool ok = true;
        if (option == "--chapter")
            ok = Number(value, &chapter);
        else if (option == "--page")
            ok = Number(value, &page);
        else if (option == "--size")
            ok = Pair(value, 'x', &settings.pageWidth, &settings.pageHeight);
        else if (option == "--dpi")
            ok = Number(value, &settings.dpi) && settings.dpi >= 1 && settings.dpi <= 2400;
        else if (option == "--font-size")
            ok = Number(value, &settings.fontSize) && settings.fontSize > 0 && settings.fontSize <= 500;
        else if (option == "--margins")
            ok = Pair(value, ',', &settings.marginX, &settings.marginY) && settings.marginX >= 0 &&
                 settings.marginY >= 0;
        else if (option == "-o" || option == "--out")
            output = value;
        else
            ok = false;
        if (!ok) {
            std::cerr << "lectra-epub: bad option " << option << " " << value << "\n";
            return Usage();
        }
    }
    if (output.empty())
        return Usage();

    lectraepub::EpubKitSession session;
    if (!session.Started()) {
        std::cerr << "lectra-epub: " << session.Error() << "\n";
        return 1;
    }
    lectraepub::EpubDocument document;
    std::string error;
    if (!document.Open(book, settings, &error)) {
        std::cerr << "lectra-epub: " << book << ": " << error << "\n";
        return 1;
    }
    if (command == "render") {
        lectraepub::PageBitmap bitmap;
        const int rc = document.RenderPage(chapter, page, &bitmap);
        if (rc != 0) {
            std::cerr << "lectra-epub: chapter " << chapter << " page " << page << ": code " << rc << "\n";
            return 1;
        }
        if (!lectraepub::WritePng(bitmap, output, &error)) {
            std::cerr << "lectra-epub: " << output << ": " << error << "\n";
            return 1;
        }
        return 0;
    }

    std::error_code made;
    std::filesystem::create_directories(output, made);
    int failures = 0;
    const int32_t chapters = document.ChapterCount();
    for (int32_t c = 1; c <= chapters; ++c) {
        bool written = true;
        int code = 0;
        const int32_t count = document.DrawChapter(
            c,
            [&](int32_t p, const lectraepub::PageBitmap& bitmap) {
                if (!lectraepub::WritePng(bitmap, (std::filesystem::path(output) / PageName(c, p)).string(), &error))
                    written = false;
            },
            &code);
        if (count < 0) {
            std::cout << "chapter " << c << ": failed (code " << code << ")\n";
            ++failures;
        } else {
            std::cout << "chapter " << c << ": " << count << " pages\n";
        }
        if (!written) {
            std::cerr << "lectra-epub: " << error << "\n";
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
