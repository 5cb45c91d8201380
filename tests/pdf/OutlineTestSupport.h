// What the outline and action tests share: files whose catalogue names an
// outline (or any objects numbered from 100) over a few pages.
#pragma once

#include "PdfGen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pdfoutline {

// A file of `pages` pages (page n is object n + 2; page bodies may be given
// for the first ones) whose catalogue names object 100 as its Outlines,
// with the outline's objects numbered from 100 in the order given.
inline std::string OutlineFile(int32_t pages, const std::vector<std::string>& outline, const std::string& catalogExtra = "",
                        const std::vector<std::string>& pageBodies = {})
{
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 100 0 R " + catalogExtra + " >>");
    std::string kids;
    for (int32_t n = 1; n <= pages; ++n)
        kids += std::to_string(n + 2) + " 0 R ";
    file.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int32_t n = 1; n <= pages; ++n) {
        const size_t at = static_cast<size_t>(n - 1);
        file.Object(n + 2, at < pageBodies.size() ? pageBodies[at]
                                                 : "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    }
    for (size_t i = 0; i < outline.size(); ++i)
        file.Object(static_cast<int32_t>(100 + i), outline[i]);
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// Top-level items 101.. with the given bodies (each gets Parent, Prev and
// Next), under a root 100 whose entries are rootExtra.
inline std::vector<std::string> FlatOutline(const std::vector<std::string>& items, const std::string& rootExtra = "")
{
    const int32_t last = 100 + static_cast<int32_t>(items.size());
    std::vector<std::string> objects = {"<< /First 101 0 R /Last " + std::to_string(last) + " 0 R " + rootExtra +
                                        " >>"};
    for (size_t i = 0; i < items.size(); ++i) {
        const int32_t number = 101 + static_cast<int32_t>(i);
        std::string body = "<< /Parent 100 0 R " + items[i];
        if (number < last)
            body += " /Next " + std::to_string(number + 1) + " 0 R";
        objects.push_back(body + " >>");
    }
    return objects;
}

}  // namespace pdfoutline
