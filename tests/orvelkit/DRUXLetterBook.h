// A DRUX book of three US-letter pages (8.5 x 11 in, one unit a
// millimetre) for the DRUX engine's page tests, the engine command's test
// and the benchmark. Page 1 places, in millimetres:
//   (20, 30)    the text "Text", 12 high, in the default font
//   (100, 150)  a 50 x 40 rectangle filled red
//   (40, 200)   a 40 x 30 video whose poster is a 4 x 2 picture of one
//               colour (#2080C0)
// Pages 2 and 3 are empty. Every page's content box is the page less 10 on
// each side.
#pragma once

#include <string>
#include <vector>

#include "DruxGen.h"

namespace orveltest {

inline constexpr char kDRUXLetterBookText[] =
    "version 1.3\n"
    "subset DRUX_Full\n"
    "document\n"
    "title Letter\n"
    "unit 1\n"
    "maxid 400\n"
    "publicres Res/Res_1.xml\n"
    "publicres Img/Img.xml\n"
    "page 1001|Pages/Page_1.xml\n"
    "page 1002|Pages/Page_2.xml\n"
    "page 1003|Pages/Page_3.xml\n"
    "pagepart Doc_1/Pages/Page_1.xml\n"
    "layer Body\n"
    "block 10\n"
    "object 11|104|1 0 0 1 20 30\n"
    "object 13|150|1 0 0 1 100 150|101\n"
    "object 15|190|40 0 0 30 40 200\n"
    "endblock\n"
    "pagepart Doc_1/Pages/Page_2.xml\n"
    "layer Body\n"
    "block 20\n"
    "endblock\n"
    "pagepart Doc_1/Pages/Page_3.xml\n"
    "layer Body\n"
    "block 30\n"
    "endblock\n"
    "respart Doc_1/Res/Res_1.xml|.|100|\n"
    "resunit Paths|<Path ID=\"150\" Fill=\"true\"><Start>0 0</Start><Line>50 0</Line><Line>50 40</Line>"
    "<Line>0 40</Line><Close>true</Close></Path>\n"
    "imageres Doc_1/Img/Img.xml|.|300|hex:89504E470D0A1A0A0000000D4948445200000004000000020802000000F0CAEA3400"
    "0000104944415478DA6350683800470CC81C008A1A0B012588B3AE0000000049454E44AE426082\n"
    "resunit Media|<Video ID=\"190\" Type=\"video/mp4\" UnitWidth=\"1\" UnitHeight=\"1\"><File>Movie.mp4</File>"
    "<Poster><Image>302</Image></Poster></Video>\n";

// The book, or an empty book when the text does not parse (the caller's
// write then fails).
inline druxgen::Book DRUXLetterBook() {
    std::vector<druxgen::Book> states;
    if (!druxgen::Parse(kDRUXLetterBookText, states).empty() || states.empty()) return druxgen::Book();
    druxgen::Book book = states.back();
    for (druxgen::Page& page : book.Pages) {
        page.HasArea = true;
        page.Area.PhysicalBox = L"0 0 215.9 279.4";
        page.Area.ApplicationBox = L"0 0 215.9 279.4";
        page.Area.ContentBox = L"10 10 195.9 259.4";
    }
    return book;
}

}  // namespace orveltest
