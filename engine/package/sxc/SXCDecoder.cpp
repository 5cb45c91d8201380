// Decoding: reads a binary-XML stream with the codec's schema and replays
// the document to a writer.
#include "package/sxc/SXCCodec.h"

#include "foundation/EosByteOrder.h"

#include "package/sxc/SXCFormat.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCText.h"
#include "package/sxc/SXCWriter.h"
#include "package/sxc/SXCZip.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every inflation of one decode together stays below this many bytes.
constexpr int64_t kMaxInflatedPerDecode = int64_t(1) << 30;

// Reads exactly count bytes, growing the buffer with what really arrives so
// that a damaged length cannot size an allocation by itself.
bool ReadExact(CSXCLibStream* stream, int64_t count, std::vector<uint8_t>& out)
{
    out.clear();
    constexpr int64_t kPiece = 65536;
    while (static_cast<int64_t>(out.size()) < count) {
        // A count of 100000 is read as 65536 and then 34464 bytes, so the buffer is at most one
        // piece ahead of the data received. A count of 0 or less reads nothing and succeeds with
        // an empty buffer.
        const int64_t want = std::min<int64_t>(kPiece, count - static_cast<int64_t>(out.size()));
        const size_t have = out.size();
        out.resize(have + static_cast<size_t>(want));
        int64_t got = 0;
        const int rc = stream->Read(out.data() + have, want, &got);
        if (rc != kSXCOK || got != want) {
            out.clear();
            return false;
        }
    }
    return true;
}

bool ReadU32(CSXCLibStream* stream, uint32_t& value)
{
    uint8_t bytes[4];
    int64_t got = 0;
    if (stream->Read(bytes, 4, &got) != kSXCOK)
        return false;
    value = EosGetLE32(bytes);
    return true;
}

// One container of the value section: its bytes (owned by the decode's
// block list) and a read position.
struct Container {
    int32_t node = -1;
    // Points into one of the decoder's inflated blocks, or is null for an empty container. Growing
    // the block list moves the vectors but not their heap data, so the pointer holds until the
    // blocks are cleared or resized.
    const uint8_t* bytes = nullptr;
    int64_t size = 0;
    int64_t position = 0;
    bool stopped = false;  // a value ran past the end
};

// Serves one decode: positions, budgets and the failure flag are set at construction and not reset
// by Run. The schema must hold a definition, because the constructor dereferences it, and the
// schema, writer and conversion buffer must outlive the object.
class Decoder {
public:
    Decoder(const CSXCSchema& schema, CXMLWriter* writer, std::wstring& conversion, uint64_t maxNodes,
            uint64_t maxCharacters)
        : m_schema(schema),
          m_def(*schema.GetDefinition()),
          m_writer(writer),
          m_conversion(conversion),
          m_nodesLeft(maxNodes),
          m_charactersLeft(maxCharacters)
    {
    }

    bool Run(CSXCLibStream* stream);

private:
    bool Inflate(const uint8_t* in, size_t count, std::vector<uint8_t>& out, bool* hitLimit);
    void BuildContainers(const std::vector<uint8_t>& area, const std::vector<uint8_t>& directory);
    bool ParseContainers(const std::vector<uint8_t>& area, const std::vector<uint8_t>& directory);

    bool Enter();
    void ReplayRoot();
    void ReplayElement(const SXCNode& node, const SXCNode* enclosing);
    void ReplayGroup(const SXCNode& group, const SXCNode* enclosing);
    void ReplayChild(const SXCNode& child, const SXCNode* enclosing);
    int64_t OccurrenceCount(const SXCNode& node);
    void ReplayValue(const SXCNode& node);
    bool Spend(size_t characters);

    const CSXCSchema& m_schema;
    const CSXCSchemaDef& m_def;
    CXMLWriter* m_writer;
    std::wstring& m_conversion;

    std::vector<uint8_t> m_code;  // the inflated structure section
    // Shared by all replay methods, which consume the structure section strictly in schema order.
    // One read too many or too few shifts the meaning of everything after it.
    size_t m_position = 0;
    std::vector<std::vector<uint8_t>> m_blocks;  // inflated blocks
    std::vector<Container> m_containers;
    std::vector<int32_t> m_containerOfNode;  // first container of each node
    int64_t m_inflateBudget = kMaxInflatedPerDecode;

    uint64_t m_nodesLeft;
    uint64_t m_charactersLeft;
    int m_depth = 0;
    // Once set it stays set: the replay methods check it and unwind without writing further
    // elements or values, and Run returns false.
    bool m_failed = false;
};

bool Decoder::Inflate(const uint8_t* in, size_t count, std::vector<uint8_t>& out, bool* hitLimit)
{
    CSXCZipFile zip;
    // The limit is the smaller of the per-call default and what is left of the decode's budget, so
    // many small blocks cannot add up to more than one large one could.
    zip.Inflate(in, static_cast<int64_t>(count),
                std::min(CSXCZipFile::kDefaultInflateLimit, m_inflateBudget));
    if (hitLimit)
        *hitLimit = zip.HitLimit();
    const int64_t size = zip.InflatedSize();
    m_inflateBudget -= size;
    out.resize(static_cast<size_t>(size));
    // The output keeps whatever was inflated even when this returns false. Run relies on that for
    // the structure section and the directory, where it looks at the limit flag or at emptiness
    // instead of the result.
    return zip.CopyOut(out.data(), size) == size && !zip.HitLimit();
}

bool Decoder::ParseContainers(const std::vector<uint8_t>& area, const std::vector<uint8_t>& directory)
{
    const int64_t dirSize = static_cast<int64_t>(directory.size());
    const int64_t areaSize = static_cast<int64_t>(area.size());
    if (dirSize < 8 || areaSize < 1)
        return false;
    const uint8_t* dir = directory.data();
    // The directory starts with two counts, then has 8 bytes (node, compressed length) for each
    // container with a block of its own. Each group follows with a member count, a compressed
    // length and 8 bytes (node, inflated size) per member. With 2 single containers and one group
    // of 3, the group starts at 8 + 16 = 24 and ends at 24 + 8 + 24 = 56. The 32-bit counts are
    // widened to 64 bits, so these products cannot overflow.
    const int64_t large = EosGetLE32(dir);
    const int64_t groups = EosGetLE32(dir + 4);
    if (8 + 8 * large > dirSize)
        return false;
    // Walk the group headers first: each must lie inside the directory.
    int64_t offset = 8 + 8 * large;
    int64_t entries = large;
    for (int64_t g = 0; g < groups; ++g) {
        if (offset + 4 > dirSize)
            return false;
        const int64_t n = EosGetLE32(dir + offset);
        if (offset + 8 + 8 * n > dirSize)
            return false;
        offset += 8 + 8 * n;
        entries += n;
    }
    // The walk has proved that every entry takes 8 bytes of the directory, so a damaged count
    // cannot make this reservation larger than dirSize / 8 entries.
    m_containers.reserve(static_cast<size_t>(entries));

    // Position in the value area, carried on from the single blocks into the groups. Compressed
    // lengths 10 and 0 followed by a group of 30 occupy bytes 0 to 9, nothing, and 10 to 39.
    int64_t running = 0;
    for (int64_t i = 0; i < large; ++i) {
        Container c;
        c.node = static_cast<int32_t>(EosGetLE32(dir + 8 + 8 * i));
        const int64_t length = EosGetLE32(dir + 12 + 8 * i);
        if (length >= 1) {
            if (running + length > areaSize)
                return false;
            m_blocks.emplace_back();
            if (!Inflate(area.data() + running, static_cast<size_t>(length), m_blocks.back(), nullptr))
                return false;
            c.bytes = m_blocks.back().data();
            c.size = static_cast<int64_t>(m_blocks.back().size());
        }
        running += length;
        // A container of length 0 is added as well, with null bytes, so its node is known but has
        // no value to deliver.
        m_containers.push_back(c);
    }
    offset = 8 + 8 * large;
    for (int64_t g = 0; g < groups; ++g) {
        const int64_t n = EosGetLE32(dir + offset);
        const int64_t length = EosGetLE32(dir + offset + 4);
        if (running + length > areaSize)
            return false;
        m_blocks.emplace_back();
        if (!Inflate(area.data() + running, static_cast<size_t>(length), m_blocks.back(), nullptr))
            return false;
        const std::vector<uint8_t>& block = m_blocks.back();
        // The members divide the group's inflated block in directory order: sizes 5, 0 and 3 start
        // at 0, nowhere and 5. Their sum may be less than the block but not more.
        int64_t within = 0;
        for (int64_t i = 0; i < n; ++i) {
            Container c;
            c.node = static_cast<int32_t>(EosGetLE32(dir + offset + 8 + 8 * i));
            const int64_t size = EosGetLE32(dir + offset + 12 + 8 * i);
            if (size >= 1) {
                if (within + size > static_cast<int64_t>(block.size()))
                    return false;
                c.bytes = block.data() + within;
                c.size = size;
                within += size;
            }
            m_containers.push_back(c);
        }
        running += length;
        offset += 8 + 8 * n;
    }
    return true;
}

void Decoder::BuildContainers(const std::vector<uint8_t>& area, const std::vector<uint8_t>& directory)
{
    if (!ParseContainers(area, directory)) {
        // A damaged directory or block: the document is replayed without
        // values.
        m_containers.clear();
        m_blocks.clear();
    }
    m_containerOfNode.assign(m_def.nodes.size(), -1);
    for (size_t i = 0; i < m_containers.size(); ++i) {
        const int32_t node = m_containers[i].node;
        // Entries naming a node outside the schema are ignored, and the first container wins when
        // a node is named twice.
        if (node >= 0 && static_cast<size_t>(node) < m_def.nodes.size() && m_containerOfNode[node] < 0)
            m_containerOfNode[node] = static_cast<int32_t>(i);
    }
}

bool Decoder::Run(CSXCLibStream* stream)
{
    uint8_t magic[5];
    int64_t got = 0;
    if (stream->Read(magic, 5, &got) != kSXCOK)
        return false;
    uint32_t version;
    // The comparison is signed, and a version above kSXCVersion ends the decode before anything
    // else is interpreted.
    if (!ReadU32(stream, version) || static_cast<int32_t>(version) > static_cast<int32_t>(kSXCVersion))
        return false;
    uint8_t identifier[16];
    // The stream stores no names, only presence bits, counts and node numbers, so it can be read
    // only with the schema it was written for.
    if (stream->Read(identifier, 16, &got) != kSXCOK ||
        std::memcmp(identifier, m_schema.GetIdentifier(), 16) != 0)
        return false;
    uint8_t reserved;
    stream->ReadByte(&reserved);
    uint8_t flags;
    if (stream->ReadByte(&flags) != kSXCOK)
        return false;

    uint32_t unused;
    // Each of these flags adds two words to the table. They have to be read past in this order,
    // before the structure pair, or the later lengths would be taken from the wrong place: with
    // both flags set, 16 bytes are skipped.
    for (uint8_t reservedFlag : {kSXCReserved8, kSXCReserved4}) {
        if ((flags & reservedFlag) && (!ReadU32(stream, unused) || !ReadU32(stream, unused)))
            return false;
    }
    uint32_t structureOffset = 0, structureLength = 0;
    if ((flags & kSXCHasStructure) && (!ReadU32(stream, structureOffset) || !ReadU32(stream, structureLength)))
        return false;
    uint32_t areaOffset = 0, areaLength = 0, directoryOffset = 0, directoryLength = 0;
    if ((flags & kSXCHasValues) && (!ReadU32(stream, areaOffset) || !ReadU32(stream, areaLength) ||
                                    !ReadU32(stream, directoryOffset) || !ReadU32(stream, directoryLength)))
        return false;

    // The sections follow the table in order; their offsets are not used.
    if ((flags & kSXCHasStructure) && static_cast<int32_t>(structureLength) >= 1) {
        std::vector<uint8_t> compressed;
        if (!ReadExact(stream, static_cast<int32_t>(structureLength), compressed))
            return false;
        bool hitLimit = false;
        // Only reaching the limit is fatal here. A structure that inflates to less than expected
        // is replayed as far as it goes.
        Inflate(compressed.data(), compressed.size(), m_code, &hitLimit);
        if (hitLimit)
            return false;
    }
    // Without a value section every node keeps -1, and the replay writes elements and attributes
    // without values.
    m_containerOfNode.assign(m_def.nodes.size(), -1);
    if ((flags & kSXCHasValues) && static_cast<int32_t>(areaLength) >= 1) {
        std::vector<uint8_t> area;
        if (!ReadExact(stream, static_cast<int32_t>(areaLength), area))
            return false;
        uint8_t ignored, compressedFlag;
        if (stream->ReadByte(&ignored) != kSXCOK || stream->ReadByte(&compressedFlag) != kSXCOK)
            return false;
        // The directory length includes the two bytes just read, so a length of 42 leaves 40 bytes
        // of directory. A length of 2 or less, or a negative one, fails.
        const int64_t rest = static_cast<int64_t>(static_cast<int32_t>(directoryLength)) - 2;
        if (rest <= 0)
            return false;
        std::vector<uint8_t> directory;
        if (!ReadExact(stream, rest, directory))
            return false;
        if (compressedFlag) {
            std::vector<uint8_t> inflated;
            Inflate(directory.data(), directory.size(), inflated, nullptr);
            // A partly inflated directory goes on to ParseContainers, whose bounds checks decide
            // whether it can be used.
            if (inflated.empty())
                return false;
            directory.swap(inflated);
        }
        BuildContainers(area, directory);
    }

    // The writer is first called here, after all sections are read, so a bad header or a short
    // section produces no output. A failure during the replay still reaches EndDocument, possibly
    // with elements left open.
    m_writer->StartDocument();
    ReplayRoot();
    m_writer->EndDocument();
    return !m_failed;
}

bool Decoder::Enter()
{
    if (m_failed)
        return false;
    // Both bounds are needed: the depth limit protects the call stack from recursive schemas, and
    // the node budget stops wide documents and huge repeat counts. Each successful call must be
    // paired with a decrement of m_depth, except on paths that set m_failed, since nothing is
    // entered after that.
    if (m_nodesLeft == 0 || m_depth >= CSXCCodec::kMaxDepth) {
        m_failed = true;
        return false;
    }
    --m_nodesLeft;
    ++m_depth;
    return true;
}

bool Decoder::Spend(size_t characters)
{
    // Callers charge before they write, so the text that would break the limit is not handed to
    // the writer.
    if (characters > m_charactersLeft) {
        m_failed = true;
        m_charactersLeft = 0;
        return false;
    }
    m_charactersLeft -= characters;
    return true;
}

void Decoder::ReplayRoot()
{
    int index = 0;
    // The root's number is stored only when the schema offers a choice; otherwise root 0 is taken
    // and nothing is read. A number beyond the int range becomes -1 instead of wrapping to some
    // other root.
    if (m_schema.GetRootCount() >= 2) {
        const uint32_t read = SXCReadByteCoder(m_code.data(), &m_position, m_code.size());
        index = read > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(read);
    }
    if (const SXCNode* root = m_schema.GetRoot(index))
        ReplayElement(*root, nullptr);
}

int64_t Decoder::OccurrenceCount(const SXCNode& node)
{
    if (node.kind == kSXCAll) {
        const int64_t members = static_cast<int64_t>(node.children.size());
        if (node.optionalChildren == 0)
            return members;
        // Only the optional members present are counted in the stream; the required ones are added
        // here. With 5 members of which 2 are optional, a stored 1 gives 1 + 3 = 4 entries, and
        // ReplayGroup then reads which member each entry is.
        return SXCReadByteCoder(m_code.data(), &m_position, m_code.size()) + (members - node.optionalChildren);
    }
    // A count fixed by the schema is not stored, so reading one here would take bytes that belong
    // to the next item.
    if (node.HasImplicitCount())
        return node.maxOccurs;
    return SXCReadByteCoder(m_code.data(), &m_position, m_code.size());
}

void Decoder::ReplayChild(const SXCNode& child, const SXCNode* enclosing)
{
    const int64_t count = OccurrenceCount(child);
    // A damaged count can be in the billions, but each pass enters at least one node, so the node
    // budget ends the loop.
    for (int64_t i = 0; i < count && !m_failed; ++i) {
        if (child.kind == kSXCElement)
            ReplayElement(child, enclosing);
        else
            ReplayGroup(child, enclosing);
    }
}

void Decoder::ReplayElement(const SXCNode& node, const SXCNode* enclosing)
{
    if (!Enter())
        return;
    // Elements and sequences share the presence bits and the child walk;
    // the children of a sequence belong to its enclosing element.
    const bool isElement = node.kind == kSXCElement;
    const SXCNode* owner = isElement ? &node : enclosing;
    const int a = isElement ? node.optionalAttributes : 0;
    const int c = node.optionalChildren;
    const uint8_t* bits = nullptr;
    // One bit string covers the optional attributes first and then the optional children, padded
    // to whole bytes: 9 bits take 2 bytes. The counts in the node must match the number of entries
    // whose IsOptional holds, or nextBit would leave the string.
    if (a + c > 0) {
        const size_t bytes = static_cast<size_t>((a + c + 7) / 8);
        // The subtraction is unsigned and needs m_position to be no greater than the section's
        // size. When the bits are cut off, the node is left out entirely, before its start tag,
        // and the depth is restored because this is not counted as a failure.
        if (m_code.size() - m_position < bytes) {
            --m_depth;
            return;
        }
        bits = m_code.data() + m_position;
        m_position += bytes;
    }
    int k = 0;
    auto nextBit = [&]() {
        // Bits are taken from the highest down. With 2 optional attributes and 3 optional
        // children, 0xA0 (binary 10100000) means first attribute present, second absent, first
        // child present, the other two absent.
        const bool set = bits[k / 8] & (0x80 >> (k % 8));
        ++k;
        return set;
    };

    if (isElement) {
        if (!Spend(node.name.size()))
            return;
        m_writer->StartElement(node.name.c_str());
        for (const SXCNode* attribute : node.attributes) {
            // A required attribute has no bit, so the test for IsOptional must come first to keep
            // the bits in step.
            if (attribute->IsOptional() && !nextBit())
                continue;
            if (!Spend(attribute->name.size()))
                return;
            m_writer->StartAttribute(attribute->name.c_str());
            ReplayValue(*attribute);
            m_writer->EndAttribute();
        }
        // The element's own value comes after its attributes and before its children. In a mixed
        // element this is the text before the first child; the texts after each child element come
        // from the same container further down, so an element with two such children can take
        // three values.
        if (node.CarriesValues())
            ReplayValue(node);
    }
    for (const SXCNode* child : node.children) {
        if (m_failed)
            return;
        if (child->IsOptional() && !nextBit())
            continue;
        // The presence bit says only that the child occurs; how often is read separately from the
        // structure section. Passing owner lets elements inside nested groups find the mixed
        // element whose text follows them.
        ReplayChild(*child, owner);
    }
    if (m_failed)
        return;
    if (isElement) {
        m_writer->EndElement(node.name.c_str());
        // The text that follows this element in a mixed parent.
        if (enclosing && enclosing->mixed)
            ReplayValue(*enclosing);
    }
    --m_depth;
}

void Decoder::ReplayGroup(const SXCNode& group, const SXCNode* enclosing)
{
    // Sequences must branch off before Enter, because ReplayElement enters the node itself and it
    // would otherwise be charged twice.
    if (group.kind == kSXCSequence) {
        ReplayElement(group, enclosing);
        return;
    }
    if (!Enter())
        return;
    const uint32_t k = SXCReadByteCoder(m_code.data(), &m_position, m_code.size());
    if (group.kind == kSXCAll && k == 0) {
        // An all-group entry names no member: the stream is damaged.
        m_failed = true;
        return;
    }
    // Members are numbered from 1, so 2 selects children[1]. For groups other than an all-group, 0
    // means nothing was chosen; a number past the last member is passed over without failing the
    // decode.
    if (k >= 1 && k <= group.children.size())
        ReplayChild(*group.children[k - 1], enclosing);
    --m_depth;
}

void Decoder::ReplayValue(const SXCNode& node)
{
    if (m_failed || node.index < 0 || static_cast<size_t>(node.index) >= m_containerOfNode.size())
        return;
    const int32_t which = m_containerOfNode[static_cast<size_t>(node.index)];
    if (which < 0)
        return;
    // Taken by reference because the read position has to survive the call: all occurrences of a
    // node draw from one container, one value after another in replay order.
    Container& c = m_containers[static_cast<size_t>(which)];
    if (c.stopped)
        return;
    // Not negative, since the position moves only past values already found to fit.
    const int64_t left = c.size - c.position;
    const uint8_t* at = c.bytes ? c.bytes + c.position : nullptr;
    // Every value is checked against what is left of its container; one
    // that would run past the end is not delivered, the container is read
    // no further and the decode fails.
    auto overrun = [&](int64_t need) {
        if (left >= need)
            return false;
        c.stopped = true;
        m_failed = true;
        return true;
    };
    switch (node.valueType) {
    case kSXCBool:
        if (overrun(1))
            return;
        m_writer->WriteBool(at[0] != 0);
        c.position += 1;
        break;
    case kSXCInt:
        if (overrun(4))
            return;
        m_writer->WriteInt(static_cast<int32_t>(EosGetLE32(at)));
        c.position += 4;
        break;
    case kSXCFloat:
    case kSXCDouble: {
        if (overrun(8))
            return;
        // Both floating types are stored as 8 bytes, low word first. Building the integer from
        // bytes and copying its bits gives the same value whatever the host's byte order and
        // avoids an unaligned read.
        const uint64_t bits = uint64_t(EosGetLE32(at)) | uint64_t(EosGetLE32(at + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        m_writer->WriteDouble(value);
        c.position += 8;
        break;
    }
    case 4:
    case 5:
    case 6: {
        // Text ends with a zero byte: "ab", 0, "cd", 0 gives a length of 2 and moves the position
        // by 3. The test of left also keeps memchr from getting the null pointer of an empty
        // container.
        const void* zero = left > 0 ? std::memchr(at, 0, static_cast<size_t>(left)) : nullptr;
        if (!zero) {
            // Asking for one byte more than is left always counts as an overrun, so unterminated
            // text stops the container and fails the decode.
            overrun(left + 1);
            return;
        }
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - at);
        // The charge is the UTF-8 length in bytes, which is at least the number of characters, so
        // text outside ASCII uses up the budget sooner.
        if (!Spend(length))
            return;
        if (m_conversion.capacity() < length + 2)
            m_conversion.reserve((length + 9) & ~size_t(7));
        m_conversion.clear();
        // Text that is not well-formed UTF-8 is not written and the read
        // position stays.
        if (!SXCDecodeUTF8(at, length, m_conversion))
            return;
        m_writer->WriteText(m_conversion.c_str(), -1);
        c.position += static_cast<int64_t>(length) + 1;
        break;
    }
    default:
        break;
    }
}

}  // namespace

bool CSXCCodec::Decompress(CSXCLibStream* stream, CXMLWriter* writer)
{
    // HasSchema must hold before the decoder is built, as its constructor dereferences the
    // definition. A new decoder per call starts with full budgets.
    if (!stream || !writer || !HasSchema())
        return false;
    Decoder decoder(*m_schema, writer, m_conversion, m_maxNodes, m_maxCharacters);
    return decoder.Run(stream);
}
