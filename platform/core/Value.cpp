// Values, dictionaries and arrays, and their "%@" descriptions.
#include "core/Value.h"

#include <charconv>
#include <cmath>

#include "core/Runtime.h"
#include "core/Text.h"

namespace plat {

// A null pointer gives an empty string, not a Null value, so kind() is String either way.
Value::Value(const char* utf8) : m_v(str::fromUtf8(utf8 ? utf8 : "")) {}
Value Value::fromUtf8(std::string_view utf8) { return Value(str::fromUtf8(utf8)); }
// A null pointer leaves the variant at its first alternative, so the value is Null rather than an
// Array holding nothing. Describe() and equals() dereference the container pointers unchecked and
// rely on this.
Value::Value(std::shared_ptr<Array> v) {
    if (v) m_v = std::move(v);
}
Value::Value(std::shared_ptr<Dict> v) {
    if (v) m_v = std::move(v);
}
Value::Value(std::shared_ptr<Object> v) {
    if (v) m_v = std::move(v);
}

// The bytes are moved into a shared const vector: copies of the value share them, and none can
// change them.
Value Value::data(Bytes bytes) {
    Value v;
    v.m_v = std::make_shared<const Bytes>(std::move(bytes));
    return v;
}

// Bool counts as a number here, which lets equals() match true with 1 and toStr() turn true into
// "1".
bool Value::isNumber() const {
    Kind k = kind();
    return k == Kind::Bool || k == Kind::Int || k == Kind::Double;
}

namespace {

// The leading number of a string, as text-to-number readers take it:
// leading spaces, a sign, digits; anything else ends it.
double LeadingNumber(const Str& s, bool integer) {
    std::string ascii;
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n')) ++i;
    // The bound of 128 comes before the narrowing cast; without it U+0131 would be cut to 0x31 and
    // read as the digit 1.
    for (; i < s.size() && s[i] < 128; ++i) {
        char c = static_cast<char>(s[i]);
        bool ok = (c >= '0' && c <= '9') || ((c == '-' || c == '+') && ascii.empty()) ||
                  (!integer && (c == '.' || c == 'e' || c == 'E'));
        if (!ok) break;
        ascii.push_back(c);
    }
    // std::from_chars accepts a leading minus but not a plus, so the plus has to go first.
    if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
    double result = 0;
    // On failure from_chars leaves `result` untouched, so an empty text, a lone "-" or a number
    // out of double's range comes back as 0.
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
    return result;
}

}  // namespace

bool Value::toBool(bool fallback) const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v);
    case Kind::Int: return std::get<int64_t>(m_v) != 0;
    case Kind::Double: return std::get<double>(m_v) != 0;
    case Kind::String: {
        const Str& s = std::get<Str>(m_v);
        // Only the first character counts, and no spaces are skipped before it. Other text is true
        // when its leading integer is not zero: "12" is true, "no" and "0.5" are false. A string
        // never yields the fallback.
        if (!s.empty() && (s[0] == u'Y' || s[0] == u'y' || s[0] == u'T' || s[0] == u't')) return true;
        return LeadingNumber(s, true) != 0;
    }
    default: return fallback;
    }
}

int64_t Value::toInt(int64_t fallback) const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Int: return std::get<int64_t>(m_v);
    case Kind::Double: {
        double d = std::get<double>(m_v);
        // Casting a NaN, an infinity or a double beyond int64_t is undefined behaviour. The first
        // two give the fallback; the rest saturate from 9.2e18 on, a little inside the true limit
        // of about 9.223e18.
        if (!std::isfinite(d)) return fallback;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case Kind::String: {
        double d = LeadingNumber(std::get<Str>(m_v), true);
        // Unlike a Double, a string whose number is too large gives the fallback instead of
        // saturating. One with no number gives 0, not the fallback.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : fallback;
    }
    default: return fallback;
    }
}

double Value::toDouble(double fallback) const {
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Int: return static_cast<double>(std::get<int64_t>(m_v));
    case Kind::Double: return std::get<double>(m_v);
    case Kind::String: return LeadingNumber(std::get<Str>(m_v), false);
    default: return fallback;
    }
}

Str Value::toStr() const {
    if (kind() == Kind::String) return std::get<Str>(m_v);
    if (isNumber()) return str::fromUtf8(describe());
    return Str();
}

std::string Value::toUtf8() const { return str::toUtf8(toStr()); }

Date Value::toDate() const { return kind() == Kind::Date ? std::get<Date>(m_v) : Date(); }
Point Value::toPoint() const { return kind() == Kind::Point ? std::get<Point>(m_v) : Point(); }
Size Value::toSize() const { return kind() == Kind::Size ? std::get<Size>(m_v) : Size(); }
Rect Value::toRect() const { return kind() == Kind::Rect ? std::get<Rect>(m_v) : Rect(); }
Range Value::toRange() const { return kind() == Kind::Range ? std::get<Range>(m_v) : Range(); }

// The pointer is borrowed: it stays valid only while some Value still holds these bytes.
const Bytes* Value::data() const {
    return kind() == Kind::Data ? std::get<std::shared_ptr<const Bytes>>(m_v).get() : nullptr;
}

// Hands out the shared dictionary itself, so a change made through it shows in every value that
// holds it.
std::shared_ptr<Dict> Value::dict() const {
    return kind() == Kind::Dict ? std::get<std::shared_ptr<Dict>>(m_v) : nullptr;
}

std::shared_ptr<Array> Value::array() const {
    return kind() == Kind::Array ? std::get<std::shared_ptr<Array>>(m_v) : nullptr;
}

std::shared_ptr<Object> Value::objectPtr() const {
    return kind() == Kind::Object ? std::get<std::shared_ptr<Object>>(m_v) : nullptr;
}

namespace {

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 4, ' '); }

// Declared ahead because it and the two container writers call each other.
void Describe(const Value& v, std::string& out, int depth);

// The opening brace is not indented, since the caller has already written what precedes it on the
// line. `depth` is the level of the closing brace, and entries sit one level deeper: one entry a =
// 1 at depth 0 gives "{", "    a = 1;" and "}" on three lines.
void DescribeDict(const Dict& d, std::string& out, int depth) {
    out += "{\n";
    for (const auto& [key, value] : d.items()) {
        Indent(out, depth + 1);
        out += key;
        out += " = ";
        Describe(value, out, depth + 1);
        out += ";\n";
    }
    Indent(out, depth);
    out += "}";
}

void DescribeArray(const Array& a, std::string& out, int depth) {
    out += "(\n";
    for (size_t i = 0; i < a.size(); ++i) {
        Indent(out, depth + 1);
        Describe(a.at(i), out, depth + 1);
        // Entries are separated, not terminated: the last one gets no comma, unlike a
        // dictionary's, which each end in a semicolon.
        out += i + 1 < a.size() ? ",\n" : "\n";
    }
    Indent(out, depth);
    out += ")";
}

std::string Num(double d) { return str::shortest(d); }

// "{a, b}", as points, sizes and ranges describe themselves.
void Pair(std::string& out, const std::string& a, const std::string& b) {
    out += '{';
    out += a;
    out += ", ";
    out += b;
    out += '}';
}

void Describe(const Value& v, std::string& out, int depth) {
    switch (v.kind()) {
    case Value::Kind::Null: out += "<null>"; break;
    case Value::Kind::Bool: out += v.toBool() ? "1" : "0"; break;
    case Value::Kind::Int: out += std::to_string(v.toInt()); break;
    case Value::Kind::Double: out += Num(v.toDouble()); break;
    case Value::Kind::String: out += v.toUtf8(); break;
    case Value::Kind::Date: out += v.toDate().description(); break;
    case Value::Kind::Data: {
        static const char* hex = "0123456789abcdef";
        out += "<";
        const Bytes& b = *v.data();
        for (size_t i = 0; i < b.size(); ++i) {
            // Groups of four bytes, with no space before the first: 01 02 03 04 ff gives
            // "<01020304 ff>".
            if (i && i % 4 == 0) out += " ";
            out += hex[b[i] >> 4];
            out += hex[b[i] & 15];
        }
        out += ">";
        break;
    }
    case Value::Kind::Array: DescribeArray(*v.array(), out, depth); break;
    case Value::Kind::Dict: DescribeDict(*v.dict(), out, depth); break;
    case Value::Kind::Point: {
        Point p = v.toPoint();
        Pair(out, Num(p.x), Num(p.y));
        break;
    }
    case Value::Kind::Size: {
        Size s = v.toSize();
        Pair(out, Num(s.width), Num(s.height));
        break;
    }
    case Value::Kind::Rect: {
        Rect r = v.toRect();
        out += '{';
        Pair(out, Num(r.origin.x), Num(r.origin.y));
        out += ", ";
        Pair(out, Num(r.size.width), Num(r.size.height));
        out += '}';
        break;
    }
    case Value::Kind::Range: {
        Range r = v.toRange();
        Pair(out, std::to_string(r.location), std::to_string(r.length));
        break;
    }
    case Value::Kind::Object: {
        // A 64-bit address needs at most 16 hex digits, so to_chars cannot run out of room and its
        // error code is not looked at.
        char buffer[32];
        auto address = reinterpret_cast<uintptr_t>(v.objectPtr().get());
        auto end = std::to_chars(buffer, buffer + sizeof buffer, address, 16).ptr;
        out += "<object 0x" + std::string(buffer, end) + ">";
        break;
    }
    }
}

}  // namespace

std::string Value::describe() const {
    std::string out;
    Describe(*this, out, 0);
    return out;
}

bool Value::equals(const Value& other) const {
    // Numbers compare by value before kinds are compared, so Int 1 equals Double 1.0 and Bool
    // true. Two integers stay in int64_t, because large ones that differ could become equal as
    // doubles.
    if (isNumber() && other.isNumber()) {
        if (kind() == Kind::Double || other.kind() == Kind::Double)
            return toDouble() == other.toDouble();
        return toInt() == other.toInt();
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
    // The variant's own comparison would compare the pointers of data, arrays and dictionaries, so
    // their contents are compared here. Objects fall to the default and are equal only when they
    // are the same object.
    case Kind::Data: return *data() == *other.data();
    case Kind::Array: return array()->equals(*other.array());
    case Kind::Dict: return dict()->equals(*other.dict());
    default: return m_v == other.m_v;
    }
}

bool Dict::has(std::string_view key) const { return m_items.find(key) != m_items.end(); }

// A stored Null and a missing key look the same here; has() tells them apart.
Value Dict::get(std::string_view key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? Value() : it->second;
}

// Replaces the value of an existing key. Setting Null keeps the key; only remove() or clear()
// takes it out.
void Dict::set(std::string key, Value value) { m_items[std::move(key)] = std::move(value); }

void Dict::remove(std::string_view key) {
    auto it = m_items.find(key);
    if (it != m_items.end()) m_items.erase(it);
}

std::vector<std::string> Dict::keys() const {
    std::vector<std::string> keys;
    for (const auto& item : m_items) keys.push_back(item.first);
    return keys;
}

std::shared_ptr<Dict> Dict::copy() const { return std::make_shared<Dict>(*this); }

// Keys are unique, so with equal sizes it is enough to find each key of this dictionary in the
// other.
bool Dict::equals(const Dict& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : m_items) {
        auto it = other.m_items.find(key);
        if (it == other.m_items.end() || !value.equals(it->second)) return false;
    }
    return true;
}

Value Array::at(size_t index) const { return index < m_items.size() ? m_items[index] : Value(); }

// An index past the end appends: inserting at 10 into three items puts the value at index 3.
void Array::insert(size_t index, Value value) {
    if (index > m_items.size()) index = m_items.size();
    m_items.insert(m_items.begin() + static_cast<ptrdiff_t>(index), std::move(value));
}

// An index past the end is ignored; erasing there would be undefined behaviour.
void Array::removeAt(size_t index) {
    if (index < m_items.size()) m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(index));
}

// Shallow: the new array has its own list of items, but nested containers and objects are shared
// with this one.
std::shared_ptr<Array> Array::copy() const { return std::make_shared<Array>(*this); }

// The size check must come first, as the loop indexes the other array without a bounds check.
bool Array::equals(const Array& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if (!m_items[i].equals(other.m_items[i])) return false;
    return true;
}

Date Date::now() { return Date{MainLoop::main().clock()->wallNow()}; }

}  // namespace plat
