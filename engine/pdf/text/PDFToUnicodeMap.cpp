#include "pdf/text/PDFToUnicodeMap.h"

#include <algorithm>
#include <cstring>

#include "pdf/text/CMapTokenizer.h"
#include "pdf/text/PDFFontResources.h"

namespace {

// The value of the hex digits at the start of text (up to maxDigits); false
// when it does not begin with one.
bool ParseHexPrefix(std::string_view text, uint32_t& value, size_t maxDigits = 8)
{
    value = 0;
    size_t digits = 0;
    while (digits < text.size() && digits < maxDigits && CMapHexDigit(text[digits]) >= 0)
        value = (value << 4) | static_cast<uint32_t>(CMapHexDigit(text[digits++]));
    return digits > 0;
}

// A source code token: "<XX>" or "<XXXX>", a one- or two-byte code.
bool ParseSourceCode(std::string_view token, uint32_t& code)
{
    if (!IsHexToken(token, 4) && !IsHexToken(token, 6))
        return false;
    return ParseHexPrefix(token.substr(1), code);
}

bool IsHexString(std::string_view token)
{
    return token.size() >= 2 && token.front() == '<' && token.back() == '>';
}

}  // namespace

CPDFToUnicodeMap::CPDFToUnicodeMap(const uint32_t table[256]) : m_map(table, table + 256) {}

CPDFToUnicodeMap::CPDFToUnicodeMap(std::string_view text) : m_map(256, 0)
{
    ParseCMap(text);
}

int32_t CPDFToUnicodeMap::Release()
{
    const int32_t left = --m_references;
    if (left <= 0)
        delete this;
    return left > 0 ? left : 0;
}

CPDFToUnicodeMap* CPDFToUnicodeMap::LoadCIDToUnicode(std::string_view collection)
{
    CPDFFontResources* resources = GetPDFFontResources();
    std::vector<uint8_t> bytes;
    if (!resources || !resources->OpenCIDToUnicodeFile(collection, bytes))
        return nullptr;
    CPDFToUnicodeMap* map = new CPDFToUnicodeMap;
    map->m_name = std::string(collection);
    map->m_map.reserve(32768);
    // One line per CID from CID 0; a line that does not begin with a hex
    // digit leaves its CID unmapped.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        uint32_t value = 0;
        ParseHexPrefix(text.substr(at, end - at), value);
        map->m_map.push_back(value);
        at = end + 1;
    }
    return map;
}

void CPDFToUnicodeMap::ParseCMap(std::string_view text)
{
    std::vector<std::string> chain;
    ParseChained(text, chain);
}

void CPDFToUnicodeMap::ParseChained(std::string_view text, std::vector<std::string>& chain)
{
    CCMapTokenizer tokens(text);
    // tok1 is the token before tok2 (the operand of usecmap); a block may
    // also begin the text or follow usecmap at once.
    std::string tok1, tok2;
    while (tokens.GetToken(tok2)) {
        if (tok2 == "usecmap") {
            const std::string name = tok1.size() > 1 && tok1[0] == '/' ? tok1.substr(1) : "";
            // A chain is followed to a fixed depth, and never into a CMap
            // already on it.
            std::vector<uint8_t> used;
            CPDFFontResources* resources = name.empty() ? nullptr : GetPDFFontResources();
            if (resources && chain.size() < static_cast<size_t>(kMaxUseCMapDepth) &&
                std::find(chain.begin(), chain.end(), name) == chain.end() &&
                resources->OpenCMapFile(name, used)) {
                chain.push_back(name);
                ParseChained(std::string_view(reinterpret_cast<const char*>(used.data()),
                                              used.size()),
                             chain);
                chain.pop_back();
            }
            tok1 = tok2;
        } else if (tok2 == "beginbfchar") {
            ParseBfChar(tokens);
        } else if (tok2 == "beginbfrange") {
            ParseBfRange(tokens);
        } else {
            tok1 = tok2;
        }
    }
}

void CPDFToUnicodeMap::Grow(uint32_t code)
{
    if (code >= m_map.size())
        m_map.resize((code / 256 + 1) * 256, 0);
}

void CPDFToUnicodeMap::AddSequence(uint32_t code, const uint32_t* values, int32_t count)
{
    Grow(code);
    m_map[code] = 0;
    Sequence sequence;
    sequence.count = std::clamp(count, 0, kMaxSequence);
    std::copy(values, values + sequence.count, sequence.values);
    m_sequences.emplace(code, sequence);  // an earlier sequence of the code stays first
}

void CPDFToUnicodeMap::SetDestination(uint32_t code, std::string_view token, uint32_t offset)
{
    Grow(code);
    if (token.size() == 6) {
        uint32_t value = 0;
        ParseHexPrefix(token.substr(1), value);
        m_map[code] = value + offset;
        return;
    }
    // Four hex digits per value, at most kMaxSequence of them.
    const int32_t count = std::min(static_cast<int32_t>((token.size() - 2) / 4), kMaxSequence);
    uint32_t values[kMaxSequence] = {};
    for (int32_t i = 0; i < count; ++i)
        ParseHexPrefix(token.substr(1 + 4 * static_cast<size_t>(i), 4), values[i], 4);
    if (count > 0)
        values[count - 1] += offset;
    AddSequence(code, values, count);
}

void CPDFToUnicodeMap::ParseBfChar(CCMapTokenizer& tokens)
{
    std::string source, destination;
    while (tokens.GetToken(source) && source != "endbfchar") {
        if (!tokens.GetToken(destination) || destination == "endbfchar")
            return;
        uint32_t code = 0;
        if (ParseSourceCode(source, code) && IsHexString(destination))
            SetDestination(code, destination, 0);
    }
}

void CPDFToUnicodeMap::ParseBfRange(CCMapTokenizer& tokens)
{
    std::string start, end, destination;
    while (tokens.GetToken(start) && start != "endbfrange") {
        if (start == "]")
            continue;
        if (!tokens.GetToken(end) || end == "endbfrange" || !tokens.GetToken(destination) ||
            destination == "endbfrange")
            return;
        uint32_t low = 0, high = 0;
        const bool valid = ParseSourceCode(start, low) && ParseSourceCode(end, high);
        if (valid)
            Grow(high);
        if (destination == "[") {
            // One element per code from low on, up to "]"; an element that
            // is not a hex string leaves its code as it was, and elements
            // beyond high (or of a triple with bad codes) are dropped.
            std::string element;
            uint64_t code = low;
            while (tokens.GetToken(element) && element != "]") {
                if (element == "endbfrange")
                    return;
                if (valid && code <= high && IsHexString(element))
                    SetDestination(static_cast<uint32_t>(code), element, 0);
                ++code;
            }
            continue;
        }
        if (!valid || !IsHexString(destination))
            continue;
        if (low > high)
            continue;
        const uint64_t count = uint64_t(high) - low + 1;
        if (m_rangeCodes + count > kMaxRangeCodes) {
            m_rangeCodes = kMaxRangeCodes;
            continue;
        }
        m_rangeCodes += count;
        for (uint32_t code = low; code <= high; ++code)
            SetDestination(code, destination, code - low);
    }
}

int32_t CPDFToUnicodeMap::MapCode(uint32_t code, uint32_t* values, int32_t capacity) const
{
    if (code >= m_map.size() || capacity <= 0 || !values)
        return 0;
    if (m_map[code] != 0) {
        values[0] = m_map[code];
        return 1;
    }
    auto it = m_sequences.find(code);
    if (it == m_sequences.end())
        return 0;
    const int32_t count = std::min(capacity, it->second.count);
    std::copy(it->second.values, it->second.values + count, values);
    return count;
}

int32_t CPDFToUnicodeMap::AddMapping(uint32_t code, const uint32_t* values, int32_t count)
{
    if (code > 256 || !values)
        return 0;
    if (count == 1) {
        Grow(code);
        m_map[code] = values[0];
        return 1;
    }
    if (count >= 2 && count <= kMaxSequence)
        AddSequence(code, values, count);
    return 0;
}
