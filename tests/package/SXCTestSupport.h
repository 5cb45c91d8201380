// Helpers shared by the binary-XML codec's tests: schemas written by the
// generator into a private folder, codecs over them, encoding and decoding
// in memory, and a reader of the stream layout.
#pragma once

#include "BsgSchema.h"
#include "foundation/EosByteOrder.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/sxc/SXCCodec.h"
#include "package/sxc/SXCFormat.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCSchema.h"
#include "package/sxc/SXCWriter.h"
#include "package/sxc/SXCZip.h"
#include "support/TestTempDirectory.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sxctest {

using Bytes = std::string;

// A private folder removed with the object.
class TempFolder {
public:
    // Throwing here keeps an empty path out of the object: File would otherwise name files in the
    // root directory. The destructor does not run after a throw, so it never gets an empty path
    // either.
    TempFolder()
    {
        m_path = testsupport::MakePrivateTestFolder(L"sxctest");
        if (m_path.empty())
            throw std::runtime_error("no temporary folder");
    }
    ~TempFolder() { EosRemoveDirTree(m_path.c_str()); }
    std::wstring File(const std::wstring& name) const { return m_path + L"/" + name; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Cuts each character to one byte, so it suits plain ASCII paths only; a character above 0x7F does
// not become UTF-8.
inline std::string Narrow(const std::wstring& wide)
{
    std::string out;
    for (wchar_t c : wide)
        out.push_back(static_cast<char>(c));
    return out;
}

// The assertion leaves only this function when the file cannot be opened. The test is marked as
// failed, but its caller goes on.
inline void WriteFile(const std::wstring& path, const Bytes& bytes)
{
    FILE* file = std::fopen(Narrow(path).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A file that cannot be opened gives empty bytes, just as an empty file does, so callers who must
// tell them apart have to check separately.
inline Bytes ReadFile(const std::wstring& path)
{
    Bytes bytes;
    FILE* file = std::fopen(Narrow(path).c_str(), "rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// The bytes of a schema given as text; the test fails on a bad description.
inline Bytes SchemaBytes(const std::string& description)
{
    BsgSchema schema;
    std::string error;
    // A bad description does not stop the helper: the failure is recorded and whatever model was
    // parsed is still written.
    EXPECT_TRUE(BsgParse(description, schema, &error)) << error;
    return BsgWrite(schema);
}

// The bytes of a schema given as text, also of one that the generator's
// checks refuse (the model is complete then); fails on a bad description.
inline Bytes UncheckedSchemaBytes(const std::string& description)
{
    BsgSchema schema;
    std::string error;
    // The result is ignored on purpose, since a refusal is expected here. Roots in the model are
    // the sign that parsing got far enough.
    BsgParse(description, schema, &error);
    EXPECT_FALSE(schema.roots.empty()) << error;
    return BsgWrite(schema);
}

// The occurrence fields keep their defaults, since the required flag decides: on loading it
// becomes a minimum of 1, or 0 for an optional attribute.
inline BsgNode AttributeNode(const std::u32string& name, uint8_t valueType, bool required)
{
    BsgNode node;
    node.kind = BsgKind::Attribute;
    node.name = name;
    node.valueType = valueType;
    node.required = required;
    return node;
}

// An engine memory stream over bytes wrapped as a codec stream; owns both.
class MemoryLibStream {
public:
    explicit MemoryLibStream(const Bytes& bytes = Bytes())
    {
        CreateEosStream(&m_inner, kEosKindDynamicMemory, nullptr, kEosModeUpdateNew);
        if (!bytes.empty())
            m_inner->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Writing left the position at the end; without the rewind a codec would start reading
        // there and find nothing.
        m_inner->Rewind();
        m_adapter = std::make_unique<CEosStream2SXCLibStream>(m_inner);
    }
    ~MemoryLibStream()
    {
        // The adapter works on the inner stream, so it has to go first. Left to the automatic
        // member cleanup, it would be destroyed only after the release below.
        m_adapter.reset();
        ReleaseEosStream(&m_inner);
    }
    // The pointer is valid only as long as this object lives.
    CSXCLibStream* get() { return m_adapter.get(); }
    IEosStream* inner() { return m_inner; }
    // Moves the position of the inner stream to the end of what was read, so anyone who reads on
    // through the adapter has to rewind first.
    Bytes Content()
    {
        Bytes out;
        const int64_t length = m_inner->GetLength();
        out.resize(static_cast<size_t>(length));
        m_inner->Seek(0, kEosSeekStart);
        int64_t got = 0;
        if (length > 0)
            m_inner->Read(out.data(), length, &got);
        out.resize(static_cast<size_t>(got));
        return out;
    }

private:
    IEosStream* m_inner = nullptr;
    std::unique_ptr<CEosStream2SXCLibStream> m_adapter;
};

// A codec over a schema loaded from bytes.
inline std::unique_ptr<CSXCCodec> CodecFor(const Bytes& schemaBytes)
{
    auto codec = std::make_unique<CSXCCodec>();
    // This stream ends with the function, so the codec must have taken all it needs from it by the
    // time loading returns.
    MemoryLibStream stream(schemaBytes);
    EXPECT_TRUE(codec->LoadSchemaStream(stream.get()));
    return codec;
}

inline std::unique_ptr<CSXCCodec> CodecForText(const std::string& description)
{
    return CodecFor(SchemaBytes(description));
}

// Encodes XML text in memory; false when the codec refuses it.
inline bool Encode(CSXCCodec& codec, const std::string& xml, Bytes& out)
{
    CSXCZipBuffer* buffer = nullptr;
    if (!codec.CompressBuffer(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<int64_t>(xml.size()),
                              &buffer))
        return false;
    // The buffer belongs to the caller after a successful call; the owner frees it on return. On a
    // refusal the output argument is left as it was.
    std::unique_ptr<CSXCZipBuffer> owner(buffer);
    out.assign(static_cast<size_t>(buffer->Size()), '\0');
    return buffer->CopyOut(out.data(), buffer->Size()) == buffer->Size();
}

inline Bytes EncodeOrFail(CSXCCodec& codec, const std::string& xml)
{
    Bytes out;
    EXPECT_TRUE(Encode(codec, xml, out)) << xml;
    return out;
}

// Decodes to XML text; false when the decode fails (the text produced so
// far is still returned).
inline bool DecodeText(CSXCCodec& codec, const Bytes& sxc, std::string& text)
{
    MemoryLibStream input(sxc);
    MemoryLibStream output;
    bool ok;
    {
        // The inner block destroys the writer before the output is read, so that text it writes
        // out only at its end is included.
        CTextStreamXMLWriter writer(output.get());
        ok = codec.Decompress(input.get(), &writer);
    }
    text = output.Content();
    return ok;
}

// An array and not a pointer, because users rely on its size: sizeof gives 39, and one less for
// the terminating zero is the 38 characters of the text.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The document text as the decoder writes it, after the declaration.
inline std::string RoundTrip(CSXCCodec& codec, const std::string& xml)
{
    const Bytes sxc = EncodeOrFail(codec, xml);
    std::string text;
    EXPECT_TRUE(DecodeText(codec, sxc, text));
    // The marker makes the caller's comparison fail with the whole text on show. It also keeps
    // substr from throwing when the text is shorter than the declaration.
    if (text.compare(0, sizeof kDeclaration - 1, kDeclaration) != 0)
        return "<no declaration>" + text;
    return text.substr(sizeof kDeclaration - 1);
}

// Unpacks one zlib stream and ignores bytes after its end. Damaged or cut input is not reported as
// such: the output so far is returned, and the consumed count is 0 instead of the compressed
// length.
inline Bytes Inflate(const Bytes& compressed, size_t* consumed = nullptr)
{
    z_stream zip;
    // Zeroed fields select zlib's default memory functions and must be in place before
    // inflateInit.
    std::memset(&zip, 0, sizeof zip);
    inflateInit(&zip);
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zip.avail_in = static_cast<uInt>(compressed.size());
    Bytes out;
    char buffer[4096];
    int rc;
    // Z_OK means there may be more. The end of the stream, an error, or input that runs out
    // without progress gives another code and ends the loop.
    do {
        zip.next_out = reinterpret_cast<Bytef*>(buffer);
        zip.avail_out = sizeof buffer;
        rc = inflate(&zip, Z_NO_FLUSH);
        // Only the filled part of the buffer counts: 10000 bytes arrive as 4096, 4096 and 1808.
        out.append(buffer, sizeof buffer - zip.avail_out);
    } while (rc == Z_OK);
    if (consumed)
        *consumed = rc == Z_STREAM_END ? zip.total_in : 0;
    inflateEnd(&zip);
    return out;
}

// Does no range check; the caller must make sure that four bytes exist from the offset on.
inline uint32_t U32At(const Bytes& bytes, size_t offset)
{
    return EosGetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// Overwrites four existing bytes in place and never grows the string, unlike PutU32, which
// appends.
inline void PutU32At(Bytes& bytes, size_t offset, uint32_t value)
{
    EosPutLE32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

// The layout of a stream as the table describes it.
struct Layout {
    // Tells which parts are present. The offsets and lengths of an absent part stay 0, and its
    // contents stay empty.
    uint8_t flags = 0;
    uint32_t structureOffset = 0, structureLength = 0;
    uint32_t areaOffset = 0, areaLength = 0, directoryOffset = 0, directoryLength = 0;
    Bytes structure;  // inflated
    Bytes directory;  // inflated
    struct Container {
        uint32_t node;
        Bytes bytes;
    };
    // Each of these is compressed on its own, while the members of a group are joined and
    // compressed as one block.
    std::vector<Container> large;
    std::vector<std::vector<Container>> groups;
};

inline Layout ReadLayout(const Bytes& sxc)
{
    Layout layout;
    // The flags follow 5 signature bytes, 4 of version, 16 of identifier and one more byte: 5 + 4
    // + 16 + 1 = 26.
    layout.flags = static_cast<uint8_t>(sxc.at(26));
    size_t at = 27;
    if (layout.flags & kSXCHasStructure) {
        layout.structureOffset = U32At(sxc, at);
        layout.structureLength = U32At(sxc, at + 4);
        // The table has no gaps, so the entries for the values start at 35 after a structure entry
        // and at 27 without one.
        at += 8;
        layout.structure = Inflate(sxc.substr(layout.structureOffset, layout.structureLength));
    }
    if (layout.flags & kSXCHasValues) {
        layout.areaOffset = U32At(sxc, at);
        layout.areaLength = U32At(sxc, at + 4);
        layout.directoryOffset = U32At(sxc, at + 8);
        layout.directoryLength = U32At(sxc, at + 12);
        const Bytes part = sxc.substr(layout.directoryOffset, layout.directoryLength);
        // Two bytes stand before the directory, the second telling whether it is compressed. They
        // are skipped unread, so this reader is for streams with a compressed directory.
        layout.directory = Inflate(part.substr(2));
        const Bytes& d = layout.directory;
        const uint32_t large = U32At(d, 0);
        const uint32_t groups = U32At(d, 4);
        // Blocks have no stored offsets. They follow one another in directory order, so each
        // position is the sum of the compressed lengths before it.
        size_t position = layout.areaOffset;
        // The two counts take the first 8 bytes. With two large containers and one group of three,
        // the large entries are at 8 and 16, the group's head at 24 and its members at 32, 40 and
        // 48.
        size_t entry = 8;
        for (uint32_t i = 0; i < large; ++i, entry += 8) {
            const uint32_t length = U32At(d, entry + 4);
            layout.large.push_back({U32At(d, entry), Inflate(sxc.substr(position, length))});
            position += length;
        }
        for (uint32_t g = 0; g < groups; ++g) {
            const uint32_t n = U32At(d, entry);
            const uint32_t length = U32At(d, entry + 4);
            const Bytes block = Inflate(sxc.substr(position, length));
            position += length;
            entry += 8;
            std::vector<Layout::Container> members;
            size_t within = 0;
            for (uint32_t i = 0; i < n; ++i, entry += 8) {
                // A member's size counts inflated bytes, whereas the length in the group's head
                // counts compressed ones. Sizes 3 and 5 cut the inflated block into bytes 0 to 2
                // and 3 to 7.
                const uint32_t size = U32At(d, entry + 4);
                members.push_back({U32At(d, entry), block.substr(within, size)});
                within += size;
            }
            layout.groups.push_back(members);
        }
    }
    return layout;
}

// The container of a node, wherever it is stored; "<none>" when absent.
inline Bytes ContainerOf(const Layout& layout, uint32_t node)
{
    for (const auto& c : layout.large) {
        if (c.node == node)
            return c.bytes;
    }
    for (const auto& group : layout.groups) {
        for (const auto& c : group) {
            if (c.node == node)
                return c.bytes;
        }
    }
    return "<none>";
}

// The index of the first node with a name in a parsed description.
inline uint32_t NodeNamed(const std::string& description, const std::u32string& name)
{
    BsgSchema schema;
    // The result is ignored, so a description that the generator's checks refuse can be searched
    // too.
    BsgParse(description, schema, nullptr);
    for (size_t i = 0; i < schema.nodes.size(); ++i) {
        if (schema.nodes[i].name == name)
            return static_cast<uint32_t>(i);
    }
    // Zero is also a valid index, so the failure has to be recorded apart from the returned value.
    ADD_FAILURE() << "no node with that name";
    return 0;
}

inline Bytes Deflate(const Bytes& data)
{
    // An upper bound for the compressed size. The call below replaces it with the real size, to
    // which the string is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

// Appends the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
inline void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Builds a stream by hand from its parts, straight from the layout: an
// optional structure code, large containers and groups of containers.
struct Parts {
    // Must point to 16 bytes before building, since BuildSXC copies them without a check.
    const uint8_t* identifier = nullptr;
    bool structure = false;
    // Given uncompressed, like the container bytes; BuildSXC deflates them.
    Bytes code;
    bool values = false;
    std::vector<std::pair<uint32_t, Bytes>> large;
    std::vector<std::vector<std::pair<uint32_t, Bytes>>> groups;
    uint32_t version = 1;
    // When set, these bytes stand for the directory's inflated content.
    bool rawDirectory = false;
    Bytes directory;
    bool compressDirectory = true;
};

inline Bytes BuildSXC(const Parts& parts)
{
    Bytes out("??SXC");
    PutU32(out, parts.version);
    out.append(reinterpret_cast<const char*>(parts.identifier), 16);
    out.push_back('\0');
    // Both parts together give 3, the structure adding 2 and the values 1.
    out.push_back(static_cast<char>((parts.structure ? 2 : 0) | (parts.values ? 1 : 0)));
    const size_t table = out.size();
    // Reserves the table with zeros, as the offsets are known only once the parts are written.
    // With both parts it takes 24 bytes, so the first part starts at 27 + 24 = 51.
    out.append((parts.structure ? 8 : 0) + (parts.values ? 16 : 0), '\0');
    Bytes entries;
    if (parts.structure) {
        const Bytes z = Deflate(parts.code);
        // Taken before the part is appended, so the current size is the part's offset.
        PutU32(entries, static_cast<uint32_t>(out.size()));
        PutU32(entries, static_cast<uint32_t>(z.size()));
        out += z;
    }
    if (parts.values) {
        const size_t area = out.size();
        Bytes directory;
        PutU32(directory, static_cast<uint32_t>(parts.large.size()));
        PutU32(directory, static_cast<uint32_t>(parts.groups.size()));
        for (const auto& [node, bytes] : parts.large) {
            const Bytes z = Deflate(bytes);
            out += z;
            PutU32(directory, node);
            PutU32(directory, static_cast<uint32_t>(z.size()));
        }
        for (const auto& group : parts.groups) {
            Bytes joined;
            for (const auto& member : group)
                joined += member.second;
            const Bytes z = Deflate(joined);
            out += z;
            PutU32(directory, static_cast<uint32_t>(group.size()));
            PutU32(directory, static_cast<uint32_t>(z.size()));
            for (const auto& [node, bytes] : group) {
                PutU32(directory, node);
                PutU32(directory, static_cast<uint32_t>(bytes.size()));
            }
        }
        // Replaces only the description. The blocks are already written and stay, so a test can
        // pair sound blocks with a directory that does not fit them.
        if (parts.rawDirectory)
            directory = parts.directory;
        const size_t dir = out.size();
        out.push_back('\0');
        out.push_back(parts.compressDirectory ? '\1' : '\0');
        out += parts.compressDirectory ? Deflate(directory) : directory;
        PutU32(entries, static_cast<uint32_t>(area));
        PutU32(entries, static_cast<uint32_t>(dir - area));
        PutU32(entries, static_cast<uint32_t>(dir));
        // This length includes the two bytes before the directory.
        PutU32(entries, static_cast<uint32_t>(out.size() - dir));
    }
    // The entries have exactly the reserved size, so nothing after the table moves and the
    // collected offsets stay right.
    out.replace(table, entries.size(), entries);
    return out;
}

}  // namespace sxctest
