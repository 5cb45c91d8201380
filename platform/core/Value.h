// The exchange values of the SDK, the application and the bridge: `Value`
// (null, bool, integer, double, string, date, data, array, dictionary, point,
// size, rectangle, range or a shared object), `Dict` with string keys and
// `Array`. Arrays, dictionaries and objects are held by shared_ptr, so a value
// copied into another container keeps its identity. A Value or Dict is used
// by one thread at a time and handed over by copy or move.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Geometry.h"

namespace plat {

class Object;
class Dict;
class Array;

// Text as UTF-16 code units, like the strings the Parts index into.
using Str = std::u16string;
using Bytes = std::vector<uint8_t>;

// A moment as seconds since 1970-01-01T00:00Z.
struct Date {
    double seconds = 0;
    friend bool operator==(const Date&, const Date&) = default;
    // The loop clock's wall time: virtual in tests.
    static Date now();
    // "yyyy-MM-dd HH:mm:ss +0000".
    std::string description() const;
};

class Value {
public:
    enum class Kind { Null, Bool, Int, Double, String, Date, Data, Array, Dict, Point, Size, Rect, Range, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(int64_t(v)) {}
    Value(int64_t v) : m_v(v) {}
    Value(uint32_t v) : m_v(int64_t(v)) {}
    Value(long long v) : m_v(int64_t(v)) {}
    Value(unsigned long v) : m_v(int64_t(v)) {}
    Value(double v) : m_v(v) {}
    Value(Str v) : m_v(std::move(v)) {}
    Value(const char16_t* v) : m_v(Str(v)) {}
    Value(const char* utf8);  // converted from UTF-8
    static Value fromUtf8(std::string_view utf8);
    Value(Date v) : m_v(v) {}
    Value(std::shared_ptr<Array> v);
    Value(std::shared_ptr<Dict> v);
    Value(Point v) : m_v(v) {}
    Value(Size v) : m_v(v) {}
    Value(Rect v) : m_v(v) {}
    Value(Range v) : m_v(v) {}
    Value(std::shared_ptr<Object> v);
    static Value data(Bytes bytes);

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const;

    // Typed readers; a value of another kind gives the default, except that
    // numbers convert among themselves and a string gives its leading number.
    bool toBool(bool fallback = false) const;
    int64_t toInt(int64_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    // A string as is, a number as its description, anything else empty.
    Str toStr() const;
    std::string toUtf8() const;
    Date toDate() const;
    Point toPoint() const;
    Size toSize() const;
    Rect toRect() const;
    Range toRange() const;
    const Bytes* data() const;
    std::shared_ptr<Dict> dict() const;
    std::shared_ptr<Array> array() const;
    std::shared_ptr<Object> objectPtr() const;
    template <class T>
    std::shared_ptr<T> object() const {
        return std::dynamic_pointer_cast<T>(objectPtr());
    }

    // The text a "%@" format gives.
    std::string describe() const;
    // Deep equality for containers, identity for objects.
    bool equals(const Value& other) const;
    friend bool operator==(const Value& a, const Value& b) { return a.equals(b); }

private:
    std::variant<std::monostate, bool, int64_t, double, Str, Date, std::shared_ptr<const Bytes>,
                 std::shared_ptr<Array>, std::shared_ptr<Dict>, Point, Size, Rect, Range,
                 std::shared_ptr<Object>>
        m_v;
};

// A dictionary with string keys, kept in key order.
class Dict {
public:
    Dict() = default;
    static std::shared_ptr<Dict> make() { return std::make_shared<Dict>(); }
    bool has(std::string_view key) const;
    Value get(std::string_view key) const;  // Null when absent
    void set(std::string key, Value value);
    void remove(std::string_view key);
    void clear() { m_items.clear(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    std::vector<std::string> keys() const;
    // A new dictionary holding the same values (containers shared).
    std::shared_ptr<Dict> copy() const;
    const std::map<std::string, Value, std::less<>>& items() const { return m_items; }
    bool equals(const Dict& other) const;

private:
    std::map<std::string, Value, std::less<>> m_items;
};

class Array {
public:
    Array() = default;
    Array(std::initializer_list<Value> values) : m_items(values) {}
    static std::shared_ptr<Array> make() { return std::make_shared<Array>(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    Value at(size_t index) const;  // Null past the end
    void push(Value value) { m_items.push_back(std::move(value)); }
    void insert(size_t index, Value value);
    void removeAt(size_t index);
    void clear() { m_items.clear(); }
    std::shared_ptr<Array> copy() const;
    const std::vector<Value>& items() const { return m_items; }
    bool equals(const Array& other) const;

private:
    std::vector<Value> m_items;
};

}  // namespace plat
