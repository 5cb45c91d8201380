/*
 * Parses CMap text into a tree of 256-entry tables, which GetCID walks one byte of a code at a
 * time from table 0. An entry holds either a CID or, with the kLink bit set, the index of the
 * table for the next byte. Code space ranges create the links and CID ranges fill only leaves that
 * those links reach, so the code space has to come first in the text. A usecmap operator merges
 * another map's tree into this one, fetched through the cache along with the chain of names being
 * built. An identity map made without a file has no tables, and its CIDs are computed.
 */
#include "pdf/text/PDFCMap.h"

#include <algorithm>
#include <charconv>
#include <strings.h>

#include "pdf/text/CMapCache.h"
#include "pdf/text/CMapTokenizer.h"
#include "pdf/text/PDFFontResources.h"

namespace {

// The CMaps of the Adobe collections whose codes are Unicode values; a CMap
// name beginning with one of these (case ignored) marks a Unicode CMap.
constexpr const char* kUnicodeCMapPrefixes[] = {
    "UniGB-UCS2-H",  "UniGB-UCS2-V",  "UniGB-UTF16-H",     "UniGB-UTF16-V",
    "UniCNS-UCS2-H", "UniCNS-UCS2-V", "UniCNS-UTF16-H",    "UniCNS-UTF16-V",
    "UniJIS-UCS2-H", "UniJIS-UCS2-V", "UniJIS-UCS2-HW-H",  "UniJIS-UCS2-HW-V",
    "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniKS-UCS2-H",    "UniKS-UCS2-V",
    "UniKS-UTF16-H", "UniKS-UTF16-V",
};

// The bytes of a code token "<..>" of an even length of at least 4.
bool ParseCodeToken(const std::string& token, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (token.size() < 4 || token.size() % 2 != 0 || token.front() != '<' || token.back() != '>')
        return false;
    // Steps over the two brackets and takes a pair of digits at a time: "<8140>" gives the bytes
    // 81 and 40.
    for (size_t i = 1; i + 1 < token.size(); i += 2) {
        const int high = CMapHexDigit(token[i]), low = CMapHexDigit(token[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

bool ParseCodePair(const std::string& lowToken, const std::string& highToken,
                   std::vector<uint8_t>& low, std::vector<uint8_t>& high)
{
    // Equal token lengths mean equally many bytes in low and high, which AddCodeSpace relies on
    // when it indexes both with one length.
    return lowToken.size() == highToken.size() && ParseCodeToken(lowToken, low) &&
           ParseCodeToken(highToken, high);
}

bool ParseDecimal(const std::string& token, int64_t& value)
{
    const char* end = token.data() + token.size();
    auto [at, error] = std::from_chars(token.data(), end, value);
    // Text after the digits is ignored, so "12x" gives 12; a number too large for 64 bits fails.
    return error == std::errc() && at != token.data();
}

}  // namespace

CPDFCMap::CPDFCMap(std::string_view collection, std::string_view name)
    : m_collection(collection), m_name(name)
{
}

int32_t CPDFCMap::Release()
{
    // The count is copied to a local because the object, and its member with it, is gone after the
    // delete.
    const int32_t left = --m_references;
    if (left <= 0)
        delete this;
    return left > 0 ? left : 0;
}

CPDFCMap* CPDFCMap::Create(CCMapCache* cache, std::string_view collection, std::string_view name,
                           const uint8_t* data, size_t size)
{
    std::vector<std::string> chain;
    return CreateChained(cache, collection, name, data, size, chain);
}

CPDFCMap* CPDFCMap::CreateChained(CCMapCache* cache, std::string_view collection,
                                  std::string_view name, const uint8_t* data, size_t size,
                                  std::vector<std::string>& chain)
{
    std::vector<uint8_t> file;
    if (!data) {
        CPDFFontResources* resources = GetPDFFontResources();
        // Null data means the CMap is to be found by name. A file is tried first even for the
        // Identity names, and the computed identity map serves only when none opens.
        if (!resources || !resources->OpenCMapFile(name, file)) {
            if (name != "Identity" && name != "Identity-H" && name != "Identity-V")
                return nullptr;
            CPDFCMap* identity = new CPDFCMap(collection, name);
            identity->m_writingMode = name == "Identity-V" ? 1 : 0;
            return identity;
        }
        data = file.data();
        size = file.size();
    }
    // The cache may still be null after this; Parse then passes over usecmap and reads the rest.
    if (!cache) {
        CPDFFontResources* resources = GetPDFFontResources();
        cache = resources ? &resources->GetCMapCache() : nullptr;
    }
    CPDFCMap* map = new CPDFCMap(collection, name);
    // The root table has to exist before parsing, as table 0 is where every code starts. An empty
    // m_tables would also make GetCID treat the map as the identity.
    map->m_tables.emplace_back();
    map->m_tables[0].fill(0);
    // The name is on the chain only while its text is parsed: a usecmap that leads back to it is
    // refused, while a later use of the same CMap from elsewhere remains possible.
    chain.emplace_back(name);
    const bool built =
        map->Parse(cache, std::string_view(reinterpret_cast<const char*>(data), size), chain);
    chain.pop_back();
    if (!built) {
        map->Release();
        return nullptr;
    }
    for (const char* prefix : kUnicodeCMapPrefixes) {
        const size_t length = std::char_traits<char>::length(prefix);
        if (name.size() >= length && strncasecmp(name.data(), prefix, length) == 0)
            map->m_unicode = true;
    }
    return map;
}

bool CPDFCMap::Parse(CCMapCache* cache, std::string_view text, std::vector<std::string>& chain)
{
    CCMapTokenizer tokens(text);
    std::string tok1, tok2, a, b, c;
    std::vector<uint8_t> low, high;
    // tok1 is the token before tok2: the operand of usecmap and of /WMode.
    // After a block or an operator tok1 becomes that keyword, so a block
    // that follows at once is still read.
    while (tokens.GetToken(tok2)) {
        if (tok2 == "usecmap") {
            const std::string used = tok1.size() > 1 && tok1[0] == '/' ? tok1.substr(1) : "";
            // Followed to a fixed depth, and never into a CMap already on
            // the chain (a CMap that uses itself, or a cycle of files).
            if (!used.empty() && cache && chain.size() < kMaxUseCMapDepth &&
                std::find(chain.begin(), chain.end(), used) == chain.end()) {
                if (CPDFCMap* base = cache->GetChained(m_collection, used, nullptr, 0, chain)) {
                    // A base without tables has nothing to copy, so its identity codes are written
                    // out. The reference is given back before the result is tested, which covers
                    // the failing path as well.
                    const bool copied = base->IsIdentity() ? CopyIdentity() : CopyFrom(0, *base, 0);
                    base->Release();
                    if (!copied)
                        return false;
                }
            }
            tok1 = tok2;
        } else if (tok1 == "/WMode") {
            int64_t mode = 0;
            m_writingMode = ParseDecimal(tok2, mode) && mode >= INT32_MIN && mode <= INT32_MAX
                                ? static_cast<int32_t>(mode)
                                : 0;
            tok1 = tok2;
        } else if (tok2 == "begincodespacerange") {
            while (tokens.GetToken(a) && a != "endcodespacerange") {
                if (!tokens.GetToken(b) || b == "endcodespacerange")
                    break;
                // A malformed pair is skipped, while false from AddCodeSpace means a size limit
                // was reached and abandons the whole map.
                if (ParseCodePair(a, b, low, high) &&
                    !AddCodeSpace(0, low.data(), high.data(), low.size()))
                    return false;
            }
            tok1 = tok2;
        } else if (tok2 == "begincidrange") {
            while (tokens.GetToken(a) && a != "endcidrange") {
                // The end keyword is looked for at each operand, so an incomplete last entry ends
                // the block instead of swallowing the operators after it.
                if (!tokens.GetToken(b) || b == "endcidrange" || !tokens.GetToken(c) ||
                    c == "endcidrange")
                    break;
                int64_t first = 0;
                // A CID must lie below kLink, since that bit is what tells a link from a CID in
                // the tables.
                if (ParseCodePair(a, b, low, high) && ParseDecimal(c, first) && first >= 0 &&
                    first < kLink)
                    AddCIDRange(low, high, static_cast<uint32_t>(first));
            }
            tok1 = tok2;
        } else if (tok2 == "begincidchar") {
            // Pairs (code, CID): a range of one code.
            while (tokens.GetToken(a) && a != "endcidchar") {
                if (!tokens.GetToken(c) || c == "endcidchar")
                    break;
                int64_t cid = 0;
                if (ParseCodePair(a, a, low, high) && ParseDecimal(c, cid) && cid >= 0 &&
                    cid < kLink)
                    AddCIDRange(low, high, static_cast<uint32_t>(cid));
            }
            tok1 = tok2;
        } else {
            tok1 = tok2;
        }
    }
    return true;
}

bool CPDFCMap::Spend(uint64_t entries)
{
    // One total runs for the whole map. The limit on tables would not be enough, because ranges
    // that revisit existing tables allocate nothing yet still take time.
    m_work += entries;
    return m_work <= kMaxTreeWork;
}

uint32_t CPDFCMap::NewTable()
{
    // 0 can signal failure because table 0 is the root and is never the child of a link.
    if (m_tables.size() >= kMaxCodeTreeTables)
        return 0;
    m_tables.emplace_back();
    m_tables.back().fill(0);
    return static_cast<uint32_t>(m_tables.size() - 1);
}

bool CPDFCMap::MakeLink(uint32_t table, uint8_t byte, uint32_t& child)
{
    const uint32_t entry = m_tables[table][byte];
    if (entry & kLink) {
        child = entry & ~kLink;
        return true;
    }
    child = NewTable();
    if (!child)
        return false;
    // A CID already stored at this byte is overwritten: longer codes win over shorter ones, the
    // same rule by which the other methods leave links untouched.
    m_tables[table][byte] = kLink | child;
    return true;
}

bool CPDFCMap::AddCodeSpace(uint32_t table, const uint8_t* low, const uint8_t* high, size_t length)
{
    // The last byte needs no link, as its entries are the leaves, so a one-byte code space adds
    // nothing. For <8140> to <9FFC> the 31 root entries 81 to 9F each get a table.
    if (length <= 1 || low[0] > high[0])
        return true;
    if (!Spend(high[0] - low[0] + 1u))
        return false;
    // The counter is wider than a byte so that the loop ends when high is FF.
    for (unsigned byte = low[0]; byte <= high[0]; ++byte) {
        uint32_t child = 0;
        if (!MakeLink(table, static_cast<uint8_t>(byte), child) ||
            !AddCodeSpace(child, low + 1, high + 1, length - 1))
            return false;
    }
    return true;
}

void CPDFCMap::AddCIDRange(const std::vector<uint8_t>& low, const std::vector<uint8_t>& high,
                           uint32_t firstCID)
{
    // The leading bytes of low lead through links to the last table; a leaf
    // on the way drops the range.
    uint32_t table = 0;
    for (size_t i = 0; i + 1 < low.size(); ++i) {
        const uint32_t entry = m_tables[table][low[i]];
        if (!(entry & kLink))
            return;
        table = entry & ~kLink;
    }
    uint32_t cid = firstCID;
    // Only the last byte runs: <8140> to <817E> from CID 633 gives 633 to byte 40 and 695 to byte
    // 7E. Masking the CID keeps a range that counts up to kLink from being read as a link.
    for (unsigned byte = low.back(); byte <= high.back(); ++byte, ++cid) {
        uint32_t& entry = m_tables[table][byte];
        if (!(entry & kLink))
            entry = cid & ~kLink;
    }
}

bool CPDFCMap::CopyFrom(uint32_t table, const CPDFCMap& used, uint32_t usedTable)
{
    if (!Spend(256))
        return false;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const uint32_t from = used.m_tables[usedTable][byte];
        if (from & kLink) {
            uint32_t child = 0;
            if (!MakeLink(table, static_cast<uint8_t>(byte), child) ||
                !CopyFrom(child, used, from & ~kLink))
                return false;
        } else if (!(m_tables[table][byte] & kLink)) {
            // A leaf of the used map replaces the leaf here even when it is 0, so CIDs stored
            // before usecmap do not survive it; those stored after it override the base.
            m_tables[table][byte] = from;
        }
    }
    return true;
}

bool CPDFCMap::CopyIdentity()
{
    // Every two-byte code, its own CID.
    for (unsigned first = 0; first < 256; ++first) {
        uint32_t child = 0;
        // Each first byte costs a full table, 65536 entries of work in all. Bytes 12 34 get the
        // CID 0x1234 = 4660.
        if (!Spend(256) || !MakeLink(0, static_cast<uint8_t>(first), child))
            return false;
        for (unsigned second = 0; second < 256; ++second)
            if (!(m_tables[child][second] & kLink))
                m_tables[child][second] = first << 8 | second;
    }
    return true;
}

uint32_t CPDFCMap::GetCID(const uint8_t* bytes, size_t length, size_t& consumed) const
{
    // No tables means the identity map: two bytes, high byte first, are the CID. A code cut short
    // gives CID 0 with consumed still 2.
    if (m_tables.empty()) {
        consumed = 2;
        return bytes && length >= 2 ? static_cast<uint32_t>(bytes[0] << 8 | bytes[1]) : 0;
    }
    uint32_t table = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint32_t entry = m_tables[table][bytes[i]];
        if (!(entry & kLink)) {
            consumed = i + 1;
            return entry;
        }
        table = entry & ~kLink;
    }
    // The bytes ran out while a link was still to be followed: the incomplete code takes all that
    // is left and gives CID 0, as an unmapped code does.
    consumed = length;
    return 0;
}
