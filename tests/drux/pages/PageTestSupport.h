// Helpers of the page tests: a small document of the tests' own that owns
// pages and template pages read from text through the real context,
// schema trees and resource parts, answers what a page asks of its
// document, and records the order in which a drawing painted its paths.
#pragma once

#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "DrawingTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLDrawCallback.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageDocument.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLTemplatePage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

inline const wchar_t kResourcePart[] = L"/Doc_1/Res/Page.xml";

// A resource part of filled paths, one per (ID, abbreviated data).
inline std::string PathsRes(const std::vector<std::pair<int64_t, std::string>>& paths, const std::string& more = "")
{
    std::string text = "<Res BaseLoc=\".\"><Paths>";
    for (const auto& [id, data] : paths)
        text += "<Path ID=\"" + std::to_string(id) + "\" Fill=\"true\" Stroke=\"false\"><AbbreviatedData>" + data +
                "</AbbreviatedData></Path>";
    return text + "</Paths>" + more + "</Res>";
}

// A reference placing the unit, with more attributes and children.
inline std::string Ref(int64_t id, int64_t unit, const std::string& more = "", const std::string& children = "")
{
    return "<PageObject ID=\"" + std::to_string(id) + "\" BaseRef=\"" + std::to_string(unit) + "\"" +
           (more.empty() ? "" : " " + more) + (children.empty() ? "/>" : ">" + children + "</PageObject>");
}

inline std::string Block(int64_t id, const std::string& objects, const std::string& more = "")
{
    return "<PageBlock ID=\"" + std::to_string(id) + "\"" + (more.empty() ? "" : " " + more) + ">" + objects +
           "</PageBlock>";
}

inline std::string Layer(const std::string& blocks, const std::string& more = "")
{
    return "<Layer" + (more.empty() ? "" : " " + more) + ">" + blocks + "</Layer>";
}

// A page part with the page resource part and the layers.
inline std::string PageXml(const std::string& layers, const std::string& attributes = "",
                           const std::string& before = "<PageRes>../Res/Page.xml</PageRes>")
{
    return "<Page" + (attributes.empty() ? "" : " " + attributes) + ">" + before + "<Content>" + layers +
           "</Content></Page>";
}

// The starting points of the filled paths in drawing order, "x,y" each.
inline std::string FillOrder(const CRecordingOutputSystem& output)
{
    std::string out;
    for (const RecordedCall& call : output.CallsNamed("FillPath")) {
        std::string start = call.detail.substr(0, call.detail.find(" L"));
        if (start.rfind("M ", 0) == 0)
            start = start.substr(2);
        for (char& c : start) {
            if (c == ' ')
                c = ',';
        }
        out += (out.empty() ? "" : " ") + start;
    }
    return out;
}

// A document that owns its pages' package, context and template pages.
class FakeDocument : public CXPLObject, public IXPLPageDocument {
public:
    explicit FakeDocument(int32_t version = kXPLVersion1_3)
    {
        Context = new CXPLDocContext(CUnicodeString(L""));
        Context->SetContainer(&Package);
        Context->SetVersion(version, 16);
        Context->ParseLog.Enable(true);
    }
    ~FakeDocument() override
    {
        // Each template owns its page.
        Templates.clear();
        delete Context;
    }

    int32_t GetObjectKind() const override { return 16; }

    // A page of the document read from the text, opened as the document
    // opens its pages: level 1, the page tree's templates when the part
    // names none, then its templates resolved.
    std::unique_ptr<CXPLPage> Open(const std::string& xml, int32_t number = 1,
                                   const std::wstring& path = L"/Doc_1/Pages/Page_1.xml", int* rc = nullptr)
    {
        Package.Put(path, xml);
        auto page = std::make_unique<CXPLPage>(this, number, CUnicodeString(path.c_str()));
        const int result = page->Load(1);
        if (rc != nullptr)
            *rc = result;
        if (page->Template == nullptr)
            page->SetTemplateIDs(&TreeTemplates, true);
        page->ResolveTemplates();
        return page;
    }
    // The resource part the pages name.
    void PutResources(const std::string& xml) { Package.Put(kResourcePart, xml); }

    // A template page of the ID whose own page is read from the text and
    // loaded to level 2.
    CXPLTemplatePage* AddTemplate(int64_t id, const std::string& xml, int32_t zOrder = 1)
    {
        const std::wstring path = L"/Doc_1/Tpls/Tpl_" + std::to_wstring(id) + L".xml";
        Package.Put(path, xml);
        auto unit = std::make_unique<CXPLTemplatePage>();
        unit->ID = id;
        unit->ZOrderType = XEK_TEMPLATEPAGEZORDER_TYPE(zOrder);
        unit->BaseLoc = path.c_str();
        EXPECT_EQ(unit->LoadPage(this), 0);
        CXPLTemplatePage* made = unit.get();
        Templates[id] = std::move(unit);
        return made;
    }

    // ---- IXPLPageDocument ----------------------------------------------------
    CXPLPage* LoadPage(int32_t, bool) override { return nullptr; }
    CXPLTemplatePage* FindTemplatePage(int64_t id) override
    {
        auto found = Templates.find(id);
        return id > 0 && found != Templates.end() ? found->second.get() : nullptr;
    }
    CXPLResource* GetPublicResources() override { return nullptr; }
    int GetDefaultPageArea(int32_t type, __DK_BOX* box) override
    {
        if (type < 0 || type > 3)
            return 20421366;
        *box = DefaultArea;
        return 0;
    }
    int64_t GetPageID(int32_t number) override { return number >= 1 && number <= 9 ? 100 + number : 0; }
    int32_t FindPageIndex(int64_t id) override { return id > 100 && id <= 109 ? int32_t(id - 100) : 0; }
    float GetUnitSize() override { return 0.25f; }
    int RenderPage(int32_t number, void*, IXPLDrawCallback*) override
    {
        Rendered.push_back(number);
        return 0;
    }
    int RenderPageWithOptions(int32_t number, void* request, const void*) override
    {
        return RenderPage(number, request, nullptr);
    }

    // Declared first: the package outlives the pages that read it.
    druxtest::FakeContainer Package;
    std::map<int64_t, std::unique_ptr<CXPLTemplatePage>> Templates;
    std::vector<int64_t> TreeTemplates;
    __DK_BOX DefaultArea{0, 0, 100, 200};
    std::vector<int32_t> Rendered;
};

// A draw callback that answers as told and counts its questions.
class SkipCallback : public IXPLDrawCallback {
public:
    explicit SkipCallback(bool skip) : Skip(skip) {}
    bool ShouldSkip() override
    {
        ++Asked;
        return Skip;
    }
    bool Skip;
    int Asked = 0;
};

}  // namespace pagetest
