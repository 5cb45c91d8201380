// A DRUX book of mixed content with a stored logical structure, for the
// tests of reflowed pages, positions, selection and search over more than
// Latin text: three A4 pages (one unit a millimetre) whose paragraphs are
// Latin texts in DejaVu Sans (embedded), Chinese texts in WenQuanYi Zen Hei
// (a font the kit finds by name: RegisterDRUXMixedFonts registers it), a
// table of two rows and two columns whose cells hold a Latin and a Chinese
// word, and a picture of one colour (kDRUXMixedPictureRGB).
//
// Every paragraph but the table is one text unit (or the picture) placed by
// one page object; a text unit holds one text code a line of the fixed
// page. The structure has one story whose paragraphs follow the page order
// of kDRUXMixedLayout, with a style for Latin and one for Chinese text.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DruxGen.h"
#include "drux/core/kit/DruxKit.h"
#include "support/WholeFile.h"

namespace orveltest {

enum class DRUXMixedKind { Latin, Chinese, Table, Picture };

struct DRUXMixedEntry {
    DRUXMixedKind kind;
    int page;  // the fixed page, from 1
};

// The paragraphs in order: paragraph i is kDRUXMixedLayout[i].
inline constexpr DRUXMixedEntry kDRUXMixedLayout[] = {
    {DRUXMixedKind::Latin, 1},   {DRUXMixedKind::Chinese, 1}, {DRUXMixedKind::Table, 1},
    {DRUXMixedKind::Latin, 1},   {DRUXMixedKind::Chinese, 2}, {DRUXMixedKind::Latin, 2},
    {DRUXMixedKind::Picture, 2}, {DRUXMixedKind::Chinese, 2}, {DRUXMixedKind::Latin, 3},
    {DRUXMixedKind::Chinese, 3}, {DRUXMixedKind::Latin, 3},   {DRUXMixedKind::Chinese, 4},
    {DRUXMixedKind::Latin, 4},   {DRUXMixedKind::Chinese, 4},
};
inline constexpr int kDRUXMixedParagraphs = static_cast<int>(std::size(kDRUXMixedLayout));
inline constexpr int kDRUXMixedPages = 4;
inline constexpr int kDRUXMixedTableParagraph = 2;
inline constexpr int kDRUXMixedPictureParagraph = 6;
// The font size of the fixed pages' texts (points), the first baseline
// below a text's place and the line pitch (units).
inline constexpr double kDRUXMixedTextSize = 12;
inline constexpr double kDRUXMixedBaseline = 5;
inline constexpr double kDRUXMixedLinePitch = 6;
// Characters a line of the fixed page: Latin texts break at the last space
// before it.
inline constexpr size_t kDRUXMixedLatinLine = 60;
inline constexpr size_t kDRUXMixedChineseLine = 30;
// The picture's colour and its place on its page: x, width and height.
inline constexpr uint8_t kDRUXMixedPictureRGB[3] = {40, 120, 200};
inline constexpr double kDRUXMixedPictureX = 20, kDRUXMixedPictureWidth = 120, kDRUXMixedPictureHeight = 50;
inline constexpr wchar_t kDRUXMixedLatinFontPath[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr wchar_t kDRUXMixedChineseFontPath[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
inline constexpr wchar_t kDRUXMixedChineseFontName[] = L"WenQuanYi Zen Hei";
// The table's cells, row by row.
inline const wchar_t* const kDRUXMixedCells[4] = {L"River", L"河流", L"Mountain", L"高山"};

// Paragraph i's text (empty for the table and the picture).
inline std::wstring DRUXMixedText(int i) {
    switch (kDRUXMixedLayout[i].kind) {
    case DRUXMixedKind::Latin:
        return L"Paragraph " + std::to_wstring(i) +
               L" walks along the river past the mill, where the ferry waits for the morning mist to lift, "
               L"and the reader follows each bend of the water to the harbour town at the end of the valley. "
               L"Gulls circle over the nets, a bell rings twice from the chapel on the hill, and the baker "
               L"opens his shutters while the first carts roll over the bridge toward the market square.";
    case DRUXMixedKind::Chinese:
        return L"第" + std::to_wstring(i) +
               L"段：河水流过古老的磨坊，渡船在晨雾中等待，读者沿着每一道弯走向山谷尽头的港口小镇，"
               L"每一行文字都找到了自己的位置。海鸥在渔网上空盘旋，山上的钟声响了两次，面包师打开了窗板，"
               L"第一批马车驶过石桥，向集市广场走去。";
    default:
        return L"";
    }
}

// The lines paragraph i has on its fixed page.
inline std::vector<std::wstring> DRUXMixedLines(int i) {
    const std::wstring text = DRUXMixedText(i);
    std::vector<std::wstring> lines;
    if (kDRUXMixedLayout[i].kind == DRUXMixedKind::Chinese) {
        for (size_t at = 0; at < text.size(); at += kDRUXMixedChineseLine)
            lines.push_back(text.substr(at, kDRUXMixedChineseLine));
        return lines;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.size();
        if (end - at > kDRUXMixedLatinLine) {
            end = text.rfind(L' ', at + kDRUXMixedLatinLine);
            if (end == std::wstring::npos || end <= at) end = at + kDRUXMixedLatinLine;
        }
        lines.push_back(text.substr(at, end - at));
        at = end < text.size() && text[end] == L' ' ? end + 1 : end;
    }
    return lines;
}

// The page object of paragraph i (for the table, of its first cell; the
// cells are the objects that follow).
inline int64_t DRUXMixedObject(int i) { return 1 + 10 * i; }
// Where paragraph i's text unit (or picture, or table cell row 0) stands on
// its page: the top of its first line, in units.
inline std::vector<double> DRUXMixedTops() {
    std::vector<double> tops;
    double y = 20;
    int page = 1;
    for (int i = 0; i < kDRUXMixedParagraphs; ++i) {
        if (kDRUXMixedLayout[i].page != page) {
            page = kDRUXMixedLayout[i].page;
            y = 20;
        }
        tops.push_back(y);
        switch (kDRUXMixedLayout[i].kind) {
        case DRUXMixedKind::Table:
            y += 2 * kDRUXMixedLinePitch;
            break;
        case DRUXMixedKind::Picture:
            y += kDRUXMixedPictureHeight;
            break;
        default:
            y += kDRUXMixedLinePitch * static_cast<double>(DRUXMixedLines(i).size());
        }
        y += 8;
    }
    return tops;
}

// Makes the kit find the Chinese texts' font; the kit must be started.
inline int RegisterDRUXMixedFonts() { return DruxKitRegisterFont(kDRUXMixedChineseFontName, kDRUXMixedChineseFontPath); }

// A PNG of one colour, 8-bit RGB.
inline druxgen::Bytes DRUXMixedPicture(uint32_t width, uint32_t height) {
    druxgen::Bytes rgb;
    for (uint32_t i = 0; i < width * height; ++i) rgb.insert(rgb.end(), std::begin(kDRUXMixedPictureRGB), std::end(kDRUXMixedPictureRGB));
    return druxgen::RgbPng(width, height, rgb);
}

inline druxgen::Book DRUXMixedBook() {
    constexpr wchar_t kLatinFont[] = L"90", kChineseFont[] = L"91", kPicture[] = L"95";
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"9000";
    document.Area.PhysicalBox = L"0 0 210 297";
    document.Area.ApplicationBox = L"0 0 210 297";
    document.Area.ContentBox = L"0 0 210 297";
    document.PublicRes = {L"Res/Res_1.xml"};
    document.StructureRoot = L"Structure.xml";

    auto number = [](double value) {
        std::wstring text = std::to_wstring(value);
        text.erase(text.find_last_not_of(L'0') + 1);
        if (!text.empty() && text.back() == L'.') text.pop_back();
        return text;
    };
    auto placed = [&](int64_t object, const std::wstring& unit, const std::wstring& ctm) {
        druxgen::BlockItem item;
        item.Object.ID = std::to_wstring(object);
        item.Object.BaseRef = unit;
        item.Object.CTM = ctm;
        return item;
    };
    auto textUnit = [&](const std::wstring& id, bool chinese, const std::vector<std::wstring>& lines) {
        std::vector<druxgen::TextRun> runs;
        for (size_t k = 0; k < lines.size(); ++k)
            runs.push_back({L"0", number(kDRUXMixedBaseline + kDRUXMixedLinePitch * static_cast<double>(k)), lines[k],
                            L"", {}});
        return druxgen::TextElement(id, chinese ? kChineseFont : kLatinFont, number(kDRUXMixedTextSize), runs);
    };
    auto pieceOf = [](int64_t object, const char* style) {
        return std::string("<Piece StyleID=\"") + style + "\"><ReferenceObjList><ReferenceObj RefIDList=\"[" +
               std::to_string(object) + "]\"/></ReferenceObjList></Piece>";
    };
    auto pageID = [](int page) { return std::to_string(1000 + page); };

    druxgen::Element texts{L"Texts", {}, L"", {}};
    std::vector<druxgen::PageBlock> blocks(kDRUXMixedPages);
    const std::vector<double> tops = DRUXMixedTops();
    std::string paragraphs;
    for (int i = 0; i < kDRUXMixedParagraphs; ++i) {
        const DRUXMixedEntry& entry = kDRUXMixedLayout[i];
        druxgen::PageBlock& block = blocks[static_cast<size_t>(entry.page - 1)];
        const int64_t object = DRUXMixedObject(i);
        const std::string fragment = "<Fragment PageID=\"" + pageID(entry.page) + "\">";
        switch (entry.kind) {
        case DRUXMixedKind::Latin:
        case DRUXMixedKind::Chinese: {
            const bool chinese = entry.kind == DRUXMixedKind::Chinese;
            const std::wstring unit = std::to_wstring(100 + i);
            texts.Children.push_back(textUnit(unit, chinese, DRUXMixedLines(i)));
            block.Items.push_back(placed(object, unit, L"1 0 0 1 10 " + number(tops[i])));
            paragraphs += "<Paragraph>" + fragment +
                          pieceOf(object, chinese ? "2" : "1") + "</Fragment></Paragraph>";
            break;
        }
        case DRUXMixedKind::Table: {
            std::string rows;
            for (int row = 0; row < 2; ++row) {
                rows += "<Row>";
                for (int column = 0; column < 2; ++column) {
                    const int cell = 2 * row + column;
                    const std::wstring unit = std::to_wstring(100 + i) + std::to_wstring(cell);
                    const bool chinese = column == 1;
                    texts.Children.push_back(textUnit(unit, chinese, {kDRUXMixedCells[cell]}));
                    block.Items.push_back(placed(object + cell, unit,
                                                 L"1 0 0 1 " + number(10 + 60 * column) + L" " +
                                                     number(tops[i] + kDRUXMixedLinePitch * row)));
                    rows += "<Cell><RefPageObj PageID=\"" + pageID(entry.page) + "\" RefIDList=\"[" +
                            std::to_string(object + cell) + "]\"/></Cell>";
                }
                rows += "</Row>";
            }
            paragraphs += "<Paragraph><Table ColCount=\"2\"><RowGroup>" + rows + "</RowGroup></Table></Paragraph>";
            break;
        }
        case DRUXMixedKind::Picture:
            block.Items.push_back(placed(object, kPicture,
                                         number(kDRUXMixedPictureWidth) + L" 0 0 " + number(kDRUXMixedPictureHeight) + L" " +
                                             number(kDRUXMixedPictureX) + L" " + number(tops[i])));
            paragraphs += "<Paragraph>" + fragment + pieceOf(object, "1") + "</Fragment></Paragraph>";
            break;
        }
    }
    for (int n = 1; n <= kDRUXMixedPages; ++n) {
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(1000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        druxgen::Layer layer;
        druxgen::PageBlock& block = blocks[static_cast<size_t>(n - 1)];
        block.ID = std::to_wstring(3000 + n);
        layer.Blocks = {block};
        page.Layers = {layer};
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(kDRUXMixedPages);
    book.Documents = {document};

    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fonts{L"Fonts",
                           {},
                           L"",
                           {druxgen::EmbeddedFontElement(kLatinFont, L"DejaVuSans", L"DejaVuSans.ttf"),
                            druxgen::Element{L"Font", {{L"ID", kChineseFont}, {L"FontName", kDRUXMixedChineseFontName}}, L"", {}}}};
    druxgen::Element images{
        L"Images",
        {},
        L"",
        {druxgen::Element{L"Image",
                          {{L"ID", kPicture}, {L"Width", L"12"}, {L"Height", L"6"}},
                          L"",
                          {druxgen::Element{L"Data", {}, L"", {druxgen::Element{L"ImageFile", {}, L"Picture.png", {}}}}}}}};
    resource.Collections = {fonts, texts, images};
    book.Resources = {resource};

    druxgen::Part font;
    font.Path = L"/Doc_1/Res/DejaVuSans.ttf";
    std::ifstream in(std::string(std::begin(kDRUXMixedLatinFontPath), std::end(kDRUXMixedLatinFontPath) - 1),
                     std::ios::binary);
    font.Data = testsupport::ReadWholeStream<std::decay_t<decltype(font.Data)>>(in);
    book.Parts.push_back(font);
    book.Parts.push_back(druxgen::Part{L"/Doc_1/Res/Picture.png", DRUXMixedPicture(12, 6)});

    const std::string structure = "<StructureRoot><Styles>Styles.xml</Styles><Story Name=\"s\"><Section Name=\"body\">" +
                                  paragraphs + "</Section></Story></StructureRoot>";
    book.Parts.push_back(druxgen::Part{L"/Doc_1/Structure.xml", druxgen::Bytes(structure.begin(), structure.end())});
    druxgen::PieceStyleSpec latin;
    latin.ID = L"1";
    latin.Name = L"body";
    latin.LineGap = L"1.2";
    latin.Fonts = {{L"DejaVuSans", L"12", L"", L"", L""}};
    druxgen::PieceStyleSpec chinese;
    chinese.ID = L"2";
    chinese.Name = L"chinese";
    chinese.LineGap = L"1.2";
    chinese.Fonts = {{kDRUXMixedChineseFontName, L"12", L"", L"", L""}};
    druxgen::Part styles{L"/Doc_1/Styles.xml", {}};
    druxgen::ElementPartBytes(druxgen::StyleTableElement({latin, chinese}), styles.Data);
    book.Parts.push_back(std::move(styles));
    return book;
}

}  // namespace orveltest
