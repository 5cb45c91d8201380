/*
 * Builds schema trees for one key, made of a version and a subset, and offers a text dump and an
 * index check of the finished tree. Every declaration passes a gate: if the gate admits the key, a
 * node is made and linked to its parent, otherwise the caller gets a handle on the null node.
 * Declarations made on a null handle add nothing, so one refused element takes its whole subtree
 * with it and callers need no tests of their own. The handles pass the key down, so all gates of a
 * tree are judged alike.
 */
#include "drux/schema/SchemaBuilder.h"

#include "foundation/NumberText.h"

#include <algorithm>
#include <set>

bool XPLGate::Exists(const XPLSchemaKey& key) const
{
    // First is inclusive, and there is no upper version limit: a node that goes out of use is
    // marked through Deprecates, not removed.
    if (key.Version < First)
        return false;
    if ((key.Subset | static_cast<uint32_t>(Mask)) == 0)
        return false;
    // A gate subset of 0 accepts any key subset. Otherwise the values must be equal, not merely
    // share bits: a gate with 1 does not accept a key with 3.
    return Subset == 0 || key.Subset == Subset;
}

bool XPLGate::Deprecates(const XPLSchemaKey& key) const
{
    // The bound is inclusive: with DeprecatedFrom 5, version 4 is current and version 5 is
    // deprecated.
    return key.Version >= DeprecatedFrom;
}

namespace {

// A node just made for a gate: deprecated per the key, held by the handle.
template <typename Ref, typename Node>
Ref MakeHeld(Node* node, const XPLSchemaKey& key, const XPLGate& gate)
{
    Ref ref(node, key);
    if (gate.Deprecates(key))
        node->SetDeprecated(true);
    return ref;
}

}  // namespace

XPLElementRef XPLSchemaRoot(const XPLSchemaKey& key, const wchar_t* name, uint32_t occurrence,
                            const XPLGate& gate)
{
    if (!gate.Exists(key))
        return XPLElementRef(GetNullXMLElementParser(), key);
    // A root has no parent to hold it, so the returned handle must be kept while the tree is
    // built.
    return MakeHeld<XPLElementRef>(new CXPLXMLElementParser(name, occurrence), key, gate);
}

// Returns the new child, not this element, so a chained call declares something inside the child.
// Add, AddEnclosing and AddSelf return this element instead.
XPLElementRef XPLElementRef::Element(const wchar_t* name, uint32_t occurrence, const XPLGate& gate)
{
    if (IsNull() || !gate.Exists(m_key))
        return XPLElementRef(GetNullXMLElementParser(), m_key);
    XPLElementRef child =
        MakeHeld<XPLElementRef>(new CXPLXMLElementParser(name, occurrence), m_key, gate);
    m_node->AddChild(child.Get());
    return child;
}

XPLAttributeRef XPLElementRef::Attribute(const wchar_t* name, uint32_t occurrence,
                                         const XPLGate& gate)
{
    if (IsNull() || !gate.Exists(m_key))
        return XPLAttributeRef(GetNullXMLAttributeParser(), m_key);
    XPLAttributeRef attribute =
        MakeHeld<XPLAttributeRef>(new CXPLXMLAttributeParser(name, occurrence), m_key, gate);
    m_node->AddAttribute(attribute.Get());
    return attribute;
}

XPLTextNodeRef XPLElementRef::TextNode(const XPLGate& gate)
{
    if (IsNull() || !gate.Exists(m_key))
        return XPLTextNodeRef(GetNullXMLTextNodeParser(), m_key);
    XPLTextNodeRef text = MakeHeld<XPLTextNodeRef>(new CXPLXMLTextNodeParser(), m_key, gate);
    // An element has a single place for text rather than a list, and the text node gets neither a
    // name nor an occurrence. It also stays out of the index check below.
    m_node->SetTextNode(text.Get());
    return text;
}

XPLElementRef& XPLElementRef::Add(const XPLElementRef& child)
{
    // Hangs a separately built subtree here. No gate is tested, since the child passed its own
    // when it was made, so both handles should come from the same key. A null child is left out to
    // keep the null node from entering the tree.
    if (!IsNull() && !child.IsNull())
        m_node->AddChild(child.Get());
    return *this;
}

// For a child that is also an ancestor of this element, which closes a loop in the tree. Code that
// walks the tree must therefore stop at elements it has met, as DumpElement and IndexesConsistent
// do.
XPLElementRef& XPLElementRef::AddEnclosing(const XPLElementRef& child)
{
    if (!IsNull())
        m_node->AddChildUnheld(child.Get());
    return *this;
}

XPLElementRef& XPLElementRef::AddSelf()
{
    // The element becomes its own child, so it may nest in itself; the dump shows the inner one as
    // recursive.
    if (!IsNull())
        m_node->AddChild(m_node);
    return *this;
}

// ---- Dumping a tree --------------------------------------------------------

namespace {

const wchar_t* OccurrenceName(uint32_t occurrence)
{
    switch (occurrence) {
    case kXPLRequiredOnce:
        return L"required once";
    case kXPLOptionalOnce:
        return L"optional once";
    case kXPLOptionalRepeated:
        return L"optional repeated";
    case kXPLRequiredRepeated:
        return L"required repeated";
    default:
        return L"unknown occurrence";
    }
}

// Shared by elements, attributes and text nodes, and appended behind the name, for example "
// (required once, index 0) factory link". Hooks are added by DumpElement, because only elements
// have them.
void AppendNodeDetails(const CXPLXMLNodeParser& node, std::wstring& out)
{
    out += L" (";
    out += OccurrenceName(node.GetOccurrence());
    out += L", index ";
    AppendNumberText(out, IntegerText(node.GetIndex()));
    out += L')';
    if (node.IsDeprecated())
        out += L" deprecated";
    if (node.GetFactory() != nullptr)
        out += L" factory";
    if (node.GetValueWriter() != nullptr)
        out += L" value";
    if (node.GetLinkWriter() != nullptr)
        out += L" link";
}

void DumpElement(const CXPLXMLElementParser* element, int depth,
                 std::vector<const CXPLXMLElementParser*>& path, std::wstring& out)
{
    const std::wstring indent(static_cast<size_t>(depth) * 2, L' ');
    out += indent;
    out += L'<';
    if (element->GetName() != nullptr)
        out += element->GetName();
    out += L'>';
    // The path holds only the elements from the root down to here. An element that reappears below
    // itself is cut off, which ends the recursion, while one shared by two separate parents is
    // printed in full under both.
    if (std::find(path.begin(), path.end(), element) != path.end()) {
        out += L" (recursive)\n";
        return;
    }
    AppendNodeDetails(*element, out);
    if (element->GetStartHook() != nullptr)
        out += L" start";
    if (element->GetEndHook() != nullptr)
        out += L" end";
    out += L'\n';

    // Pushed only after the test above, which would otherwise find the element itself, and popped
    // at the end so that siblings do not see it as an ancestor.
    path.push_back(element);
    const std::wstring inner = indent + L"  ";
    for (const CXPLXMLAttributeParser* attribute : element->GetAttributes()) {
        out += inner;
        out += L'@';
        out += attribute->GetName();
        AppendNodeDetails(*attribute, out);
        out += L'\n';
    }
    for (const CXPLXMLElementParser* child : element->GetChildren())
        DumpElement(child, depth + 1, path, out);
    if (const CXPLXMLTextNodeParser* text = element->GetTextNode()) {
        out += inner;
        out += L"#text";
        AppendNodeDetails(*text, out);
        out += L'\n';
    }
    path.pop_back();
}

}  // namespace

void XPLDumpSchemaTree(const CXPLXMLElementParser* root, std::wstring& out)
{
    // The old text goes even when the root is null, so the caller never reads a stale dump.
    out.clear();
    if (root == nullptr)
        return;
    std::vector<const CXPLXMLElementParser*> path;
    DumpElement(root, 0, path, out);
}

namespace {

// Attributes and child elements of one element share a single range of indexes: two attributes and
// three children must use 0 to 4, each once. As there are as many nodes as indexes, being in range
// and unique also rules out gaps.
bool IndexesConsistent(const CXPLXMLElementParser* element,
                       std::set<const CXPLXMLElementParser*>& checked)
{
    // Entered before its children are visited, so a loop ends here. True only means that the
    // element is judged elsewhere; a failure found there still reaches the root's result. A shared
    // element is checked once, but its one index is tested under each parent.
    if (!checked.insert(element).second)
        return true;
    const auto& children = element->GetChildren();
    const auto& attributes = element->GetAttributes();
    const size_t count = children.size() + attributes.size();
    std::vector<bool> used(count, false);
    auto take = [&](const CXPLXMLNodeParser* node) {
        const int32_t index = node->GetIndex();
        // The negative test comes first, because the cast would turn -1 into a huge number.
        if (index < 0 || static_cast<size_t>(index) >= count || used[static_cast<size_t>(index)])
            return false;
        used[static_cast<size_t>(index)] = true;
        return true;
    };
    for (const CXPLXMLAttributeParser* attribute : attributes) {
        if (!take(attribute))
            return false;
    }
    for (const CXPLXMLElementParser* child : children) {
        if (!take(child))
            return false;
    }
    for (const CXPLXMLElementParser* child : children) {
        if (!IndexesConsistent(child, checked))
            return false;
    }
    return true;
}

}  // namespace

bool XPLSchemaIndexesConsistent(const CXPLXMLElementParser* root)
{
    // A missing tree counts as consistent.
    if (root == nullptr)
        return true;
    std::set<const CXPLXMLElementParser*> checked;
    return IndexesConsistent(root, checked);
}
