// A small DOM for the XML documents the engine keeps as trees: a document
// that finds or creates elements by absolute path ("/root/a[2]/b"), and light
// handles on its elements.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>

class TiXmlDocument;
class TiXmlNode;

// Switches the tree library's white-space condensing off for the process, so
// text and white-space-only text are kept as they are. Called at kit start
// and before every load.
void XMLDOMGlobalInit();
// The matching end step of kit stop; it has nothing to undo.
void XMLDOMGlobalTerm();

// A handle on one node of a tree; copying copies the pointer and destroying
// the handle leaves the node alone. Results: 0 success, 1 not found or
// failure, 4 empty handle, 5 bad argument.
class CXMLDOMNode {
public:
    CXMLDOMNode() = default;
    CXMLDOMNode(const CXMLDOMNode&) = default;
    CXMLDOMNode& operator=(const CXMLDOMNode&) = default;
    virtual ~CXMLDOMNode() = default;

    void Attach(TiXmlNode* node);
    bool IsValid() const { return m_valid && m_node; }
    TiXmlNode* GetNode() const { return m_node; }

    int GetName(CUnicodeString& name) const;
    // The element's text: the content of its first child when that is text.
    int GetText(CUnicodeString& text, bool unescape) const;
    int GetFirstChildElement(CXMLDOMNode* out) const;
    // The n-th (from 1) child element with that name.
    int GetChildElement(const CUnicodeString& name, CXMLDOMNode* out, int32_t n) const;
    int GetNextSiblingElement(CXMLDOMNode* out) const;
    // -1 for an empty handle, 0 when the node is not an element.
    int GetAttributeCount() const;
    int GetAttribute(const CUnicodeString& name, CUnicodeString& value) const;
    int GetAttributeName(int32_t index, CUnicodeString& name) const;
    // A new handle (the caller deletes it) on a new last child element, or null.
    CXMLDOMNode* AddChildElement(const CUnicodeString& name);
    // Destroys the child; 1 when it is not a child of this element.
    int RemoveChild(CXMLDOMNode* child);
    // Replaces all children by one text node. With escape, backslashes, line
    // breaks and characters XML cannot carry become backslash escapes;
    // without, characters XML cannot carry become spaces.
    int SetText(const CUnicodeString& text, bool escape);
    // Sets (or replaces) an attribute; characters XML cannot carry become spaces.
    int SetAttribute(const wchar_t* name, const wchar_t* value);

private:
    TiXmlNode* m_node = nullptr;
    bool m_valid = false;
};

class CXMLDOMDocument {
public:
    CXMLDOMDocument();
    virtual ~CXMLDOMDocument();
    CXMLDOMDocument(const CXMLDOMDocument&) = delete;
    CXMLDOMDocument& operator=(const CXMLDOMDocument&) = delete;

    // A new document owning the parsed tree, or null. UTF-16 little-endian
    // input is recognised by its byte-order mark or by "<\0?".
    static CXMLDOMDocument* LoadFromBuffer(const uint8_t* bytes, uint32_t length);

    // A new handle (the caller deletes it) on a new root element, or null
    // when the name is empty or the document already has a tree.
    CXMLDOMNode* CreateRootElement(const CUnicodeString& name);
    int GetRootElement(CXMLDOMNode* out) const;
    // Finds the element of an absolute path; unless findOnly, missing
    // elements (and the root) are created on the way.
    int SelectNode(const CUnicodeString& path, CXMLDOMNode* out, bool findOnly);
    int GetNodeText(const CUnicodeString& path, CUnicodeString& text);
    int SetNodeText(const CUnicodeString& path, const CUnicodeString& text);
    // Encoding 0: UTF-8 as printed, zero-terminated; 1: UTF-16 little-endian
    // with byte-order mark and declaration, ending with a 16-bit zero. The
    // length excludes the terminator. Release with ReleaseBuffer.
    bool SaveToBuffer(int32_t encoding, uint8_t** buffer, uint32_t* length) const;
    static void ReleaseBuffer(uint8_t* buffer);

private:
    TiXmlDocument* m_document = nullptr;
    bool m_owner = true;
};
