/*
 * Turns an XML document into a compact binary stream, guided by a schema. Expat events pass
 * through CXMLExpatCompressor to CXMLCompressSAX2Handler, which walks the schema with a stack of
 * frames and sends structure to CSXCStructureBuilder and values to one container per schema node.
 * The frame stack and the builder's stack of open instances must grow and shrink together, so both
 * are moved through the handler's Open and Close. Output starts only after the handler has seen
 * the root element end; WriteStream then lays out header, structure, values and directory, and
 * goes back to fill in the offset table.
 */
#include "package/sxc/SXCEncoder.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosDiagnostic.h"
#include "foundation/NumberText.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCFormat.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCText.h"
#include "package/sxc/SXCZip.h"
#include "package/xml/XMLText.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

XML_Parser ExpatParserOf(void* p)
{
    return static_cast<XML_Parser>(p);
}

}  // namespace

// ---- Attributes --------------------------------------------------------------------

Attributes::Attributes(const char** pairs) : m_pairs(pairs)
{
    // Pairs are counted while a value is present.
    while (m_pairs && m_pairs[2 * m_count] && m_pairs[2 * m_count + 1])
        ++m_count;
}

const char* Attributes::GetNameUTF8(int index) const
{
    return index >= 0 && index < m_count ? m_pairs[2 * index] : nullptr;
}

const char* Attributes::GetValueUTF8(int index) const
{
    return index >= 0 && index < m_count ? m_pairs[2 * index + 1] : nullptr;
}

// The returned pointer stays valid as long as this object does: the vectors get their full size
// once, and an entry is not assigned again after it has been widened. An index outside the list
// gives null.
const wchar_t* Attributes::GetName(int index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    // The wide copies are made for the first attribute asked for: the
    // encoder reads the UTF-8 text only, and makes none.
    if (m_widened.empty()) {
        // A valid index means there is at least one attribute, so the assign below leaves
        // m_widened non-empty and this block is not entered twice. A second resize could move
        // strings whose pointers were already handed out.
        m_names.resize(static_cast<size_t>(m_count));
        m_values.resize(static_cast<size_t>(m_count));
        m_widened.assign(static_cast<size_t>(m_count), false);
    }
    if (!m_widened[static_cast<size_t>(index)]) {
        m_names[static_cast<size_t>(index)] = WidenUTF8(m_pairs[2 * index]).GetBuffer();
        m_values[static_cast<size_t>(index)] = WidenUTF8(m_pairs[2 * index + 1]).GetBuffer();
        m_widened[static_cast<size_t>(index)] = true;
    }
    return m_names[static_cast<size_t>(index)].c_str();
}

const wchar_t* Attributes::GetValue(int index)
{
    // GetName does the range check and also fills the value copy for this index, so it has to run
    // before m_values is read.
    if (!GetName(index))
        return nullptr;
    return m_values[static_cast<size_t>(index)].c_str();
}

// ---- CXMLExpatCompressor -----------------------------------------------------------

// A handler's exception never unwinds through the parser's C frames: the
// parse is stopped instead, which leaves the handler incomplete.
struct CXMLExpatCompressor::Callbacks {
    static void StartElement(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<CXMLExpatCompressor*>(data);
        try {
            Attributes list(attributes);
            // The parser is created without namespace processing, so a prefix stays part of the
            // name, and the same string serves as local and as qualified name.
            self->m_handler->StartElement(nullptr, name, name, list);
        } catch (...) {
            // XML_FALSE makes the stop final rather than a pause. The running parse call then
            // returns an error status, and the Parse methods leave without calling EndDocument.
            XML_StopParser(ExpatParserOf(self->m_parser), XML_FALSE);
        }
    }
    static void EndElement(void* data, const XML_Char* name)
    {
        auto* self = static_cast<CXMLExpatCompressor*>(data);
        try {
            self->m_handler->EndElement(nullptr, name, name);
        } catch (...) {
            XML_StopParser(ExpatParserOf(self->m_parser), XML_FALSE);
        }
    }
    static void CharacterData(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<CXMLExpatCompressor*>(data);
        try {
            self->m_handler->Characters(text, length);
        } catch (...) {
            XML_StopParser(ExpatParserOf(self->m_parser), XML_FALSE);
        }
    }
};

// Without a parser or a handler no callbacks are registered, and both Parse methods test for the
// same condition and return 0.
CXMLExpatCompressor::CXMLExpatCompressor(DefaultHandler* handler)
    : m_parser(XML_ParserCreate(nullptr)), m_handler(handler)
{
    if (!m_parser || !m_handler)
        return;
    XML_SetUserData(ExpatParserOf(m_parser), this);
    XML_SetElementHandler(ExpatParserOf(m_parser), Callbacks::StartElement, Callbacks::EndElement);
    XML_SetCharacterDataHandler(ExpatParserOf(m_parser), Callbacks::CharacterData);
}

CXMLExpatCompressor::~CXMLExpatCompressor()
{
    if (m_parser)
        XML_ParserFree(ExpatParserOf(m_parser));
}

// Returns 1 when the whole document was parsed, -1 when the file cannot be opened or expat has no
// buffer to give, and 0 when there is no parser or handler or when expat reports an error, since
// XML_STATUS_ERROR is 0.
int CXMLExpatCompressor::ParseFile(const char* path)
{
    if (!m_parser || !m_handler)
        return 0;
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return -1;
    m_handler->StartDocument();
    for (;;) {
        void* buffer = XML_GetBuffer(ExpatParserOf(m_parser), kPieceSize);
        if (!buffer) {
            std::fclose(file);
            return -1;
        }
        const size_t got = std::fread(buffer, 1, kPieceSize, file);
        // A short read marks the last piece. A file whose size is an exact multiple of kPieceSize
        // takes one more round, which reads 0 bytes and passes them on as the final piece.
        const bool final = got < static_cast<size_t>(kPieceSize);
        const XML_Status status = XML_ParseBuffer(ExpatParserOf(m_parser), static_cast<int>(got), final);
        if (status != XML_STATUS_OK) {
            std::fclose(file);
            return status;
        }
        if (final)
            break;
    }
    std::fclose(file);
    m_handler->EndDocument();
    return 1;
}

// Follows the return values of ParseFile, with -1 for a null buffer that claims a length. The
// input is handed over in pieces because expat takes an int length while this one has 64 bits.
int CXMLExpatCompressor::ParseBuffer(const uint8_t* bytes, int64_t length)
{
    if (!m_parser || !m_handler)
        return 0;
    if (!bytes && length > 0)
        return -1;
    m_handler->StartDocument();
    int64_t offset = 0;
    // The body runs once even for length 0, so expat still gets its final call and can report that
    // the document has no element.
    do {
        const int64_t piece = std::min<int64_t>(length - offset, kPieceSize);
        const bool final = offset + piece >= length;
        const char* at = bytes ? reinterpret_cast<const char*>(bytes) + offset : nullptr;
        const XML_Status status = XML_Parse(ExpatParserOf(m_parser), at, static_cast<int>(piece), final);
        if (status != XML_STATUS_OK)
            return status;
        offset += piece;
    } while (offset < length);
    m_handler->EndDocument();
    return 1;
}

// ---- CSXCStructureBuilder ----------------------------------------------------------

CSXCStructureBuilder::CSXCStructureBuilder()
{
    // The bottom instance has no node; its first child is the root
    // element's instance.
    m_instances.emplace_back();
    m_open.push_back(0);
}

// Links a new instance as the last child of the innermost open one. Links are indexes into
// m_instances, not pointers, because the vector may move its elements as it grows; for the same
// reason both references are taken after the emplace_back.
int32_t CSXCStructureBuilder::Append(const SXCNode* node)
{
    const int32_t parent = m_open.back();
    const int32_t index = static_cast<int32_t>(m_instances.size());
    m_instances.emplace_back();
    SXCInstance& instance = m_instances.back();
    instance.node = node;
    SXCInstance& p = m_instances[static_cast<size_t>(parent)];
    instance.previousSibling = p.lastChild;
    if (p.lastChild >= 0)
        m_instances[static_cast<size_t>(p.lastChild)].nextSibling = index;
    else
        p.firstChild = index;
    p.lastChild = index;
    return index;
}

void CSXCStructureBuilder::Open(const SXCNode* node)
{
    m_open.push_back(Append(node));
}

// A leaf is not put on the open stack, so it can have no children and its code stays empty.
// Attributes are added this way: their presence shows in the element's bitmap and their value lies
// in a container.
void CSXCStructureBuilder::AddLeaf(const SXCNode* node)
{
    Append(node);
}

// Folds a finished instance into its code string and drops everything below it. Children close
// before their parent, so their codes are ready when EncodeInstance joins them. The bottom
// instance is never closed.
void CSXCStructureBuilder::CloseEncode()
{
    if (m_open.size() <= 1)
        return;
    const int32_t top = m_open.back();
    EncodeInstance(top);
    // Its descendants are everything after it.
    m_instances.resize(static_cast<size_t>(top) + 1);
    m_instances[static_cast<size_t>(top)].firstChild = -1;
    m_instances[static_cast<size_t>(top)].lastChild = -1;
    m_open.pop_back();
}

// Takes back the innermost open instance as if it had not been opened. It is the last child of its
// parent and only its own descendants follow it, so relinking the previous sibling and cutting the
// vector at its index is enough.
void CSXCStructureBuilder::CloseDiscard()
{
    if (m_open.size() <= 1)
        return;
    const int32_t top = m_open.back();
    m_open.pop_back();
    SXCInstance& parent = m_instances[static_cast<size_t>(m_open.back())];
    const int32_t previous = m_instances[static_cast<size_t>(top)].previousSibling;
    if (previous >= 0)
        m_instances[static_cast<size_t>(previous)].nextSibling = -1;
    else
        parent.firstChild = -1;
    parent.lastChild = previous;
    m_instances.resize(static_cast<size_t>(top));
}

const SXCInstance* CSXCStructureBuilder::Root() const
{
    const int32_t first = m_instances.front().firstChild;
    return first >= 0 ? &m_instances[static_cast<size_t>(first)] : nullptr;
}

// Builds the code of one instance from the schema node and the codes of its direct children. Only
// what the schema leaves open is written: which optional parts are there, which alternative was
// taken and how often something repeats.
void CSXCStructureBuilder::EncodeInstance(int32_t index)
{
    SXCInstance& instance = m_instances[static_cast<size_t>(index)];
    const SXCNode& node = *instance.node;
    std::string code;
    auto child = [&](int32_t i) -> const SXCInstance& { return m_instances[static_cast<size_t>(i)]; };

    // The nodes that have an instance among the children.
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    auto mark = [&](const SXCNode* n) {
        if (static_cast<size_t>(n->index) >= m_stamps.size())
            m_stamps.resize(static_cast<size_t>(n->index) + 1, 0);
        m_stamps[static_cast<size_t>(n->index)] = m_stamp;
    };
    auto present = [&](const SXCNode* n) {
        return static_cast<size_t>(n->index) < m_stamps.size() && m_stamps[static_cast<size_t>(n->index)] == m_stamp;
    };
    for (int32_t i = instance.firstChild; i >= 0; i = child(i).nextSibling)
        mark(child(i).node);

    // Runs of consecutive instances of one node, after leading attributes.
    auto runs = [&]() {
        int32_t i = instance.firstChild;
        while (i >= 0 && child(i).node->kind == kSXCAttribute)
            i = child(i).nextSibling;
        while (i >= 0) {
            const SXCNode* runNode = child(i).node;
            int32_t end = i;
            uint32_t length = 0;
            while (end >= 0 && child(end).node == runNode) {
                ++length;
                end = child(end).nextSibling;
            }
            const int32_t max = runNode->maxOccurs;
            // A count is written only where the schema allows more than one number of repeats.
            // Three instances of a 2..5 node write 3 and then three codes; 1..1 and 3..3 nodes
            // write the codes alone.
            if (max == kSXCUnbounded || (max >= 2 && max != runNode->minOccurs))
                SXCWriteByteCoder(length, code);
            for (int32_t j = i; j != end; j = child(j).nextSibling)
                code += child(j).code;
            i = end;
        }
    };

    switch (node.kind) {
    case kSXCElement:
    case kSXCSequence: {
        // One bit per optional member, attributes first and then children, in schema order with
        // the highest bit first. Ten optional members need (10 + 7) / 8 = 2 bytes, and the last of
        // them, k = 9, sets 0x80 >> 1 = 0x40 in the second byte. The two counts must agree with
        // what IsOptional says of the lists, or put would write past the string.
        const int bitCount = (node.kind == kSXCElement ? node.optionalAttributes : 0) + node.optionalChildren;
        if (bitCount > 0) {
            std::string bits(static_cast<size_t>((bitCount + 7) / 8), '\0');
            int k = 0;
            auto put = [&](const SXCNode* n) {
                if (present(n))
                    bits[static_cast<size_t>(k / 8)] |= static_cast<char>(0x80 >> (k % 8));
                ++k;
            };
            if (node.kind == kSXCElement) {
                for (const SXCNode* a : node.attributes) {
                    if (a->IsOptional())
                        put(a);
                }
            }
            for (const SXCNode* c : node.children) {
                if (c->IsOptional())
                    put(c);
            }
            code += bits;
        }
        runs();
        break;
    }
    // Writes the position of the alternative counted from 1, which leaves 0 for a choice that
    // stayed empty.
    case kSXCChoice: {
        uint32_t position = 0;
        bool known = instance.firstChild < 0;
        if (instance.firstChild >= 0) {
            const SXCNode* chosen = child(instance.firstChild).node;
            for (size_t i = 0; i < node.children.size(); ++i) {
                if (node.children[i] == chosen) {
                    position = static_cast<uint32_t>(i + 1);
                    known = true;
                    break;
                }
            }
        }
        if (known)
            SXCWriteByteCoder(position, code);
        runs();
        break;
    }
    // Members may come in any order, so each code is preceded by its member's position. With A
    // required and B and C optional, a document giving C then A writes 1 for the one optional
    // member present, then 3 and the code of C, then 1 and the code of A.
    case kSXCAll: {
        if (node.optionalChildren > 0) {
            uint32_t given = 0;
            for (const SXCNode* c : node.children) {
                if (c->IsOptional() && present(c))
                    ++given;
            }
            SXCWriteByteCoder(given, code);
        }
        for (int32_t i = instance.firstChild; i >= 0; i = child(i).nextSibling) {
            for (size_t m = 0; m < node.children.size(); ++m) {
                if (node.children[m] == child(i).node) {
                    SXCWriteByteCoder(static_cast<uint32_t>(m + 1), code);
                    code += child(i).code;
                    break;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    instance.code.swap(code);
}

// ---- CSXCValueContainers -----------------------------------------------------------

CSXCValueContainers::CSXCValueContainers() = default;
CSXCValueContainers::~CSXCValueContainers() = default;

// Creates the container on first use. The lists are held by pointer, so a reference returned
// earlier stays good when m_lists grows for a higher node index.
CSXCChunkList& CSXCValueContainers::Get(const SXCNode& node)
{
    const size_t index = static_cast<size_t>(node.index);
    if (index >= m_lists.size())
        m_lists.resize(index + 1);
    if (!m_lists[index]) {
        m_lists[index] = std::make_unique<CSXCChunkList>();
        ++m_count;
    }
    return *m_lists[index];
}

// Looks up without creating: a node that has had no container made gives null, and WriteStream
// skips it.
CSXCChunkList* CSXCValueContainers::Find(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_lists.size())
        return nullptr;
    return m_lists[static_cast<size_t>(index)].get();
}

// ---- CXMLCompressSAX2Handler -------------------------------------------------------

CXMLCompressSAX2Handler::CXMLCompressSAX2Handler(const CSXCSchema* schema, CSXCStructureBuilder* builder,
                                                 CSXCValueContainers* containers)
    : m_schema(schema), m_builder(builder), m_containers(containers)
{
}

CXMLCompressSAX2Handler::~CXMLCompressSAX2Handler() = default;

// Gives out one message per document. Failing does not stop the parser, so events keep arriving
// afterwards and would otherwise each repeat the complaint.
void CXMLCompressSAX2Handler::Report(const char* what, const char* text)
{
    if (m_reported)
        return;
    m_reported = true;
    const std::string message = std::string(what) + (text ? text : "");
    EosReportDiagnostic(kEosDiagError, "sxc", message.c_str());
}

// Makes the handler refuse the rest of the document. Callers of Open and the search methods test
// m_stopped to tell such a failure from a name that was merely not found.
void CXMLCompressSAX2Handler::Fail()
{
    m_stopped = true;
    m_complete = false;
}

// The bottom frame has no node, so a frame count of 1 means that no element is open. Without a
// usable schema, builder or container set the handler starts out stopped and refuses every
// element.
void CXMLCompressSAX2Handler::StartDocument()
{
    m_frames.clear();
    m_pending.clear();
    if (m_schema && m_schema->HasDefinition() && m_builder && m_containers) {
        m_frames.emplace_back();
        m_stopped = false;
        m_complete = false;
    } else {
        m_stopped = true;
    }
    m_reported = false;
}

// The number parsers take a terminated string, while values come with a length. The copy lives in
// m_number and lasts until the next call.
const char* CXMLCompressSAX2Handler::TerminatedText(const char* text, size_t length)
{
    m_number.assign(text, length);
    return m_number.c_str();
}

// Appends one value to the node's container in the form its type asks for. Fixed-size types are
// complete after this call; text gets its closing zero byte from StoreEmpty.
void CXMLCompressSAX2Handler::StoreValue(const SXCNode& node, const char* text, size_t length)
{
    CSXCChunkList& list = m_containers->Get(node);
    switch (node.valueType) {
    case kSXCBool: {
        // "true" in any letter case and "1" give 1; everything else gives 0, including text with
        // blanks around the word.
        const bool set = (length == 4 && strncasecmp(text, "true", 4) == 0) || (length == 1 && text[0] == '1');
        const uint8_t byte = set ? 1 : 0;
        list.Append(&byte, 1);
        break;
    }
    case kSXCInt: {
        // Numbers beyond 32 bits are held at the limit instead of wrapping: "3000000000" is stored
        // as 2147483647, bytes FF FF FF 7F.
        const int64_t value = std::clamp<int64_t>(ParseIntegerPrefix(TerminatedText(text, length), nullptr, 10),
                                                  INT32_MIN, INT32_MAX);
        uint8_t bytes[4];
        EosPutLE32(bytes, static_cast<uint32_t>(static_cast<int32_t>(value)));
        list.Append(bytes, 4);
        break;
    }
    case kSXCFloat:
    case kSXCDouble: {
        // Float and double both take eight bytes, low word first, whatever the byte order of the
        // host. 1.0 has the bits 3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
        const double value = ParseDoublePrefix(TerminatedText(text, length));
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        uint8_t bytes[8];
        EosPutLE32(bytes, static_cast<uint32_t>(bits));
        EosPutLE32(bytes + 4, static_cast<uint32_t>(bits >> 32));
        list.Append(bytes, 8);
        break;
    }
    case 4:
    case 5:
    case 6:
        list.Append(text, static_cast<int64_t>(length));
        break;
    default:
        break;
    }
}

// Ends a text value with a zero byte, so "ab" becomes 61 62 00 and an empty text just 00. For
// other types no byte is added, but Get still creates the container.
void CXMLCompressSAX2Handler::StoreEmpty(const SXCNode& node)
{
    CSXCChunkList& list = m_containers->Get(node);
    if (node.HasTextValue()) {
        const uint8_t zero = 0;
        list.Append(&zero, 1);
    }
}

// Stores the text gathered since the last tag. It must run before the frames change, because the
// owner is taken from the top frame. A mixed element ends a value at every child tag as well as at
// its own end, so two children give three values, empty ones included; other owners end theirs
// only with the element. False means the handler has failed.
bool CXMLCompressSAX2Handler::FlushPending(bool endOfElement)
{
    const SXCNode* owner = m_frames.back().textOwner;
    bool stored = false;
    if (!m_pending.empty()) {
        if (owner) {
            StoreValue(*owner, m_pending.data(), m_pending.size());
            stored = true;
        }
        m_pending.clear();
    }
    const bool segmentEnds = owner && (endOfElement ? owner->CarriesValues() : owner->mixed);
    if (!segmentEnds)
        return true;
    // A boolean, integer or floating-point value without any text would
    // leave the reader one value short: such a document is refused.
    if (!stored && owner->valueType < 4) {
        Fail();
        return false;
    }
    StoreEmpty(*owner);
    return true;
}

// Pushes a frame and opens the matching builder instance. On failure neither stack has changed,
// but m_stopped is set. As the bottom frame is counted too, at most kMaxDepth nodes can be open at
// once.
bool CXMLCompressSAX2Handler::Open(const SXCNode* node)
{
    // Frames beyond the decoder's depth could never be read back.
    if (m_frames.size() > static_cast<size_t>(CSXCCodec::kMaxDepth)) {
        Fail();
        return false;
    }
    Frame frame;
    frame.node = node;
    // Text between the elements of a group belongs to the mixed element around it, so groups pass
    // that owner down through their frames. An element always owns its own text.
    const SXCNode* below = m_frames.back().textOwner;
    if (node->kind == kSXCElement || !below || !below->mixed)
        frame.textOwner = node;
    else
        frame.textOwner = below;
    m_frames.push_back(std::move(frame));
    m_builder->Open(node);
    return true;
}

void CXMLCompressSAX2Handler::Close(bool encode)
{
    m_frames.pop_back();
    if (encode)
        m_builder->CloseEncode();
    else
        m_builder->CloseDiscard();
}

// Makes sure a required group has an instance even if no element of it ever arrives. For an empty
// element whose content is a required sequence with one optional child, the sequence is opened
// here and closed by EndElement, which yields the bitmap byte 00.
void CXMLCompressSAX2Handler::OpenLeadingRequiredGroups(const SXCNode* node)
{
    // A choice's alternatives are not all required: which one the choice
    // takes is known only when the document's element arrives, so the
    // choice is left open empty and the search opens that alternative.
    if (node->kind == kSXCChoice)
        return;
    for (const SXCNode* child : node->children) {
        if (child->kind == kSXCElement)
            break;
        if (child->minOccurs > 0) {
            if (!Open(child))
                return;
            OpenLeadingRequiredGroups(child);
        }
    }
}

// Searches the parent's children depth first, from start onwards, for an element of this name. On
// success the element and the groups leading to it are left open and each frame on the way knows
// its child position. On a plain miss the frames are as they were on entry; if m_stopped is set
// they may not be. The frame is passed by index because m_frames can move while groups are opened.
bool CXMLCompressSAX2Handler::SearchChildList(const SXCNode* parent, const char* name, size_t frame,
                                              size_t start)
{
    const std::vector<const SXCNode*>& list = parent->children;
    auto select = [&](size_t i) {
        Frame& f = m_frames[frame];
        // Moving to another child restarts its occurrence count; finding the same child again
        // keeps it.
        if (f.childIndex != static_cast<int32_t>(i)) {
            f.childIndex = static_cast<int32_t>(i);
            f.occurrences = 0;
        }
    };
    for (size_t i = start; i < list.size(); ++i) {
        const SXCNode* child = list[i];
        if (child->kind == kSXCElement) {
            if (child->nameUTF8 != name)
                continue;
            select(i);
            return Open(child);
        }
        // A group is opened tentatively and searched from its start.
        if (!Open(child))
            return false;
        if (!child->children.empty() && SearchChildList(child, name, m_frames.size() - 1, 0)) {
            select(i);
            return true;
        }
        if (m_stopped)
            return false;
        // Nothing in this group matched, so its instance is discarded rather than encoded and
        // leaves no trace in the structure.
        Close(false);
    }
    return false;
}

// Looks for the place of a new element, starting at the innermost open frame and working outwards.
// A group with no match is finished and encoded, and its parent is searched next; as the parent
// still points at that group, this can open a second instance of it. The nearest open element is
// the limit: if it has no match either, the document does not fit the schema.
bool CXMLCompressSAX2Handler::FindElement(const char* name)
{
    if (m_frames.size() == 1) {
        const SXCNode* root = m_schema->FindRootUTF8(name);
        return root && Open(root);
    }
    for (;;) {
        const size_t top = m_frames.size() - 1;
        const SXCNode* node = m_frames[top].node;
        if (top == 0 || !node)
            return false;
        if (!node->children.empty()) {
            // Elements and sequences go on from the current child, since their order is fixed. In
            // choice and all groups any child may come next, so the search starts at the front.
            const bool fromCurrent = node->kind == kSXCElement || node->kind == kSXCSequence;
            const size_t start = fromCurrent ? static_cast<size_t>(std::max(0, m_frames[top].childIndex)) : 0;
            if (SearchChildList(node, name, top, start))
                return true;
            if (m_stopped)
                return false;
        }
        if (node->kind == kSXCElement)
            return false;
        Close(true);
    }
}

void CXMLCompressSAX2Handler::StartElement(const char*, const char* localName, const char*,
                                           Attributes& attributes)
{
    if (m_stopped) {
        Report("invalidate node found in startElement: ", localName);
        m_complete = false;
        return;
    }
    // Text before this tag belongs to the frame that is on top now, so it is stored before
    // FindElement closes or opens anything.
    if (!FlushPending(false))
        return;
    if (!FindElement(localName)) {
        m_stopped = true;
        return;
    }
    const SXCNode* element = m_frames.back().node;
    if (element->attributes.empty()) {
        OpenLeadingRequiredGroups(element);
        return;
    }
    // Only attributes the schema declares count towards the required ones:
    // an unknown attribute is left out of the encoding, so it cannot stand
    // in for a required one that the decoder would then take from the next
    // element's values.
    int optionalGiven = 0;
    int knownGiven = 0;
    const int given = attributes.GetLength();
    for (int i = 0; i < given; ++i) {
        const char* name = attributes.GetNameUTF8(i);
        const SXCNode* known = nullptr;
        for (const SXCNode* a : element->attributes) {
            if (a->nameUTF8 == name) {
                known = a;
                break;
            }
        }
        if (!known)
            continue;
        ++knownGiven;
        // Attribute leaves must be added before any child is opened, because the encoder skips
        // only the attributes at the head of the child list. Their order in the document does not
        // matter: bits follow schema order and each attribute has its own container.
        m_builder->AddLeaf(known);
        const char* value = attributes.GetValueUTF8(i);
        const size_t length = std::strlen(value);
        // An empty string holds no boolean or number to store, so it is accepted for text
        // attributes only.
        if (length == 0 && !known->HasTextValue()) {
            Fail();
            return;
        }
        StoreValue(*known, value, length);
        StoreEmpty(*known);
        if (known->IsOptional())
            ++optionalGiven;
    }
    const int declared = static_cast<int>(element->attributes.size());
    // With five attributes declared, two of them optional, and one optional one given, at least (5
    // - 2) + 1 = 4 known attributes must be there. Expat rejects a repeated attribute, so none is
    // counted twice.
    if (knownGiven < (declared - element->optionalAttributes) + optionalGiven) {
        Fail();
        return;
    }
    OpenLeadingRequiredGroups(element);
}

// Moves the position in the enclosing groups on after a child has ended, and closes each group
// that can take no more. A closed group then counts as the ended child of its own parent, so one
// end tag can close several levels.
void CXMLCompressSAX2Handler::CountEnded(const SXCNode* ended)
{
    Frame* top = &m_frames.back();
    if (top->node && top->node->kind == kSXCElement && ended->maxOccurs != kSXCUnbounded &&
        ended->maxOccurs <= top->occurrences) {
        top->occurrences = 0;
        ++top->childIndex;
    }
    while (m_frames.back().node && m_frames.back().node->IsGroup()) {
        Frame& f = m_frames.back();
        const SXCNode* group = f.node;
        ++f.occurrences;
        if (group->kind == kSXCAll) {
            // Each member of an all group may come once. The group closes by itself when every
            // member has been seen; with optional members left out it stays open until a later tag
            // closes it.
            if (std::find(f.members.begin(), f.members.end(), f.childIndex) != f.members.end()) {
                Fail();
                Report("error syntax of ALL: ", group->nameUTF8.c_str());
                return;
            }
            f.members.push_back(f.childIndex);
            if (f.members.size() < group->children.size())
                return;
        } else if (group->kind == kSXCChoice) {
            if (ended->maxOccurs == kSXCUnbounded || ended->maxOccurs > f.occurrences)
                return;
        } else {
            // For a sequence of a (1..1) and b (0..2), the end of a moves childIndex to 1. The
            // first b leaves the sequence open; the second moves childIndex to 2, the size of the
            // list, and the sequence is closed.
            if (ended->maxOccurs != kSXCUnbounded && ended->maxOccurs <= f.occurrences) {
                f.occurrences = 0;
                ++f.childIndex;
            }
            if (group->children.empty() || f.childIndex < static_cast<int32_t>(group->children.size()))
                return;
        }
        Close(true);
        ended = group;
    }
}

// Closes the groups still open inside the element, then the element itself. The document counts as
// complete only here, when closing a matching element leaves just the bottom frame; m_stopped is
// set as well, so later content is refused.
void CXMLCompressSAX2Handler::EndElement(const char*, const char* localName, const char* qualifiedName)
{
    if (m_stopped || m_frames.size() <= 1) {
        Report("invalidate node found in endElement: ", localName);
        m_complete = false;
        return;
    }
    if (!FlushPending(true))
        return;
    for (;;) {
        const SXCNode* node = m_frames.back().node;
        if (node->kind == kSXCElement) {
            if (node->nameUTF8 != qualifiedName) {
                Fail();
                Report("invalidate node found in endElement: ", qualifiedName);
                return;
            }
            Close(true);
            CountEnded(node);
            if (m_frames.size() == 1) {
                m_stopped = true;
                m_complete = true;
            }
            return;
        }
        Close(true);
        if (m_frames.size() == 1) {
            m_stopped = true;
            return;
        }
    }
}

// Expat may deliver one text in several calls, so pieces are gathered in m_pending and converted
// at the next tag; "12" followed by "34" must become 1234, not two numbers. Text whose owner
// carries no values, such as indentation between elements, is dropped.
void CXMLCompressSAX2Handler::Characters(const char* text, int length)
{
    if (m_stopped || m_frames.size() <= 1) {
        Report("invalidate characters found: ", std::string(text, length > 0 ? length : 0).c_str());
        m_complete = false;
        return;
    }
    const SXCNode* owner = m_frames.back().textOwner;
    if (owner && owner->CarriesValues() && length > 0)
        m_pending.append(text, static_cast<size_t>(length));
}

// ---- Writing the stream ------------------------------------------------------------

namespace {

// Copies a container's chunks, from the first one on, into the block the caller has opened.
// Returns 0 on success and 1 on the first failed write.
int WriteChunks(CSXCChunkList& list, CSXCBlockWriter& out)
{
    list.Rewind();
    const uint8_t* bytes;
    int fill;
    while (list.NextChunk(&bytes, &fill)) {
        if (fill > 0 && out.Write(bytes, fill) != 0)
            return 1;
    }
    return 0;
}

// Writes the header with zeros in place of the offset table, then the blocks, and fills in the
// table last, when the positions are known. Results are gathered in failed and judged once at the
// end.
bool WriteStream(const CSXCSchema& schema, const CSXCStructureBuilder& builder,
                 const CSXCValueContainers& containers, CSXCBlockWriter& out)
{
    const SXCInstance* root = builder.Root();
    if (!root)
        return false;
    const int rootCount = schema.GetRootCount();
    // When the schema has a single possible root and that root's code is empty, there is nothing
    // to tell the reader, so the structure block and its table entry are left out.
    const bool structure = rootCount != 1 || !root->code.empty();
    const bool values = !containers.Empty();
    uint8_t flags = 0;
    if (values)
        flags |= kSXCHasValues;
    if (structure)
        flags |= kSXCHasStructure;

    std::string header(reinterpret_cast<const char*>(kSXCMagic), 5);
    SXCPutU32(header, kSXCVersion);
    header.append(reinterpret_cast<const char*>(schema.GetIdentifier()), 16);
    header.push_back('\0');
    header.push_back(static_cast<char>(flags));
    // Room for two numbers for the structure and four for the values, at four bytes each. These
    // zeros follow 5 + 4 + 16 + 1 + 1 = 27 bytes, and kSXCTableOffset has to point at them.
    header.append((structure ? 8 : 0) + (values ? 16 : 0), '\0');
    int failed = out.Write(header.data(), static_cast<int64_t>(header.size()));

    std::string table;
    if (structure) {
        const int64_t start = out.Tell();
        std::string code;
        if (rootCount >= 2)
            SXCWriteByteCoder(static_cast<uint32_t>(schema.GetRootIndex(root->node)), code);
        code += root->code;
        failed |= out.BeginBlock();
        failed |= out.Write(code.data(), static_cast<int64_t>(code.size()));
        failed |= out.FinishBlock();
        SXCPutU32(table, static_cast<uint32_t>(start));
        SXCPutU32(table, static_cast<uint32_t>(out.Tell() - start));
    }
    if (values) {
        const int64_t areaStart = out.Tell();
        int64_t running = areaStart;
        std::string large;
        std::string groups;
        uint32_t largeCount = 0;
        // Texts and other types, floating point, booleans and integers.
        std::vector<int32_t> grouped[3];
        for (size_t i = 0; i < containers.Size(); ++i) {
            CSXCChunkList* list = containers.Find(static_cast<int32_t>(i));
            if (!list)
                continue;
            const SXCNode& node = schema.GetDefinition()->nodes[i];
            // A large container gets a block of its own and is written at once. Smaller ones are
            // only noted by type here and written after the loop, so large blocks come first in
            // the value area.
            if (list->Total() >= kSXCLargeContainer) {
                failed |= out.BeginBlock();
                failed |= WriteChunks(*list, out);
                failed |= out.FinishBlock();
                const int64_t now = out.Tell();
                SXCPutU32(large, static_cast<uint32_t>(i));
                // The entry holds the node index and the size of the block as written. Blocks lie
                // back to back, so their positions follow from adding up the sizes from the start
                // of the area.
                SXCPutU32(large, static_cast<uint32_t>(now - running));
                ++largeCount;
                running = now;
                continue;
            }
            const int group = node.valueType == kSXCFloat || node.valueType == kSXCDouble ? 1
                              : node.valueType == kSXCBool || node.valueType == kSXCInt ? 2
                                                                                          : 0;
            grouped[group].push_back(static_cast<int32_t>(i));
        }
        uint32_t groupCount = 0;
        for (const std::vector<int32_t>& members : grouped) {
            if (members.empty())
                continue;
            ++groupCount;
            const int64_t start = out.Tell();
            std::string entries;
            failed |= out.BeginBlock();
            for (int32_t index : members) {
                CSXCChunkList* list = containers.Find(index);
                failed |= WriteChunks(*list, out);
                // Containers of a group share one block, so each entry records the container's
                // total for splitting it again. A group of three takes 8 bytes for its count and
                // block size plus 3 * 8 for its entries, 32 in all.
                SXCPutU32(entries, static_cast<uint32_t>(index));
                SXCPutU32(entries, static_cast<uint32_t>(list->Total()));
            }
            failed |= out.FinishBlock();
            SXCPutU32(groups, static_cast<uint32_t>(members.size()));
            SXCPutU32(groups, static_cast<uint32_t>(out.Tell() - start));
            groups += entries;
        }
        const int64_t directoryStart = out.Tell();
        std::string directory;
        SXCPutU32(directory, largeCount);
        SXCPutU32(directory, groupCount);
        directory += large;
        directory += groups;
        // These two bytes come after directoryStart was taken, so the directory size in the table
        // includes them although they lie outside the block.
        const uint8_t mark[2] = {0x00, 0x01};
        failed |= out.Write(mark, 2);
        failed |= out.BeginBlock();
        failed |= out.Write(directory.data(), static_cast<int64_t>(directory.size()));
        failed |= out.FinishBlock();
        const int64_t end = out.Tell();
        SXCPutU32(table, static_cast<uint32_t>(areaStart));
        SXCPutU32(table, static_cast<uint32_t>(directoryStart - areaStart));
        SXCPutU32(table, static_cast<uint32_t>(directoryStart));
        SXCPutU32(table, static_cast<uint32_t>(end - directoryStart));
    }
    if (!table.empty()) {
        // The entries must be in the order of the reserved space, structure first and values
        // second, and the output has to allow seeking back.
        failed |= out.Seek(kSXCTableOffset);
        failed |= out.Write(table.data(), static_cast<int64_t>(table.size()));
    }
    return failed == 0;
}

}  // namespace

// A path wins over its in-memory counterpart: xml is read only if xmlPath is null, and *out is set
// only if sxcPath is null. In that case out must not be null, and the caller takes ownership of
// the buffer. On failure *out is left alone.
bool CSXCCodec::Compress(const uint8_t* xml, int64_t length, const wchar_t* xmlPath, const wchar_t* sxcPath,
                         CSXCZipBuffer** out)
{
    if (!HasSchema())
        return false;
    CSXCStructureBuilder builder;
    CSXCValueContainers containers;
    // The handler keeps plain pointers to the builder and the containers, so both are declared
    // before it and outlive it.
    CXMLCompressSAX2Handler handler(m_schema, &builder, &containers);
    CXMLExpatCompressor compressor(&handler);
    if (xmlPath) {
        char* narrow = SXCToNarrow(xmlPath, false);
        if (!narrow)
            return false;
        compressor.ParseFile(narrow);
        delete[] narrow;
    } else {
        compressor.ParseBuffer(xml, length);
    }
    // Checked before an output is attached, so a document that does not fit the schema leaves an
    // existing target file untouched.
    if (!handler.IsComplete() || !handler.IsStopped())
        return false;

    if (sxcPath) {
        CSXCZipFile file;
        file.AttachOutput(sxcPath, true);
        const bool written = WriteStream(*m_schema, builder, containers, file);
        // End stands first in the condition so that it is called even when writing the stream has
        // failed.
        return file.End() == 0 && written;
    }
    auto memory = std::make_unique<CSXCZipBuffer>();
    if (!WriteStream(*m_schema, builder, containers, *memory))
        return false;
    *out = memory.release();
    return true;
}
