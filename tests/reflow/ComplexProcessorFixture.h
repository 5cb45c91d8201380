// The paragraph engine's test fixture: a processor over a font engine of
// fixed metrics (Latin half an em, East Asian characters one em, ascent
// 0.8 em, descent -0.2 em), elements made in one call, and the result of a
// layout read back whole from the enumerator.
#pragma once

#include "reflow/ComplexBlockProcessor.h"

#include "FakeFontEngine.h"
#include "ReflowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace reflowtest {

inline MPBlockElement Text(const wchar_t* text, double size = 10) {
    MPBlockElement element;
    element.type = kElementText;
    element.text = text;
    element.fontKind = kFontByName;
    element.font = const_cast<wchar_t*>(L"Fake");
    element.fontSize = size;
    element.tabWidth = -1;
    return element;
}

inline MPBlockElement LineBreak(double size = 10) {
    MPBlockElement element = Text(nullptr, size);
    element.type = kElementLineBreak;
    return element;
}

struct Result {
    int32_t code = 0;
    std::vector<MPLayoutLine> lines;
    std::vector<MPLayoutGlyph> glyphs;
    int32_t characters = 0;
    std::wstring text;  // the characters of the glyph records
};

class ComplexProcessorTest : public ::testing::Test {
protected:
    ComplexProcessorTest() : processor({0, 0, 100, 100}) {
        CComplexBlockProcessor::InitLineBreakTables();
        processor.AttachFontEngine(&engine);
    }
    ~ComplexProcessorTest() override { processor.ReleaseFontEngine(); }

    Result Run(const std::vector<MPBlockElement>& elements, uint8_t measureOnly = 0,
               uint8_t overflow = 0) {
        return Collect(processor.LayoutParagraph(elements.data(),
                                                 static_cast<int32_t>(elements.size()),
                                                 measureOnly, overflow));
    }

    // The lines and glyphs of the last layout, which answered code.
    Result Collect(int32_t code) {
        Result result;
        result.code = code;
        IComplexBlockLayoutEnumerator* e = processor.GetLayoutEnumerator();
        e->Reset();
        if (e->NextLine()) {
            do {
                MPLayoutLine line;
                e->GetLine(&line);
                result.lines.push_back(line);
            } while (e->NextLine());
        }
        e->Reset();
        while (e->NextGlyph()) {
            MPLayoutGlyph glyph;
            e->GetGlyph(&glyph);
            result.glyphs.push_back(glyph);
            result.text.push_back(static_cast<wchar_t>(glyph.character));
        }
        result.characters = e->GetCharCount();
        return result;
    }

    void Frame(double width, double height) { processor.SetRect({0, 0, width, height}); }

    FakeFontEngine engine;
    CComplexBlockProcessor processor;
};

}  // namespace reflowtest
