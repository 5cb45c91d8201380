// Turns the platform's values (plat::Value) into plain C++ values.
//
// `ToManaged` picks a plain value by the value's kind and the requested
// type, and gives back the value itself for what it does not convert. The
// typed readers give their default for a missing (null) value and convert
// anything else with the general conversion: numbers among themselves
// (integers in range, a floating number rounded half to even), booleans as
// 1 and 0 and from "true" or "false" in any case, numbers from their text;
// a value that does not convert throws InvalidCastError.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Value.h"

namespace app::shell {

class InvalidCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The types a value can be asked for. The numeric codes 3 to 14 are the
// number types a platform number converts to.
enum class RequestedType : int {
    Object = 1,
    Boolean = 3,
    Char = 4,
    Int8 = 5,
    UInt8 = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
    // The geometric values a stored value converts to.
    Point = 100,
    Size = 101,
    Rect = 102,
    Range = 103,
};

// A plain value, or the platform value itself when it was not converted.
using ManagedValue = std::variant<plat::Value, std::string, plat::Date, bool, char16_t, int8_t, uint8_t, int16_t,
                                  uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double, plat::Point,
                                  plat::Size, plat::Rect, plat::Range>;

class NativeValueConverter {
public:
    // In order: a string gives its text (UTF-8); a date its moment; a data
    // value its bytes' Base64 text; a number (or boolean) the number as the
    // requested number type (codes 3 to 14), else itself; a point, size,
    // rectangle or range that same value when it is the requested one,
    // else itself. Anything else is given back unchanged.
    static ManagedValue ToManaged(const plat::Value& value, RequestedType requested);

    static std::string ToText(const plat::Value& value);  // "" for none
    // The earliest moment the date type holds (0001-01-01T00:00Z) for none.
    static plat::Date ToDateTime(const plat::Value& value);
    // The shared logic's decimals are floating numbers; 0 for none.
    static double ToDecimal(const plat::Value& value);
    static bool ToBool(const plat::Value& value);  // false for none
    static uint16_t ToUInt16(const plat::Value& value);
    static int32_t ToInt(const plat::Value& value);
    // The platform object a value holds; none for none.
    static std::shared_ptr<plat::Object> ToObject(const plat::Value& value);
    static double ToDouble(const plat::Value& value);

    // The earliest moment ToDateTime answers for none.
    static constexpr double kEarliestSeconds = -62135596800.0;
};

}  // namespace app::shell
