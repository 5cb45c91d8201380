// lectra-render BOOK --page N -o FILE.png [--scale S] [--rotate R]
// [--step S] [--time MS] [--run-set ACTION] [--form-value FORM:/PATH=TEXT]...:
// draws one page of a DRUX book through the DRUX kit into a white bitmap
// (96 pixels per inch at scale 1) and writes it as a PNG file. With --step
// or --time the page is drawn as a player shows that moment of its
// animation; with --run-set the Set operations of the page's action of that
// number (as --actions lists them) run first; each --form-value is set
// first, through their editors, into the form data of the page's controls
// bound to "FORM:/PATH" (the book itself is not changed). With --actions
// instead of -o it prints the page's actions (each operation's kind and
// parameters) and its time lines' steps. On failure it prints the kit's
// code and exits with it (1 when the code does not fit an exit status). The
// password of a protected book comes from the environment variable
// LECTRA_PASSWORD, never from the command line.
#include "DruxPageActions.h"
#include "DruxPageRender.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: lectra-render BOOK --page N -o FILE.png [--scale S] [--rotate R] [--step S] [--time MS]\n"
                 "                     [--run-set ACTION] [--form-value FORM:/PATH=TEXT]...\n"
                 "       lectra-render BOOK --page N --actions\n"
                 "  the password of a protected book: the environment variable LECTRA_PASSWORD\n";
    return 2;
}

template <typename T>
bool ParseNumber(const char* text, T* value)
{
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end;
}

bool Widen(const char* text, std::wstring* out)
{
    const size_t length = std::mbstowcs(nullptr, text, 0);
    if (length == static_cast<size_t>(-1))
        return false;
    std::vector<wchar_t> wide(length + 1);
    std::mbstowcs(wide.data(), text, wide.size());
    out->assign(wide.data(), length);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    std::string book;
    std::string output;
    lectrarender::RenderOptions options;
    bool havePage = false;
    bool actions = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--page" && hasValue) {
            if (!ParseNumber(argv[++i], &options.Page))
                return Usage();
            havePage = true;
        } else if (arg == "--actions") {
            actions = true;
        } else if (arg == "-o" && hasValue) {
            output = argv[++i];
        } else if (arg == "--scale" && hasValue) {
            if (!ParseNumber(argv[++i], &options.Scale))
                return Usage();
        } else if (arg == "--rotate" && hasValue) {
            if (!ParseNumber(argv[++i], &options.Rotation))
                return Usage();
        } else if (arg == "--step" && hasValue) {
            if (!ParseNumber(argv[++i], &options.Step) || options.Step < 0)
                return Usage();
            options.Animated = true;
        } else if (arg == "--time" && hasValue) {
            if (!ParseNumber(argv[++i], &options.Time) || !std::isfinite(options.Time))
                return Usage();
            options.Animated = true;
        } else if (arg == "--run-set" && hasValue) {
            if (!ParseNumber(argv[++i], &options.RunSetAction) || options.RunSetAction < 1)
                return Usage();
        } else if (arg == "--form-value" && hasValue) {
            std::wstring value;
            if (!Widen(argv[++i], &value))
                return Usage();
            const size_t equals = value.find(L'=');
            if (equals == std::wstring::npos || equals == 0)
                return Usage();
            options.FormValues.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else if (!arg.empty() && arg[0] != '-' && book.empty()) {
            book = arg;
        } else {
            return Usage();
        }
    }
    std::wstring path;
    if (book.empty() || actions == !output.empty() || !havePage || !Widen(book.c_str(), &path))
        return Usage();
    if (const char* given = std::getenv("LECTRA_PASSWORD"); given && !Widen(given, &options.Password)) {
        std::cerr << "lectra-render: the password in LECTRA_PASSWORD is not text of this locale\n";
        return 2;
    }
    if (actions) {
        std::string text;
        std::string error;
        const int rc = lectrarender::DescribeBookPageActions(path, options.Page, options.Password, &text, &error);
        if (rc != 0) {
            std::cerr << "lectra-render: " << error << " (code " << rc << ")\n";
            return rc > 0 && rc < 256 ? rc : 1;
        }
        std::cout << text;
        return 0;
    }

    lectrarender::PageBitmap bitmap;
    std::string error;
    const int rc = lectrarender::RenderBookPage(path, options, &bitmap, &error);
    if (rc != 0) {
        std::cerr << "lectra-render: " << error << " (code " << rc << ")\n";
        return rc > 0 && rc < 256 ? rc : 1;
    }
    if (!lectrarender::WritePng(bitmap, output, &error)) {
        std::cerr << "lectra-render: " << error << "\n";
        return 1;
    }
    return 0;
}
