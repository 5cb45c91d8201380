// Platform values to plain values.
#include "shell/NativeValueConverter.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "core/Files.h"
#include "core/Text.h"

namespace app::shell {

namespace {

// A whole number as T when it fits.
template <class T>
std::optional<T> Fitting(int64_t n) {
    if constexpr (std::is_same_v<T, uint64_t>) {
        if (n < 0) return std::nullopt;
        return static_cast<uint64_t>(n);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(n);
    } else {
        if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            n > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(n);
    }
}

// A floating number as T: rounded half to even for a whole-number type, and
// only when it fits.
template <class T>
std::optional<T> FittingDouble(double d) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(d);
    } else {
        if (!std::isfinite(d)) return std::nullopt;
        double r = std::nearbyint(d);
        // The bounds as doubles: min is exact, max + 1 is a power of two.
        double low = static_cast<double>(std::numeric_limits<T>::min());
        double highExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (r < low || r >= highExclusive) return std::nullopt;
        return static_cast<T>(r);
    }
}

// A number, boolean (1 or 0) or, with `fromText`, a number's text as T.
template <class T>
std::optional<T> NumberAs(const plat::Value& value, bool fromText) {
    switch (value.kind()) {
    case plat::Value::Kind::Bool:
        return static_cast<T>(value.toBool() ? 1 : 0);
    case plat::Value::Kind::Int:
        return Fitting<T>(value.toInt());
    case plat::Value::Kind::Double:
        return FittingDouble<T>(value.toDouble());
    case plat::Value::Kind::String: {
        if (!fromText) return std::nullopt;
        std::string text = value.toUtf8();
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (first != last && *first == '+') ++first;
        T result{};
        auto [end, error] = std::from_chars(first, last, result);
        if (error != std::errc() || end != last || first == last) return std::nullopt;
        return result;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> BoolOf(const plat::Value& value) {
    switch (value.kind()) {
    case plat::Value::Kind::Bool:
        return value.toBool();
    case plat::Value::Kind::Int:
        return value.toInt() != 0;
    case plat::Value::Kind::Double:
        return value.toDouble() != 0;
    case plat::Value::Kind::String: {
        std::string text = value.toUtf8();
        auto same = [&](std::string_view word) {
            if (text.size() != word.size()) return false;
            for (size_t i = 0; i < word.size(); ++i) {
                char c = text[i];
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                if (c != word[i]) return false;
            }
            return true;
        };
        if (same("true")) return true;
        if (same("false")) return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

[[noreturn]] void Refuse(const plat::Value& value, const char* type) {
    throw InvalidCastError("a value of this kind does not convert to " + std::string(type) + ": " +
                           value.describe().substr(0, 64));
}

template <class T>
T Required(const plat::Value& value, const char* type) {
    if (value.isNull()) return T{};
    auto result = NumberAs<T>(value, true);
    if (!result) Refuse(value, type);
    return *result;
}

// The number as the requested number type, or the value itself.
template <class T>
ManagedValue NumberOrSelf(const plat::Value& value) {
    auto result = NumberAs<T>(value, false);
    if (!result) return value;
    return *result;
}

ManagedValue ConvertNumber(const plat::Value& value, RequestedType requested) {
    switch (requested) {
    case RequestedType::Boolean:
        return *BoolOf(value);
    case RequestedType::Char: {
        if (value.kind() == plat::Value::Kind::Double) return value;
        auto code = NumberAs<uint16_t>(value, false);
        if (!code) return value;
        return static_cast<char16_t>(*code);
    }
    case RequestedType::Int8: return NumberOrSelf<int8_t>(value);
    case RequestedType::UInt8: return NumberOrSelf<uint8_t>(value);
    case RequestedType::Int16: return NumberOrSelf<int16_t>(value);
    case RequestedType::UInt16: return NumberOrSelf<uint16_t>(value);
    case RequestedType::Int32: return NumberOrSelf<int32_t>(value);
    case RequestedType::UInt32: return NumberOrSelf<uint32_t>(value);
    case RequestedType::Int64: return NumberOrSelf<int64_t>(value);
    case RequestedType::UInt64: return NumberOrSelf<uint64_t>(value);
    case RequestedType::Single: return NumberOrSelf<float>(value);
    case RequestedType::Double: return NumberOrSelf<double>(value);
    default:
        return value;
    }
}

}  // namespace

ManagedValue NativeValueConverter::ToManaged(const plat::Value& value, RequestedType requested) {
    using Kind = plat::Value::Kind;
    switch (value.kind()) {
    case Kind::String:
        return value.toUtf8();
    case Kind::Date:
        return value.toDate();
    case Kind::Data:
        return plat::codec::base64Encode(std::string_view(reinterpret_cast<const char*>(value.data()->data()),
                                                          value.data()->size()));
    case Kind::Bool:
    case Kind::Int:
    case Kind::Double:
        return ConvertNumber(value, requested);
    case Kind::Point:
        if (requested == RequestedType::Point) return value.toPoint();
        return value;
    case Kind::Size:
        if (requested == RequestedType::Size) return value.toSize();
        return value;
    case Kind::Rect:
        if (requested == RequestedType::Rect) return value.toRect();
        return value;
    case Kind::Range:
        if (requested == RequestedType::Range) return value.toRange();
        return value;
    default:
        return value;
    }
}

std::string NativeValueConverter::ToText(const plat::Value& value) {
    switch (value.kind()) {
    case plat::Value::Kind::Null:
        return std::string();
    case plat::Value::Kind::String:
    case plat::Value::Kind::Int:
    case plat::Value::Kind::Double:
        return value.toUtf8();
    case plat::Value::Kind::Bool:
        return value.toBool() ? "True" : "False";
    case plat::Value::Kind::Date:
        return value.toDate().description();
    default:
        Refuse(value, "text");
    }
}

plat::Date NativeValueConverter::ToDateTime(const plat::Value& value) {
    if (value.isNull()) return plat::Date{kEarliestSeconds};
    if (value.kind() != plat::Value::Kind::Date) Refuse(value, "a date");
    return value.toDate();
}

double NativeValueConverter::ToDecimal(const plat::Value& value) { return Required<double>(value, "a decimal"); }

bool NativeValueConverter::ToBool(const plat::Value& value) {
    if (value.isNull()) return false;
    auto result = BoolOf(value);
    if (!result) Refuse(value, "a boolean");
    return *result;
}

uint16_t NativeValueConverter::ToUInt16(const plat::Value& value) {
    return Required<uint16_t>(value, "a 16-bit unsigned integer");
}

int32_t NativeValueConverter::ToInt(const plat::Value& value) { return Required<int32_t>(value, "a 32-bit integer"); }

std::shared_ptr<plat::Object> NativeValueConverter::ToObject(const plat::Value& value) {
    if (value.isNull()) return nullptr;
    if (value.kind() != plat::Value::Kind::Object) Refuse(value, "an object");
    return value.objectPtr();
}

double NativeValueConverter::ToDouble(const plat::Value& value) { return Required<double>(value, "a number"); }

}  // namespace app::shell
