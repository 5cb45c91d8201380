// lectra-structure BOOK outline: the stories of a DRUX book's stored
// structure with their paragraph and character counts, and its outline.
// lectra-structure BOOK flow --size WxH [--scale S] -o OUT.png: the first
// paragraphs laid out by the structure's flow layout on a page of W by H
// pixels at the scale and drawn on white into a PNG file.
// lectra-structure BOOK render --size WxH [--vertical] [--built] -o DIR:
// the reflowed pages from the beginning to the end, one PNG each in DIR,
// with each page's start and end positions printed; with --built those of
// the structure built from the book's fixed pages.
// lectra-structure BOOK text P,E P,E: the text between two positions.
// lectra-structure BOOK search WORD: every hit of the word with its context.
// lectra-structure BOOK html --page N: the HTML of the paragraphs that start
// on fixed page N.
// lectra-structure BOOK view --size WxH [--scale S] [--dpi D] [--find P,E]:
// the structure view paginates the structure in the background; each of
// its listener calls is printed, then the chunk and page counts, each
// page's start and end positions and, with --find, the page of a position.
// The password of a protected book comes from LECTRA_PASSWORD. On failure
// it prints the code and exits with 1.
#include "DruxPageRender.h"
#include "StructureFlow.h"

#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"
#include "foundation/UnicodeString.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-structure BOOK outline\n"
                 "       lectra-structure BOOK flow --size WxH [--scale S] -o OUT.png\n"
                 "       lectra-structure BOOK render --size WxH [--vertical] [--built] -o DIR\n"
                 "       lectra-structure BOOK text P,E P,E\n"
                 "       lectra-structure BOOK search WORD\n"
                 "       lectra-structure BOOK html --page N\n"
                 "       lectra-structure BOOK view --size WxH [--scale S] [--dpi D] [--find P,E]\n";
    return 2;
}

bool ParsePosition(const std::string& text, __DK_FLOWPOSITION& position)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [afterParagraph, paragraphError] = std::from_chars(begin, begin + comma, position.nParaIndex);
    auto [afterElement, elementError] = std::from_chars(begin + comma + 1, end, position.nElemIndex);
    return paragraphError == std::errc() && elementError == std::errc() && afterParagraph == begin + comma &&
           afterElement == end;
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
    bool vertical = false;
    bool built = false;
    int32_t page = 0;
    int32_t dpi = 96;
    bool hasFind = false;
    __DK_FLOWPOSITION find;
    std::vector<std::string> words;
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--vertical") {
            vertical = true;
        } else if (argument == "--built" && command == "render") {
            built = true;
        } else if (argument == "--page" && i + 1 < argc) {
            const std::string text = argv[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
            if (error != std::errc() || end != text.data() + text.size() || page <= 0)
                return Usage();
        } else if ((command == "text" || command == "search") && argument.rfind("--", 0) != 0) {
            words.push_back(argument);
        } else if (argument == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], width, height))
                return Usage();
        } else if (argument == "--scale" && i + 1 < argc) {
            const std::string text = argv[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
            if (error != std::errc() || end != text.data() + text.size() || !(scale > 0))
                return Usage();
        } else if (argument == "--dpi" && i + 1 < argc && command == "view") {
            const std::string text = argv[++i];
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
            if (error != std::errc() || end != text.data() + text.size() || dpi <= 0)
                return Usage();
        } else if (argument == "--find" && i + 1 < argc && command == "view") {
            if (!ParsePosition(argv[++i], find))
                return Usage();
            hasFind = true;
        } else if (argument == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else {
            return Usage();
        }
    }
    __DK_FLOWPOSITION start;
    __DK_FLOWPOSITION end;
    const bool known = command == "outline" ||
                       ((command == "flow" || command == "render") && width != 0 && !output.empty()) ||
                       (command == "text" && words.size() == 2 && ParsePosition(words[0], start) &&
                        ParsePosition(words[1], end)) ||
                       (command == "search" && words.size() == 1 && !words[0].empty()) ||
                       (command == "html" && page > 0) || (command == "view" && width != 0 && output.empty());
    if (!known)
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
            if (command == "render")
                return lectrastructure::RenderPages(*document, width, height, vertical, output, text, &error, built);
            if (command == "text")
                return lectrastructure::ExtractText(*document, start, end, text);
            if (command == "search") {
                CUnicodeString word;
                word.SetUTF8(words[0].c_str());
                return lectrastructure::SearchWord(*document, std::wstring(word.GetBuffer(), word.GetLength()), text);
            }
            if (command == "html")
                return lectrastructure::PageHTML(*document, page, text);
            if (command == "view")
                return lectrastructure::PaginateView(*document, width, height, scale, dpi, hasFind ? &find : nullptr,
                                                     text);
            return lectrastructure::DrawFlow(*document, width, height, scale, bitmap);
        });
    // The view's listing stands even when the position is on no page.
    if (command == "view")
        std::cout << text;
    if (rc != 0) {
        std::cerr << "lectra-structure: code " << rc << (error.empty() ? "" : ": " + error) << "\n";
        return 1;
    }
    if (command == "view")
        return 0;
    if (command != "flow") {
        std::cout << text;
        return 0;
    }
    if (!lectrapage::WritePng(bitmap, output, &error)) {
        std::cerr << "lectra-structure: " << error << "\n";
        return 1;
    }
    return 0;
}
