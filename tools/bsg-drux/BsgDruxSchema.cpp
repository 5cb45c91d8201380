/*
 * Flattens the engine's trees of element parsers into one table of nodes that refer to each other
 * by index, and names the files that hold such tables. A schema set is built for one version and
 * subset, its part roots are handed to the tree conversion, and a walker appends nodes depth first
 * while remembering which parsers it has numbered. The finished table is validated last, so a true
 * result means validation passed. The two suffix tables drive both the file names and the list of
 * pairs, which keeps them in step.
 */
#include "BsgDruxSchema.h"

#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"

#include <map>
#include <set>

namespace {

std::u32string Name(const wchar_t* name)
{
    std::u32string out;
    for (const wchar_t* c = name; c != nullptr && *c != 0; ++c)
        out.push_back(static_cast<char32_t>(*c));
    return out;
}

// For error messages only: characters outside ASCII become '?', so the result can't serve as a
// key.
std::string Narrow(const std::u32string& name)
{
    std::string out;
    for (char32_t c : name)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Numbers the nodes as the text description would: an element, then its
// attributes, then its choice, then the content of its children in order.
class TreeWalker {
public:
    explicit TreeWalker(BsgSchema& schema) : m_schema(schema) {}

    uint32_t Element(const CXPLXMLElementParser* element)
    {
        const auto known = m_elements.find(element);
        if (known != m_elements.end())
            return known->second;
        const uint32_t index = Add(BsgNode{});
        // Recorded before the descent, so an element that contains itself, directly or through
        // others, finds its own index and the recursion ends.
        m_elements[element] = index;
        {
            // This reference must not be used past the block: Add appends to the same table and
            // may move its nodes, hence the indexing afresh below.
            BsgNode& node = m_schema.nodes[index];
            node.kind = BsgKind::Element;
            node.name = Name(element->GetName());
            const bool text = element->AcceptsText();
            const bool children = !element->GetChildren().empty();
            node.valueType = text ? kBsgText : kBsgNone;
            node.mixed = text && children;
        }
        for (const CXPLXMLAttributeParser* attribute : element->GetAttributes()) {
            const uint32_t a = Attribute(attribute);
            m_schema.nodes[index].attributes.push_back(a);
        }
        if (element->GetChildren().empty())
            return index;
        // Children may come in any order and number. An element with two attributes and one new
        // leaf child takes 0, its attributes 1 and 2, this choice 3 and the child 4.
        BsgNode choice;
        choice.kind = BsgKind::Choice;
        choice.minOccurs = 0;
        choice.maxOccurs = kBsgUnbounded;
        const uint32_t group = Add(choice);
        m_schema.nodes[index].children.push_back(group);
        for (const CXPLXMLElementParser* child : element->GetChildren()) {
            if (child == nullptr || child->IsNull())
                continue;
            const uint32_t c = Element(child);
            m_schema.nodes[group].children.push_back(c);
        }
        return index;
    }

private:
    uint32_t Add(const BsgNode& node)
    {
        m_schema.nodes.push_back(node);
        return static_cast<uint32_t>(m_schema.nodes.size() - 1);
    }

    uint32_t Attribute(const CXPLXMLAttributeParser* attribute)
    {
        // Keyed by address, not name: elements sharing a parser share its node, while equal names
        // in separate parsers stay separate.
        const auto known = m_attributes.find(attribute);
        if (known != m_attributes.end())
            return known->second;
        BsgNode node;
        node.kind = BsgKind::Attribute;
        node.name = Name(attribute->GetName());
        node.valueType = kBsgText;
        node.required = attribute->IsRequired();
        const uint32_t index = Add(node);
        m_attributes[attribute] = index;
        return index;
    }

    BsgSchema& m_schema;
    std::map<const CXPLXMLElementParser*, uint32_t> m_elements;
    std::map<const CXPLXMLAttributeParser*, uint32_t> m_attributes;
};

const struct {
    uint32_t value;
    const char* suffix;
} kSubsets[] = {{1, "_A"}, {2, "_P"}, {4, "_I"}, {8, "_M"}, {16, "_Full"}};

const struct {
    int32_t word;
    const char* suffix;
} kVersions[] = {{0x100, "_v1.0"}, {0x101, "_v1.1"}, {0x102, "_v1.2"}, {0x103, "_v1.3"}, {0x104, "_v1.4"}};

}  // namespace

bool BsgFromDruxTrees(const std::vector<const CXPLXMLElementParser*>& roots, BsgSchema& schema,
                      std::string* error)
{
    // Indices start at 0 only in an empty table. After a failure the schema may hold part of the
    // trees.
    schema = BsgSchema();
    TreeWalker walker(schema);
    std::set<std::u32string> names;
    for (const CXPLXMLElementParser* root : roots) {
        if (root == nullptr || root->IsNull())
            continue;
        const std::u32string name = Name(root->GetName());
        if (!names.insert(name).second) {
            if (error != nullptr)
                *error = "two trees have the root \"" + Narrow(name) + "\"";
            return false;
        }
        // A root already reached inside an earlier tree keeps the index it got there.
        schema.roots.push_back(walker.Element(root));
    }
    if (schema.roots.empty()) {
        if (error != nullptr)
            *error = "no tree to describe";
        return false;
    }
    return BsgValidate(schema, error);
}

bool BsgFromDruxSchemaSet(int32_t version, uint32_t subset, BsgSchema& schema, std::string* error)
{
    CreateNullParsers();
    // A set of its own: the registry's sets belong to the kit's documents.
    CXPLSchemaSet set(version, subset);
    // The order fixes the numbering of nodes and roots, so rearranging it changes the files'
    // contents.
    const std::vector<const CXPLXMLElementParser*> roots = {
        set.GetMainEntrySchema(), set.GetSecuritySchema(),   set.GetSignatureSchema(),
        set.GetDocumentSchema(),  set.GetPageSchema(),       set.GetResourceSchema(),
        set.GetFormsSchema(),     set.GetStructureSchema(),  set.GetStyleTableSchema(),
        set.GetStorySchema(),
    };
    return BsgFromDruxTrees(roots, schema, error);
}

// Version 0x102 with subset 4 gives "DRUX_I_v1.2.bsg"; an unlisted version or subset gives an
// empty string.
std::string BsgDruxFileName(int32_t version, uint32_t subset)
{
    const char* subsetSuffix = nullptr;
    for (const auto& s : kSubsets) {
        if (s.value == subset)
            subsetSuffix = s.suffix;
    }
    const char* versionSuffix = nullptr;
    for (const auto& v : kVersions) {
        if (v.word == version)
            versionSuffix = v.suffix;
    }
    if (subsetSuffix == nullptr || versionSuffix == nullptr)
        return std::string();
    return std::string("DRUX") + subsetSuffix + versionSuffix + ".bsg";
}

std::vector<BsgDruxPair> BsgDruxBundlePairs()
{
    std::vector<BsgDruxPair> pairs;
    // Versions vary fastest: 25 pairs, the first five all of subset 1.
    for (const auto& s : kSubsets) {
        for (const auto& v : kVersions)
            pairs.push_back({v.word, s.value});
    }
    return pairs;
}
