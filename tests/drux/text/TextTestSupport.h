// Helpers of the text unit tests: a small schema tree that reads a resource
// part's "Texts" element (text units with their glyph transforms and text
// codes, kerning between text runs) into a unit collection, and a document
// whose resource part holds the box-glyph fixture font as font 3, a text
// collection, a started font engine and one document unit per point.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../core/KitTestSupport.h"
#include "FontsTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextEditor.h"
#include "render/FontManager.h"

namespace texttest {

using namespace druxtest;

// The "Texts" element as the resource part holds it, read into the unit
// collection given as the root's value.
inline XPLElementRef BuildTextsTree(const XPLSchemaKey& key)
{
    XPLElementRef texts = XPLSchemaRoot(key, L"Texts", kXPLRequiredOnce);
    XPLElementRef text = texts.Element(L"Text", kXPLOptionalRepeated);
    text.New<CXPLText>()
        .Append(&CXPLBaseUnitCollection::Units)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLText::OnElementEnd);
    text.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLBaseUnit::ID);
    text.Attribute(L"Name", kXPLOptionalOnce).Optional(&CXPLGraphicUnit::Name);
    text.Attribute(L"Invisible", kXPLOptionalOnce).Member(&CXPLGraphicUnit::Invisible);
    text.Attribute(L"Alpha", kXPLOptionalOnce).Member(&CXPLGraphicUnit::Alpha);
    text.Attribute(L"Font", kXPLRequiredOnce).Member(&CXPLText::FontID);
    text.Attribute(L"Size", kXPLRequiredOnce).Member(&CXPLText::Size);
    text.Attribute(L"Stroke", kXPLOptionalOnce).Member(&CXPLText::Stroke);
    text.Attribute(L"Fill", kXPLOptionalOnce).Member(&CXPLText::Fill);
    text.Attribute(L"HScale", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLText::HScale);
    text.Attribute(L"ReadDirection", kXPLOptionalOnce).Member(&CXPLText::ReadDirection);
    text.Attribute(L"CharDirection", kXPLOptionalOnce).Member(&CXPLText::CharDirection);

    XPLElementRef transform = text.Element(L"CGTransform", kXPLOptionalRepeated);
    transform.New<__XPL_CGTRANSFORM>().Append(&CXPLText::PendingTransforms);
    transform.Attribute(L"CodePosition", kXPLRequiredOnce).Member(&__XPL_CGTRANSFORM::CodePosition);
    transform.Attribute(L"CodeCount", kXPLOptionalOnce).Member(&__XPL_CGTRANSFORM::CodeCount);
    transform.Attribute(L"GlyphCount", kXPLOptionalOnce).Member(&__XPL_CGTRANSFORM::GlyphCount);
    transform.Element(L"Glyphs", kXPLOptionalOnce).Optional(&__XPL_CGTRANSFORM::Glyphs);
    transform.Element(L"AdvancedPosition", kXPLOptionalRepeated)
        .AppendObject<DK_ARRAY>(&__XPL_CGTRANSFORM::AdvancedPositions);

    XPLElementRef code = text.Element(L"TextCode", kXPLRequiredRepeated);
    code.New<XPL_TEXTCODE>()
        .Append(&CXPLText::ParsedTextCodes)
        .OnStart(&XPL_TEXTCODE::OnElementStart)
        .OnEnd(&XPL_TEXTCODE::OnElementEnd);
    code.Attribute(L"x", kXPLOptionalOnce).Member(&XPL_TEXTCODE::x);
    code.Attribute(L"y", kXPLOptionalOnce).Member(&XPL_TEXTCODE::y);
    code.Attribute(L"CharDistance", kXPLOptionalOnce).Optional(&XPL_TEXTCODE::CharDistance);
    code.Attribute(L"CharSpace", kXPLOptionalOnce).Member(&XPL_TEXTCODE::CharSpace);
    code.Attribute(L"WordSpace", kXPLOptionalOnce).Member(&XPL_TEXTCODE::WordSpace);
    code.Attribute(L"UnderLine", kXPLOptionalOnce).Member(&XPL_TEXTCODE::UnderLine);
    code.Attribute(L"DeleteLine", kXPLOptionalOnce).Member(&XPL_TEXTCODE::DeleteLine);
    code.TextNode()
        .New<XPL_TEXTCODE::TextContent>()
        .Text<XPL_TEXTCODE::TextContent>()
        .Append(&XPL_TEXTCODE::Content);
    code.Element(L"Kerning", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_2))
        .New<XPL_TEXTCODE::KerningContent>()
        .Text<XPL_TEXTCODE::KerningContent>()
        .Append(&XPL_TEXTCODE::Content);
    return texts;
}

// A document with the fixture font as font 3 of its resource part and a
// collection of text units read from "Texts" elements.
class TextDocument {
public:
    explicit TextDocument(int32_t version = kXPLVersion1_2) : fonts(version), tree(BuildTextsTree({version, 16}))
    {
        const std::string path = std::string(LECTRA_TEXT_FONTS) + "/fixture.ttf";
        const std::wstring wide(path.begin(), path.end());
        EXPECT_NE(0, DruxKitGetFontManager()->RegisterFont(L"Lectra Fixture", wide.c_str()));
        fonts.context.SetDefaultUnit(0.35277777777777775);  // one unit per point
        EXPECT_EQ(0, fonts.context.EnsureFontEngine());
        EXPECT_EQ(0, fonts.Parse("<Fonts><Font ID=\"3\" FontName=\"Lectra Fixture\"/></Fonts>"));
        texts = new CXPLBaseUnitCollection();
        fonts.resource.Collections->push_back(texts);
        EXPECT_EQ(0, texts->BindResource(&fonts.resource));
    }

    // Reads a "Texts" element into the text collection: the reader's answer.
    int Parse(const std::string& xml)
    {
        CXPLParserSAXHandler handler(tree.Get(), texts, &fonts.context.ParseLog);
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        reader.SetErrorHandler(&handler);
        return reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size()));
    }

    CXPLText* Text(int64_t id) { return dynamic_cast<CXPLText*>(fonts.Unit(id)); }
    CXPLTextEditor* Editor(int64_t id)
    {
        CXPLText* text = Text(id);
        return text != nullptr ? static_cast<CXPLTextEditor*>(text->GetEditor()) : nullptr;
    }

    // The "Text" element of a unit as its editor writes it for a version.
    WrittenXML Write(int64_t id, int32_t version)
    {
        CXPLTextEditor* editor = Editor(id);
        return WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Text", nullptr);
            const int rc = editor != nullptr ? editor->WriteXML(writer, 16, version) : -1;
            writer->EndElement(L"Text", nullptr);
            return rc;
        });
    }

    KitSession kit;
    fontstest::FontsDocument fonts;
    XPLElementRef tree;
    CXPLBaseUnitCollection* texts = nullptr;  // the resource's
};

}  // namespace texttest
