// Shared by the binary-XML fuzz targets: a schema written byte by byte
// (the targets link only the engine), and a small content handler.
#pragma once

#include "foundation/EosStream.h"
#include "package/sxc/SXCLibStream.h"
#include "package/xml/SAXReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sxcfuzz {

inline void PutU32(std::string& out, uint32_t value)
{
    // Lowest byte goes first whatever the host's byte order: 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One schema record. The kind decides which fields WriteSchema puts out; the others are ignored,
// so rows fill them with placeholders. Attributes and children hold positions in the node list,
// not pointers.
struct Node {
    uint8_t kind;
    const char* name;  // ASCII
    uint8_t valueType;
    bool required;
    int32_t minOccurs;
    int32_t maxOccurs;
    bool mixed;
    std::vector<uint32_t> attributes;
    std::vector<uint32_t> children;
};

inline std::string WriteSchema(const std::vector<Node>& nodes, const std::vector<uint32_t>& roots, uint8_t tag)
{
    std::string out(22, '\0');
    // With tag 0 these sixteen bytes run from F0 to FF; a nonzero tag changes every one of them.
    for (int i = 0; i < 16; ++i)
        out.push_back(static_cast<char>(0xF0 ^ i ^ tag));
    PutU32(out, static_cast<uint32_t>(nodes.size()));
    for (const Node& n : nodes) {
        out.push_back(static_cast<char>(n.kind));
        if (n.kind == 1 || n.kind == 2) {
            // Read only for kinds 1 and 2, where name must not be null.
            const std::string name = n.name;
            PutU32(out, static_cast<uint32_t>(name.size()));
            for (char c : name) {
                // Each ASCII character takes two bytes, low byte first, while the count before it
                // is in characters: "Doc" is a 3 followed by six bytes.
                out.push_back(c);
                out.push_back('\0');
            }
            out.push_back(static_cast<char>(n.valueType));
        }
        if (n.kind == 1) {
            out.push_back(n.required ? 1 : 0);
            // A record of kind 1 ends here, without occurrence bounds or children.
            continue;
        }
        PutU32(out, static_cast<uint32_t>(n.minOccurs));
        // A maximum of -1 goes out as FF FF FF FF.
        PutU32(out, static_cast<uint32_t>(n.maxOccurs));
        if (n.kind == 2) {
            out.push_back(n.mixed ? 1 : 0);
            PutU32(out, static_cast<uint32_t>(n.attributes.size()));
            for (uint32_t a : n.attributes)
                PutU32(out, a);
        }
        PutU32(out, static_cast<uint32_t>(n.children.size()));
        for (uint32_t c : n.children)
            PutU32(out, c);
    }
    PutU32(out, static_cast<uint32_t>(roots.size()));
    for (uint32_t r : roots)
        PutU32(out, r);
    return out;
}

// Every node kind, value type, occurrence form and mixed content.
inline std::string FuzzSchema()
{
    // The order of rows matters: a row inserted in the middle shifts the later positions, and the
    // child, attribute and root numbers must follow. Row 11 lists itself as a child, which lets
    // Note nest.
    const std::vector<Node> nodes = {
        {2, "Doc", 4, false, 1, 1, false, {1, 2}, {3, 8, 11}},  // 0
        {1, "v", 1, true, 0, 0, false, {}, {}},                  // 1
        {1, "w", 4, false, 0, 0, false, {}, {}},                 // 2
        {3, "", 4, false, 1, -1, false, {}, {4}},                // 3 sequence
        {2, "P", 4, false, 1, 1, true, {}, {5}},                 // 4 mixed
        {4, "", 4, false, 0, -1, false, {}, {6, 7}},             // 5 choice
        {2, "B", 4, false, 1, 1, false, {}, {}},                 // 6
        {2, "I", 3, false, 1, 1, false, {}, {}},                 // 7 double
        {5, "", 4, false, 0, 1, false, {}, {9, 10}},             // 8 all
        {2, "X", 0, false, 1, 1, false, {}, {}},                 // 9 bool
        {2, "Y", 1, false, 0, 1, false, {}, {}},                 // 10 int
        {2, "Note", 4, false, 0, 2, true, {}, {11}},             // 11 recursive
    };
    // Doc and Note are both roots, which the third of the FuzzDocuments needs, as it starts with
    // Note.
    return WriteSchema(nodes, {0, 11}, 0);
}

// Documents of the fuzz schema.
inline const std::vector<std::string>& FuzzDocuments()
{
    // The second document leaves out w, which is not required, and all that follows P, since rows
    // 8 and 11 may occur zero times.
    static const std::vector<std::string> documents = {
        "<Doc v=\"1\" w=\"x\"><P>a<B>b</B>c<I>2.5</I></P><P/><X>true</X><Y>7</Y><Note>n<Note>m</Note></Note></Doc>",
        "<Doc v=\"-3\"><P>only</P></Doc>",
        "<Note>z</Note>",
    };
    return documents;
}

// A memory stream over bytes as a codec stream; owns the engine stream.
class MemoryInput {
public:
    MemoryInput(const void* bytes, size_t size)
    {
        CreateEosStream(&m_inner, kEosKindDynamicMemory, nullptr, kEosModeUpdateNew);
        // Size 0 skips the write, so a null pointer with size 0 makes an empty stream, ready to
        // take output.
        if (m_inner && size > 0)
            m_inner->Write(bytes, static_cast<int64_t>(size));
        // Writing left the position at the end; a reader must start at the first byte.
        if (m_inner)
            m_inner->Rewind();
        m_adapter = new CEosStream2SXCLibStream(m_inner);
    }
    ~MemoryInput()
    {
        // The adapter was built on the inner stream, so it goes first.
        delete m_adapter;
        ReleaseEosStream(&m_inner);
    }
    // A copy would free the same two pointers again.
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;
    // Still owned here; use it only while this object lives.
    CSXCLibStream* get() { return m_adapter; }

private:
    IEosStream* m_inner = nullptr;
    CEosStream2SXCLibStream* m_adapter = nullptr;
};

// Refuses some elements so the skipping path runs too.
class Handler : public CEosXMLSAXContentHandler {
public:
    int StartElement(const wchar_t* name) override { return name[0] == L'I' ? 1 : 0; }
    int Characters(const XMLSAXValue& value) override
    {
        // The text is looked at only when the value is of the text kind.
        if (value.type == XMLSAXValue::kText)
            count += value.text[0] != 0;
        return 0;
    }
    long count = 0;
};

}  // namespace sxcfuzz
