// Small fixed-layout DRUX books of A4 pages (one unit a millimetre) whose
// texts a test places run by run, for the DRUX engine's text services and
// the fixed selection: each text unit is placed by one page object at its
// origin, in the order given (the page's content order), and its runs are
// its text pieces, in DejaVu Sans (embedded) or in the WenQuanYi Zen Hei
// of the system, which the book opener registers with the kit. With them:
// the pieces of a page as its text enumerator gives them (a second path to
// the characters' boxes), and the book opened by the DRUX engine in its
// fixed layout.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocEngineTestSupport.h"
#include "DruxGen.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "shared/CMKSettingData.h"
#include "core/Env.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "drux/pages/XPLPage.h"
#include "support/WholeFile.h"

namespace orveltest {

struct DRUXTextUnit {
    double x = 0, y = 0;               // where the page object places it
    std::vector<druxgen::TextRun> runs;  // its pieces, in the unit's coordinates
    std::wstring size = L"6";
    // 90 DejaVu Sans (embedded), 91 the font the kit knows as "ZenHei" (a
    // test registers it).
    std::wstring font = L"90";
};

// The page object of unit k (from 0) of page n (from 1), as the books
// number them.
inline int64_t DRUXTextObjectID(int page, int unit) { return 1000 * page + 1 + unit; }

// With `ownResources`, the pages of those numbers keep their text units in
// a resource part of their own ("Doc_1/Pages/Res/Page_<n>.xml") instead of
// the book's public part.
inline druxgen::Book DRUXTextBook(const std::vector<std::vector<DRUXTextUnit>>& pages,
                                  const std::vector<int>& ownResources = {}) {
    druxgen::Book book;
    druxgen::Document document;
    document.DefaultUnit = L"1";
    document.MaxUnitID = L"90000";
    document.Area.PhysicalBox = L"0 0 210 297";
    document.Area.ApplicationBox = L"0 0 210 297";
    document.Area.ContentBox = L"0 0 210 297";
    document.PublicRes = {L"Res/Res_1.xml"};
    druxgen::Element texts{L"Texts", {}, L"", {}};
    for (size_t p = 0; p < pages.size(); ++p) {
        const int n = static_cast<int>(p) + 1;
        const std::wstring path = L"Pages/Page_" + std::to_wstring(n) + L".xml";
        document.Pages.Children.push_back({false, std::to_wstring(80000 + n), path, {}, {}, {}});
        druxgen::Page page;
        page.Path = L"Doc_1/" + path;
        druxgen::Layer layer;
        druxgen::PageBlock block;
        block.ID = std::to_wstring(70000 + n);
        const bool own = std::find(ownResources.begin(), ownResources.end(), n) != ownResources.end();
        druxgen::Element ownTexts{L"Texts", {}, L"", {}};
        for (size_t k = 0; k < pages[p].size(); ++k) {
            const DRUXTextUnit& unit = pages[p][k];
            const std::wstring unitID = std::to_wstring(50000 + 100 * n + static_cast<int>(k));
            (own ? ownTexts : texts).Children.push_back(druxgen::TextElement(unitID, unit.font, unit.size, unit.runs));
            druxgen::BlockItem item;
            item.Object.ID = std::to_wstring(DRUXTextObjectID(n, static_cast<int>(k)));
            item.Object.BaseRef = unitID;
            item.Object.CTM = L"1 0 0 1 " + std::to_wstring(unit.x) + L" " + std::to_wstring(unit.y);
            block.Items.push_back(item);
        }
        layer.Blocks = {block};
        page.Layers = {layer};
        if (own) {
            druxgen::ResourcePart part;
            part.Path = L"Doc_1/Pages/Res/Page_" + std::to_wstring(n) + L".xml";
            part.Collections = {ownTexts};
            book.Resources.push_back(part);
            page.PageRes = {L"Res/Page_" + std::to_wstring(n) + L".xml"};
        }
        book.Pages.push_back(page);
    }
    document.Pages.Count = std::to_wstring(pages.size());
    book.Documents = {document};

    druxgen::ResourcePart resource;
    resource.Path = L"Doc_1/Res/Res_1.xml";
    druxgen::Element fonts{L"Fonts", {}, L"", {druxgen::EmbeddedFontElement(L"90", L"DejaVuSans", L"DejaVuSans.ttf")}};
    fonts.Children.push_back(druxgen::Element{L"Font", {{L"ID", L"91"}, {L"FontName", L"ZenHei"}}, L"", {}});
    resource.Collections = {fonts, texts};
    book.Resources.insert(book.Resources.begin(), resource);
    druxgen::Part font;
    font.Path = L"/Doc_1/Res/DejaVuSans.ttf";
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    font.Data = testsupport::ReadWholeStream<std::decay_t<decltype(font.Data)>>(in);
    book.Parts.push_back(font);
    return book;
}

// One text piece as the page's text enumerator gives it (page units).
struct DRUXTextPiece {
    std::wstring text;
    __DK_BOX box{};
    std::vector<double> rights;
};

// The pieces of every text unit of a page, unit by unit.
inline std::vector<std::vector<DRUXTextPiece>> DRUXTextPieces(CMKDRUXEngine& engine, int64_t pageNumber) {
    std::vector<std::vector<DRUXTextPiece>> units;
    CMKDRUXEngine::PageHold hold(&engine, pageNumber);
    IXEKTextEnumerator* texts = hold.page() ? hold.page()->CreateTextEnumerator() : nullptr;
    while (texts && texts->MoveNext()) {
        units.emplace_back();
        IXEKTextCodeEnumerator* codes = texts->CreateTextCodeEnumerator();
        while (codes && codes->MoveNext()) {
            __XEK_TEXTCODEINFO info;
            codes->GetCurrent(&info);
            DRUXTextPiece piece;
            piece.text = info.Text ? info.Text : L"";
            piece.box = info.Box;
            if (info.Positions) piece.rights.assign(info.Positions, info.Positions + piece.text.size());
            units.back().push_back(piece);
        }
        if (codes) texts->ReleaseTextCodeEnumerator(codes);
    }
    if (texts) hold.page()->ReleaseTextEnumerator(texts);
    return units;
}

// The centre of character i of a piece.
inline __DK_POS DRUXTextCentre(const DRUXTextPiece& piece, size_t i) {
    const double left = i == 0 ? piece.box.x0 : piece.rights[i - 1];
    return __DK_POS{(left + piece.rights[i]) / 2, (piece.box.y0 + piece.box.y1) / 2};
}

// A fixed book opened by the DRUX engine on a tablet (the fixed layout
// current) of 320 x 480 points at scale 2.
class DRUXTextFixedBook {
public:
    explicit DRUXTextFixedBook(const druxgen::Book& source) {
        plat::Env::current().profile.scale = 2;
        plat::Env::current().profile.screen = plat::Size{320, 480};
        plat::Env::current().profile.idiom = plat::Idiom::Pad;
        CMKSettingData::sharedSetting()->setAppDPI(72);
        DruxKitRegisterFont(L"ZenHei", L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
        engine = std::make_shared<CMKDRUXEngine>();
        opened = engine->openBookfromPath(kit.Book(source, "text.drux"));
        crops = std::make_shared<CMKBookCropsInfo>();
        engine->setCropsInfo(crops);
    }
    ~DRUXTextFixedBook() { engine->closeBook(); }

    // Page n shown in a view of the page's own size (one unit a point).
    std::shared_ptr<CMKDocPageData> Page(int64_t number) {
        auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(0, plat::Size{210, 297});
        page->setNPageNumber(number);
        page->setRcPage(plat::Rect(0, 0, 210, 297));
        return page;
    }
    std::shared_ptr<CMKRefPosObject> Anchor(int page, int unit, uint64_t index) {
        return std::make_shared<CMKRefPosObject>(DRUXTextObjectID(page, unit), page, index, 0, 0);
    }

    OrvelDruxKit kit;
    std::shared_ptr<CMKDRUXEngine> engine;
    std::shared_ptr<CMKBookCropsInfo> crops;
    int32_t opened = 0;
};

}  // namespace orveltest
