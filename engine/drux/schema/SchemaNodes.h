// Schema nodes: the element, attribute and text-content nodes of a schema
// tree, against which the parse driver reads the XML parts of a document.
//
// A node holds its name, its occurrence kind and its bindings (object
// factory, value writer, link writer; hooks for elements). It keeps no state
// of a parse: the value of an open element and the mask of the nodes already
// seen in it belong to the parse driver and are passed in, so a finished
// tree is read-only and serves any number of parses at once.
//
// Nodes are reference counted: adding a node to an element adds a reference,
// and a node that loses its last reference is destroyed with everything it
// holds. Three shared null nodes stand for nodes that do not exist in a
// schema set; they never gain bindings or content.
#pragma once

#include "drux/schema/ParserBindings.h"

#include <cstdint>
#include <cwchar>
#include <vector>

class CXPLParseLog;
class CXPLXMLElementParser;

// Occurrence kinds, in the low 16 bits of a node's kind.
enum : uint32_t {
    kXPLRequiredOnce = 1,
    kXPLOptionalOnce = 2,
    kXPLOptionalRepeated = 3,
    kXPLRequiredRepeated = 4,
    kXPLOccurrenceMask = 0xFFFF,
    kXPLDeprecatedFlag = 0x10000,
};

// An element tracks at most this many children and attributes together.
constexpr int32_t kXPLSeenMaskBits = 32;

// Whether two node or element names are the same: both null, or equal texts.
inline bool XPLSameName(const wchar_t* a, const wchar_t* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::wcscmp(a, b) == 0;
}

// Result codes of the nodes' call sites.
enum : int {
    kXPLNodeAttributeNoWriter = 21620106,
    kXPLNodeAttributeWriteFailed = 21620107,
    kXPLNodeAttributeLinkFailed = 21620110,
    kXPLNodeTextNoWriter = 21620146,
    kXPLNodeTextWriteFailed = 21620147,
    kXPLNodeTextLinkFailed = 21620150,
    kXPLNodeChildLinkFailed = 21620362,
    kXPLNodeAttributeFailed = 21620414,
    kXPLNodeTextNodeFailed = 21620437,
    kXPLNodeTextValueFailed = 21620447,
    kXPLNodeStartHookFailed = 21620470,
    kXPLNodeEndHookFailed = 21620489,
};

class CXPLXMLNodeParser {
public:
    CXPLXMLNodeParser(const CXPLXMLNodeParser&) = delete;
    CXPLXMLNodeParser& operator=(const CXPLXMLNodeParser&) = delete;

    virtual bool IsNull() const = 0;
    virtual ~CXPLXMLNodeParser();

    void SetDeprecated(bool deprecated);
    // Each takes ownership and destroys the object that the slot held. On a
    // null node the object is destroyed at once and the slot stays empty.
    void SetFactory(IXPLParserObjectFactory* factory);
    void SetValueWriter(IXPLParserDataWriter* writer);
    void SetLinkWriter(IXPLParserDataWriter* writer);

    void AddRef() { ++RefCount; }
    // Destroys the node when it loses its last reference.
    void Release();

    const wchar_t* GetName() const { return Name; }
    int32_t GetIndex() const { return Index; }
    int32_t GetRefCount() const { return RefCount; }
    uint32_t GetKind() const { return Kind; }
    uint32_t GetOccurrence() const { return Kind & kXPLOccurrenceMask; }
    bool IsDeprecated() const { return (Kind & kXPLDeprecatedFlag) != 0; }
    bool IsRequired() const;
    bool IsRepeatable() const;
    IXPLParserObjectFactory* GetFactory() const { return Factory; }
    IXPLParserDataWriter* GetValueWriter() const { return ValueWriter; }
    IXPLParserDataWriter* GetLinkWriter() const { return LinkWriter; }

    // Whether this node's bit is set in a seen mask (never for an index of 32
    // or more).
    bool IsSeenIn(uint32_t mask) const;
    // Sets this node's bit; an index of 32 or more raises std::out_of_range.
    void MarkSeenIn(uint32_t* mask) const;

protected:
    CXPLXMLNodeParser(const wchar_t* name, uint32_t kind);
    // Reads one attribute value or text content into the parent value.
    int ParseValue(const XMLSAXValue& value, void* parent, int noWriterCode, int writeCode,
                   int linkCode);

private:
    friend class CXPLXMLElementParser;

    int32_t RefCount;
    int32_t Index;
    const wchar_t* Name;  // not owned; null for a text node
    uint32_t Kind;
    IXPLParserObjectFactory* Factory;
    IXPLParserDataWriter* ValueWriter;
    IXPLParserDataWriter* LinkWriter;
};

class CXPLXMLAttributeParser : public CXPLXMLNodeParser {
public:
    CXPLXMLAttributeParser(const wchar_t* name, uint32_t kind);
    bool IsNull() const override { return false; }
    // Creates the value, converts the text into it, links and commits it.
    int Parse(const XMLSAXValue& value, void* parent);
};

class CXPLXMLTextNodeParser : public CXPLXMLNodeParser {
public:
    CXPLXMLTextNodeParser();
    bool IsNull() const override { return false; }
    int Parse(const XMLSAXValue& value, void* parent);
};

class CXPLXMLElementParser : public CXPLXMLNodeParser {
public:
    CXPLXMLElementParser(const wchar_t* name, uint32_t kind);
    ~CXPLXMLElementParser() override;
    bool IsNull() const override { return false; }

    // Building. Each returns this element.
    virtual CXPLXMLElementParser* AddChild(CXPLXMLElementParser* child);
    // Adds an element of which this one is part (an enclosing shared
    // element, through which elements nest) without taking a reference:
    // the enclosing element outlives this one, and a reference would keep
    // both alive for ever. Nothing on the null element.
    CXPLXMLElementParser* AddChildUnheld(CXPLXMLElementParser* child);
    virtual CXPLXMLElementParser* AddAttribute(CXPLXMLAttributeParser* attribute);
    virtual CXPLXMLElementParser* SetTextNode(CXPLXMLTextNodeParser* textNode);
    void SetStartHook(IXPLParserFuncPtr* hook);
    void SetEndHook(IXPLParserFuncPtr* hook);

    const std::vector<CXPLXMLElementParser*>& GetChildren() const { return Children; }
    const std::vector<CXPLXMLAttributeParser*>& GetAttributes() const { return Attributes; }
    CXPLXMLTextNodeParser* GetTextNode() const { return TextNode; }
    IXPLParserFuncPtr* GetStartHook() const { return StartHook; }
    IXPLParserFuncPtr* GetEndHook() const { return EndHook; }
    CXPLXMLElementParser* FindChild(const wchar_t* name) const;
    CXPLXMLAttributeParser* FindAttribute(const wchar_t* name) const;

    // Parsing; `seen` is this element's seen mask, `log` may be null.
    // A start tag met inside this element: *child receives the child's node
    // and *childValue its new value, or *child null when the element is
    // unknown or a refused repetition. Always 0.
    int StartChild(const wchar_t* name, void* parentValue, CXPLXMLElementParser** child,
                   void** childValue, uint32_t* seen, CXPLParseLog* log) const;
    // The end of a child whose own end processing succeeded: stores and
    // commits its value. On a failure of the link writer the value has been
    // destroyed; on a name mismatch (1012) it is left to the caller.
    int EndChild(const wchar_t* name, void* parentValue, CXPLXMLElementParser* child,
                 void* childValue, uint32_t* seen, CXPLParseLog* log) const;
    int ParseAttribute(const wchar_t* name, const XMLSAXValue& value, void* elementValue,
                       uint32_t* seen, CXPLParseLog* log) const;
    int ParseText(const XMLSAXValue& value, void* elementValue, CXPLParseLog* log) const;
    bool AcceptsText() const { return TextNode != nullptr || GetValueWriter() != nullptr; }
    int RunStartHook(void* parentValue, void* elementValue, CXPLParseLog* log) const;
    int RunEndHook(void* parentValue, void* elementValue, CXPLParseLog* log) const;
    int CheckRequiredAttributes(void* elementValue, uint32_t seen, CXPLParseLog* log) const;
    int CheckRequiredChildren(void* elementValue, uint32_t seen, CXPLParseLog* log) const;
    // Hands the value to the factory's Destroy; nothing without a factory.
    void DestroyValue(void** value) const;

private:
    std::vector<CXPLXMLElementParser*> Children;
    std::vector<const CXPLXMLElementParser*> UnheldChildren;  // among Children, held without a reference
    std::vector<CXPLXMLAttributeParser*> Attributes;
    std::vector<CXPLXMLElementParser*> RequiredChildren;
    std::vector<CXPLXMLAttributeParser*> RequiredAttributes;
    CXPLXMLTextNodeParser* TextNode;
    IXPLParserFuncPtr* StartHook;
    IXPLParserFuncPtr* EndHook;
};

class CXPLNullXMLAttributeParser final : public CXPLXMLAttributeParser {
public:
    CXPLNullXMLAttributeParser();
    bool IsNull() const override { return true; }
};

class CXPLNullXMLTextNodeParser final : public CXPLXMLTextNodeParser {
public:
    CXPLNullXMLTextNodeParser();
    bool IsNull() const override { return true; }
};

class CXPLNullXMLElementParser final : public CXPLXMLElementParser {
public:
    CXPLNullXMLElementParser();
    bool IsNull() const override { return true; }
    // A real node that nobody holds is destroyed at once; nothing is added.
    CXPLXMLElementParser* AddChild(CXPLXMLElementParser* child) override;
    CXPLXMLElementParser* AddAttribute(CXPLXMLAttributeParser* attribute) override;
    CXPLXMLElementParser* SetTextNode(CXPLXMLTextNodeParser* textNode) override;
};

// Creates each of the three shared null nodes that does not exist yet. They
// are made with one reference, so no release ever frees them, and live until
// the process ends.
void CreateNullParsers();
CXPLNullXMLAttributeParser* GetNullXMLAttributeParser();
CXPLNullXMLTextNodeParser* GetNullXMLTextNodeParser();
CXPLNullXMLElementParser* GetNullXMLElementParser();
