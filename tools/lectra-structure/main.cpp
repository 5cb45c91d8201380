// lectra-structure BOOK outline: the stories of a DRUX book's stored
// structure with their paragraph and character counts, and its outline.
// lectra-structure BOOK flow --size WxH [--scale S] -o OUT.png: the first
// paragraphs laid out by the structure's flow layout on a page of W by H
// pixels at the scale and drawn on white into a PNG file. The password of a
// protected book comes from LECTRA_PASSWORD. On failure it prints the code
// and exits with 1.
#include "DruxPageRender.h"
#include "StructureFlow.h"

#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-structure BOOK outline\n"
                 "       lectra-structure BOOK flow --size WxH [--scale S] -o OUT.png\n";
    return 2;
}

bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterWidth, widthError] = std::from_chars(begin, begin + x, width);
    auto [afterHeight, heightError] = std::from_chars(begin + x + 1, end, height);
    return widthError == std::errc() && heightError == std::errc() && afterWidth == begin + x &&
           afterHeight == end && width > 0 && height > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string book = argv[1];
    const std::string command = argv[2];
    int32_t width = 0;
    int32_t height = 0;
    double scale = 1.0;
    std::string output;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], width, height))
                return Usage();
        } else if (argument == "--scale" && i + 1 < argc) {
            const std::string text = argv[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
            if (error != std::errc() || end != text.data() + text.size() || !(scale > 0))
                return Usage();
        } else if (argument == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else {
            return Usage();
        }
    }
    if (command != "outline" && (command != "flow" || width == 0 || output.empty()))
        return Usage();
    std::wstring password;
    if (const char* given = std::getenv("LECTRA_PASSWORD"))
        password.assign(given, given + std::strlen(given));
    std::string error;
    std::string text;
    lectrapage::PageBitmap bitmap;
    const int rc = lectrarender::WithBookDocument(
        std::wstring(book.begin(), book.end()), password, &error, [&](IXEKDoc* face) {
            auto* document = static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf));
            if (command == "outline")
                return lectrastructure::ListOutline(*document, text);
            return lectrastructure::DrawFlow(*document, width, height, scale, bitmap);
        });
    if (rc != 0) {
        std::cerr << "lectra-structure: code " << rc << (error.empty() ? "" : ": " + error) << "\n";
        return 1;
    }
    if (command == "outline") {
        std::cout << text;
        return 0;
    }
    if (!lectrapage::WritePng(bitmap, output, &error)) {
        std::cerr << "lectra-structure: " << error << "\n";
        return 1;
    }
    return 0;
}
