// Script units of a druxgen book of format 1.2: read through their kit face,
// edited through their editor (code, includes inserted, moved, removed),
// saved into the book and read back; the edge cases of the editor and its
// writer; a save as format 1.1, which holds no scripts; and scripts copied
// with a page into another book, their includes following the IDs the
// copies take there.
#include <gtest/gtest.h>

#include "../core/EditingTestSupport.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XPLScript.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace druxtest;

constexpr wchar_t kScriptPart[] = L"/Doc_1/Res/Scripts.xml";

druxgen::Element ScriptElement(int64_t id, const std::wstring& language, const std::vector<int64_t>& includes,
                               const std::wstring& code)
{
    druxgen::Element script{L"Script", {{L"ID", std::to_wstring(id)}, {L"LanguageType", language}}, L"", {}};
    for (int64_t include : includes)
        script.Children.push_back({L"Include", {{L"RefID", std::to_wstring(include)}}, L"", {}});
    script.Children.push_back({L"Code", {}, code, {}});
    return script;
}

// One page and a public resource part of two scripts: 50 and 51, which
// includes 50 and the colour space 77 (no script).
druxgen::Book ScriptBook()
{
    druxgen::Book book = PagedBook(1);
    book.Version = L"1.2";
    book.Documents[0].PublicRes = {L"Res/Scripts.xml"};
    book.Documents[0].MaxUnitID = L"80";
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Res/Scripts.xml";
    part.Collections.push_back(druxgen::Element{
        L"ColorSpaces",
        {},
        L"",
        {druxgen::Element{L"ColorSpace", {{L"ID", L"77"}, {L"Type", L"RGB"}, {L"BitsPerComponent", L"8"}}, L"", {}}}});
    part.Collections.push_back(druxgen::Element{
        L"Scripts",
        {},
        L"",
        {ScriptElement(50, L"JavaScript", {}, L"function a() { return 1 < 2; }"),
         ScriptElement(51, L"ECMAScript", {50, 77}, L"a();")}});
    book.Resources.push_back(part);
    return book;
}

CXPLScript* ScriptOf(CXPLDocument* document, int64_t id)
{
    if (document == nullptr || document->PublicResources == nullptr)
        return nullptr;
    return dynamic_cast<CXPLScript*>(document->PublicResources->FindUnit(id, kXPLUnitScript));
}

std::vector<int64_t> IncludesOf(IXEKScript* script)
{
    std::vector<int64_t> ids;
    for (uint32_t i = 0; i < script->GetIncludeCount(); ++i) {
        int64_t id = 0;
        EXPECT_EQ(0, script->GetInclude(i, &id));
        ids.push_back(id);
    }
    return ids;
}

std::wstring CodeOf(IXEKScript* script)
{
    const wchar_t* code = script->GetCode();
    return code != nullptr ? code : L"(none)";
}

std::string ScriptPartText(CXPLDocContext* context, const wchar_t* path)
{
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(0, context->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size, true));
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size > 0 ? size : 0));
    delete[] bytes;
    return text;
}

TEST(ScriptBook, ScriptsAreEditedSavedAndReadBackAsEdited)
{
    EditedBook book(ScriptBook());
    ASSERT_EQ(0, book.OpenCode);
    CXPLScript* first = ScriptOf(book.Doc, 50);
    CXPLScript* second = ScriptOf(book.Doc, 51);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    auto* face = static_cast<IXEKScript*>(second->QueryInterface(kXEKIIDScript));
    ASSERT_NE(nullptr, face);
    // Any language word reads as JavaScript; the include of a unit that is
    // no script is kept.
    EXPECT_EQ(0, face->GetLanguageType());
    EXPECT_EQ(std::wstring(L"a();"), CodeOf(face));
    EXPECT_EQ(std::vector<int64_t>({50, 77}), IncludesOf(face));
    int64_t id = 0;
    EXPECT_EQ(5, face->GetInclude(2, &id));

    // A new script from the part's editor: empty code, nothing included.
    auto* partEditor = dynamic_cast<CXPLSingleResourceEditor*>(book.Doc->PublicResources->Resources[0]->GetEditor());
    ASSERT_NE(nullptr, partEditor);
    IXEKBaseUnit* made = partEditor->CreateResourceUnit(11);
    ASSERT_NE(nullptr, made);
    const int64_t third = made->GetID();
    auto* madeScript = static_cast<IXEKScript*>(made->QueryInterface(kXEKIIDScript));
    ASSERT_NE(nullptr, madeScript);
    EXPECT_EQ(nullptr, madeScript->GetCode());
    EXPECT_EQ(0u, madeScript->GetIncludeCount());

    auto* editor = static_cast<IXEKScriptEditor*>(second->QueryInterface(kXEKIIDScriptEditor));
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(0, editor->SetCode(L"b(\"<&>\", ']]>');"));
    EXPECT_EQ(0, editor->InsertInclude(1, &third));  // 50 third 77
    EXPECT_EQ(5, editor->MoveInclude(0, 0));
    EXPECT_EQ(0, editor->MoveInclude(2, 0));  // 77 50 third
    const int64_t replaced = 50;
    EXPECT_EQ(0, editor->AppendInclude(&replaced));  // 77 50 third 50
    EXPECT_EQ(0, editor->RemoveInclude(1));          // 77 third 50
    EXPECT_EQ(std::vector<int64_t>({77, third, 50}), IncludesOf(face));
    auto* firstEditor = static_cast<IXEKScriptEditor*>(first->QueryInterface(kXEKIIDScriptEditor));
    ASSERT_NE(nullptr, firstEditor);
    EXPECT_EQ(0, firstEditor->SetCode(nullptr));
    EXPECT_EQ(0, firstEditor->AppendInclude(&third));

    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    struct Expected {
        int64_t id;
        std::wstring code;
        std::vector<int64_t> includes;
    };
    for (const Expected& e : {Expected{50, L"(none)", {third}}, Expected{51, L"b(\"<&>\", ']]>');", {77, third, 50}},
                              Expected{third, L"(none)", {}}}) {
        SCOPED_TRACE(e.id);
        CXPLScript* script = ScriptOf(book.Doc, e.id);
        ASSERT_NE(nullptr, script);
        EXPECT_EQ(0, script->GetLanguageType());
        EXPECT_EQ(e.code, CodeOf(script));
        EXPECT_EQ(e.includes, IncludesOf(script));
    }
    // Every script is written as JavaScript, and an empty code as an empty
    // element.
    const std::string text = ScriptPartText(book.Doc->Context, kScriptPart);
    EXPECT_EQ(std::string::npos, text.find("ECMAScript"));
    EXPECT_NE(std::string::npos, text.find("LanguageType=\"JavaScript\""));
    const size_t made3 = text.find("ID=\"" + std::to_string(third) + "\"");
    ASSERT_NE(std::string::npos, made3);
    const size_t code = text.find("<Code", made3);
    ASSERT_NE(std::string::npos, code);
    EXPECT_TRUE(text.compare(code, 7, "<Code/>") == 0 || text.compare(code, 13, "<Code></Code>") == 0)
        << text.substr(code, 20);
}

// A script written alone, inside an element of its own.
int WriteScript(CXPLScriptEditor* editor, uint32_t subset, int32_t version, bool withWriter, std::string* text)
{
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    int rc = -1;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        writer->StartDocument(&options);
        writer->StartElement(L"Script", nullptr);
        rc = editor->Write(withWriter ? writer.get() : nullptr, subset, version);
        writer->EndElement(L"Script", nullptr);
        writer->EndDocument();
    }
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    stream->Open(kEosModeRead);
    ReadEosStreamToBuffer(stream, &bytes, &length);
    if (text != nullptr)
        text->assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    delete[] bytes;
    ReleaseEosStream(&stream);
    return rc;
}

TEST(ScriptEditor, RefusalsOfTheEditorAndTheWriter)
{
    CXPLScript script;
    auto* made = static_cast<CXPLScriptEditor*>(script.GetEditor());
    ASSERT_NE(nullptr, made);
    CXPLScriptEditor& editor = *made;
    const int64_t seven = 7;
    const int64_t eight = 8;
    // Without includes.
    EXPECT_EQ(kXPLScriptMoveNoIncludes, editor.MoveInclude(0, 0));
    EXPECT_EQ(5, editor.SetInclude(0, &seven));
    EXPECT_EQ(5, editor.RemoveInclude(0));
    EXPECT_EQ(5, editor.AppendInclude(nullptr));
    EXPECT_EQ(nullptr, script.Includes);
    // An index past the end appends; moves need two different indexes
    // below the count.
    EXPECT_EQ(0, editor.InsertInclude(10, &seven));
    EXPECT_EQ(0, editor.InsertInclude(10, &eight));
    EXPECT_EQ(5, editor.MoveInclude(0, 0));
    EXPECT_EQ(5, editor.MoveInclude(0, 2));
    EXPECT_EQ(5, editor.MoveInclude(2, 0));
    EXPECT_EQ(5, editor.SetInclude(2, &seven));
    EXPECT_EQ(5, editor.SetInclude(0, nullptr));
    EXPECT_EQ(5, editor.RemoveInclude(2));
    EXPECT_EQ(std::vector<int64_t>({7, 8}), IncludesOf(&script));
    int64_t id = 0;
    EXPECT_EQ(5, script.GetInclude(0, nullptr));
    EXPECT_EQ(5, script.GetInclude(2, &id));

    struct Case {
        uint32_t subset;
        int32_t version;
        bool writer;
        int32_t language;
        int code;
    };
    const Case cases[] = {
        {16, 258, true, 0, 0},           {16, 259, true, 0, 0},
        {1, 259, true, 0, 21290105},     {8, 259, true, 0, 21290105},
        {16, 257, true, 0, 21290106},    {16, 259, false, 0, 5},
        {16, 259, true, 3, 21290118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subset) + "/" + std::to_string(c.version) + "/" + std::to_string(c.language));
        editor.SetLanguageType(c.language);
        std::string text;
        EXPECT_EQ(c.code, WriteScript(&editor, c.subset, c.version, c.writer, &text));
        if (c.code == 0) {
            EXPECT_NE(std::string::npos,
                      text.find("LanguageType=\"JavaScript\"><Include RefID=\"7\"/><Include RefID=\"8\"/><Code"))
                << text;
        }
    }
}

TEST(ScriptBook, ASaveAsFormatOnePointOneHoldsNoScripts)
{
    EditedBook book(ScriptBook());
    ASSERT_EQ(0, book.OpenCode);
    auto* fileEditor = static_cast<IXEKDRUXFileEditor*>(book.File->QueryInterface(kXEKIIDDRUXFileEditor));
    ASSERT_NE(nullptr, fileEditor);
    const std::wstring older = book.Kit.Dir.WFile("older.drux");
    const std::wstring same = book.Kit.Dir.WFile("same.drux");
    ASSERT_EQ(0, fileEditor->SaveAs(older.c_str(), 257, 16, nullptr));
    ASSERT_EQ(0, fileEditor->SaveAs(same.c_str(), 258, 16, nullptr));

    struct Case {
        const std::wstring* path;
        bool scripts;
    };
    for (const Case& c : {Case{&older, false}, Case{&same, true}}) {
        SCOPED_TRACE(Narrow(*c.path));
        OpenedBookFile opened(*c.path, nullptr);
        ASSERT_EQ(0, opened.OpenCode);
        ASSERT_NE(nullptr, opened.Doc->PublicResources);
        ASSERT_FALSE(opened.Doc->PublicResources->Resources.empty());
        const CUnicodeString part = opened.Doc->PublicResources->Resources[0]->PartPath;
        const std::string text = ScriptPartText(opened.Doc->Context, part.GetBuffer());
        EXPECT_EQ(c.scripts, text.find("<Scripts>") != std::string::npos) << text;
        EXPECT_EQ(c.scripts, ScriptOf(opened.Doc, 51) != nullptr);
        // The colour space beside them is there either way.
        EXPECT_NE(std::string::npos, text.find("<ColorSpace "));
    }
}

// A source page whose own resource part holds scripts 40 and 41 (41
// includes 40 and 99, which names nothing); the target's highest unit ID is
// 39: the new page takes 40, the copies 41 and 42, so that the copy of 40
// takes the old ID of 41.
TEST(ScriptBook, ScriptsCopiedWithAPageIncludeTheirCopies)
{
    druxgen::Book source = PagedBook(1);
    source.Version = L"1.2";
    source.Documents[0].MaxUnitID = L"50";
    druxgen::ResourcePart part;
    part.Path = L"Doc_1/Pages/Res/Page_1.xml";
    part.Collections.push_back(druxgen::Element{
        L"Scripts", {}, L"", {ScriptElement(40, L"JavaScript", {}, L"x"), ScriptElement(41, L"JavaScript", {40, 99}, L"y")}});
    source.Resources.push_back(part);
    source.Pages[0].PageRes = {L"Res/Page_1.xml"};

    druxgen::Book target = PagedBook(1);
    target.Version = L"1.2";
    target.Documents[0].MaxUnitID = L"39";
    EditedBook book(target);
    ASSERT_EQ(0, book.OpenCode);
    const std::wstring sourcePath = book.Kit.Dir.WFile("source.drux");
    ASSERT_EQ("", druxgen::WriteFile(source, sourcePath));
    ASSERT_EQ(0, book.Editor->InsertPagesFromFile(2, sourcePath.c_str(), 1, 1));

    auto check = [&](CXPLDocument* document) {
        CXPLPage* page = document->LoadPage(2u);
        ASSERT_NE(nullptr, page);
        ASSERT_EQ(0, page->Load(2));
        ASSERT_NE(nullptr, page->Resources);
        auto* copiedFirst = dynamic_cast<CXPLScript*>(page->Resources->FindUnit(41, kXPLUnitScript));
        auto* copiedSecond = dynamic_cast<CXPLScript*>(page->Resources->FindUnit(42, kXPLUnitScript));
        ASSERT_NE(nullptr, copiedFirst);
        ASSERT_NE(nullptr, copiedSecond);
        EXPECT_EQ(std::wstring(L"x"), CodeOf(copiedFirst));
        EXPECT_EQ(std::wstring(L"y"), CodeOf(copiedSecond));
        EXPECT_EQ(0u, copiedFirst->GetIncludeCount());
        // The include of the copied script names its copy; the one that
        // named nothing is kept as it was.
        EXPECT_EQ(std::vector<int64_t>({41, 99}), IncludesOf(copiedSecond));
        document->ReleasePage(page);
    };
    check(book.Doc);
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    check(book.Doc);
}

}  // namespace
