#include "BsgSchema.h"

#include "foundation/EosMD5.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The first 22 bytes: a signature the engine skips.
const char kSignature[] = "Lectra binary schema";  // 20 characters
constexpr size_t kSignatureSize = 22;

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutName(std::string& out, const std::u32string& name)
{
    std::string units;
    uint32_t count = 0;
    auto unit = [&](uint32_t u) {
        units.push_back(static_cast<char>(u & 0xFF));
        units.push_back(static_cast<char>(u >> 8));
        ++count;
    };
    for (char32_t c : name) {
        if (c >= 0x10000) {
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            unit(0xD800 | (v >> 10));
            unit(0xDC00 | (v & 0x3FF));
        } else {
            unit(static_cast<uint32_t>(c));
        }
    }
    PutU32(out, count);
    out += units;
}

// Everything after the identifier field.
std::string Body(const BsgSchema& schema)
{
    std::string out;
    PutU32(out, static_cast<uint32_t>(schema.nodes.size()));
    for (const BsgNode& node : schema.nodes) {
        const uint8_t kind = static_cast<uint8_t>(node.kind);
        out.push_back(static_cast<char>(kind));
        if (node.kind == BsgKind::Attribute || node.kind == BsgKind::Element) {
            PutName(out, node.name);
            out.push_back(static_cast<char>(node.valueType));
        }
        if (node.kind == BsgKind::Attribute) {
            out.push_back(node.required ? 1 : 0);
            continue;
        }
        PutU32(out, static_cast<uint32_t>(node.minOccurs));
        PutU32(out, static_cast<uint32_t>(node.maxOccurs));
        if (node.kind == BsgKind::Element) {
            out.push_back(node.mixed ? 1 : 0);
            PutU32(out, static_cast<uint32_t>(node.attributes.size()));
            for (uint32_t a : node.attributes)
                PutU32(out, a);
        }
        PutU32(out, static_cast<uint32_t>(node.children.size()));
        for (uint32_t c : node.children)
            PutU32(out, c);
    }
    PutU32(out, static_cast<uint32_t>(schema.roots.size()));
    for (uint32_t r : schema.roots)
        PutU32(out, r);
    return out;
}

std::string Hex(const std::u32string& name)
{
    std::string out;
    for (char32_t c : name) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

bool IsGroup(const BsgNode& node)
{
    return node.kind == BsgKind::Sequence || node.kind == BsgKind::Choice || node.kind == BsgKind::All;
}

// The first node of a cycle of the directed graph, or -1; a path of more
// than maxNodes nodes counts as a cycle too (reported at its deepest node).
int64_t FindCycle(const std::vector<std::vector<uint32_t>>& edges, int maxNodes)
{
    const size_t n = edges.size();
    std::vector<uint8_t> state(n, 0);
    std::vector<int> height(n, 1);
    std::vector<std::pair<uint32_t, size_t>> path;
    for (size_t start = 0; start < n; ++start) {
        if (state[start] != 0)
            continue;
        path.emplace_back(static_cast<uint32_t>(start), 0);
        state[start] = 1;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next < edges[node].size()) {
                const uint32_t to = edges[node][next++];
                if (state[to] == 1)
                    return to;
                if (state[to] == 0) {
                    state[to] = 1;
                    path.emplace_back(to, 0);
                }
                continue;
            }
            for (uint32_t to : edges[node])
                height[node] = std::max(height[node], height[to] + 1);
            if (height[node] > maxNodes)
                return node;
            state[node] = 2;
            path.pop_back();
        }
    }
    return -1;
}

// The engine refuses groups inside themselves, groups nested more than 256
// deep, and content that requires itself with no optional step between
// (the decoder would replay it without end).
bool CheckContentCycles(const BsgSchema& schema, std::string* error)
{
    const size_t n = schema.nodes.size();
    std::vector<std::vector<uint32_t>> groups(n), silent(n);
    for (size_t i = 0; i < n; ++i) {
        const BsgNode& node = schema.nodes[i];
        int optional = 0;
        for (uint32_t a : node.attributes)
            optional += schema.nodes[a].required ? 0 : 1;
        for (uint32_t c : node.children)
            optional += schema.nodes[c].minOccurs <= 0 ? 1 : 0;
        for (uint32_t c : node.children) {
            const BsgNode& child = schema.nodes[c];
            if (IsGroup(node) && IsGroup(child))
                groups[i].push_back(c);
            const bool fixedCount = child.maxOccurs != kBsgUnbounded &&
                                    (child.maxOccurs == 1 || child.maxOccurs == child.minOccurs) &&
                                    child.maxOccurs > 0;
            const bool walks = node.kind == BsgKind::Element || node.kind == BsgKind::Sequence;
            if (walks && optional == 0 && fixedCount)
                silent[i].push_back(c);
        }
    }
    int64_t at = FindCycle(groups, 256);
    if (at >= 0) {
        if (error)
            *error = "node " + std::to_string(at) + ": groups inside themselves or nested more than 256 deep";
        return false;
    }
    at = FindCycle(silent, INT32_MAX);
    if (at >= 0) {
        if (error)
            *error = "node " + std::to_string(at) + " (" + Hex(schema.nodes[at].name) +
                     "): content that requires itself with no optional step";
        return false;
    }
    return true;
}

// ---- Shapes the encoder cannot give back ---------------------------------------
//
// The encoder follows the content model as the document's elements arrive.
// It sees an occurrence of a choice end only when the alternative's count
// is reached; until then an element that the choice holds joins the same
// occurrence, and the decoder, which replays one alternative per occurrence,
// loses it. A choice that must occur but holds no element gets its
// alternative stored only when it opened at its element's start; elsewhere
// the decoder reads the next choice's alternative in its place. Groups nest
// boundedly and without cycles (checked before), so the walks below end.

bool Repeats(const BsgNode& node)
{
    return node.maxOccurs == kBsgUnbounded || node.maxOccurs > 1;
}

bool HasFixedCount(const BsgNode& node)
{
    return node.maxOccurs != kBsgUnbounded && (node.maxOccurs == 1 || node.maxOccurs == node.minOccurs);
}

// Whether the node can match without any element.
bool CanBeEmpty(const BsgSchema& schema, const BsgNode& node)
{
    if (node.minOccurs <= 0)
        return true;
    if (node.kind == BsgKind::Element)
        return false;
    auto empty = [&](uint32_t c) { return CanBeEmpty(schema, schema.nodes[c]); };
    // A choice without alternatives holds nothing.
    if (node.kind == BsgKind::Choice)
        return node.children.empty() || std::any_of(node.children.begin(), node.children.end(), empty);
    return std::all_of(node.children.begin(), node.children.end(), empty);
}

// Whether an occurrence of the node, taken as a choice's alternative, can
// end without the encoder seeing it end: its count may vary, or it is a
// group whose last element may be left out or repeat.
bool MayStayOpen(const BsgSchema& schema, const BsgNode& node)
{
    if (!HasFixedCount(node))
        return true;
    if (node.kind == BsgKind::Element || node.children.empty())
        return false;
    auto open = [&](uint32_t c) {
        const BsgNode& member = schema.nodes[c];
        return member.minOccurs <= 0 || MayStayOpen(schema, member);
    };
    // A sequence ends with its last member; a choice with its alternative
    // and an all group with whichever member comes last.
    if (node.kind == BsgKind::Sequence)
        return open(node.children.back());
    return std::any_of(node.children.begin(), node.children.end(), open);
}

// The elements that can start the node's content.
void AddFirst(const BsgSchema& schema, uint32_t index, std::vector<uint32_t>& out)
{
    const BsgNode& node = schema.nodes[index];
    if (node.kind == BsgKind::Element) {
        out.push_back(index);
        return;
    }
    for (uint32_t c : node.children) {
        AddFirst(schema, c, out);
        if (node.kind == BsgKind::Sequence && !CanBeEmpty(schema, schema.nodes[c]))
            return;
    }
}

// The elements in the node's content, through its groups.
void AddHeld(const BsgSchema& schema, uint32_t index, std::vector<uint32_t>& out)
{
    const BsgNode& node = schema.nodes[index];
    if (node.kind == BsgKind::Element) {
        out.push_back(index);
        return;
    }
    for (uint32_t c : node.children)
        AddHeld(schema, c, out);
}

// The elements that can come right after an occurrence of a group, up to
// the end of its element's content. parents holds each group's enclosing
// node (an element or a group).
std::vector<uint32_t> FollowersOf(const BsgSchema& schema, const std::vector<int64_t>& parents, uint32_t group)
{
    std::vector<uint32_t> out;
    for (uint32_t at = group;;) {
        if (Repeats(schema.nodes[at]))
            AddFirst(schema, at, out);
        const int64_t up = parents[at];
        if (up < 0)
            return out;
        // An element's child list is walked like a sequence that ends there.
        const BsgNode& enclosing = schema.nodes[static_cast<size_t>(up)];
        if (enclosing.kind == BsgKind::Sequence || enclosing.kind == BsgKind::Element) {
            auto next = std::find(enclosing.children.begin(), enclosing.children.end(), at);
            for (++next; next != enclosing.children.end(); ++next) {
                AddFirst(schema, *next, out);
                if (!CanBeEmpty(schema, schema.nodes[*next]))
                    return out;
            }
        } else if (enclosing.kind == BsgKind::All) {
            for (uint32_t c : enclosing.children) {
                if (c != at)
                    AddFirst(schema, c, out);
            }
        }
        if (enclosing.kind == BsgKind::Element)
            return out;
        at = static_cast<uint32_t>(up);
    }
}

std::string Describe(const BsgSchema& schema, uint32_t index)
{
    const BsgNode& node = schema.nodes[index];
    if (node.kind == BsgKind::Element)
        return "alternative " + Hex(node.name);
    const char* kind = node.kind == BsgKind::Sequence ? "sequence" : node.kind == BsgKind::Choice ? "choice" : "all";
    return std::string("the alternative ") + kind + " (node " + std::to_string(index) + ")";
}

bool CheckChoice(const BsgSchema& schema, const std::vector<int64_t>& parents, uint32_t element,
                 uint32_t index, std::string* error)
{
    const BsgNode& choice = schema.nodes[index];
    const std::string where = "element " + Hex(schema.nodes[element].name) + " (node " +
                              std::to_string(element) + "): ";
    const std::string name = "choice (node " + std::to_string(index) + ")";
    std::vector<uint32_t> held;
    AddHeld(schema, index, held);
    const std::vector<uint32_t> followers = FollowersOf(schema, parents, index);
    for (uint32_t a : choice.children) {
        const BsgNode& alternative = schema.nodes[a];
        if (choice.minOccurs > 0 && CanBeEmpty(schema, alternative)) {
            if (error)
                *error = where + "the required " + name + " may be left empty through " + Describe(schema, a) +
                         " and would then come back with a wrong alternative";
            return false;
        }
        if (!MayStayOpen(schema, alternative))
            continue;
        for (uint32_t next : followers) {
            for (uint32_t taken : held) {
                // The same element repeating only lengthens its own run.
                const bool run = next == a && taken == a;
                if (run || schema.nodes[next].name != schema.nodes[taken].name)
                    continue;
                if (error)
                    *error = where + "after " + Describe(schema, a) + " the " + name +
                             " may still be open, so an element " + Hex(schema.nodes[next].name) +
                             " that follows would be taken into it and lost";
                return false;
            }
        }
    }
    return true;
}

bool CheckEncodable(const BsgSchema& schema, std::string* error)
{
    // Each group's enclosing node and element, the first found.
    const size_t n = schema.nodes.size();
    std::vector<int64_t> parents(n, -1), owners(n, -1);
    std::vector<uint32_t> pending;
    for (size_t i = 0; i < n; ++i) {
        if (schema.nodes[i].kind != BsgKind::Element)
            continue;
        pending.push_back(static_cast<uint32_t>(i));
        while (!pending.empty()) {
            const uint32_t at = pending.back();
            pending.pop_back();
            for (uint32_t c : schema.nodes[at].children) {
                if (schema.nodes[c].kind == BsgKind::Element || parents[c] >= 0)
                    continue;
                parents[c] = at;
                owners[c] = static_cast<int64_t>(i);
                pending.push_back(c);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (schema.nodes[i].kind == BsgKind::Choice && owners[i] >= 0 &&
            !CheckChoice(schema, parents, static_cast<uint32_t>(owners[i]), static_cast<uint32_t>(i), error))
            return false;
    }
    return true;
}

}  // namespace

std::array<uint8_t, 16> BsgIdentifierOf(const BsgSchema& schema)
{
    if (schema.hasIdentifier)
        return schema.identifier;
    std::array<uint8_t, 16> id{};
    const std::string body = Body(schema);
    ComputeMD5(body.data(), static_cast<int64_t>(body.size()), id.data());
    return id;
}

std::string BsgWrite(const BsgSchema& schema)
{
    std::string out(kSignatureSize, '\0');
    std::memcpy(out.data(), kSignature, sizeof kSignature - 1);
    const std::array<uint8_t, 16> id = BsgIdentifierOf(schema);
    out.append(reinterpret_cast<const char*>(id.data()), id.size());
    out += Body(schema);
    return out;
}

bool BsgValidate(const BsgSchema& schema, std::string* error)
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    const size_t n = schema.nodes.size();
    for (size_t i = 0; i < n; ++i) {
        const BsgNode& node = schema.nodes[i];
        const std::string where = "node " + std::to_string(i);
        const uint8_t kind = static_cast<uint8_t>(node.kind);
        if (kind < 1 || kind > 5)
            return fail(where + ": unknown kind");
        const bool named = node.kind == BsgKind::Attribute || node.kind == BsgKind::Element;
        if (named && node.name.empty())
            return fail(where + ": an attribute or element needs a name");
        if (node.kind != BsgKind::Element && !node.attributes.empty())
            return fail(where + ": only elements have attributes");
        if (node.kind == BsgKind::Attribute && !node.children.empty())
            return fail(where + ": attributes have no children");
        for (uint32_t a : node.attributes) {
            if (a >= n || schema.nodes[a].kind != BsgKind::Attribute)
                return fail(where + ": attribute list entry " + std::to_string(a) + " is not an attribute");
        }
        for (uint32_t c : node.children) {
            if (c >= n || schema.nodes[c].kind == BsgKind::Attribute)
                return fail(where + ": child " + std::to_string(c) + " is not an element or group");
        }
        if (node.maxOccurs != kBsgUnbounded && (node.maxOccurs < 0 || node.maxOccurs < node.minOccurs))
            return fail(where + " (" + Hex(node.name) + "): maximum occurrence below the minimum");
    }
    if (!CheckContentCycles(schema, error) || !CheckEncodable(schema, error))
        return false;
    if (schema.roots.empty())
        return fail("the schema names no root element");
    for (uint32_t r : schema.roots) {
        if (r >= n || schema.nodes[r].kind != BsgKind::Element)
            return fail("root " + std::to_string(r) + " is not an element");
    }
    return true;
}

bool BsgWriteFile(const BsgSchema& schema, const std::string& path, std::string* error)
{
    if (!BsgValidate(schema, error))
        return false;
    const std::string bytes = BsgWrite(schema);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

// ---- The text description ------------------------------------------------------

namespace {

struct Token {
    std::string text;
    int line = 0;
    bool quoted = false;
};

bool Tokenize(const std::string& text, std::vector<Token>& tokens, std::string* error)
{
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({std::string(1, c), line, false});
            ++i;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos || text.find('\n', i + 1) < end) {
                if (error)
                    *error = "line " + std::to_string(line) + ": unterminated quoted name";
                return false;
            }
            tokens.push_back({text.substr(i + 1, end - i - 1), line, true});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && !std::strchr(" \t\r\n{}#\"", text[end]))
                ++end;
            tokens.push_back({text.substr(i, end - i), line, false});
            i = end;
        }
    }
    return true;
}

// Decodes UTF-8 names; false for malformed bytes.
bool DecodeName(const std::string& bytes, std::u32string& out)
{
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= bytes.size())
            return false;
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

class Parser {
public:
    Parser(std::vector<Token> tokens, BsgSchema& schema, std::string* error)
        : m_tokens(std::move(tokens)), m_schema(schema), m_error(error)
    {
    }

    bool Run()
    {
        while (m_pos < m_tokens.size()) {
            const Token& t = m_tokens[m_pos];
            if (t.quoted)
                return Fail(t, "expected a statement");
            if (t.text == "id") {
                if (!ParseIdentifier())
                    return false;
            } else if (t.text == "root") {
                ++m_pos;
                bool any = false;
                while (m_pos < m_tokens.size() && !IsKeyword(m_tokens[m_pos])) {
                    m_roots.push_back(m_tokens[m_pos]);
                    ++m_pos;
                    any = true;
                }
                if (!any)
                    return Fail(t, "root names no element");
            } else if (t.text == "element") {
                uint32_t index;
                std::string name;
                if (!ParseElement(index, name))
                    return false;
                if (m_globals.count(name))
                    return Fail(t, "element " + name + " is declared twice at the top level");
                m_globals[name] = index;
            } else {
                return Fail(t, "unknown statement '" + t.text + "'");
            }
        }
        for (const Ref& ref : m_refs) {
            auto found = m_globals.find(ref.name.text);
            if (found == m_globals.end())
                return Fail(ref.name, "no top-level element named " + ref.name.text);
            m_schema.nodes[ref.owner].children[ref.position] = found->second;
        }
        for (const Token& root : m_roots) {
            auto found = m_globals.find(root.text);
            if (found == m_globals.end())
                return Fail(root, "no top-level element named " + root.text);
            m_schema.roots.push_back(found->second);
        }
        return BsgValidate(m_schema, m_error);
    }

private:
    static bool IsKeyword(const Token& t)
    {
        return !t.quoted && (t.text == "id" || t.text == "root" || t.text == "element");
    }

    bool Fail(const Token& t, const std::string& message)
    {
        if (m_error)
            *m_error = "line " + std::to_string(t.line) + ": " + message;
        return false;
    }

    bool ParseIdentifier()
    {
        const Token& keyword = m_tokens[m_pos++];
        if (m_pos >= m_tokens.size())
            return Fail(keyword, "id needs 32 hexadecimal digits");
        const Token& hex = m_tokens[m_pos++];
        if (hex.text.size() != 32)
            return Fail(hex, "id needs 32 hexadecimal digits");
        for (size_t i = 0; i < 16; ++i) {
            char pair[3] = {hex.text[2 * i], hex.text[2 * i + 1], 0};
            char* end = nullptr;
            const long v = std::strtol(pair, &end, 16);
            if (end != pair + 2)
                return Fail(hex, "id needs 32 hexadecimal digits");
            m_schema.identifier[i] = static_cast<uint8_t>(v);
        }
        m_schema.hasIdentifier = true;
        return true;
    }

    bool ParseOption(const Token& t, BsgNode& node)
    {
        const std::string& s = t.text;
        const size_t eq = s.find('=');
        const std::string key = s.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : s.substr(eq + 1);
        if (eq == std::string::npos) {
            if (s == "required" && node.kind == BsgKind::Attribute) {
                node.required = true;
            } else if (s == "optional") {
                if (node.kind == BsgKind::Attribute)
                    node.required = false;
                else
                    node.minOccurs = 0;
            } else if (s == "mixed" && node.kind == BsgKind::Element) {
                node.mixed = true;
            } else {
                return Fail(t, "unknown option '" + s + "'");
            }
            return true;
        }
        if (key == "type" && (node.kind == BsgKind::Attribute || node.kind == BsgKind::Element)) {
            static const std::map<std::string, uint8_t> kTypes = {
                {"bool", kBsgBool}, {"int", kBsgInt},  {"float", kBsgFloat}, {"double", kBsgDouble},
                {"text", kBsgText}, {"text5", 5},      {"text6", 6},         {"none", kBsgNone}};
            auto found = kTypes.find(value);
            if (found != kTypes.end()) {
                node.valueType = found->second;
                return true;
            }
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || v < 0 || v > 255)
                return Fail(t, "unknown value type '" + value + "'");
            node.valueType = static_cast<uint8_t>(v);
            return true;
        }
        if ((key == "min" || key == "max") && node.kind != BsgKind::Attribute) {
            int32_t number;
            if (key == "max" && (value == "unbounded" || value == "*")) {
                number = kBsgUnbounded;
            } else {
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end || v < 0 || v > INT32_MAX)
                    return Fail(t, "bad occurrence '" + value + "'");
                number = static_cast<int32_t>(v);
            }
            (key == "min" ? node.minOccurs : node.maxOccurs) = number;
            return true;
        }
        return Fail(t, "option '" + s + "' does not apply here");
    }

    // Options up to the next '{', '}', keyword or content word.
    bool ParseOptions(BsgNode& node)
    {
        while (m_pos < m_tokens.size()) {
            const Token& t = m_tokens[m_pos];
            if (t.quoted || t.text == "{" || t.text == "}" || IsKeyword(t) || IsContentWord(t))
                break;
            if (!ParseOption(t, node))
                return false;
            ++m_pos;
        }
        return true;
    }

    static bool IsContentWord(const Token& t)
    {
        return !t.quoted && (t.text == "attribute" || t.text == "sequence" || t.text == "choice" ||
                             t.text == "all" || t.text == "ref");
    }

    uint32_t NewNode(BsgKind kind)
    {
        BsgNode node;
        node.kind = kind;
        m_schema.nodes.push_back(node);
        return static_cast<uint32_t>(m_schema.nodes.size() - 1);
    }

    bool ParseName(const Token& keyword, std::u32string& name, std::string& bytes)
    {
        if (m_pos >= m_tokens.size() || m_tokens[m_pos].text == "{" || m_tokens[m_pos].text == "}")
            return Fail(keyword, keyword.text + " needs a name");
        const Token& t = m_tokens[m_pos++];
        bytes = t.text;
        if (!DecodeName(bytes, name) || name.empty())
            return Fail(t, "bad name");
        return true;
    }

    bool ParseElement(uint32_t& index, std::string& bytes)
    {
        const Token& keyword = m_tokens[m_pos++];
        index = NewNode(BsgKind::Element);
        std::u32string name;
        if (!ParseName(keyword, name, bytes))
            return false;
        BsgNode node = m_schema.nodes[index];
        node.name = name;
        if (!ParseOptions(node))
            return false;
        m_schema.nodes[index] = node;
        if (m_pos < m_tokens.size() && m_tokens[m_pos].text == "{") {
            if (!ParseContent(index, true))
                return false;
        }
        return true;
    }

    bool ParseGroup(BsgKind kind, uint32_t& index)
    {
        const Token& keyword = m_tokens[m_pos++];
        index = NewNode(kind);
        BsgNode node = m_schema.nodes[index];
        if (!ParseOptions(node))
            return false;
        m_schema.nodes[index] = node;
        if (m_pos >= m_tokens.size() || m_tokens[m_pos].text != "{")
            return Fail(keyword, keyword.text + " needs a '{' content '}'");
        return ParseContent(index, false);
    }

    // '{' content '}' of an element (attributes allowed) or a group.
    bool ParseContent(uint32_t owner, bool isElement)
    {
        const Token& open = m_tokens[m_pos++];
        while (m_pos < m_tokens.size() && m_tokens[m_pos].text != "}") {
            const Token& t = m_tokens[m_pos];
            if (t.quoted)
                return Fail(t, "expected content");
            if (t.text == "attribute") {
                if (!isElement)
                    return Fail(t, "attributes belong directly to an element");
                ++m_pos;
                const uint32_t index = NewNode(BsgKind::Attribute);
                BsgNode node = m_schema.nodes[index];
                std::string bytes;
                if (!ParseName(t, node.name, bytes) || !ParseOptions(node))
                    return false;
                m_schema.nodes[index] = node;
                m_schema.nodes[owner].attributes.push_back(index);
            } else if (t.text == "element") {
                uint32_t index;
                std::string name;
                if (!ParseElement(index, name))
                    return false;
                m_schema.nodes[owner].children.push_back(index);
            } else if (t.text == "sequence" || t.text == "choice" || t.text == "all") {
                const BsgKind kind = t.text == "sequence" ? BsgKind::Sequence
                                     : t.text == "choice" ? BsgKind::Choice
                                                          : BsgKind::All;
                uint32_t index;
                if (!ParseGroup(kind, index))
                    return false;
                m_schema.nodes[owner].children.push_back(index);
            } else if (t.text == "ref") {
                ++m_pos;
                if (m_pos >= m_tokens.size() || m_tokens[m_pos].text == "}")
                    return Fail(t, "ref needs an element name");
                m_schema.nodes[owner].children.push_back(0);
                m_refs.push_back({owner, m_schema.nodes[owner].children.size() - 1, m_tokens[m_pos]});
                ++m_pos;
            } else {
                return Fail(t, "unknown content '" + t.text + "'");
            }
        }
        if (m_pos >= m_tokens.size())
            return Fail(open, "'{' without '}'");
        ++m_pos;
        return true;
    }

private:
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    BsgSchema& m_schema;
    std::string* m_error;
    // A child slot that names a top-level element, bound at the end.
    struct Ref {
        uint32_t owner;
        size_t position;
        Token name;
    };
    std::map<std::string, uint32_t> m_globals;
    std::vector<Token> m_roots;
    std::vector<Ref> m_refs;
};

}  // namespace

bool BsgParse(const std::string& text, BsgSchema& schema, std::string* error)
{
    schema = BsgSchema();
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens, error))
        return false;
    Parser parser(std::move(tokens), schema, error);
    return parser.Run();
}
