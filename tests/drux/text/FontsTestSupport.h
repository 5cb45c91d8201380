// Helpers of the font tests: the resource part's "Fonts" element (fonts,
// their width tables and embedded font clusters) read into a unit
// collection, and a document made of a context over an in-memory package,
// one resource part and its font collection.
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
#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "package/xml/SAXReader.h"
#include "drux/security/XSLFontFileCluster.h"

namespace fontstest {

using namespace druxtest;

// A "Fonts" root over the cluster and font elements of the resource part's
// tree of the set (at the positions they hold there), read into the unit
// collection given as the root's value. The tree's own collection element
// is not the root: its start hook takes the resource part as its parent.
inline XPLElementRef BuildFontsTree(const XPLSchemaKey& key)
{
    CXPLXMLElementParser* resource = GetSchemaSet(key.Version, key.Subset)->GetResourceSchema();
    CXPLXMLElementParser* fonts = resource != nullptr ? resource->FindChild(L"Fonts") : nullptr;
    EXPECT_NE(nullptr, fonts);
    XPLElementRef root = XPLSchemaRoot(key, L"Fonts", kXPLRequiredOnce);
    for (const wchar_t* name : {L"EmbeddedFontCluster", L"Font"}) {
        if (fonts != nullptr)
            root.Add(XPLElementRef(fonts->FindChild(name), key));
    }
    return root;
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
