// A small builder for schema trees, so that a tree reads like its table:
// one call per node with its name, occurrence and versions, followed by the
// node's bindings.
//
//     XPLElementRef root = XPLSchemaRoot(key, L"__main", kXPLRequiredOnce);
//     root.Attribute(L"Version", kXPLRequiredOnce).Member(&CXPLMainEntry::Version);
//     root.Element(L"DocBody", kXPLRequiredRepeated)
//         .New<CXPLDocBody>()
//         .Append(&CXPLMainEntry::DocBodies)
//         .OnStart(&CXPLObject::SetOwner);
//
// A node whose gate is closed for the schema set's key (version or subset)
// is the shared null node of its kind: it is never added, and the bindings
// handed to it are dropped, so nothing of it is read in that set. The nodes
// below a null element are null as well.
//
// A reference handle holds one reference to its node for as long as it
// lives, so an element can be filled after it was added to its parent, and a
// node that ends up in no tree is freed with its last handle. Detach hands
// the root's reference to the schema set that keeps the tree.
#pragma once

#include "drux/schema/DataWriters.h"
#include "drux/schema/ObjectFactories.h"
#include "drux/schema/SchemaNodes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The key of a schema set: its format version word and its subset value.
struct XPLSchemaKey {
    int32_t Version;
    uint32_t Subset;
};

// Format version words (major * 256 + minor).
constexpr int32_t kXPLVersion1_0 = 0x100;
constexpr int32_t kXPLVersion1_1 = 0x101;
constexpr int32_t kXPLVersion1_2 = 0x102;
constexpr int32_t kXPLVersion1_3 = 0x103;
constexpr int32_t kXPLVersion1_4 = 0x104;
constexpr int32_t kXPLVersionLast = 0xFFFF;

// When a node exists in a schema set and when it is flagged deprecated. A
// node exists when the set's version is at least First, the set's subset
// value or Mask is not zero, and, when Subset is not zero, the set's subset
// value equals it. It is flagged deprecated when the set's version is at
// least DeprecatedFrom.
struct XPLGate {
    int32_t First = kXPLVersion1_0;
    int32_t DeprecatedFrom = kXPLVersionLast;
    int32_t Mask = -1;
    uint32_t Subset = 0;

    bool Exists(const XPLSchemaKey& key) const;
    bool Deprecates(const XPLSchemaKey& key) const;
};

// From a version on, deprecated from another (by default only in the last).
inline XPLGate XPLFrom(int32_t first, int32_t deprecatedFrom = kXPLVersionLast)
{
    XPLGate gate;
    gate.First = first;
    gate.DeprecatedFrom = deprecatedFrom;
    return gate;
}
// In every version, never deprecated.
inline XPLGate XPLAnyVersion()
{
    XPLGate gate;
    gate.First = 0;
    gate.DeprecatedFrom = INT32_MAX;
    return gate;
}

// Holds one reference to a real node (the shared null nodes are held without
// one) and fills its bindings. Every binding call returns the handle.
template <typename Derived, typename Node>
class XPLNodeRefBase {
public:
    Node* Get() const { return m_node; }
    bool IsNull() const { return m_node == nullptr || m_node->IsNull(); }
    const XPLSchemaKey& Key() const { return m_key; }

    Derived& Deprecated(bool deprecated = true)
    {
        if (!IsNull())
            m_node->SetDeprecated(deprecated);
        return Self();
    }

    // The value is the Owner's member; the node's text is converted into it.
    template <typename Owner, typename T>
    Derived& Member(T Owner::*member)
    {
        Factory(new CXPLMemberVarFactory<Owner, T>(member));
        return Text<T>();
    }
    // The value is the Owner's member, filled by the element's own nodes.
    template <typename Owner, typename T>
    Derived& MemberObject(T Owner::*member)
    {
        return Factory(new CXPLMemberVarFactory<Owner, T>(member));
    }
    // A factory of the builder's own (for a value whose dropping frees more
    // than its type's destructor does).
    Derived& WithFactory(IXPLParserObjectFactory* factory) { return Factory(factory); }
    template <typename T>
    Derived& New()
    {
        return IsNull() ? Self() : Factory(new CXPLNewObjectFactory<T>());
    }
    template <typename T>
    Derived& Temp()
    {
        return IsNull() ? Self() : Factory(new CXPLTempObjectFactory<T>());
    }
    // The value writer of T.
    template <typename T>
    Derived& Text()
    {
        if (!IsNull())
            m_node->SetValueWriter(new CXPLTextDataWriter<T>());
        return Self();
    }
    // Stores the finished value into the Owner's pointer member.
    template <typename Owner, typename T>
    Derived& Link(T* Owner::*member)
    {
        if (!IsNull())
            m_node->SetLinkWriter(new CXPLMemberVarDataWriter<Owner, T>(member));
        return Self();
    }
    // Appends the finished value (a pointer) or a copy of it (a record) to
    // the Owner's list.
    template <typename Owner, typename E>
    Derived& Append(std::vector<E>* Owner::*member)
    {
        if (!IsNull())
            m_node->SetLinkWriter(new CXPLMemPtrVectorDataWriter<Owner, E>(member));
        return Self();
    }
    // Appends the finished object to a list of pointers that the Owner holds
    // by value.
    template <typename Owner, typename E>
    Derived& Append(std::vector<E> Owner::*member)
    {
        if (!IsNull())
            m_node->SetLinkWriter(new CXPLMemVectorDataWriter<Owner, E>(member));
        return Self();
    }
    // A new T read from the text, stored into a pointer member that stays
    // null while the node is absent; a later element of the same name
    // replaces (and frees) the earlier one's value.
    template <typename Owner, typename T>
    Derived& Optional(T* Owner::*member)
    {
        New<T>().template Text<T>();
        if (!IsNull())
            m_node->SetLinkWriter(new CXPLOwnedMemberDataWriter<Owner, T>(member));
        return Self();
    }
    // A new T filled by the element's own nodes, stored into a pointer
    // member that owns it; a later element of the same name frees the
    // earlier one's value.
    template <typename Owner, typename T>
    Derived& NewOwned(T* Owner::*member)
    {
        New<T>();
        if (!IsNull())
            m_node->SetLinkWriter(new CXPLOwnedMemberDataWriter<Owner, T>(member));
        return Self();
    }
    // A temporary T read from the text and appended by value to a list.
    template <typename Owner, typename T>
    Derived& AppendValue(std::vector<T>* Owner::*member)
    {
        return Temp<T>().template Text<T>().Append(member);
    }
    // A new T read from the text and appended to a list of base pointers.
    template <typename T, typename Owner, typename Base>
    Derived& AppendObject(std::vector<Base*>* Owner::*member)
    {
        return New<T>().template Text<T>().Append(member);
    }

protected:
    XPLNodeRefBase() = default;
    XPLNodeRefBase(Node* node, const XPLSchemaKey& key) : m_node(node), m_key(key) { Hold(); }
    XPLNodeRefBase(const XPLNodeRefBase& other) : m_node(other.m_node), m_key(other.m_key)
    {
        Hold();
    }
    XPLNodeRefBase(XPLNodeRefBase&& other) noexcept : m_node(other.m_node), m_key(other.m_key)
    {
        other.m_node = nullptr;
    }
    XPLNodeRefBase& operator=(const XPLNodeRefBase& other)
    {
        if (this != &other) {
            Node* previous = m_node;
            m_node = other.m_node;
            m_key = other.m_key;
            Hold();
            if (previous != nullptr && !previous->IsNull())
                previous->Release();
        }
        return *this;
    }
    XPLNodeRefBase& operator=(XPLNodeRefBase&& other) noexcept
    {
        if (this != &other) {
            Drop();
            m_node = other.m_node;
            m_key = other.m_key;
            other.m_node = nullptr;
        }
        return *this;
    }
    ~XPLNodeRefBase() { Drop(); }

    Derived& Self() { return static_cast<Derived&>(*this); }
    Derived& Factory(IXPLParserObjectFactory* factory)
    {
        if (IsNull())
            delete factory;
        else
            m_node->SetFactory(factory);
        return Self();
    }
    void Hold()
    {
        if (!IsNull())
            m_node->AddRef();
    }
    void Drop()
    {
        if (!IsNull())
            m_node->Release();
        m_node = nullptr;
    }
    Node* Forget()
    {
        Node* node = m_node;
        m_node = nullptr;
        return node;
    }

    Node* m_node = nullptr;
    XPLSchemaKey m_key = {0, 0};
};

class XPLAttributeRef : public XPLNodeRefBase<XPLAttributeRef, CXPLXMLAttributeParser> {
public:
    XPLAttributeRef() = default;
    XPLAttributeRef(CXPLXMLAttributeParser* node, const XPLSchemaKey& key)
        : XPLNodeRefBase(node, key)
    {
    }
};

class XPLTextNodeRef : public XPLNodeRefBase<XPLTextNodeRef, CXPLXMLTextNodeParser> {
public:
    XPLTextNodeRef() = default;
    XPLTextNodeRef(CXPLXMLTextNodeParser* node, const XPLSchemaKey& key) : XPLNodeRefBase(node, key)
    {
    }
};

class XPLElementRef : public XPLNodeRefBase<XPLElementRef, CXPLXMLElementParser> {
public:
    XPLElementRef() = default;
    XPLElementRef(CXPLXMLElementParser* node, const XPLSchemaKey& key) : XPLNodeRefBase(node, key)
    {
    }

    // A new child element, added at once; the null element when its gate is
    // closed or this element is null.
    XPLElementRef Element(const wchar_t* name, uint32_t occurrence, const XPLGate& gate = XPLGate());
    XPLAttributeRef Attribute(const wchar_t* name, uint32_t occurrence,
                              const XPLGate& gate = XPLGate());
    // A new text node for the element's text content (replacing the element's
    // own value writer).
    XPLTextNodeRef TextNode(const XPLGate& gate = XPLGate());
    // Adds an element built elsewhere (a shared subtree).
    XPLElementRef& Add(const XPLElementRef& child);
    // Lets the element contain itself.
    XPLElementRef& AddSelf();
    // Adds an enclosing shared element (through which elements nest) without
    // a reference, so that the two do not keep each other alive.
    XPLElementRef& AddEnclosing(const XPLElementRef& child);

    // Hooks: a member function of the element's value, called with the
    // enclosing element's value (an argument of a pointer type) or without.
    template <typename Owner, typename R>
    XPLElementRef& OnStart(int (Owner::*function)(R))
    {
        if (!IsNull())
            m_node->SetStartHook(new CXPLMemberFuncPtr<Owner, R>(function));
        return *this;
    }
    template <typename Owner>
    XPLElementRef& OnStart(int (Owner::*function)())
    {
        if (!IsNull())
            m_node->SetStartHook(new CXPLMemberFuncPtr<Owner, void>(function));
        return *this;
    }
    template <typename Owner, typename R>
    XPLElementRef& OnEnd(int (Owner::*function)(R))
    {
        if (!IsNull())
            m_node->SetEndHook(new CXPLMemberFuncPtr<Owner, R>(function));
        return *this;
    }
    template <typename Owner>
    XPLElementRef& OnEnd(int (Owner::*function)())
    {
        if (!IsNull())
            m_node->SetEndHook(new CXPLMemberFuncPtr<Owner, void>(function));
        return *this;
    }

    // Hands this handle's reference to the caller (the schema set keeping a
    // root); the handle is empty afterwards.
    CXPLXMLElementParser* Detach() { return Forget(); }
};

// The root element of a tree (the null element when its gate is closed).
XPLElementRef XPLSchemaRoot(const XPLSchemaKey& key, const wchar_t* name, uint32_t occurrence,
                            const XPLGate& gate = XPLGate());

// The binding templates of the schema builders, for a node built elsewhere.
template <typename Owner, typename T>
CXPLXMLNodeParser* BindOptionalValue(CXPLXMLNodeParser* node, T* Owner::*member)
{
    node->SetFactory(new CXPLNewObjectFactory<T>());
    node->SetValueWriter(new CXPLTextDataWriter<T>());
    node->SetLinkWriter(new CXPLOwnedMemberDataWriter<Owner, T>(member));
    return node;
}
template <typename Owner, typename T>
CXPLXMLNodeParser* BindListValue(CXPLXMLNodeParser* node, std::vector<T>* Owner::*member)
{
    node->SetFactory(new CXPLTempObjectFactory<T>());
    node->SetValueWriter(new CXPLTextDataWriter<T>());
    node->SetLinkWriter(new CXPLMemPtrVectorDataWriter<Owner, T>(member));
    return node;
}
template <typename T, typename Owner, typename Base>
CXPLXMLNodeParser* BindListObject(CXPLXMLNodeParser* node, std::vector<Base*>* Owner::*member)
{
    node->SetFactory(new CXPLNewObjectFactory<T>());
    node->SetValueWriter(new CXPLTextDataWriter<T>());
    node->SetLinkWriter(new CXPLMemPtrVectorDataWriter<Owner, Base*>(member));
    return node;
}

// A readable outline of a tree, one node per line, the content of an element
// indented by two spaces (its attributes, its child elements, its text node):
// "<Name>" for elements, "@Name" for attributes, "#text" for text nodes,
// each with its occurrence, its index, "deprecated" when flagged and the
// bindings it carries (factory, value, link, start, end). An element met
// again inside itself is written once more as "<Name> (recursive)".
void XPLDumpSchemaTree(const CXPLXMLElementParser* root, std::wstring& out);

// Whether, in every element of the tree, the indexes of its attributes and
// children are exactly 0 to n-1. A node shared between elements (or an
// element that contains itself) carries the index of its last addition, so
// it must stand at the same position wherever it is added; otherwise two
// nodes of one element share a bit of the seen mask.
bool XPLSchemaIndexesConsistent(const CXPLXMLElementParser* root);
