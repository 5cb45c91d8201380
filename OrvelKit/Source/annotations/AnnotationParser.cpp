// The "ReadingData" document over libxml2's tree: written node by node and
// serialised without indentation, read with a parser that loads nothing
// from outside, expands no entities and stops at a document type
// declaration.
#include "annotations/AnnotationParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace {

using XmlNode = _xmlNode;

// Runs libxml2's global set-up once per process. Saving and loading both call it before they touch
// the library, and threads that arrive together wait in call_once until the first has finished.
void ReadingDataInitParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// libxml2 counts text in unsigned bytes, so this is a cast without a copy: the name must live as
// long as the call that uses it.
const xmlChar* ReadingDataName(const char* name) { return reinterpret_cast<const xmlChar*>(name); }

// Accepts null, so callers can pass a child pointer untested. Names compare by case, and the
// namespace is not looked at: a Note under a declared prefix matches "Note" as well.
bool ReadingDataIsElement(const XmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Counts children of whatever type, comments and text included. The readers below ask for an exact
// count, so a comment beside a lone Content element makes the count 2 and the content is not read.
size_t ReadingDataChildCount(const XmlNode* node) {
    size_t count = 0;
    if (node)
        for (const XmlNode* child = node->children; child; child = child->next) ++count;
    return count;
}

// The text a node stands for: its own for text, that of every text and
// CDATA node below it for an element (walked without recursion).
std::string ReadingDataNodeText(const XmlNode* node) {
    std::string text;
    if (!node) return text;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content) text = reinterpret_cast<const char*>(node->content);
        return text;
    }
    if (node->type != XML_ELEMENT_NODE) return text;
    // For <Content>a<b>c</b>d</Content> the walk takes "a", goes down into b for "c", climbs back
    // to b, moves on to "d" and climbs to Content, where it ends with "acd".
    const XmlNode* current = node->children;
    while (current) {
        if ((current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) && current->content)
            text += reinterpret_cast<const char*>(current->content);
        if (current->type == XML_ELEMENT_NODE && current->children) {
            current = current->children;
            continue;
        }
        // Climbs until a node has a next sibling. The test against the starting node comes before
        // its sibling could be taken; without it the walk would run on into the text that follows
        // the element.
        while (current && !current->next) {
            current = current->parent;
            if (current == node) return text;
        }
        if (current) current = current->next;
    }
    return text;
}

// An attribute of an element by its name (attributes in a namespace are
// not the document's), or no text when it is missing.
std::optional<plat::Str> ReadingDataAttribute(const XmlNode* element, const char* name) {
    if (!element || element->type != XML_ELEMENT_NODE) return std::nullopt;
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        // Both checks on the pointers come before strcmp, which must not be given null.
        if (attribute->ns || !attribute->name || std::strcmp(reinterpret_cast<const char*>(attribute->name), name) != 0)
            continue;
        std::string value;
        // The value hangs below the attribute as a list of nodes, so its text is joined from the
        // text nodes among them.
        for (const XmlNode* child = attribute->children; child; child = child->next)
            if (child->type == XML_TEXT_NODE && child->content) value += reinterpret_cast<const char*>(child->content);
        // An attribute that is present but empty gives an empty text, not nullopt. Callers rely on
        // the difference: an empty Author replaces the object's author, a missing one leaves it.
        return plat::str::fromUtf8(value);
    }
    return std::nullopt;
}

bool ReadingDataIsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The leading integer of a text: blanks, a sign, digits; anything else ends
// it, no digits give 0, and a value beyond 64 bits stops at the limit.
int64_t ReadingDataInteger(const std::optional<plat::Str>& text) {
    // A missing attribute reads as 0, the same as one without digits. For " -12x" the blank is
    // skipped, the sign noted, the magnitude goes 1, then 12, the x ends it and the result is -12.
    if (!text) return 0;
    const plat::Str& s = *text;
    size_t i = 0;
    while (i < s.size() && ReadingDataIsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    uint64_t magnitude = 0;
    // The negative side reaches one further than the positive: 9223372036854775808 against
    // 9223372036854775807.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        uint64_t digit = s[i] - u'0';
        // The test is made before the multiplication, so the magnitude cannot wrap. Once it stands
        // at the limit, further digits keep it there, because the limit is greater than a tenth of
        // itself.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    // The lowest value is returned by name, since its magnitude does not fit an int64_t and could
    // not be negated after the cast.
    return magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

// Clamps where a plain cast would wrap: "3000000000" gives 2147483647.
int32_t ReadingDataInteger32(const std::optional<plat::Str>& text) {
    int64_t value = ReadingDataInteger(text);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

// The leading number of a text as a 32-bit float; no number, a value beyond
// the float's range and infinities or NaNs (which no drawing can use) give 0.
float ReadingDataFloat(std::u16string_view s) {
    size_t i = 0;
    while (i < s.size() && ReadingDataIsSpace(s[i])) ++i;
    std::string ascii;
    // std::from_chars refuses a leading plus, so it is dropped here. Before a minus it stays, so
    // that "+-5" fails and gives 0 and is not read as -5.
    if (i + 1 < s.size() && s[i] == u'+' && s[i + 1] != u'-') ++i;
    // Stops at the next blank or at the first unit outside ASCII, so the narrowing to char loses
    // nothing.
    for (; i < s.size() && s[i] < 128 && !ReadingDataIsSpace(s[i]); ++i) ascii.push_back(static_cast<char>(s[i]));
    float value = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every device. It stops
    // at the first character it can't use: "2.5px" gives 2.5.
    auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    // The finite test is needed beside the error code because from_chars accepts the words "inf"
    // and "nan" without an error.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

float ReadingDataFloatValue(const std::optional<plat::Str>& text) {
    return text ? ReadingDataFloat(std::u16string_view(*text)) : 0;
}

// Splits at every single U+0020, so there is one piece more than there are blanks: "1  2" gives
// "1", "" and "2", and an empty text gives one empty piece. The pieces are views into the text,
// which must outlive them.
std::vector<std::u16string_view> ReadingDataPieces(std::u16string_view text) {
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t blank = text.find(u' ', start);
        if (blank == std::u16string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

std::string ReadingDataDecimal(int64_t value) {
    // The longest int64_t takes 20 characters with its sign, so the conversion cannot run out of
    // room. to_chars writes no terminating zero; the length comes from result.ptr.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A colour component as "%d" of itself times 255 cut toward zero. A
// component read from this form is an integer over 255, and for large ones
// the product can fall a rounding step short of that integer: the integer
// it came from is written, so that writing what was read gives the same
// text again.
int32_t ReadingDataComponent(double component) {
    // NaN is taken out first: it would pass both limit tests below, and its cast to an integer is
    // undefined.
    if (std::isnan(component)) return 0;
    double product = component * 255.0;
    // Products outside 32 bits stop at the limits before the cast. What remains is far enough
    // inside that the correction by one below still fits.
    if (product >= 2147483647.0) return INT32_MAX;
    if (product <= -2147483648.0) return INT32_MIN;
    double cut = std::trunc(product);
    // The exact comparison repeats the division by 255.0 that fromNSString2Color does. For 0.5 the
    // product is 127.5 and the cut 127; 128 / 255.0 is not 0.5, so 127 stays.
    if (cut >= 0 && (cut + 1) / 255.0 == component) cut += 1;
    else if (cut <= 0 && (cut - 1) / 255.0 == component) cut -= 1;
    return static_cast<int32_t>(cut);
}

// UTF-8 of a text, with what XML 1.0 cannot carry (control characters but
// tab, line feed and carriage return; lone surrogates; U+FFFE, U+FFFF) as
// U+FFFD, so that the written document parses again.
std::string ReadingDataXmlText(std::u16string_view text) {
    plat::Str clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A high surrogate followed by a low one is a valid pair and is copied whole, with the
        // index moved past its second half. The bound is tested before the next unit is read.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            clean.push_back(c);
            clean.push_back(text[++i]);
            continue;
        }
        // The ranges leave out 0xD800 to 0xDFFF, so a surrogate that gets here has no partner and
        // is replaced. One unit replaces one unit, so the text keeps its length in UTF-16.
        bool allowed = (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE) || c == 0x9 || c == 0xA || c == 0xD;
        clean.push_back(allowed ? c : u'\uFFFD');
    }
    return plat::str::toUtf8(clean);
}

// xmlNewProp does not look for an attribute of the same name, so a writer must set each name once
// per element: a duplicate would make the document unreadable to loadAnnotation. The value goes in
// unescaped; libxml2 escapes it when it serialises.
void ReadingDataSetAttribute(XmlNode* element, const char* name, const std::string& value) {
    xmlNewProp(element, ReadingDataName(name), reinterpret_cast<const xmlChar*>(value.c_str()));
}

// A missing value is written as an empty attribute, not left out. An empty Color reads back as no
// colour, and an empty Style as the solid line.
void ReadingDataSetAttribute(XmlNode* element, const char* name, const std::optional<plat::Str>& value) {
    ReadingDataSetAttribute(element, name, value ? ReadingDataXmlText(*value) : std::string());
}

XmlNode* ReadingDataAddElement(XmlNode* parent, const char* name) {
    XmlNode* element = xmlNewNode(nullptr, ReadingDataName(name));
    if (!element) return nullptr;
    // Once linked, the element belongs to the tree and goes with the document. One that could not
    // be linked has no owner, so it is freed here.
    if (!xmlAddChild(parent, element)) {
        xmlFreeNode(element);
        return nullptr;
    }
    return element;
}

// Takes plain text: characters such as & and < are escaped on output, so callers must not escape
// them. Empty text adds no node, which leaves the element without children.
void ReadingDataAddText(XmlNode* element, const std::string& text) {
    if (!text.empty())
        xmlNodeAddContentLen(element, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
}

// The XML tree's one document, freed with it.
struct ReadingDataDoc {
    xmlDocPtr doc = nullptr;
    ReadingDataDoc() = default;
    // Copying is forbidden because two holders would free the same document twice.
    ReadingDataDoc(const ReadingDataDoc&) = delete;
    ReadingDataDoc& operator=(const ReadingDataDoc&) = delete;
    ~ReadingDataDoc() {
        if (doc) xmlFreeDoc(doc);
    }
};

// Frees the parser's context on every way out of loadAnnotation. That does not free the parsed
// tree, which is why a ReadingDataDoc holds the tree separately.
struct ReadingDataParserContext {
    xmlParserCtxtPtr context = nullptr;
    ReadingDataParserContext() = default;
    ReadingDataParserContext(const ReadingDataParserContext&) = delete;
    ReadingDataParserContext& operator=(const ReadingDataParserContext&) = delete;
    ~ReadingDataParserContext() {
        if (context) xmlFreeParserCtxt(context);
    }
};

// The document type declaration is where entities (and so entity bombs)
// would be declared: the parse stops there and the document is refused.
void ReadingDataRefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    // libxml2 passes the parser's context as the handler's user data. Its _private field points to
    // the bool in loadAnnotation that records the refusal, as stopping the parser alone would not
    // tell the caller why it ended.
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (parser->_private) *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// Takes the parser's messages so that they do not go to libxml2's own error output. loadAnnotation
// learns of a failure from the missing document or the wellFormed flag.
void ReadingDataIgnoreError(void*, xmlErrorPtr) {}

// The last element named "ReadingData" in document order (the tree walked
// without recursion).
const XmlNode* ReadingDataLastRoot(const XmlNode* first) {
    const XmlNode* found = nullptr;
    const XmlNode* current = first;
    while (current) {
        // Later matches overwrite earlier ones. With one ReadingData inside another, the inner one
        // comes later in document order and is the one returned.
        if (ReadingDataIsElement(current, "ReadingData")) found = current;
        if (current->type == XML_ELEMENT_NODE && current->children) {
            current = current->children;
            continue;
        }
        // Climbs through element parents only. Above the top element stands the document node,
        // which ends the walk.
        while (current && !current->next) current = current->parent && current->parent->type == XML_ELEMENT_NODE
                                                          ? current->parent
                                                          : nullptr;
        if (current) current = current->next;
    }
    return found;
}

// These names must stay the same as those getAnnotationsObjects handles: a kind missing here would
// be built without counting towards the limit.
bool ReadingDataIsAnnotation(const XmlNode* node) {
    for (const char* name : {"Highlight", "DeleteLine", "UnderLine", "Freehand", "FreeLine", "Bookmark", "Note"})
        if (ReadingDataIsElement(node, name)) return true;
    return false;
}

template <class T>
void ReadingDataAppend(plat::Array& objects, const std::shared_ptr<T>& object) {
    // The cast to the base class lets one plat::Value constructor take all the annotation kinds.
    objects.push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
}

// Reads the attributes and range shared by the three text kinds; the two
// line kinds also read their width and style.
void ReadingDataTextBlock(const XmlNode* element, const std::shared_ptr<CMKAnnTextBlockObject>& object) {
    AnnotationParser::getBaseDatafromXMLElementObject(element, object);
    object->setColor(AnnotationParser::fromNSString2Color(ReadingDataAttribute(element, "Color")));
    // The cast fails for a highlight, which has neither field, so one function can serve all three
    // kinds.
    if (auto line = std::dynamic_pointer_cast<CMKAnnLineObject>(object)) {
        line->setWidth(ReadingDataFloatValue(ReadingDataAttribute(element, "Width")));
        line->setStyle(AnnotationParser::fromNSString2LineStyle(ReadingDataAttribute(element, "Style")));
    }
    const XmlNode* range = element->children;
    // Expects one child that has one child itself, as RefContent holds SegmentReference; the names
    // are not checked. With another shape the object keeps its attributes and gets no reference.
    // The first count also guards the second, since range may be null.
    if (ReadingDataChildCount(element) != 1 || ReadingDataChildCount(range) != 1) return;
    auto content = std::make_shared<CMKRefContentObject>();
    // Attached before it is filled: if the segment does not hold exactly two children, the object
    // still has a reference object, whose positions were not set.
    object->setRefObject(content);
    AnnotationParser::getRefContentObjfromXMLElementObject(range, content);
}

void ReadingDataSaveLine(XmlNode* parent, const char* name, const std::shared_ptr<CMKAnnLineObject>& object,
                         const char* width) {
    // The object is null when saveAnnotation's cast found another class than the type promised;
    // nothing is written then.
    if (!parent || !object) return;
    XmlNode* element = ReadingDataAddElement(parent, name);
    if (!element) return;
    AnnotationParser::saveBaseData2XMLElementObject(element, object);
    ReadingDataSetAttribute(element, "Color", AnnotationParser::fromColor2NSString(object->color()));
    ReadingDataSetAttribute(element, "Style", AnnotationParser::fromLineStyle2NSString(object->style()));
    // The width comes from the caller, so a line of width 3 reads back as 1.
    ReadingDataSetAttribute(element, "Width", std::string(width));
    AnnotationParser::saveRefContentObject2XMLElementObject(element, object->refObject());
}

}  // namespace

// Builds the whole tree first and serialises it at the end. Empty bytes mean failure; null
// annotations or an empty list still give a document with its root element.
std::shared_ptr<const plat::Bytes> AnnotationParser::saveAnnotation(
    const std::shared_ptr<CMKAnnotationObjects>& annotations) {
    ReadingDataInitParser();
    ReadingDataDoc document;
    document.doc = xmlNewDoc(ReadingDataName("1.0"));
    XmlNode* root = document.doc ? xmlNewNode(nullptr, ReadingDataName("ReadingData")) : nullptr;
    if (!root) return std::make_shared<plat::Bytes>();
    // From here the document owns the root, and with it all that the writers add below.
    xmlDocSetRootElement(document.doc, root);
    ReadingDataSetAttribute(root, "Version", std::string("1"));
    if (annotations && annotations->annObjects()) {
        for (const plat::Value& value : annotations->annObjects()->items()) {
            auto object = value.object<CMKAnnotationObject>();
            if (!object) continue;
            // The type number picks the writer and the cast checks the class. If the two disagree
            // the cast gives null and the writer returns without adding an element.
            switch (object->nType()) {
            case CMKAnnTypeNote:
                saveNote2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnNoteObject>(object));
                break;
            case CMKAnnTypeBookmark:
                saveBookmark2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnBookmarkObject>(object));
                break;
            case CMKAnnTypeHighlight:
                saveHightlight2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnHighlightObject>(object));
                break;
            case CMKAnnTypeUnderline:
                saveUnderline2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnUnderlineObject>(object));
                break;
            case CMKAnnTypeDeleteline:
                saveDeleteline2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnCrosslineObject>(object));
                break;
            case CMKAnnTypePencil:
                saveFreeline2XMLElementObject(root, std::dynamic_pointer_cast<CMKAnnPencilObject>(object));
                break;
            // Objects of other types are left out of the document without an error.
            default: break;
            }
        }
    }
    xmlChar* text = nullptr;
    int size = 0;
    // libxml2 allocates the buffer and leaves text null on failure. The bytes are copied out, and
    // the buffer must go back through xmlFree.
    xmlDocDumpMemoryEnc(document.doc, &text, &size, "UTF-8");
    auto bytes = std::make_shared<plat::Bytes>();
    if (text && size > 0) bytes->assign(text, text + size);
    if (text) xmlFree(text);
    return bytes;
}

// Answers null when the data is refused or cannot be parsed, and an object with an empty list when
// the document is valid but holds no annotations. Callers can tell the two apart.
std::shared_ptr<CMKAnnotationObjects> AnnotationParser::loadAnnotation(const std::shared_ptr<const plat::Bytes>& data) {
    // The size is tested before the parser does any work and before it is narrowed to int for
    // libxml2.
    if (!data || data->empty() || data->size() > kReadingDataMaxBytes) return nullptr;
    ReadingDataInitParser();
    ReadingDataParserContext parser;
    parser.context = xmlNewParserCtxt();
    if (!parser.context || !parser.context->sax) return nullptr;
    bool refused = false;
    parser.context->_private = &refused;
    // The handlers sit in this context's own table, so other users of libxml2 in the process are
    // not affected. They must be in place before the read starts.
    parser.context->sax->internalSubset = ReadingDataRefuseDoctype;
    parser.context->sax->serror = ReadingDataIgnoreError;
    ReadingDataDoc document;
    // Dropping blank nodes matters to the readers: in an indented document the line breaks would
    // count as children, and tests for exactly one child would fail. Turning CDATA into text lets
    // both forms read alike. The file name is just a label, as the data comes from memory.
    document.doc = xmlCtxtReadMemory(parser.context, reinterpret_cast<const char*>(data->data()),
                                     static_cast<int>(data->size()), "ReadingData.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NOERROR |
                                         XML_PARSE_NOWARNING);
    // One failed test refuses the whole document; what was parsed before an error is not used. The
    // intSubset test backs up the flag set by the handler.
    if (!document.doc || refused || document.doc->intSubset || !parser.context->wellFormed) return nullptr;

    // The ReadingData element need not be the top one, since the search covers the whole tree.
    const XmlNode* root = ReadingDataLastRoot(document.doc->children);
    if (!root) return nullptr;
    // Counts before any object is built. A document with exactly the maximum passes; one more
    // refuses all of it and does not cut the list short.
    size_t count = 0;
    for (const XmlNode* child = root->children; child; child = child->next)
        if (ReadingDataIsAnnotation(child) && ++count > kReadingDataMaxAnnotations) return nullptr;
    auto list = plat::Array::make();
    for (const XmlNode* child = root->children; child; child = child->next) getAnnotationsObjects(child, *list);
    auto annotations = std::make_shared<CMKAnnotationObjects>();
    annotations->setAnnObjects(list);
    return annotations;
}

// Adds at most one object per node, so the list keeps the document's order. Text, comments and
// unknown elements add nothing, while a known element is added even if its attributes are missing.
void AnnotationParser::getAnnotationsObjects(const _xmlNode* node, plat::Array& objects) {
    if (ReadingDataIsElement(node, "Highlight")) {
        auto object = std::make_shared<CMKAnnHighlightObject>();
        getHightlightfromXMLElementObject(node, object);
        ReadingDataAppend(objects, object);
    } else if (ReadingDataIsElement(node, "DeleteLine")) {
        auto object = std::make_shared<CMKAnnCrosslineObject>();
        getDeletelinefromXMLElementObject(node, object);
        ReadingDataAppend(objects, object);
    } else if (ReadingDataIsElement(node, "UnderLine")) {
        auto object = std::make_shared<CMKAnnUnderlineObject>();
        getUnderlinefromXMLElementObject(node, object);
        ReadingDataAppend(objects, object);
    } else if (ReadingDataIsElement(node, "Freehand") || ReadingDataIsElement(node, "FreeLine")) {
        // Both spellings become the same kind of object. Saving writes "Freehand", so a "FreeLine"
        // changes its name after one load and save.
        auto object = std::make_shared<CMKAnnPencilObject>();
        getfreelinefromXMLElementObject(node, object);
        ReadingDataAppend(objects, object);
    } else if (ReadingDataIsElement(node, "Bookmark")) {
        auto object = std::make_shared<CMKAnnBookmarkObject>();
        getBookmarkfromElementObject(node, object);
        ReadingDataAppend(objects, object);
    } else if (ReadingDataIsElement(node, "Note")) {
        auto object = std::make_shared<CMKAnnNoteObject>();
        getNotefromElementObject(node, object);
        ReadingDataAppend(objects, object);
    }
}

void AnnotationParser::getNotefromElementObject(const _xmlNode* element,
                                                const std::shared_ptr<CMKAnnNoteObject>& object) {
    if (!element || !object) return;
    getSimpleTextfromElementObject(element, object);
    // Older documents spell the attribute "Postion".
    auto position = ReadingDataAttribute(element, "Position");
    // The second spelling is tried only when the first is absent. An empty Position counts as
    // present and gives the default point.
    if (!position) position = ReadingDataAttribute(element, "Postion");
    object->setPtPosition(fromNSString2Point(position));
}

// A bookmark has no fields beyond those of the simple text kinds, so the shared reader does all
// the work.
void AnnotationParser::getBookmarkfromElementObject(const _xmlNode* element,
                                                    const std::shared_ptr<CMKAnnBookmarkObject>& object) {
    if (!element || !object) return;
    getSimpleTextfromElementObject(element, object);
}

// The same reader serves the underline and the delete line, and tells a highlight from them by the
// object's class.
void AnnotationParser::getHightlightfromXMLElementObject(const _xmlNode* element,
                                                         const std::shared_ptr<CMKAnnHighlightObject>& object) {
    if (!element || !object) return;
    ReadingDataTextBlock(element, object);
}

void AnnotationParser::getUnderlinefromXMLElementObject(const _xmlNode* element,
                                                        const std::shared_ptr<CMKAnnUnderlineObject>& object) {
    if (!element || !object) return;
    ReadingDataTextBlock(element, object);
}

void AnnotationParser::getDeletelinefromXMLElementObject(const _xmlNode* element,
                                                         const std::shared_ptr<CMKAnnCrosslineObject>& object) {
    if (!element || !object) return;
    ReadingDataTextBlock(element, object);
}

void AnnotationParser::getfreelinefromXMLElementObject(const _xmlNode* element,
                                                       const std::shared_ptr<CMKAnnPencilObject>& object) {
    if (!element || !object) return;
    getBaseDatafromXMLElementObject(element, object);
    object->setNPageNumber(ReadingDataInteger(ReadingDataAttribute(element, "PageNum")));
    object->setColor(fromNSString2Color(ReadingDataAttribute(element, "Color")));
    object->setWidth(ReadingDataFloatValue(ReadingDataAttribute(element, "Width")));
    // An empty Points element gives one empty piece, an odd count, so the array is set to null;
    // saving then writes an empty Points again. Without exactly one child the array is not
    // touched.
    if (ReadingDataChildCount(element) == 1)
        object->setArrayPoints(fromNSString2Points(plat::str::fromUtf8(ReadingDataNodeText(element->children))));
}

void AnnotationParser::saveNote2XMLElementObject(_xmlNode* parent, const std::shared_ptr<CMKAnnNoteObject>& object) {
    if (!parent || !object) return;
    XmlNode* element = ReadingDataAddElement(parent, "Note");
    if (!element) return;
    saveBaseData2XMLElementObject(element, object);
    ReadingDataSetAttribute(element, "PageNum", ReadingDataDecimal(object->nPageNumber()));
    ReadingDataSetAttribute(element, "Position", fromPoint2NSString(object->ptPosition()));
    // An index beyond 63 bits is written as a negative number; getSimpleTextfromElementObject
    // casts it back to the same unsigned value.
    ReadingDataSetAttribute(element, "ParaIndex", ReadingDataDecimal(static_cast<int64_t>(object->nParaIndex())));
    ReadingDataSetAttribute(element, "ElemIndex", ReadingDataDecimal(static_cast<int64_t>(object->nElemIndex())));
    ReadingDataSetAttribute(element, "LastModeTime", object->lastModeTime());
    // Content must stay the one child of the element, because the reader takes the text only when
    // it counts exactly one. It is written even when the text is empty.
    if (XmlNode* content = ReadingDataAddElement(element, "Content"))
        ReadingDataAddText(content, ReadingDataXmlText(object->strContent()));
}

void AnnotationParser::saveBookmark2XMLElementObject(_xmlNode* parent,
                                                     const std::shared_ptr<CMKAnnBookmarkObject>& object) {
    if (!parent || !object) return;
    XmlNode* element = ReadingDataAddElement(parent, "Bookmark");
    if (!element) return;
    saveBaseData2XMLElementObject(element, object);
    ReadingDataSetAttribute(element, "PageNum", ReadingDataDecimal(object->nPageNumber()));
    ReadingDataSetAttribute(element, "ParaIndex", ReadingDataDecimal(static_cast<int64_t>(object->nParaIndex())));
    ReadingDataSetAttribute(element, "ElemIndex", ReadingDataDecimal(static_cast<int64_t>(object->nElemIndex())));
    if (XmlNode* content = ReadingDataAddElement(element, "Content"))
        ReadingDataAddText(content, ReadingDataXmlText(object->strContent()));
}

void AnnotationParser::saveHightlight2XMLElementObject(_xmlNode* parent,
                                                       const std::shared_ptr<CMKAnnHighlightObject>& object) {
    if (!parent || !object) return;
    XmlNode* element = ReadingDataAddElement(parent, "Highlight");
    if (!element) return;
    saveBaseData2XMLElementObject(element, object);
    ReadingDataSetAttribute(element, "Color", fromColor2NSString(object->color()));
    // Written even when the object has no reference; the positions are then all zeros.
    saveRefContentObject2XMLElementObject(element, object->refObject());
}

// The line kinds write a fixed width whatever the object's: "1.000000" for
// an underline, "1" for a delete line.
void AnnotationParser::saveUnderline2XMLElementObject(_xmlNode* parent,
                                                      const std::shared_ptr<CMKAnnUnderlineObject>& object) {
    ReadingDataSaveLine(parent, "UnderLine", object, "1.000000");
}

void AnnotationParser::saveDeleteline2XMLElementObject(_xmlNode* parent,
                                                       const std::shared_ptr<CMKAnnCrosslineObject>& object) {
    ReadingDataSaveLine(parent, "DeleteLine", object, "1");
}

void AnnotationParser::saveFreeline2XMLElementObject(_xmlNode* parent,
                                                     const std::shared_ptr<CMKAnnPencilObject>& object) {
    if (!parent || !object) return;
    XmlNode* element = ReadingDataAddElement(parent, "Freehand");
    if (!element) return;
    saveBaseData2XMLElementObject(element, object);
    ReadingDataSetAttribute(element, "PageNum", ReadingDataDecimal(object->nPageNumber()));
    ReadingDataSetAttribute(element, "Color", fromColor2NSString(object->color()));
    // The width cut toward zero (2.9 is written "2").
    double width = object->width();
    // NaN has no integer, so it becomes 0. The upper bound lies just below 2 to the 63rd, about
    // 9.223e18, so that a larger width does not reach the cast.
    int64_t whole = std::isnan(width) ? 0 : width >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(width);
    ReadingDataSetAttribute(element, "Width", ReadingDataDecimal(whole));
    // Null or empty arrays give no text, and the Points element is written without content.
    if (XmlNode* points = ReadingDataAddElement(element, "Points"))
        ReadingDataAddText(points, ReadingDataXmlText(fromPoints2NSString(object->arrayPoints()).value_or(u"")));
}

// Leaves out the colour, although the matching reader takes it: the highlight, line and pencil
// writers set Color themselves, and a second one here would duplicate the attribute. Notes and
// bookmarks are written without a colour.
void AnnotationParser::saveBaseData2XMLElementObject(_xmlNode* element,
                                                     const std::shared_ptr<CMKAnnotationObject>& object) {
    if (!element || !object) return;
    ReadingDataSetAttribute(element, "CreateTime", object->createdTime());
    ReadingDataSetAttribute(element, "Author", object->author());
}

void AnnotationParser::getBaseDatafromXMLElementObject(const _xmlNode* element,
                                                       const std::shared_ptr<CMKAnnotationObject>& object) {
    if (!element || !object) return;
    // A missing time or author leaves what the object already holds.
    if (auto created = ReadingDataAttribute(element, "CreateTime")) object->setCreatedTime(*created);
    if (auto author = ReadingDataAttribute(element, "Author")) object->setAuthor(*author);
    // The colour, unlike the two above, is set in either case: a missing or unreadable attribute
    // clears it.
    object->setColor(fromNSString2Color(ReadingDataAttribute(element, "Color")));
}

void AnnotationParser::getSimpleTextfromElementObject(const _xmlNode* element,
                                                      const std::shared_ptr<CMKAnnSimpleTextObject>& object) {
    if (!element || !object) return;
    getBaseDatafromXMLElementObject(element, object);
    object->setNPageNumber(ReadingDataInteger(ReadingDataAttribute(element, "PageNum")));
    // The cast undoes the signed form used on saving: "-1" becomes 18446744073709551615.
    object->setNParaIndex(static_cast<uint64_t>(ReadingDataInteger(ReadingDataAttribute(element, "ParaIndex"))));
    object->setNElemIndex(static_cast<uint64_t>(ReadingDataInteger(ReadingDataAttribute(element, "ElemIndex"))));
    // The child's name is not checked, and it may be plain text: both
    // <Bookmark><Content>a</Content></Bookmark> and <Bookmark>a</Bookmark> give "a".
    if (ReadingDataChildCount(element) == 1)
        object->setStrContent(plat::str::fromUtf8(ReadingDataNodeText(element->children)));
}

void AnnotationParser::saveRefContentObject2XMLElementObject(_xmlNode* element,
                                                             const std::shared_ptr<CMKRefContentObject>& object) {
    if (!element) return;
    XmlNode* content = ReadingDataAddElement(element, "RefContent");
    XmlNode* segment = content ? ReadingDataAddElement(content, "SegmentReference") : nullptr;
    if (!segment) return;
    // Start must be written before End, and nothing else beside them: the reader goes by order and
    // wants exactly two children. A null object still yields both, so it reads back as a reference
    // with zero positions, not as no reference.
    if (XmlNode* start = ReadingDataAddElement(segment, "Start"))
        saveRefContentPos2XMLElementObject(start, object ? object->startPos() : nullptr);
    if (XmlNode* end = ReadingDataAddElement(segment, "End"))
        saveRefContentPos2XMLElementObject(end, object ? object->endPos() : nullptr);
}

void AnnotationParser::saveRefContentPos2XMLElementObject(_xmlNode* element,
                                                          const std::shared_ptr<CMKRefPosObject>& object) {
    if (!element) return;
    // The unsigned fields as "%ld" reads them: beyond 63 bits as negative
    // numbers, which read back into the same fields.
    auto field = [](uint64_t value) { return ReadingDataDecimal(static_cast<int64_t>(value)); };
    // A null position writes 0 in all five fields, so the element has the same attributes in
    // either case.
    ReadingDataSetAttribute(element, "ObjID", field(object ? object->nRefID() : 0));
    ReadingDataSetAttribute(element, "PageNum", field(object ? object->nPageNumber() : 0));
    ReadingDataSetAttribute(element, "ObjElemIndex", field(object ? object->nObjectElemIndex() : 0));
    ReadingDataSetAttribute(element, "ParaIndex", field(object ? object->nParaIndex() : 0));
    ReadingDataSetAttribute(element, "ElemIndex", field(object ? object->nParaElemIndex() : 0));
}

void AnnotationParser::getRefContentObjfromXMLElementObject(const _xmlNode* element,
                                                            const std::shared_ptr<CMKRefContentObject>& object) {
    if (!element || !object) return;
    const XmlNode* segment = element->children;
    // The first count guards the second, as segment is null when the element has no children. On
    // another shape the object is left as it was.
    if (ReadingDataChildCount(element) != 1 || ReadingDataChildCount(segment) != 2) return;
    auto position = [](const XmlNode* node) {
        auto read = [node](const char* name) {
            return static_cast<uint64_t>(ReadingDataInteger(ReadingDataAttribute(node, name)));
        };
        // The five arguments share one type, so the compiler would not notice two that changed
        // places. Missing attributes read as 0.
        return std::make_shared<CMKRefPosObject>(read("ObjID"), read("PageNum"), read("ObjElemIndex"),
                                                 read("ParaIndex"), read("ElemIndex"));
    };
    // The first child is the start and the second the end, whatever they are called.
    object->setStartPos(position(segment->children));
    object->setEndPos(position(segment->children->next));
}

// Alpha is not written and comes back as 1. Red 1, green 0.5 and blue 0 give "255 127 0".
std::optional<plat::Str> AnnotationParser::fromColor2NSString(const std::optional<plat::Color>& color) {
    if (!color) return std::nullopt;
    std::string text = ReadingDataDecimal(ReadingDataComponent(color->red)) + " " +
                       ReadingDataDecimal(ReadingDataComponent(color->green)) + " " +
                       ReadingDataDecimal(ReadingDataComponent(color->blue));
    return plat::str::fromUtf8(text);
}

std::optional<plat::Color> AnnotationParser::fromNSString2Color(const std::optional<plat::Str>& text) {
    if (!text || text->empty()) return std::nullopt;
    auto pieces = ReadingDataPieces(*text);
    // Fewer than three pieces mean no colour; pieces after the third are ignored. A doubled blank
    // counts as an empty piece, which reads as 0 and shifts the rest.
    if (pieces.size() < 3) return std::nullopt;
    // Dividing by 255.0 keeps the fraction: "127" gives about 0.498, where a whole-number division
    // would give 0.
    auto component = [&](size_t i) { return ReadingDataInteger32(plat::Str(pieces[i])) / 255.0; };
    return plat::Color::rgba(component(0), component(1), component(2), 1);
}

// Two decimals are kept, so finer positions are lost on saving. The blank between the numbers is
// where the reader splits.
plat::Str AnnotationParser::fromPoint2NSString(const plat::Point& point) {
    return plat::str::fromUtf8(plat::str::fixed(point.x, 2) + " " + plat::str::fixed(point.y, 2));
}

plat::Point AnnotationParser::fromNSString2Point(const std::optional<plat::Str>& text) {
    if (!text) return plat::Point();
    size_t blank = text->find(u' ');
    if (blank == plat::Str::npos) return plat::Point();
    std::u16string_view view(*text);
    // The first blank splits the text, wherever it stands. "10 20 30" gives 10 and 20, since the
    // number reader stops at the next blank; " 10 20" has nothing before its first blank and gives
    // 0 and 10.
    return plat::Point{ReadingDataFloat(view.substr(0, blank)), ReadingDataFloat(view.substr(blank + 1))};
}

std::optional<plat::Str> AnnotationParser::fromPoints2NSString(const std::shared_ptr<plat::Array>& points) {
    if (!points || points->empty()) return std::nullopt;
    std::string text;
    for (const plat::Value& value : points->items()) {
        plat::Point point = value.toPoint();
        // The blank goes before every point but the first. One at the end would give the reader an
        // extra empty piece, and the odd count would lose all the points.
        if (!text.empty()) text += ' ';
        text += plat::str::fixed(point.x, 2) + " " + plat::str::fixed(point.y, 2);
    }
    return plat::str::fromUtf8(text);
}

std::shared_ptr<plat::Array> AnnotationParser::fromNSString2Points(const std::optional<plat::Str>& text) {
    if (!text) return nullptr;
    auto pieces = ReadingDataPieces(*text);
    // An odd count refuses the whole text, as the pairs can't be told apart. "1 2 3 4" has four
    // pieces and gives the points 1, 2 and 3, 4.
    if (pieces.size() % 2 != 0) return nullptr;
    auto points = plat::Array::make();
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        points->push(plat::Point{ReadingDataFloat(pieces[i]), ReadingDataFloat(pieces[i + 1])});
    return points;
}

std::optional<plat::Str> AnnotationParser::fromLineStyle2NSString(int32_t style) {
    switch (style) {
    case 1: return plat::Str(u"Solid");
    case 2: return plat::Str(u"Dash");
    case 3: return plat::Str(u"Dot");
    case 4: return plat::Str(u"DotDash");
    // Other numbers have no name. The attribute is then written empty and reads back as style 1.
    default: return std::nullopt;
    }
}

// "Solid" needs no case of its own: missing, empty and unknown names all end at 1. The comparison
// is by exact case, so "dash" is read as solid.
int32_t AnnotationParser::fromNSString2LineStyle(const std::optional<plat::Str>& text) {
    if (!text) return 1;
    if (*text == u"Dash") return 2;
    if (*text == u"Dot") return 3;
    if (*text == u"DotDash") return 4;
    return 1;
}
