// pdfkit-dump FILE: prints what the PDF kit's file parser finds in a file.
#include "PdfGenFile.h"
#include "PdfKitDump.h"

#include "pdf/parser/DPKInternalFileOp.h"
#include "pdf/parser/PDFParser.h"

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pdfkit-dump FILE\n";
        return 2;
    }
    // The kit converts paths with the locale's character set.
    std::setlocale(LC_ALL, "");
    const size_t length = std::mbstowcs(nullptr, argv[1], 0);
    std::vector<wchar_t> path(length == static_cast<size_t>(-1) ? 1 : length + 1);
    if (length == static_cast<size_t>(-1) || std::mbstowcs(path.data(), argv[1], path.size()) != length) {
        std::cerr << "pdfkit-dump: the path is not text of this locale\n";
        return 1;
    }
    CDPKInternalFileOp file(path.data());
    if (!file.IsOpen()) {
        std::cerr << "pdfkit-dump: cannot open " << argv[1] << "\n";
        return 1;
    }
    pdfgen::OpenedDocument document(&file);
    pdfkitdump::Dump(document.Parser(), std::cout);
    return document.Parser() && document.Parser()->IsValid() ? 0 : 1;
}
