// lectra-pdf render FILE --page N [--dpi D] [--password P] [--flags F]
// -o OUT.png: renders one page of a PDF file through the PDF kit into a
// white page and writes it as a PNG file.
#include "PdfPageRender.h"

#include <charconv>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <system_error>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-pdf render FILE --page N [--dpi D] [--password P] [--flags F] -o OUT.png\n";
    return 2;
}

template <typename T>
bool ParseNumber(const char* text, T* value)
{
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, *value);
    return error == std::errc() && last == end;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "render") != 0)
        return Usage();
    const char* file = nullptr;
    const char* output = nullptr;
    std::string password;
    int32_t page = 0;
    double dpi = lectrapdf::kDefaultDpi;
    int32_t flags = lectrapdf::kDefaultFlags;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--page") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &page))
                return Usage();
        } else if (std::strcmp(arg, "--dpi") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &dpi))
                return Usage();
        } else if (std::strcmp(arg, "--flags") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], &flags))
                return Usage();
        } else if (std::strcmp(arg, "--password") == 0 && hasValue) {
            password = argv[++i];
        } else if (std::strcmp(arg, "-o") == 0 && hasValue) {
            output = argv[++i];
        } else if (!file && arg[0] != '-') {
            file = arg;
        } else {
            return Usage();
        }
    }
    if (!file || !output || page < 1)
        return Usage();
    // The kit converts paths with the locale's character set.
    std::setlocale(LC_CTYPE, "");
    lectrapdf::PageBitmap bitmap;
    std::string error;
    if (!lectrapdf::RenderFilePage(file, password, page, dpi, flags, &bitmap, &error)) {
        std::cerr << "lectra-pdf: " << file << ": " << error << "\n";
        return 1;
    }
    if (!lectrapdf::WritePng(bitmap, output, &error)) {
        std::cerr << "lectra-pdf: " << output << ": " << error << "\n";
        return 1;
    }
    return 0;
}
