// drux-structure BOOK [--html | --css]: the logical structure of a DRUX
// book's first document as its structure root, story and style table parts
// read it: the styles, each story's sections and paragraphs with their
// fragments' components and character counts, and with --html each
// paragraph's HTML; with --css only the CSS of the style table. The password of a protected book comes from
// LECTRA_PASSWORD. On failure it prints the kit's code and exits with 1.
#include "DruxPageRender.h"
#include "DruxStructureList.h"

#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::string book;
    bool html = false;
    bool css = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0)
            html = true;
        else if (std::strcmp(argv[i], "--css") == 0)
            css = true;
        else if (argv[i][0] != '-' && book.empty())
            book = argv[i];
        else
            book.clear(), i = argc;
    }
    if (book.empty()) {
        std::cerr << "usage: drux-structure BOOK [--html | --css]\n";
        return 2;
    }
    if (!lectrarender::StartKitOnce()) {
        std::cerr << "the DRUX kit could not start\n";
        return 1;
    }
    const std::wstring path(book.begin(), book.end());
    std::wstring password;
    if (const char* given = std::getenv("LECTRA_PASSWORD"))
        password.assign(given, given + std::strlen(given));
    IXEKDRUXFile* file = nullptr;
    int rc = DruxKitCreateFile(&file);
    IXEKDoc* face = nullptr;
    if (rc == 0)
        rc = file->OpenFile(path.c_str(), 0);
    if (rc == 0)
        rc = file->OpenDoc(&face, 0, password.empty() ? nullptr : password.c_str());
    std::string out;
    if (rc == 0 && face != nullptr) {
        auto* document = static_cast<CXPLDocument*>(face->QueryInterface(kXEKSelf));
        rc = css ? druxstructure::ListStyleCSS(*document, out) : druxstructure::ListStructure(*document, html, out);
        std::cout << out;
    }
    if (file != nullptr)
        DruxKitReleaseFile(file);
    if (rc != 0) {
        std::cerr << "drux-structure: code " << rc << "\n";
        return 1;
    }
    return 0;
}
