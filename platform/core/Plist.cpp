// XML property lists: a bounded reader over libxml2 (no network, no entity
// expansion) and a writer.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <mutex>

#include "core/Files.h"
#include "core/Text.h"

namespace plat::plist {

namespace {

// Converts between XML property lists and Value trees. Reading checks the size, lets libxml2 build
// a tree, then walks it recursively from the single element inside the plist root; a value that is
// malformed or over a limit makes the whole read fail, so callers get a complete tree or nothing.
// Writing recurses over the Value and appends to one string, with depth setting the indentation.
// The file functions wrap these two.
constexpr size_t kMaxInput = 64u << 20;
constexpr int kPlistMaxDepth = 64;
constexpr size_t kMaxItems = 1u << 20;

struct Reader {
    // Shared by the whole recursion, so the limit covers the document and not each container. Keys
    // are not counted, only values.
    size_t items = 0;

    static bool IsElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }
    static bool Is(const xmlNode* n, const char* name) {
        return IsElement(n) && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
    }

    // The text of an element's direct children; entity references refuse.
    static std::optional<std::string> Text(const xmlNode* n) {
        // Text and CDATA pieces are joined across comments, so "a", a comment and "b" give "ab".
        // An element with no children gives an empty string, while a nested element gives nullopt.
        std::string out;
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                if (c->content) out += reinterpret_cast<const char*>(c->content);
            } else if (c->type == XML_COMMENT_NODE) {
                continue;
            } else {
                return std::nullopt;
            }
        }
        return out;
    }

    // Skips the whitespace and comments between elements, starting with n itself, so callers pass
    // n->next to move on.
    static const xmlNode* NextElement(const xmlNode* n) {
        while (n && n->type != XML_ELEMENT_NODE) {
            if (n->type == XML_ENTITY_REF_NODE) return nullptr;
            n = n->next;
        }
        return n;
    }

    std::optional<Value> Read(const xmlNode* n, int depth) {
        // The top value has depth 0, so depth 64 is still read and 65 refused. This bounds the
        // recursion, and with it the stack.
        if (depth > kPlistMaxDepth || ++items > kMaxItems) return std::nullopt;
        if (Is(n, "dict")) {
            auto dict = Dict::make();
            const xmlNode* c = NextElement(n->children);
            while (c) {
                // Children must alternate key and value. A key with nothing after it fails below,
                // and two keys in a row fail because Read() knows no value element named "key".
                if (!Is(c, "key")) return std::nullopt;
                auto key = Text(c);
                const xmlNode* v = NextElement(c->next);
                if (!key || !v) return std::nullopt;
                auto value = Read(v, depth + 1);
                if (!value) return std::nullopt;
                dict->set(*key, std::move(*value));
                c = NextElement(v->next);
            }
            return Value(dict);
        }
        if (Is(n, "array")) {
            auto array = Array::make();
            for (const xmlNode* c = NextElement(n->children); c; c = NextElement(c->next)) {
                auto value = Read(c, depth + 1);
                if (!value) return std::nullopt;
                array->push(std::move(*value));
            }
            return Value(array);
        }
        if (Is(n, "true")) return Value(true);
        if (Is(n, "false")) return Value(false);
        auto text = Text(n);
        if (!text) return std::nullopt;
        // Returned before the trimming below, so a string keeps its leading and trailing
        // whitespace.
        if (Is(n, "string")) return Value::fromUtf8(*text);
        std::string t = *text;
        while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
        // The end is already trimmed, so "\n 42 " is "42 " no longer but "\n 42" here, and becomes
        // "42". Text of whitespace alone becomes empty.
        size_t b = t.find_first_not_of(" \n\t\r");
        t = b == std::string::npos ? std::string() : t.substr(b);
        if (Is(n, "integer")) {
            int64_t v = 0;
            const char* s = t.data();
            // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over.
            if (!t.empty() && t[0] == '+') ++s;
            auto r = std::from_chars(s, t.data() + t.size(), v);
            // The whole text must be used: "12abc" stops at the "a" and is refused. A number
            // beyond 64 bits sets ec and is refused rather than clamped.
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
            return Value(v);
        }
        if (Is(n, "real")) {
            double v = 0;
            auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
            return Value(v);
        }
        if (Is(n, "date")) {
            auto date = DateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'", true).parse(t);
            if (!date) return std::nullopt;
            return Value(*date);
        }
        if (Is(n, "data")) {
            auto bytes = codec::base64Decode(t);
            if (!bytes) return std::nullopt;
            return Value::data(Bytes(bytes->begin(), bytes->end()));
        }
        // An element name not handled above fails the whole read instead of being skipped.
        return std::nullopt;
    }
};

// For element content only, which is why quotes are left alone. Going byte by byte does not
// disturb UTF-8, whose multi-byte sequences contain no ASCII bytes.
void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
}

// Each call writes whole lines at its own depth. For a dict at depth 0, keys and their values both
// get one tab, and the closing tag none.
void Write(std::string& out, const Value& v, int depth) {
    std::string indent(static_cast<size_t>(depth), '\t');
    switch (v.kind()) {
    case Value::Kind::Dict:
        out += indent + "<dict>\n";
        for (const auto& [key, value] : v.dict()->items()) {
            // Tested before the key is written, since a key without a value would make read()
            // refuse the result.
            if (value.isNull() || value.kind() == Value::Kind::Object) continue;
            out += indent + "\t<key>";
            Escape(out, key);
            out += "</key>\n";
            Write(out, value, depth + 1);
        }
        out += indent + "</dict>\n";
        break;
    case Value::Kind::Array:
        out += indent + "<array>\n";
        for (const auto& value : v.array()->items())
            if (!value.isNull() && value.kind() != Value::Kind::Object) Write(out, value, depth + 1);
        out += indent + "</array>\n";
        break;
    case Value::Kind::Bool: out += indent + (v.toBool() ? "<true/>\n" : "<false/>\n"); break;
    case Value::Kind::Int: out += indent + "<integer>" + std::to_string(v.toInt()) + "</integer>\n"; break;
    case Value::Kind::Double: out += indent + "<real>" + str::shortest(v.toDouble()) + "</real>\n"; break;
    case Value::Kind::Date:
        // The same pattern as in Read(), so the two must change together. It has no fraction, so
        // parts of a second are not written.
        out += indent + "<date>" + DateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'", true).format(v.toDate()) + "</date>\n";
        break;
    case Value::Kind::Data: {
        const Bytes& b = *v.data();
        out += indent + "<data>" +
               codec::base64Encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())) +
               "</data>\n";
        break;
    }
    default:  // strings, and geometry as its description
        out += indent + "<string>";
        // Geometry therefore comes back from read() as a plain string, not as its original kind.
        Escape(out, v.kind() == Value::Kind::String ? v.toUtf8() : v.describe());
        out += "</string>\n";
        break;
    }
}

}  // namespace

std::optional<Value> read(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxInput) return std::nullopt;
    static std::once_flag once;
    // Guards against several threads making their first read at once.
    std::call_once(once, [] { xmlInitParser(); });
    // The cast to int cannot overflow, as the size was limited above to 64 MiB, or 67,108,864
    // bytes.
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "plist.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    std::optional<Value> result;
    const xmlNode* root = xmlDocGetRootElement(doc);
    // Documents that declare entities are refused rather than expanded.
    bool declaresEntities = doc->intSubset && doc->intSubset->entities;
    if (!declaresEntities && root && Reader::Is(root, "plist")) {
        const xmlNode* top = Reader::NextElement(root->children);
        // Exactly one value is allowed: an empty plist has no top, and a second element beside it
        // is refused.
        if (top && !Reader::NextElement(top->next)) {
            Reader reader;
            result = reader.Read(top, 0);
        }
    }
    // Reached on refusal as well as success, so the tree is freed either way. Read() copies text
    // into its own strings, so the result does not point into the tree.
    xmlFreeDoc(doc);
    return result;
}

std::optional<Value> readFile(const std::string& path) {
    auto bytes = fs::readFile(path, kMaxInput);
    if (!bytes) return std::nullopt;
    return read(*bytes);
}

std::string write(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    // The top value starts at depth 0, level with the plist tag.
    Write(out, root, 0);
    out += "</plist>\n";
    return out;
}

bool writeFile(const std::string& path, const Value& root) { return fs::writeAtomic(path, write(root)); }

}  // namespace plat::plist
