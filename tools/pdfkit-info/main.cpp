// pdfkit-info FILE [--password P]: opens a PDF file through the kit's
// document and prints its version, page count, encryption, owner flag,
// permissions, each page's boxes, rotation and user unit, and the document
// information.
#include "PdfKitInfo.h"

#include "pdf/document/DLDoc.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const char* file = nullptr;
    std::string password;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0 && i + 1 < argc)
            password = argv[++i];
        else if (!file)
            file = argv[i];
        else
            file = nullptr, i = argc;
    }
    if (!file) {
        std::cerr << "usage: pdfkit-info FILE [--password P]\n";
        return 2;
    }
    // The kit converts paths with the locale's character set.
    std::setlocale(LC_CTYPE, "");
    const size_t length = std::mbstowcs(nullptr, file, 0);
    std::vector<wchar_t> path(length == static_cast<size_t>(-1) ? 1 : length + 1);
    if (length == static_cast<size_t>(-1) || std::mbstowcs(path.data(), file, path.size()) != length) {
        std::cerr << "pdfkit-info: the path is not text of this locale\n";
        return 1;
    }
    CDLDoc document;
    if (!document.Open(path.data(), reinterpret_cast<const uint8_t*>(password.data()),
                       static_cast<int32_t>(password.size()))) {
        if (document.IsEncrypted())
            std::cerr << "pdfkit-info: " << file << " is encrypted and the password does not open it\n";
        else
            std::cerr << "pdfkit-info: cannot open " << file << "\n";
        return 1;
    }
    pdfkitinfo::Report(document, std::cout);
    return 0;
}
