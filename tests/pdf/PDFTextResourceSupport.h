// A private text resource folder for the CMap and font-resource tests: files
// are written below it, the text layer reads from it while the fixture
// lives, and the kit-wide font resources (with their caches) are dropped
// before and after so that no test sees another's cached maps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestTempDirectory.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/TextResourceFile.h"

class PrivateTextResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring folder = testsupport::MakePrivateTestFolder(L"pdftext");
        ASSERT_FALSE(folder.empty());
        m_root = std::filesystem::path(folder);
        m_saved = GetTextResourceFolder();
        SetTextResourceFolder((m_root / "bundle").string() + "/");
        ReleasePDFFontResources();
    }
    void TearDown() override
    {
        ReleasePDFFontResources();
        SetTextResourceFolder(m_saved);
        std::filesystem::remove_all(m_root);
    }
public:
    // Writes text to bundle/<relative> (folders made as needed).
    void Write(const std::string& relative, const std::string& text)
    {
        WriteAt(m_root / "bundle" / relative, text);
    }
    static void WriteAt(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

protected:
    std::filesystem::path m_root;
    std::string m_saved;
};
