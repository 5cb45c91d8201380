// A test fixture that builds PDF font objects from dictionary text in a
// small in-memory document, with a font engine and a program cache.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ColorTestSupport.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/SLFont.h"
#include "pdf/text/SLFontProgramCache.h"

namespace fonttest {

class FontFixture : public ::testing::Test {
protected:
    void SetUp() override { m_engine = std::make_unique<CDPKFontEngine>(nullptr); }
    void TearDown() override { ReleasePDFFontResources(); }

    // A font from the dictionary text, held by the test (released by Drop).
    CSLFont* Make(const std::string& dictText, int32_t loadFlags = 0,
                  const std::string& resourceName = "F1")
    {
        const CDPKObjectHandle dict = m_book.Parse(dictText);
        CSLFont* font = CSLFont::Create(Context(), resourceName, &m_programs, loadFlags, dict, dict);
        font->AddRef();
        m_fonts.emplace_back(font, [](CSLFont* f) { f->Release(); });
        return font;
    }
    CSLFont::Context Context() { return {m_book.Document(), m_engine.get()}; }
    // A font-file stream kept as object number.
    void DefineStream(int32_t number, const std::string& dictText, const std::string& data)
    {
        m_book.Define(number, m_book.Stream(dictText, data));
    }
    int32_t RecordKind(int32_t serial)
    {
        const CFontEngine::FaceRecord* record = m_engine->FindRecord(serial);
        return record ? record->kind : -1;
    }

    colortest::Book m_book;
    std::unique_ptr<CDPKFontEngine> m_engine;
    CSLFontProgramCache m_programs;
    std::vector<std::unique_ptr<CSLFont, void (*)(CSLFont*)>> m_fonts;
};

// One decoded code of a font.
struct Decoded {
    int32_t consumed = 0;
    uint32_t code = 0;
    int32_t unicode[8] = {};
    int32_t count = 0;
    double width = 0, w1y = 0, vx = 0, vy = 0;
    std::string glyphName;
    int32_t glyphIndex = -1;
};

inline Decoded Decode(CSLFont* font, const std::string& bytes)
{
    Decoded d;
    d.consumed = font->DecodeChar(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<int32_t>(bytes.size()), &d.code, d.unicode, 8,
                                  &d.count, &d.width, &d.w1y, &d.vx, &d.vy, &d.glyphName,
                                  &d.glyphIndex);
    return d;
}

}  // namespace fonttest
