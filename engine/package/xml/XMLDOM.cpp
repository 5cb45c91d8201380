#include "package/xml/XMLDOM.h"

#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <tinyxml.h>
#include <vector>

namespace {

// The tree library parses, prints and frees elements recursively, so a
// document nested deeper than this is refused before it is parsed.
constexpr int kMaxNesting = 512;

// Zero bytes kept behind a text handed to the tree parser (see LoadFromBuffer).
constexpr size_t kTerminatorPadding = 8;

enum : int { kOK = 0, kFail = 1, kEmptyHandle = 4, kBadArgument = 5 };

std::string ToUTF8(const CUnicodeString& text) {
    std::string out;
    AppendUTF8(out, text.GetBuffer(), text.GetLength());
    return out;
}

// Replaces every character XML cannot carry by a space.
std::wstring Sanitized(const wchar_t* text) {
    std::wstring out;
    if (!text) return out;
    for (; *text; ++text) out.push_back(IsXMLChar(static_cast<uint32_t>(*text)) ? *text : L' ');
    return out;
}

// The engine's text escape: "\" becomes "\\"; LF, CR and characters XML
// cannot carry become "\XXXX" (four upper-case hexadecimal digits).
std::wstring Escaped(const wchar_t* text) {
    std::wstring out;
    for (; *text; ++text) {
        uint32_t c = static_cast<uint32_t>(*text);
        if (c == '\\') {
            out += L"\\\\";
        } else if (c == '\n' || c == '\r' || (!IsXMLChar(c) && c <= 0xFFFF)) {
            out += L'\\';
            AppendNumberText(out, HexText(c, 4));
        } else if (!IsXMLChar(c)) {
            out.push_back(L' ');  // beyond any Unicode character: no escape can name it
        } else {
            out.push_back(*text);
        }
    }
    return out;
}

bool NeedsEscape(const wchar_t* text) {
    for (; *text; ++text) {
        uint32_t c = static_cast<uint32_t>(*text);
        if (c == '\\' || c == '\n' || c == '\r' || !IsXMLChar(c)) return true;
    }
    return false;
}

// Whether the bytes are well-formed UTF-8: decoded and encoded again they
// come out the same.
bool IsWellFormedUTF8(const std::string& text) {
    const CUnicodeString wide = WidenUTF8(text.c_str(), static_cast<int64_t>(text.size()));
    std::string again;
    return AppendUTF8(again, wide.GetBuffer(), wide.GetLength()) && again == text;
}

// Whether every text and attribute value under the node is well-formed
// UTF-8. The tree parser writes a character reference beyond U+10FFFF or
// into the surrogates as bytes that are no UTF-8 character, so a document
// holding one could be saved but never read again. Depth is bounded by the
// nesting check made before parsing.
bool DecodedTextIsWellFormed(const TiXmlNode* node) {
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText()) {
            if (!IsWellFormedUTF8(text->ValueStr())) return false;
        } else if (const TiXmlElement* element = child->ToElement()) {
            for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
                 attribute = attribute->Next()) {
                if (!IsWellFormedUTF8(attribute->ValueStr())) return false;
            }
            if (!DecodedTextIsWellFormed(element)) return false;
        }
    }
    return true;
}

// The encoding that a leading XML declaration names, or empty.
std::string DeclaredEncoding(const std::string& text) {
    if (text.compare(0, 5, "<?xml") != 0) return std::string();
    const size_t end = text.find("?>");
    size_t at = text.find("encoding", 5);
    if (end == std::string::npos || at == std::string::npos || at > end) return std::string();
    at = text.find_first_not_of(" \t\r\n", at + 8);
    if (at >= end || text[at] != '=') return std::string();
    at = text.find_first_not_of(" \t\r\n", at + 1);
    if (at >= end || (text[at] != '"' && text[at] != '\'')) return std::string();
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string::npos || close > end) return std::string();
    return text.substr(at + 1, close - at - 1);
}

// A loaded declaration in the form it is saved with. The tree parser takes
// any text as its values and writes them back unescaped, so each part is
// kept only in the form a declaration allows: a version "1." and digits
// (else "1.0"), an encoding name, standalone "yes" or "no". A document
// loaded from UTF-16 is held as UTF-8 text, so "UTF-16" becomes "UTF-8".
TiXmlDeclaration Restated(const TiXmlDeclaration& declaration) {
    const std::string version = declaration.Version();
    const bool versionForm = version.size() > 2 && version.compare(0, 2, "1.") == 0 &&
                             version.find_first_not_of("0123456789", 2) == std::string::npos;
    std::string encoding = declaration.Encoding();
    const bool encodingForm = !encoding.empty() && std::isalpha(static_cast<unsigned char>(encoding[0])) &&
                              encoding.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                         "0123456789._-") == std::string::npos;
    if (!encodingForm)
        encoding.clear();
    else if (strncasecmp(encoding.c_str(), "UTF-16", 6) == 0)
        encoding = "UTF-8";
    const std::string standalone = declaration.Standalone();
    return TiXmlDeclaration(versionForm ? version : std::string("1.0"), encoding,
                            standalone == "yes" || standalone == "no" ? standalone : std::string());
}

// The deepest element nesting of a text. Tags are scanned with their quoted
// attribute values; comments, CDATA sections, declarations and processing
// instructions are skipped. Used only to refuse pathological nesting before
// the recursive tree parser sees the text.
int NestingDepth(const char* text) {
    int depth = 0;
    int deepest = 0;
    const char* p = text;
    while ((p = std::strchr(p, '<')) != nullptr) {
        const char* close = nullptr;
        if (std::strncmp(p, "<!--", 4) == 0) {
            close = std::strstr(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            close = std::strstr(p + 9, "]]>");
        } else if (p[1] == '?' || p[1] == '!') {
            close = std::strchr(p, '>');
        } else {
            bool endTag = p[1] == '/';
            char quote = 0;
            const char* q = p + 1;
            for (; *q; ++q) {
                if (quote) {
                    if (*q == quote) quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                } else if (*q == '>') {
                    break;
                }
            }
            if (!*q) break;
            if (endTag) {
                --depth;
            } else if (q[-1] != '/' && ++depth > deepest) {
                deepest = depth;
            }
            close = q;
        }
        if (!close) break;
        p = close + 1;
    }
    return deepest;
}

struct PathSegment {
    std::string name;  // UTF-8
    int32_t index;
};

// Splits an absolute element path into its segments; false when it is not
// a valid path.
bool ParsePath(const CUnicodeString& path, std::vector<PathSegment>& segments) {
    const wchar_t* text = path.GetBuffer();
    uint32_t length = path.GetLength();
    if (length == 0 || text[0] != L'/' || text[length - 1] == L'/') return false;
    uint32_t start = 1;
    while (start <= length) {
        uint32_t end = start;
        while (end < length && text[end] != L'/') ++end;
        if (end == start) return false;
        CUnicodeString segment = path.Mid(start, end - start);
        const wchar_t* s = segment.GetBuffer();
        int32_t open = segment.Find(L'[');
        int32_t close = segment.Find(L']');
        PathSegment parsed{std::string(), 1};
        if (open < 0) {
            if (close >= 0) return false;
            parsed.name = ToUTF8(segment);
        } else {
            if (open == 0 || s[segment.GetLength() - 1] != L']') return false;
            CUnicodeString indexText = segment.Mid(open + 1, segment.GetLength() - open - 2);
            parsed.index = ParseInt(indexText.GetBuffer());
            if (parsed.index < 1) return false;
            parsed.name = ToUTF8(segment.Left(open));
        }
        if (parsed.name.empty()) return false;
        segments.push_back(parsed);
        start = end + 1;
    }
    return true;
}

TiXmlElement* NthChildElement(TiXmlNode* parent, const char* name, int32_t n) {
    TiXmlElement* child = parent->FirstChildElement(name);
    for (int32_t i = 1; child && i < n; ++i) child = child->NextSiblingElement(name);
    return child;
}

}  // namespace

void XMLDOMGlobalInit() { TiXmlBase::SetCondenseWhiteSpace(false); }

void XMLDOMGlobalTerm() {}

// ---- CXMLDOMNode --------------------------------------------------------

void CXMLDOMNode::Attach(TiXmlNode* node) {
    m_node = node;
    m_valid = node != nullptr;
}

int CXMLDOMNode::GetName(CUnicodeString& name) const {
    if (!IsValid()) return kEmptyHandle;
    name = WidenUTF8(m_node->Value());
    return name.IsEmpty() ? kFail : kOK;
}

int CXMLDOMNode::GetText(CUnicodeString& text, bool unescape) const {
    if (!IsValid()) return kEmptyHandle;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return kFail;
    const char* raw = element->GetText();
    text = WidenUTF8(raw ? raw : "");
    if (text.IsEmpty()) return kFail;
    if (unescape) UnescapeUnicodeText(text);
    return kOK;
}

int CXMLDOMNode::GetFirstChildElement(CXMLDOMNode* out) const {
    if (!IsValid()) return kEmptyHandle;
    if (!out) return kBadArgument;
    if (!m_node->ToElement()) return kFail;
    TiXmlElement* child = m_node->FirstChildElement();
    if (!child) return kFail;
    out->Attach(child);
    return kOK;
}

int CXMLDOMNode::GetChildElement(const CUnicodeString& name, CXMLDOMNode* out, int32_t n) const {
    if (!IsValid()) return kEmptyHandle;
    if (!out || n < 1 || name.IsEmpty()) return kBadArgument;
    TiXmlElement* child = NthChildElement(m_node, ToUTF8(name).c_str(), n);
    if (!child) return kFail;
    out->Attach(child);
    return kOK;
}

int CXMLDOMNode::GetNextSiblingElement(CXMLDOMNode* out) const {
    if (!IsValid()) return kEmptyHandle;
    if (!out) return kBadArgument;
    TiXmlElement* next = m_node->NextSiblingElement();
    if (!next) return kFail;
    out->Attach(next);
    return kOK;
}

int CXMLDOMNode::GetAttributeCount() const {
    if (!IsValid()) return -1;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return 0;
    int count = 0;
    for (TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++count;
    return count;
}

int CXMLDOMNode::GetAttribute(const CUnicodeString& name, CUnicodeString& value) const {
    if (!IsValid()) return kEmptyHandle;
    if (name.IsEmpty()) return kBadArgument;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return kFail;
    const char* raw = element->Attribute(ToUTF8(name).c_str());
    if (!raw) return kFail;
    value = WidenUTF8(raw);
    return kOK;
}

int CXMLDOMNode::GetAttributeName(int32_t index, CUnicodeString& name) const {
    if (!IsValid()) return kEmptyHandle;
    if (index < 0) return kBadArgument;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return kOK;
    TiXmlAttribute* a = element->FirstAttribute();
    for (int32_t i = 0; a && i < index; ++i) a = a->Next();
    if (!a) return kFail;
    name = WidenUTF8(a->Name());
    return kOK;
}

CXMLDOMNode* CXMLDOMNode::AddChildElement(const CUnicodeString& name) {
    if (!IsValid() || name.IsEmpty()) return nullptr;
    std::string utf8 = ToUTF8(name);
    if (utf8.empty()) return nullptr;
    TiXmlNode* added = m_node->LinkEndChild(new TiXmlElement(utf8.c_str()));
    if (!added) return nullptr;
    CXMLDOMNode* handle = new (std::nothrow) CXMLDOMNode;
    if (handle) handle->Attach(added);
    return handle;
}

int CXMLDOMNode::RemoveChild(CXMLDOMNode* child) {
    if (!IsValid()) return kEmptyHandle;
    if (!child || !child->IsValid()) return kBadArgument;
    if (child->m_node->Parent() != m_node) return kFail;
    if (!m_node->RemoveChild(child->m_node)) return kFail;
    child->Attach(nullptr);
    return kOK;
}

int CXMLDOMNode::SetText(const CUnicodeString& text, bool escape) {
    if (!IsValid()) return kEmptyHandle;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return kFail;
    std::wstring value;
    if (escape) {
        value = NeedsEscape(text.GetBuffer()) ? Escaped(text.GetBuffer()) : std::wstring(text.GetBuffer());
    } else {
        value = Sanitized(text.GetBuffer());
    }
    std::string utf8;
    AppendUTF8(utf8, value.c_str(), value.size());
    element->Clear();
    if (!element->LinkEndChild(new TiXmlText(utf8.c_str()))) return kFail;
    return kOK;
}

int CXMLDOMNode::SetAttribute(const wchar_t* name, const wchar_t* value) {
    if (!IsValid()) return kEmptyHandle;
    TiXmlElement* element = m_node->ToElement();
    if (!element) return kFail;
    std::wstring cleanName = Sanitized(name);
    std::wstring cleanValue = Sanitized(value);
    std::string utf8Name;
    std::string utf8Value;
    AppendUTF8(utf8Name, cleanName.c_str(), cleanName.size());
    AppendUTF8(utf8Value, cleanValue.c_str(), cleanValue.size());
    element->SetAttribute(utf8Name.c_str(), utf8Value.c_str());
    return kOK;
}

// ---- CXMLDOMDocument ----------------------------------------------------

CXMLDOMDocument::CXMLDOMDocument() = default;

CXMLDOMDocument::~CXMLDOMDocument() {
    if (m_owner) delete m_document;
}

CXMLDOMDocument* CXMLDOMDocument::LoadFromBuffer(const uint8_t* bytes, uint32_t length) {
    if (!bytes || length <= 4) return nullptr;
    bool utf16 = false;
    size_t skip = 0;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
        if (bytes[2] == 0 && bytes[3] == 0) return nullptr;  // a UTF-32 mark
        utf16 = true;
        skip = 2;
    } else if (bytes[0] == '<' && bytes[1] == 0 && bytes[2] == '?') {
        utf16 = true;
    }
    std::string text;
    // Character references become UTF-8 only when the tree parser is told
    // the text is UTF-8; otherwise a reference above 127 in a document
    // without a declaration becomes one raw byte, which is not the
    // character and makes the saved document unreadable.
    bool utf8Text = true;
    if (utf16) {
        CUnicodeString wide = WidenUTF16LE(bytes + skip, length - skip);
        if (!AppendUTF8(text, wide.GetBuffer(), wide.GetLength())) return nullptr;
    } else {
        text.assign(reinterpret_cast<const char*>(bytes), length);
        text.resize(std::strlen(text.c_str()));
        // The tree parser steps over a UTF-8 sequence by its lead byte, so
        // text read as UTF-8 that is not well-formed comes out changed (an
        // entity swallowed into a broken sequence is saved escaped). Such a
        // document is refused, as the reader refuses it; one that declares
        // another encoding is read byte by byte and kept.
        const std::string declared = DeclaredEncoding(text);
        const bool utf8 = declared.empty() || strcasecmp(declared.c_str(), "UTF-8") == 0 ||
                          strcasecmp(declared.c_str(), "UTF8") == 0;
        if (utf8 && !IsWellFormedUTF8(text)) return nullptr;
        utf8Text = utf8;
    }
    if (text.empty() || NestingDepth(text.c_str()) > kMaxNesting) return nullptr;

    // The tree parser steps over a whole UTF-8 sequence at a time, so a
    // sequence cut short by the end of the text makes it step past the
    // terminator. Zero bytes behind the text keep every such step inside
    // this buffer, where the next byte it reads ends the text.
    text.append(kTerminatorPadding, '\0');

    XMLDOMGlobalInit();
    TiXmlDocument* tree = new (std::nothrow) TiXmlDocument;
    if (!tree) return nullptr;
    tree->Parse(text.c_str(), nullptr, utf8Text ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN);
    // The tree parser also takes text without any element (a declaration,
    // comments or unknown markup alone), which is no document.
    // A character reference to no character is refused, as the reader
    // refuses it.
    if (tree->Error() || !tree->RootElement() || (utf8Text && !DecodedTextIsWellFormed(tree))) {
        delete tree;
        return nullptr;
    }
    CXMLDOMDocument* document = new (std::nothrow) CXMLDOMDocument;
    if (!document) {
        delete tree;
        return nullptr;
    }
    document->m_document = tree;
    return document;
}

CXMLDOMNode* CXMLDOMDocument::CreateRootElement(const CUnicodeString& name) {
    if (name.IsEmpty() || m_document) return nullptr;
    std::string utf8 = ToUTF8(name);
    if (utf8.empty()) return nullptr;
    m_document = new TiXmlDocument;
    TiXmlNode* root = m_document->LinkEndChild(new TiXmlElement(utf8.c_str()));
    CXMLDOMNode* handle = new (std::nothrow) CXMLDOMNode;
    if (handle) handle->Attach(root);
    return handle;
}

int CXMLDOMDocument::GetRootElement(CXMLDOMNode* out) const {
    if (!out) return kBadArgument;
    if (!m_document || !m_document->RootElement()) return kFail;
    out->Attach(m_document->RootElement());
    return kOK;
}

int CXMLDOMDocument::SelectNode(const CUnicodeString& path, CXMLDOMNode* out, bool findOnly) {
    if (!out) return kBadArgument;
    std::vector<PathSegment> segments;
    if (!ParsePath(path, segments)) return kFail;

    if (!m_document) {
        if (findOnly) return kFail;
        CXMLDOMNode* root = CreateRootElement(WidenUTF8(segments[0].name.c_str()));
        if (!root) return kFail;
        delete root;
    }
    TiXmlElement* current = m_document->RootElement();
    if (!current || segments[0].name != current->Value()) return kFail;

    for (size_t i = 1; i < segments.size(); ++i) {
        const PathSegment& segment = segments[i];
        TiXmlElement* child = NthChildElement(current, segment.name.c_str(), segment.index);
        if (!child) {
            if (findOnly) return kFail;
            int32_t existing = 0;
            while (existing + 1 < segment.index &&
                   NthChildElement(current, segment.name.c_str(), existing + 1)) {
                ++existing;
            }
            for (; existing < segment.index; ++existing) {
                TiXmlNode* added = current->LinkEndChild(new TiXmlElement(segment.name.c_str()));
                if (!added) return kFail;
                child = added->ToElement();
            }
        }
        current = child;
    }
    out->Attach(current);
    return kOK;
}

int CXMLDOMDocument::GetNodeText(const CUnicodeString& path, CUnicodeString& text) {
    if (!m_document || path.IsEmpty()) return kFail;
    CXMLDOMNode node;
    if (SelectNode(path, &node, true) != kOK) return kFail;
    CUnicodeString value;
    node.GetText(value, false);
    text = value;
    return kOK;
}

int CXMLDOMDocument::SetNodeText(const CUnicodeString& path, const CUnicodeString& text) {
    if (path.IsEmpty()) return kFail;
    CXMLDOMNode node;
    if (SelectNode(path, &node, false) != kOK) return kFail;
    return node.SetText(text, false);
}

bool CXMLDOMDocument::SaveToBuffer(int32_t encoding, uint8_t** buffer, uint32_t* length) const {
    if (!buffer || !length || !m_document) return false;
    if (encoding != 0 && encoding != 1) return false;
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    // The saved bytes carry one declaration, naming their own encoding: the
    // reader refuses a document whose declaration contradicts its bytes.
    for (const TiXmlNode* node = m_document->FirstChild(); node; node = node->NextSibling()) {
        if (const TiXmlDeclaration* declaration = node->ToDeclaration()) {
            if (encoding == 1) continue;  // the UTF-16 declaration is written below
            const TiXmlDeclaration stated = Restated(*declaration);
            if (!stated.Accept(&printer)) return false;
            continue;
        }
        if (!node->Accept(&printer)) return false;
    }
    std::string bytes;
    if (encoding == 0) {
        bytes.assign(printer.CStr(), printer.Size());
    } else {
        std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
        utf8.append(printer.CStr(), printer.Size());
        // Text that is not UTF-8 (from a document that declared another
        // encoding) has no UTF-16 form here: the save fails rather than
        // writing other characters.
        if (!IsWellFormedUTF8(utf8)) return false;
        CUnicodeString wide = WidenUTF8(utf8.c_str(), static_cast<int64_t>(utf8.size()));
        bytes = "\xFF\xFE";
        AppendUTF16LE(bytes, wide.GetBuffer(), wide.GetLength());
    }
    if (bytes.size() > UINT32_MAX - 2) return false;
    uint8_t* out = static_cast<uint8_t*>(std::malloc(bytes.size() + 2));
    if (!out) return false;
    std::memcpy(out, bytes.data(), bytes.size());
    out[bytes.size()] = 0;
    out[bytes.size() + 1] = 0;
    *buffer = out;
    *length = static_cast<uint32_t>(bytes.size());
    return true;
}

void CXMLDOMDocument::ReleaseBuffer(uint8_t* buffer) { std::free(buffer); }
