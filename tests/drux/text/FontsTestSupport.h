// Helpers of the font tests: a small schema tree that reads a resource
// part's "Fonts" element (fonts, their width tables and embedded font
// clusters) into a unit collection, and a document made of a context over an
// in-memory package, one resource part and its font collection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../core/DruxTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "package/xml/SAXReader.h"
#include "security/model/XSLFontFileCluster.h"

namespace fontstest {

using namespace druxtest;

// The "Fonts" element as the resource part holds it, read into the unit
// collection given as the root's value.
inline XPLElementRef BuildFontsTree(const XPLSchemaKey& key)
{
    XPLElementRef fonts = XPLSchemaRoot(key, L"Fonts", kXPLRequiredOnce);

    XPLElementRef cluster = fonts.Element(L"EmbeddedFontCluster", kXPLOptionalRepeated);
    cluster.New<CXPLEmbeddedFontCluster>()
        .Append(&CXPLBaseUnitCollection::Units)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLEmbeddedFontCluster::OnElementEnd);
    cluster.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLBaseUnit::ID);
    cluster.Attribute(L"BaseLoc", kXPLRequiredOnce).Member(&CXPLEmbeddedFontCluster::Location);

    XPLElementRef font = fonts.Element(L"Font", kXPLOptionalRepeated);
    font.New<CXPLFont>()
        .Append(&CXPLBaseUnitCollection::Units)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLFont::OnElementEnd);
    font.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLBaseUnit::ID);
    font.Attribute(L"FontName", kXPLRequiredOnce).Member(&CXPLFont::FontName);
    font.Attribute(L"FamilyName", kXPLOptionalOnce).Member(&CXPLFont::FamilyName);
    font.Attribute(L"Italic", kXPLOptionalOnce).Member(&CXPLFont::Italic);
    font.Attribute(L"Weight", kXPLOptionalOnce).Member(&CXPLFont::Weight);
    font.Attribute(L"UnicodeText", kXPLOptionalOnce).Member(&CXPLFont::UnicodeText);
    font.Attribute(L"Encoding", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLFont::Encoding);

    XPLElementRef embedded = font.Element(L"EmbeddedFont", key.Subset == 1 ? kXPLRequiredOnce : kXPLOptionalOnce);
    embedded.New<__XPL_EMBEDDEDFONTINFO>().Link(&CXPLFont::EmbeddedFont);
    XPLElementRef base = embedded.Element(L"Base", kXPLRequiredOnce);
    base.MemberObject(&__XPL_EMBEDDEDFONTINFO::Base);
    base.Attribute(L"FontName", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::FontName);
    base.Attribute(L"FamilyName", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::FamilyName);
    base.Attribute(L"Italic", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::Italic);
    base.Attribute(L"Weight", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::Weight);
    embedded.Element(L"FontFile", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTINFO::FontFile);
    XPLElementRef fileEx = embedded.Element(L"FontFileEx", kXPLOptionalOnce);
    fileEx.MemberObject(&__XPL_EMBEDDEDFONTINFO::FontFileEx);
    fileEx.Attribute(L"BaseRef", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTFILEEX::BaseRef);
    fileEx.Attribute(L"Index", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTFILEEX::Index);

    XPLElementRef widths = font.Element(L"WidthTable", kXPLOptionalOnce);
    widths.New<CXPLFontWidthTable>()
        .Link(&CXPLFont::WidthTable)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLFontWidthTable::OnElementEnd);
    widths.Attribute(L"DefaultWidth", kXPLOptionalOnce).Member(&CXPLFontWidthTable::DefaultWidth);
    widths.Attribute(L"DefaultVMetrics", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::DefaultVMetricsList);
    widths.Element(L"Widths", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::WidthsText);
    widths.Element(L"VMetrics", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::VMetricsText);

    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef descriptor = font.Element(L"FontDescriptor", kXPLOptionalOnce, from11);
    descriptor.New<XPL_FONTDESCRIPTOR>().Link(&CXPLFont::FontDescriptor);
    descriptor.Attribute(L"FixedPitch", kXPLRequiredOnce, from11).Member(&XPL_FONTDESCRIPTOR::FixedPitch);
    descriptor.Attribute(L"Serif", kXPLRequiredOnce, from11).Member(&XPL_FONTDESCRIPTOR::Serif);
    descriptor.Attribute(L"Italic", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2))
        .Member(&XPL_FONTDESCRIPTOR::Italic);
    return fonts;
}

// One font of a cluster written for a test: its bytes (empty for a font
// that cannot be read) and its code records.
struct ClusterFont {
    std::string Bytes;
    std::vector<XSLCodeRecord> Codes;
};

// The "!EFC" file of the fonts, as the cluster file writes it.
inline druxtest::Bytes ClusterFile(const std::vector<ClusterFont>& fonts)
{
    CXSLFontFileCluster cluster;
    for (const ClusterFont& font : fonts) {
        uint32_t block = 0;
        uint32_t table = 0;
        EXPECT_EQ(0, cluster.AddDataBlock(reinterpret_cast<const uint8_t*>(font.Bytes.data()),
                                          static_cast<uint32_t>(font.Bytes.size()), &block));
        EXPECT_EQ(0, cluster.AddTable(font.Codes.data(), static_cast<uint32_t>(font.Codes.size()), 1, 4,
                                      &table));
        EXPECT_EQ(0, cluster.AddFont(block, table, nullptr));
    }
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeNone));
    EXPECT_EQ(0, cluster.Save(stream));
    const std::string text = TakeStreamText(stream);
    return druxtest::Bytes(text.begin(), text.end());
}

// A document with one resource part in "/Doc_0/Res/" whose "Fonts" element a
// test reads. The parse log records warnings.
class FontsDocument {
public:
    explicit FontsDocument(int32_t version = kXPLVersion1_3, uint32_t subset = 16)
        : tree(BuildFontsTree({version, subset}))
    {
        context.SetContainer(&package);
        context.Version = version;
        context.Subset = subset;
        context.ParseLog.Enable(true);
        resource.Context = &context;
        resource.BaseLoc = L"/Doc_0/Res/";
        collection = new CXPLBaseUnitCollection();
        resource.Collections = new std::vector<CXPLBaseUnitCollection*>{collection};
        EXPECT_EQ(0, collection->BindResource(&resource));
    }

    // Reads the element's text into the collection: the reader's answer.
    int Parse(const std::string& xml)
    {
        CXPLParserSAXHandler handler(tree.Get(), collection, &context.ParseLog);
        CExpatSAXReader reader;
        reader.SetContentHandler(&handler);
        reader.SetErrorHandler(&handler);
        return reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                                  static_cast<uint32_t>(xml.size()));
    }

    CXPLBaseUnit* Unit(int64_t id)
    {
        auto found = resource.Units->find(id);
        return found != resource.Units->end() ? found->second : nullptr;
    }
    CXPLFont* Font(int64_t id) { return dynamic_cast<CXPLFont*>(Unit(id)); }
    CXPLEmbeddedFontCluster* Cluster(int64_t id) { return dynamic_cast<CXPLEmbeddedFontCluster*>(Unit(id)); }
    size_t UnitCount() const { return collection->Units != nullptr ? collection->Units->size() : 0; }

    // The codes of the log's entries with the number each carries, as
    // "code:number" separated by blanks.
    std::string Logged()
    {
        std::string out;
        for (uint32_t i = 0; i < context.ParseLog.GetCount(); ++i) {
            const XPLParseLogEntry* entry = context.ParseLog.GetLogEntry(i);
            if (!out.empty())
                out += ' ';
            out += std::to_string(entry->Code) + ":" + std::to_string(entry->Number);
        }
        return out;
    }

    XPLElementRef tree;
    FakeContainer package;
    CXPLDocContext context{CUnicodeString(L"/kit/resources")};
    // Destroyed before the context, with its collection and units.
    CXPLSingleResource resource;
    CXPLBaseUnitCollection* collection = nullptr;  // the resource's
};

}  // namespace fontstest
