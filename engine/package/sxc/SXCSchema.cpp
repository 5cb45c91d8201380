#include "package/sxc/SXCSchema.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosMD5.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCText.h"
#include "package/xml/XMLText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// Offsets of the file's fixed fields.
constexpr int64_t kIdentifierOffset = 22;
constexpr int64_t kNodeCountOffset = 38;
// The smallest node record: an attribute with an empty name.
constexpr uint64_t kSmallestRecord = 7;
// Definitions kept per identifier besides the bundle's; further contents
// under the same identifier are held by their handles only.
constexpr size_t kMaxOtherContents = 8;

using Identifier = std::basic_string<uint8_t>;
using DefPtr = std::shared_ptr<const CSXCSchemaDef>;

struct CacheSlot {
    DefPtr bundled;
    std::vector<DefPtr> others;
};

struct SchemaCache {
    std::mutex mutex;
    std::map<Identifier, CacheSlot> slots;  // bytewise order
    std::string bundleFolder;               // canonical, without trailing "/"
};

SchemaCache& Cache()
{
    // Never destroyed, so that handles released late in the process's exit
    // still find it; the definitions are dropped at exit by the clear.
    static SchemaCache* cache = [] {
        auto* made = new SchemaCache;
        std::atexit(SXCClearSchemaCache);
        return made;
    }();
    return *cache;
}

Identifier KeyOf(const uint8_t* identifier)
{
    return Identifier(identifier, 16);
}

std::string CanonicalPath(const wchar_t* path)
{
    std::string result;
    char* narrow = path ? SXCToNarrow(path, false) : nullptr;
    if (narrow && *narrow) {
        if (char* real = realpath(narrow, nullptr)) {
            result = real;
            std::free(real);
        }
    }
    delete[] narrow;
    return result;
}

// Bounds-checked little-endian reading over the file's bytes.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos;

    size_t Left() const { return size - pos; }
    bool Byte(uint8_t& out)
    {
        if (Left() < 1)
            return false;
        out = data[pos++];
        return true;
    }
    bool U32(uint32_t& out)
    {
        if (!EosReadLE32({data, size}, pos, &out))
            return false;
        pos += 4;
        return true;
    }
    bool I32(int32_t& out)
    {
        uint32_t v;
        if (!U32(v))
            return false;
        out = static_cast<int32_t>(v);
        return true;
    }
};

// Reads a UTF-16LE name of count units. A 0 unit ends it early; surrogate
// pairs are combined so that names outside the Basic Multilingual Plane
// compare with the text they come from; a lone surrogate is refused.
bool ReadName(Reader& r, uint32_t units, SXCNode& node)
{
    if (units > r.Left() / 2)
        return false;
    const uint8_t* p = r.data + r.pos;
    r.pos += size_t(units) * 2;
    std::wstring name;
    for (uint32_t i = 0; i < units; ++i) {
        uint32_t u = uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8;
        if (u == 0)
            break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const uint32_t low = uint32_t(p[2 * i + 2]) | uint32_t(p[2 * i + 3]) << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            return false;
        name.push_back(static_cast<wchar_t>(u));
    }
    node.name = name;
    node.nameUTF8.clear();
    return AppendUTF8(node.nameUTF8, name.data(), name.size());
}

// Reads a list of count node indices; indices outside the table are
// skipped.
bool ReadList(Reader& r, std::vector<SXCNode>& nodes, std::vector<const SXCNode*>& list)
{
    uint32_t count;
    if (!r.U32(count) || count > r.Left() / 4)
        return false;
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        r.U32(index);
        if (index < nodes.size())
            list.push_back(&nodes[index]);
    }
    return true;
}

bool ReadNode(Reader& r, std::vector<SXCNode>& nodes, SXCNode& node)
{
    if (!r.Byte(node.kind) || node.kind < kSXCAttribute || node.kind > kSXCAll)
        return false;
    if (node.kind == kSXCAttribute || node.kind == kSXCElement) {
        uint32_t units;
        if (!r.U32(units) || !ReadName(r, units, node) || !r.Byte(node.valueType))
            return false;
    }
    if (node.kind == kSXCAttribute) {
        uint8_t required;
        if (!r.Byte(required))
            return false;
        node.minOccurs = required ? 1 : 0;
        node.maxOccurs = 1;
        return true;
    }
    if (!r.I32(node.minOccurs) || !r.I32(node.maxOccurs))
        return false;
    if (node.kind == kSXCElement) {
        uint8_t mixed;
        if (!r.Byte(mixed) || !ReadList(r, nodes, node.attributes))
            return false;
        node.mixed = mixed != 0;
    }
    return ReadList(r, nodes, node.children);
}

// Checks a directed graph given by adjacency lists: false when it has a
// cycle or a path of more than maxNodes nodes.
bool IsShallowAcyclic(const std::vector<std::vector<int32_t>>& edges, int maxNodes)
{
    const size_t n = edges.size();
    std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the path, 2 done
    std::vector<int> height(n, 1);     // nodes on the longest path from here
    std::vector<std::pair<int32_t, size_t>> path;
    for (size_t start = 0; start < n; ++start) {
        if (state[start] != 0 || edges[start].empty())
            continue;
        path.emplace_back(static_cast<int32_t>(start), 0);
        state[start] = 1;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next < edges[node].size()) {
                const int32_t to = edges[node][next++];
                if (state[to] == 1)
                    return false;
                if (state[to] == 0) {
                    state[to] = 1;
                    path.emplace_back(to, 0);
                }
                continue;
            }
            for (int32_t to : edges[node])
                height[node] = std::max(height[node], height[to] + 1);
            if (height[node] > maxNodes)
                return false;
            state[node] = 2;
            path.pop_back();
        }
    }
    return true;
}

// Checks references, roots and the shape of the content model.
bool CheckDefinition(CSXCSchemaDef& def)
{
    const size_t n = def.nodes.size();
    // Attribute lists hold attributes; child lists hold elements and groups.
    for (const SXCNode& node : def.nodes) {
        for (const SXCNode* a : node.attributes) {
            if (a->kind != kSXCAttribute)
                return false;
        }
        for (const SXCNode* c : node.children) {
            if (c->kind == kSXCAttribute)
                return false;
        }
    }
    for (const SXCNode* root : def.roots) {
        if (root->kind != kSXCElement)
            return false;
    }

    // Groups directly inside groups: the encoder searches them depth first,
    // so they must not form a cycle and must not nest without bound.
    std::vector<std::vector<int32_t>> groupEdges(n);
    // Content that the decoder replays without reading a byte: the children
    // of an element or sequence without presence bits whose count is fixed
    // and above 0. A cycle there would never end.
    std::vector<std::vector<int32_t>> silentEdges(n);
    for (const SXCNode& node : def.nodes) {
        for (const SXCNode* c : node.children) {
            if (node.IsGroup() && c->IsGroup())
                groupEdges[node.index].push_back(c->index);
            const bool noBits = node.optionalAttributes + node.optionalChildren == 0;
            const bool walksChildren = node.kind == kSXCElement || node.kind == kSXCSequence;
            if (walksChildren && noBits && c->HasImplicitCount() && c->maxOccurs > 0)
                silentEdges[node.index].push_back(c->index);
        }
    }
    return IsShallowAcyclic(groupEdges, kSXCMaxGroupNesting) && IsShallowAcyclic(silentEdges, INT_MAX);
}

// Parses and checks a whole schema file's bytes.
std::shared_ptr<CSXCSchemaDef> ParseDefinition(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < static_cast<size_t>(kNodeCountOffset + 4))
        return nullptr;
    auto def = std::make_shared<CSXCSchemaDef>();
    std::memcpy(def->identifier, bytes.data() + kIdentifierOffset, 16);
    Reader r{bytes.data(), bytes.size(), static_cast<size_t>(kNodeCountOffset)};
    uint32_t count = 0;
    r.U32(count);
    // Every record takes at least 7 bytes and the root count 4 more.
    if (r.Left() < 4 || count > (r.Left() - 4) / kSmallestRecord)
        return nullptr;
    def->nodes.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        def->nodes[i].index = static_cast<int32_t>(i);
    for (SXCNode& node : def->nodes) {
        if (!ReadNode(r, def->nodes, node))
            return nullptr;
    }
    uint32_t roots;
    if (!r.U32(roots) || roots > r.Left() / 4)
        return nullptr;
    for (uint32_t i = 0; i < roots; ++i) {
        uint32_t index = 0;
        r.U32(index);
        if (index >= count)
            return nullptr;
        def->roots.push_back(&def->nodes[index]);
    }
    for (SXCNode& node : def->nodes) {
        for (const SXCNode* a : node.attributes)
            node.optionalAttributes += a->IsOptional() ? 1 : 0;
        for (const SXCNode* c : node.children)
            node.optionalChildren += c->IsOptional() ? 1 : 0;
    }
    if (!CheckDefinition(*def))
        return nullptr;
    std::stable_sort(def->roots.begin(), def->roots.end(),
                     [](const SXCNode* a, const SXCNode* b) { return a->name < b->name; });
    return def;
}

// Reads the whole stream from its start, up to the size limit.
bool ReadAll(CSXCLibStream* stream, std::vector<uint8_t>& bytes)
{
    if (stream->Seek(0, 0) != kSXCOK)
        return false;
    constexpr int64_t kPiece = 65536;
    for (;;) {
        const size_t have = bytes.size();
        if (static_cast<int64_t>(have) >= kSXCMaxSchemaBytes + 1)
            return false;
        bytes.resize(have + kPiece);
        int64_t got = 0;
        stream->Read(bytes.data() + have, kPiece, &got);
        if (got < 0 || got > kPiece)
            got = 0;
        bytes.resize(have + static_cast<size_t>(got));
        if (got < kPiece)
            break;
    }
    return static_cast<int64_t>(bytes.size()) <= kSXCMaxSchemaBytes;
}

bool SameDigest(const CSXCSchemaDef& def, const uint8_t* digest)
{
    return std::memcmp(def.digest, digest, 16) == 0;
}

}  // namespace

CSXCSchema::CSXCSchema() = default;
CSXCSchema::~CSXCSchema() = default;

bool CSXCSchema::LoadFile(const wchar_t* path)
{
    CFileStream stream(path, true);
    return Load(&stream, CanonicalPath(path));
}

bool CSXCSchema::LoadStream(CSXCLibStream* stream)
{
    return Load(stream, std::string());
}

bool CSXCSchema::Load(CSXCLibStream* stream, const std::string& canonicalPath)
{
    m_def.reset();
    std::memset(m_identifier, 0, sizeof m_identifier);
    if (!stream)
        return false;
    int64_t got = 0;
    if (stream->Seek(kIdentifierOffset, 0) != kSXCOK || stream->Read(m_identifier, 16, &got) != kSXCOK)
        return false;

    SchemaCache& cache = Cache();
    const Identifier key = KeyOf(m_identifier);
    bool bundled = false;
    {
        std::lock_guard<std::mutex> guard(cache.mutex);
        bundled = !canonicalPath.empty() && !cache.bundleFolder.empty() &&
                  canonicalPath.compare(0, cache.bundleFolder.size() + 1, cache.bundleFolder + "/") == 0;
        // The bundle's own file again: its definition is already known.
        auto slot = cache.slots.find(key);
        if (bundled && slot != cache.slots.end() && slot->second.bundled &&
            slot->second.bundled->sourcePath == canonicalPath) {
            m_def = slot->second.bundled;
            return true;
        }
    }

    std::vector<uint8_t> bytes;
    if (!ReadAll(stream, bytes))
        return false;
    uint8_t digest[16];
    if (bytes.size() < static_cast<size_t>(kNodeCountOffset) ||
        !ComputeMD5(bytes.data(), static_cast<int64_t>(bytes.size()), digest))
        return false;

    {
        // The same content loaded before shares its definition.
        std::lock_guard<std::mutex> guard(cache.mutex);
        auto slot = cache.slots.find(key);
        if (slot != cache.slots.end()) {
            if (slot->second.bundled && SameDigest(*slot->second.bundled, digest)) {
                m_def = slot->second.bundled;
                return true;
            }
            for (const DefPtr& other : slot->second.others) {
                if (SameDigest(*other, digest)) {
                    // A book carried an exact copy of the bundle's file:
                    // that content is the bundle's from now on.
                    if (bundled && !slot->second.bundled)
                        slot->second.bundled = other;
                    m_def = other;
                    return true;
                }
            }
        }
    }

    std::shared_ptr<CSXCSchemaDef> def = ParseDefinition(bytes);
    if (!def)
        return false;
    std::memcpy(def->digest, digest, 16);
    def->bundled = bundled;
    if (bundled)
        def->sourcePath = canonicalPath;

    std::lock_guard<std::mutex> guard(cache.mutex);
    CacheSlot& slot = cache.slots[key];
    if (bundled && !slot.bundled)
        slot.bundled = def;
    else if (!bundled && slot.others.size() < kMaxOtherContents)
        slot.others.push_back(def);
    // Otherwise the definition lives with this handle only: a cached one is
    // never replaced.
    m_def = def;
    return true;
}

bool CSXCSchema::Attach(const uint8_t identifier[16])
{
    m_def.reset();
    std::memset(m_identifier, 0, sizeof m_identifier);
    if (!identifier)
        return false;
    std::memcpy(m_identifier, identifier, 16);
    SchemaCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    auto slot = cache.slots.find(KeyOf(identifier));
    if (slot == cache.slots.end())
        return false;
    if (slot->second.bundled)
        m_def = slot->second.bundled;
    else if (slot->second.others.size() == 1)
        m_def = slot->second.others.front();
    return m_def != nullptr;
}

int CSXCSchema::GetRootCount() const
{
    return m_def ? static_cast<int>(m_def->roots.size()) : -1;
}

const SXCNode* CSXCSchema::GetRoot(int index) const
{
    if (!m_def || index < 0 || static_cast<size_t>(index) >= m_def->roots.size())
        return nullptr;
    return m_def->roots[static_cast<size_t>(index)];
}

const SXCNode* CSXCSchema::FindRoot(const wchar_t* name) const
{
    if (!m_def || !name)
        return nullptr;
    for (const SXCNode* root : m_def->roots) {
        if (root->name == name)
            return root;
    }
    return nullptr;
}

const SXCNode* CSXCSchema::FindRootUTF8(const char* name) const
{
    if (!m_def || !name)
        return nullptr;
    for (const SXCNode* root : m_def->roots) {
        if (root->nameUTF8 == name)
            return root;
    }
    return nullptr;
}

int CSXCSchema::GetRootIndex(const SXCNode* node) const
{
    if (!m_def || !node)
        return -1;
    for (size_t i = 0; i < m_def->roots.size(); ++i) {
        if (m_def->roots[i] == node)
            return static_cast<int>(i);
    }
    return -1;
}

void SXCClearSchemaCache()
{
    SchemaCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.slots.clear();
}

void SXCSetBundledSchemaFolder(const wchar_t* folder)
{
    std::string canonical = folder && *folder ? CanonicalPath(folder) : std::string();
    while (canonical.size() > 1 && canonical.back() == '/')
        canonical.pop_back();
    SchemaCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.mutex);
    cache.bundleFolder = canonical;
}
