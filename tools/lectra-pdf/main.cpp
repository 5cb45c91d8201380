// lectra-pdf render FILE --page N [--dpi D] [--flags F] [--format png|ppm]
// -o OUT: renders one page of a PDF file through the PDF kit into a white
// page and writes it as a PNG file, or as an uncompressed PPM file when
// --format ppm is given or OUT ends in ".ppm". The password of an encrypted file comes from the
// environment variable LECTRA_PDF_PASSWORD, never from the command line.
// lectra-pdf annots FILE [--page N] [--resave]: lists the annotations of
// every page (or of page N), one line each; --resave marks them all changed
// and saves the file through the kit's writer. The password of an encrypted
// file comes from the environment variable LECTRA_PDF_PASSWORD.
// lectra-pdf annotate FILE --page N OP: adds a mark to the page with the
// reading SDK's calls and saves the file in place as an incremental update;
// OP is highlight|underline|strikeout --rect L,B,R,T [--color R,G,B]
// [--dash A,B], ink --points X,Y;X,Y... [--width W] [--color R,G,B],
// note --at X,Y --text T [--author A], or delete --index I.
// lectra-pdf compare A.png B.png: prints the share of the pixels of the
// common area whose grey levels differ by more than 64 (0 to 1).
// lectra-pdf side OUT.png IN.png...: writes the pictures side by side.
// lectra-pdf judge OWN.png FIRST.png SECOND.png: judges a drawing against
// two reference drawings of the same page (see PeerJudge.h) and prints the
// three blurred differences (references from each other, own from the
// first, own from the second), then "agree" or "disagree" for the
// references and for the own drawing.
#include "PdfAnnotate.h"
#include "PdfAnnots.h"
#include "PdfPageRender.h"
#include "PeerJudge.h"

#include "foundation/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-pdf render FILE --page N [--dpi D] [--flags F] [--format png|ppm] -o OUT\n"
                 "       lectra-pdf annots FILE [--page N] [--resave]\n"
                 "       lectra-pdf annotate FILE --page N highlight|underline|strikeout --rect L,B,R,T "
                 "[--color R,G,B] [--dash A,B]\n"
                 "       lectra-pdf annotate FILE --page N ink --points X,Y;X,Y... [--width W] [--color R,G,B]\n"
                 "       lectra-pdf annotate FILE --page N note --at X,Y --text T [--author A]\n"
                 "       lectra-pdf annotate FILE --page N delete --index I\n"
                 "       lectra-pdf compare A.png B.png\n"
                 "       lectra-pdf side OUT.png IN.png...\n"
                 "       lectra-pdf judge OWN.png FIRST.png SECOND.png\n";
    return 2;
}

int Grey(uint32_t rgb)
{
    return static_cast<int>(((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3);
}

std::string ShareText(double share)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, share, std::chars_format::fixed, 4);
    return std::string(text, end.ptr);
}

int Compare(const char* first, const char* second)
{
    lectrapdf::PageBitmap a, b;
    std::string error;
    if (!lectrapdf::ReadPng(first, &a, &error) || !lectrapdf::ReadPng(second, &b, &error)) {
        std::cerr << "lectra-pdf: " << error << "\n";
        return 1;
    }
    const int32_t width = std::min(a.width, b.width), height = std::min(a.height, b.height);
    int64_t differ = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            differ += std::abs(Grey(a.RGB(x, y)) - Grey(b.RGB(x, y))) > 64;
    const double area = double(width) * double(height);
    std::cout << ShareText(area > 0 ? double(differ) / area : 1.0) << "\n";
    return 0;
}

int Judge(const char* own, const char* first, const char* second)
{
    lectrapdf::PageBitmap pictures[3];
    const char* paths[3] = {own, first, second};
    std::string error;
    for (int i = 0; i < 3; ++i)
        if (!lectrapdf::ReadPng(paths[i], &pictures[i], &error)) {
            std::cerr << "lectra-pdf: " << error << "\n";
            return 1;
        }
    const lectrapdf::PeerJudgement j = lectrapdf::JudgeAgainstPeers(pictures[0], pictures[1], pictures[2]);
    std::cout << ShareText(j.references) << " " << ShareText(j.first) << " " << ShareText(j.second) << " "
              << (j.referencesAgree ? "agree" : "disagree") << " " << (j.agrees ? "agree" : "disagree") << "\n";
    return 0;
}

int Side(int count, char** paths, const char* output)
{
    std::vector<lectrapdf::PageBitmap> parts(static_cast<size_t>(count));
    std::string error;
    int32_t width = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        // A picture that cannot be read leaves a blank column.
        if (!lectrapdf::ReadPng(paths[i], &parts[size_t(i)], &error))
            parts[size_t(i)] = lectrapdf::PageBitmap{};
        width += parts[size_t(i)].width + 8;
        height = std::max(height, parts[size_t(i)].height);
    }
    lectrapdf::PageBitmap joined;
    joined.width = std::max(width, 1);
    joined.height = std::max(height, 1);
    joined.pixels.assign(size_t(joined.width) * size_t(joined.height) * 4, 0x80);
    int32_t left = 0;
    for (const lectrapdf::PageBitmap& part : parts) {
        for (int32_t y = 0; y < part.height; ++y)
            std::copy_n(part.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(part.width) * 4),
                        size_t(part.width) * 4,
                        joined.pixels.begin() + std::ptrdiff_t((size_t(y) * size_t(joined.width) + size_t(left)) * 4));
        left += part.width + 8;
    }
    if (!lectrapdf::WritePng(joined, output, &error)) {
        std::cerr << "lectra-pdf: " << output << ": " << error << "\n";
        return 1;
    }
    return 0;
}

template <typename T>
bool ParseNumber(const char* text, T* value)
{
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, *value);
    return error == std::errc() && last == end;
}

// Numbers separated by the separator; false unless each one reads whole.
bool ParseNumberList(const std::string& text, char separator, std::vector<double>* numbers)
{
    numbers->clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        double value = 0;
        if (!ParseNumber(text.substr(start, end - start).c_str(), &value))
            return false;
        numbers->push_back(value);
        start = end + 1;
    }
    return true;
}

std::wstring WideOf(const char* text)
{
    wchar_t* wide = MultiByteToWide(text, kCodePageLocale);
    std::wstring out = wide ? wide : L"";
    delete[] wide;
    return out;
}

}  // namespace

static int Annotate(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    const char* file = nullptr;
    int32_t page = 0;
    lectrapdf::AnnotateRequest request;
    bool hasRect = false, hasAt = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::vector<double> numbers;
        if (arg == "--page" && hasValue) {
            if (!ParseNumber(argv[++i], &page) || page < 1)
                return Usage();
        } else if (arg == "--rect" && hasValue) {
            if (!ParseNumberList(argv[++i], ',', &numbers) || numbers.size() != 4)
                return Usage();
            std::copy(numbers.begin(), numbers.end(), request.rect);
            hasRect = true;
        } else if (arg == "--color" && hasValue) {
            if (!ParseNumberList(argv[++i], ',', &numbers) || numbers.size() != 3)
                return Usage();
            std::copy(numbers.begin(), numbers.end(), request.color);
            request.hasColor = true;
        } else if (arg == "--dash" && hasValue) {
            if (!ParseNumberList(argv[++i], ',', &request.dashes))
                return Usage();
        } else if (arg == "--points" && hasValue) {
            const std::string text = argv[++i];
            size_t start = 0;
            while (start <= text.size()) {
                const size_t end = std::min(text.find(';', start), text.size());
                if (!ParseNumberList(text.substr(start, end - start), ',', &numbers) || numbers.size() != 2)
                    return Usage();
                request.points.push_back({numbers[0], numbers[1]});
                start = end + 1;
            }
        } else if (arg == "--width" && hasValue) {
            if (!ParseNumber(argv[++i], &request.width) || !(request.width > 0))
                return Usage();
        } else if (arg == "--at" && hasValue) {
            if (!ParseNumberList(argv[++i], ',', &numbers) || numbers.size() != 2)
                return Usage();
            request.at[0] = numbers[0];
            request.at[1] = numbers[1];
            hasAt = true;
        } else if (arg == "--text" && hasValue) {
            request.text = WideOf(argv[++i]);
        } else if (arg == "--author" && hasValue) {
            request.author = WideOf(argv[++i]);
        } else if (arg == "--index" && hasValue) {
            if (!ParseNumber(argv[++i], &request.index) || request.index < 0)
                return Usage();
        } else if (!file && arg[0] != '-') {
            file = argv[i];
        } else if (request.operation.empty() && arg[0] != '-') {
            request.operation = arg;
        } else {
            return Usage();
        }
    }
    const std::string& op = request.operation;
    const bool complete = (op == "highlight" || op == "underline" || op == "strikeout") ? hasRect
                          : op == "ink"                                                ? !request.points.empty()
                          : op == "note"                                               ? hasAt
                          : op == "delete"                                             ? request.index >= 0
                                                                                       : false;
    if (!file || page < 1 || !complete)
        return Usage();
    const char* password = std::getenv("LECTRA_PDF_PASSWORD");
    std::string error;
    if (!lectrapdf::AnnotateFile(file, password ? password : "", page, request, std::cout, &error)) {
        std::cerr << "lectra-pdf: " << file << ": " << error << "\n";
        return 1;
    }
    return 0;
}

static int Annots(int argc, char** argv)
{
    const char* file = nullptr;
    int32_t page = 0;
    bool resave = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            if (!ParseNumber(argv[++i], &page) || page < 1)
                return Usage();
        } else if (std::strcmp(argv[i], "--resave") == 0) {
            resave = true;
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file)
        return Usage();
    std::setlocale(LC_CTYPE, "");
    const char* password = std::getenv("LECTRA_PDF_PASSWORD");
    std::string error;
    if (!lectrapdf::ListAnnotations(file, password ? password : "", page, resave, std::cout, &error)) {
        std::cerr << "lectra-pdf: " << file << ": " << error << "\n";
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "annots") == 0)
        return Annots(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "annotate") == 0)
        return Annotate(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return Compare(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "judge") == 0)
        return Judge(argv[2], argv[3], argv[4]);
    if (argc >= 4 && std::strcmp(argv[1], "side") == 0)
        return Side(argc - 3, argv + 3, argv[2]);
    if (argc < 2 || std::strcmp(argv[1], "render") != 0)
        return Usage();
    const char* file = nullptr;
    const char* output = nullptr;
    std::string password;
    int32_t page = 0;
    double dpi = lectrapdf::kDefaultDpi;
    int32_t flags = lectrapdf::kDefaultFlags;
    const char* format = nullptr;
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
        } else if (std::strcmp(arg, "--format") == 0 && hasValue) {
            format = argv[++i];
            if (std::strcmp(format, "png") != 0 && std::strcmp(format, "ppm") != 0)
                return Usage();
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
    const std::string out = output;
    const bool ppm = format ? std::strcmp(format, "ppm") == 0
                            : out.size() > 4 && out.compare(out.size() - 4, 4, ".ppm") == 0;
    // The password comes from the environment, where other users of the
    // machine do not see it.
    if (const char* given = std::getenv("LECTRA_PDF_PASSWORD"))
        password = given;
    // The kit converts paths with the locale's character set.
    std::setlocale(LC_CTYPE, "");
    // Text in the standard fonts is drawn with the resource folder's faces:
    // a folder named that is not there is an error, not a page drawn
    // without its text.
    if (const char* given = std::getenv("LECTRA_PDF_RESOURCES"); given && *given) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(given, ignored)) {
            std::cerr << "lectra-pdf: LECTRA_PDF_RESOURCES names " << given << ", which is not a folder\n";
            return 1;
        }
    } else if (std::error_code ignored;
               lectrapage::ResourceFolder().empty() && !std::filesystem::is_directory("Resource", ignored)) {
        std::cerr << "lectra-pdf: no resource folder (LECTRA_PDF_RESOURCES names one): text in the standard fonts"
                     " is not drawn\n";
    }
    lectrapdf::PageBitmap bitmap;
    std::string error;
    if (!lectrapdf::RenderFilePage(file, password, page, dpi, flags, &bitmap, &error)) {
        std::cerr << "lectra-pdf: " << file << ": " << error << "\n";
        return 1;
    }
    if (!(ppm ? lectrapdf::WritePpm(bitmap, output, &error) : lectrapdf::WritePng(bitmap, output, &error))) {
        std::cerr << "lectra-pdf: " << output << ": " << error << "\n";
        return 1;
    }
    return 0;
}
