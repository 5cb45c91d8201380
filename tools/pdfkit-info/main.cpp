// pdfkit-info FILE: opens a PDF file through the kit's document and prints
// its version, page count, encryption, owner flag, permissions, each page's
// boxes, rotation and user unit, and the document information. The password
// of an encrypted file comes from the environment variable
// LECTRA_PDF_PASSWORD, never from the command line.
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
    const char* file = argc == 2 && std::strncmp(argv[1], "--", 2) != 0 ? argv[1] : nullptr;
    if (!file) {
        std::cerr << "usage: pdfkit-info FILE (the password of an encrypted file in LECTRA_PDF_PASSWORD)\n";
        return 2;
    }
    const char* given = std::getenv("LECTRA_PDF_PASSWORD");
    const std::string password = given ? given : "";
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
