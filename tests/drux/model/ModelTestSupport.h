// Helpers of the model tests: a document of the test's own over an
// in-memory package, whose document part and page parts are read from text
// through the document context (so the real context, schema set, driver
// and hooks run), and the codes its parse log recorded.
#pragma once

#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "DruxGen.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/ParseLog.h"

#include <memory>
#include <string>
#include <vector>

namespace modeltest {

using druxtest::Narrow;

inline const wchar_t kDocumentPart[] = L"/Doc_1/Document.xml";
inline const wchar_t kPagePart[] = L"/Doc_1/Page_1/Content.xml";

inline std::string Text(const druxgen::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline std::string DocumentText(const druxgen::Document& document)
{
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::DocumentPartBytes(document, bytes));
    return Text(bytes);
}

inline std::string PageText(const druxgen::Page& page)
{
    druxgen::Bytes bytes;
    EXPECT_EQ("", druxgen::PagePartBytes(page, bytes));
    return Text(bytes);
}

// The smallest document part around a snippet: `common` goes into the
// common data, `pages` into "Pages", `set` onto the top page set and `rest`
// after "Pages".
inline std::string DocumentWith(const std::string& common, const std::string& pages = "",
                         const std::string& set = "", const std::string& rest = "")
{
    return "<Document><CommonData><MaxUnitID>9</MaxUnitID><PageArea><PhysicalBox>0 0 10 10"
           "</PhysicalBox><ApplicationBox>0 0 10 10</ApplicationBox><ContentBox>0 0 10 10"
           "</ContentBox></PageArea>" +
           common + "</CommonData><Pages>" + pages + "<PageSet Count=\"1\"" + set +
           "><Page ID=\"1\" BaseLoc=\"P1.xml\"/></PageSet></Pages>" + rest + "</Document>";
}

inline std::string PageWith(const std::string& content) { return "<Page>" + content + "</Page>"; }

// A page block holding the snippet.
inline std::string BlockWith(const std::string& objects)
{
    return PageWith("<Content><Layer><PageBlock ID=\"1\">" + objects +
                    "</PageBlock></Layer></Content>");
}

// A page object of a page block, for druxgen pages.
inline druxgen::BlockItem Object(const wchar_t* id, const wchar_t* baseRef, const wchar_t* ctm = L"")
{
    druxgen::BlockItem item;
    item.Object.ID = id;
    item.Object.BaseRef = baseRef;
    item.Object.CTM = ctm;
    return item;
}

// A page block nested in a page block, for druxgen pages.
inline druxgen::BlockItem Block(const wchar_t* id, std::vector<druxgen::BlockItem> items)
{
    druxgen::BlockItem item;
    item.IsBlock = true;
    item.Block.ID = id;
    item.Block.Items = std::move(items);
    return item;
}

// A document of one version and subset whose context reads from an
// in-memory package; its parse log is enabled.
class TestDocument {
public:
    explicit TestDocument(int32_t version, uint32_t subset = 16)
    {
        auto* context = new CXPLDocContext(CUnicodeString(L""));
        context->SetContainer(&Package);
        context->SetVersion(version, subset);
        context->ParseLog.Enable(true);
        Document = std::make_unique<CXPLDocument>(context, CUnicodeString(kDocumentPart), 0,
                                                  nullptr, nullptr);
    }

    CXPLDocContext& Context() { return *Document->Context; }

    // Reads the document part from the text.
    int Load(const std::string& xml)
    {
        Package.Put(kDocumentPart, xml);
        return Document->Load();
    }

    // A page of this document read from the text at level 1.
    std::unique_ptr<CXPLPage> LoadPage(const std::string& xml, int* rc,
                                       const wchar_t* path = kPagePart)
    {
        Package.Put(path, xml);
        auto page = std::make_unique<CXPLPage>(1, CUnicodeString(path));
        page->SetOwner(Document.get());
        *rc = page->Load(1);
        return page;
    }

    // The codes recorded so far, in order; the log is then emptied.
    std::vector<int64_t> TakeCodes()
    {
        CXPLParseLog& log = Context().ParseLog;
        std::vector<int64_t> codes;
        for (uint32_t i = 0; i < log.GetCount(); ++i)
            codes.push_back(log.GetLogEntry(i)->Code);
        log.Clear();
        return codes;
    }

    // Declared first: the package outlives the document that reads it.
    druxtest::FakeContainer Package;
    std::unique_ptr<CXPLDocument> Document;
};

// Page tree nodes and outline entries of the books druxgen writes.
inline druxgen::PageNode PageLeafNode(const wchar_t* id, const wchar_t* baseLoc)
{
    druxgen::PageNode leaf;
    leaf.ID = id;
    leaf.BaseLoc = baseLoc;
    return leaf;
}

inline druxgen::PageNode PageSetNode(const wchar_t* count, std::vector<druxgen::PageNode> children)
{
    druxgen::PageNode set;
    set.Set = true;
    set.Count = count;
    set.Children = std::move(children);
    return set;
}

inline druxgen::OutlineEntry OutlineItem(const wchar_t* title, std::vector<druxgen::OutlineEntry> children = {})
{
    druxgen::OutlineEntry entry;
    entry.Title = title;
    entry.Children = std::move(children);
    return entry;
}

}  // namespace modeltest
