// Platform values to plain values: the typed readers' defaults for a
// missing value, their conversions and refusals, and ToManaged's choice by
// kind and requested type, giving back what it does not convert.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "core/Runtime.h"
#include "core/Value.h"
#include "shell/NativeValueConverter.h"

namespace {

using app::shell::InvalidCastError;
using app::shell::ManagedValue;
using app::shell::NativeValueConverter;
using app::shell::RequestedType;

// An empty subclass is enough here: the object test compares pointers, so it needs an instance of
// its own and no behaviour.
class Thing : public plat::Object {};

// A default-constructed plat::Value stands for the missing value. Readers answer it with a default
// instead of throwing, unlike a present value of the wrong kind.
TEST(NativeValueConverterTest, AMissingValueGivesEachReadersDefault) {
    const plat::Value none;
    EXPECT_EQ(NativeValueConverter::ToText(none), "");
    EXPECT_EQ(NativeValueConverter::ToDateTime(none).seconds, NativeValueConverter::kEarliestSeconds);
    // Pins the constant itself: the default date prints as the first day of year 1, so it can't be
    // mistaken for a date of zero seconds.
    EXPECT_EQ(plat::Date{NativeValueConverter::kEarliestSeconds}.description(), "0001-01-01 00:00:00 +0000");
    EXPECT_EQ(NativeValueConverter::ToDecimal(none), 0.0);
    EXPECT_FALSE(NativeValueConverter::ToBool(none));
    EXPECT_EQ(NativeValueConverter::ToUInt16(none), 0);
    EXPECT_EQ(NativeValueConverter::ToInt(none), 0);
    EXPECT_EQ(NativeValueConverter::ToObject(none), nullptr);
    EXPECT_EQ(NativeValueConverter::ToDouble(none), 0.0);
}

TEST(NativeValueConverterTest, ReadersConvertNumbersTextsAndBooleans) {
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value(int64_t(42))), 42);
    // Together 2.5 and 3.5 single out the rounding rule: truncation would give 2 and 3, rounding
    // halves away from zero 3 and 4; only half to even gives 2 and 4.
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value(2.5)), 2);  // half to even
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value(3.5)), 4);
    // Rounds to the nearest whole number; truncation would give -7.
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value(-7.6)), -8);
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value("-12")), -12);
    EXPECT_EQ(NativeValueConverter::ToInt(plat::Value(true)), 1);
    EXPECT_EQ(NativeValueConverter::ToUInt16(plat::Value(int64_t(65535))), 65535);
    EXPECT_EQ(NativeValueConverter::ToDouble(plat::Value("0.25")), 0.25);
    EXPECT_EQ(NativeValueConverter::ToDecimal(plat::Value(int64_t(3))), 3.0);
    EXPECT_TRUE(NativeValueConverter::ToBool(plat::Value("TRUE")));
    EXPECT_FALSE(NativeValueConverter::ToBool(plat::Value(int64_t(0))));
    EXPECT_EQ(NativeValueConverter::ToText(plat::Value(int64_t(7))), "7");
    EXPECT_EQ(NativeValueConverter::ToText(plat::Value("text")), "text");
    EXPECT_EQ(NativeValueConverter::ToDateTime(plat::Value(plat::Date{86400})).seconds, 86400);
    auto thing = std::make_shared<Thing>();
    EXPECT_EQ(NativeValueConverter::ToObject(plat::Value(std::shared_ptr<plat::Object>(thing))), thing);
}

// A present value that doesn't fit the reader throws, so a caller can tell it from a missing one,
// which gives the default.
TEST(NativeValueConverterTest, ValuesThatDoNotConvertAreInvalidCasts) {
    const plat::Value dict(plat::Dict::make());
    EXPECT_THROW(NativeValueConverter::ToInt(plat::Value("twelve")), InvalidCastError);
    // Text must spell a whole number: "1.5" is refused, although the number 2.5 is accepted and
    // rounded.
    EXPECT_THROW(NativeValueConverter::ToInt(plat::Value("1.5")), InvalidCastError);
    // The cast comes before the shift, so 2^40 is computed in 64 bits and reaches the reader as a
    // valid number beyond the 32-bit range.
    EXPECT_THROW(NativeValueConverter::ToInt(plat::Value(int64_t(1) << 40)), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToUInt16(plat::Value(int64_t(-1))), InvalidCastError);
    // Rounds to 65536, one past the largest 16-bit value; truncating to 65535 would wrongly let it
    // through.
    EXPECT_THROW(NativeValueConverter::ToUInt16(plat::Value(65535.6)), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToDouble(dict), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToBool(plat::Value("yes")), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToText(dict), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToDateTime(plat::Value(int64_t(5))), InvalidCastError);
    EXPECT_THROW(NativeValueConverter::ToObject(plat::Value("text")), InvalidCastError);
    // NaN compares false with both bounds, so a check that only looks for values below or above
    // the range would miss it.
    EXPECT_THROW(NativeValueConverter::ToInt(plat::Value(std::nan(""))), InvalidCastError);
}

TEST(NativeValueConverterTest, ToManagedPicksByKindAndGivesBackWhatItCannotConvert) {
    // True only if the result still holds the platform value and equals the input. The alternative
    // is tested first because std::get throws on a different one.
    auto self = [](const ManagedValue& m, const plat::Value& v) {
        return std::holds_alternative<plat::Value>(m) && std::get<plat::Value>(m) == v;
    };
    // 300 is above the 8-bit maximum of 255 but fits 16 bits, so one input covers both the refused
    // and the converted integer types.
    const plat::Value number(int64_t(300));
    // A number with a requested string type stays the number.
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(number, RequestedType::String), number));
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(number, RequestedType::Decimal), number));
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(number, RequestedType::UInt8), number));  // does not fit
    // std::get by type throws if the variant holds another alternative, so these lines check the
    // result's type as well as its value.
    EXPECT_EQ(std::get<int16_t>(NativeValueConverter::ToManaged(number, RequestedType::Int16)), 300);
    EXPECT_EQ(std::get<uint64_t>(NativeValueConverter::ToManaged(number, RequestedType::UInt64)), 300u);
    EXPECT_EQ(std::get<double>(NativeValueConverter::ToManaged(number, RequestedType::Double)), 300.0);
    EXPECT_EQ(std::get<float>(NativeValueConverter::ToManaged(plat::Value(0.5), RequestedType::Single)), 0.5f);
    EXPECT_EQ(std::get<bool>(NativeValueConverter::ToManaged(number, RequestedType::Boolean)), true);
    EXPECT_EQ(std::get<char16_t>(NativeValueConverter::ToManaged(plat::Value(int64_t(65)), RequestedType::Char)), u'A');

    // For text the requested type doesn't matter: asking for Int32 neither parses nor throws, and
    // the non-ASCII letter survives.
    EXPECT_EQ(std::get<std::string>(NativeValueConverter::ToManaged(plat::Value("héllo"), RequestedType::Int32)),
              "héllo");
    EXPECT_EQ(std::get<plat::Date>(NativeValueConverter::ToManaged(plat::Value(plat::Date{9}), RequestedType::Object)),
              plat::Date{9});
    // Data becomes Base64 text: the bytes 0x68 0x69 split into the six-bit groups 26, 6 and 36,
    // giving "aGk" and one "=" of padding.
    EXPECT_EQ(std::get<std::string>(NativeValueConverter::ToManaged(plat::Value::data({'h', 'i'}), RequestedType::String)),
              "aGk=");

    const plat::Value size(plat::Size{3, 4});
    EXPECT_EQ(std::get<plat::Size>(NativeValueConverter::ToManaged(size, RequestedType::Size)).height, 4);
    // A structure converts only when its own type is requested; a size isn't reinterpreted as a
    // point, though both hold two numbers.
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(size, RequestedType::Point), size));
    const plat::Value range(plat::Range{2, 5});
    EXPECT_EQ(std::get<plat::Range>(NativeValueConverter::ToManaged(range, RequestedType::Range)).length, 5);

    const plat::Value dict(plat::Dict::make());
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(dict, RequestedType::String), dict));
    // A missing value comes back as it is, not as the 0 that ToInt gives.
    EXPECT_TRUE(self(NativeValueConverter::ToManaged(plat::Value(), RequestedType::Int32), plat::Value()));
}

}  // namespace
