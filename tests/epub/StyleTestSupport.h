// Helpers of the style tests: a package context over a small in-memory
// archive with the kit's style state built, CSS parsed into its registry,
// and element stacks to compute styles for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EpubTestSupport.h"
#include "epub/css/E2DPageStyleParser.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKElementFrame.h"

namespace epubtest {

class StyleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitStyleTables());
        m_archive = StoredArchive({{"OEBPS/fonts/a.ttf", "font"}, {"OEBPS/img/bg.png", "png"}});
        package.container = std::make_unique<COCFContainer>(nullptr);
        ASSERT_EQ(0, package.container->OpenStream(MemoryStream(m_archive)));
        package.styleParser = std::make_unique<CE2DPageStyleParser>(&package);
    }
    void TearDown() override
    {
        // Merged styles share records with the kit's default style: the
        // book goes before the kit's style state.
        m_owned.reset();
        FreeStyleTables();
    }

    // Parses css as the sheet of the given key, based at OEBPS/styles/book.css.
    int Parse(const std::wstring& css, int64_t sheetKey = 1, std::vector<EKStyleSheet*>* pending = nullptr,
              EKStyleSheet* sheet = nullptr)
    {
        EKStyleParseInput input;
        input.text = css.c_str();
        input.basePath = &m_basePath;
        input.sheetKey = sheetKey;
        input.sheet = sheet;
        input.pendingSheets = pending;
        return package.styleParser->Parse(input);
    }

    static int32_t ElementId(const wchar_t* name)
    {
        int32_t id = 1;
        EKStyleTables::Find(GetStyleTables()->elements, name, &id);
        return id;
    }

    // An open element: its name, then tokens as "#id" / ".class" with groups.
    static std::unique_ptr<EKElementFrame> Frame(const wchar_t* name,
                                                 std::vector<EKSelectorToken> tokens = {})
    {
        auto frame = std::make_unique<EKElementFrame>();
        frame->elementId = ElementId(name);
        frame->tokens = std::move(tokens);
        return frame;
    }

    // The computed style of the innermost of a chain of elements, each inside
    // the one before.
    const EKStyle* StyleOf(const std::vector<EKElementFrame*>& stack, std::vector<int64_t> keys = {1})
    {
        return package.styles.ComputeElementStyle(stack, keys);
    }

    const EKStyle* StyleOf(const wchar_t* name, std::vector<EKSelectorToken> tokens = {},
                           std::vector<int64_t> keys = {1})
    {
        auto frame = Frame(name, std::move(tokens));
        return StyleOf(std::vector<EKElementFrame*>{frame.get()}, std::move(keys));
    }


private:
    std::unique_ptr<EpubPackage> m_owned = std::make_unique<EpubPackage>();

protected:
    EpubPackage& package = *m_owned;

private:
    std::string m_archive;
    CUnicodeString m_basePath{L"OEBPS/styles/book.css"};
};

}  // namespace epubtest
