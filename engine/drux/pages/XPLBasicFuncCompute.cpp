// The computations of the ordinary built-ins over prepared values: one loop
// over the elements per argument, masked and unmasked. Integer arithmetic
// is done on unsigned 32-bit values so that it wraps without undefined
// behaviour; conversions from real to integer saturate at the 32-bit limits
// and give 0 for NaN.
#include "drux/pages/XPLBasicFuncManager.h"
#include "drux/pages/XPLFuncArg.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The order carries meaning: Compute tests the range kFuncCodeEq to kFuncCodeLe for comparisons
// and refuses codes above kFuncCodeMax for real results, so a new code must not be inserted
// without checking both tests.
enum : int32_t {
    kFuncCodeAdd = 1,
    kFuncCodeSub,
    kFuncCodeMul,
    kFuncCodeDiv,
    kFuncCodeMod,
    kFuncCodeAbs,
    kFuncCodeCeiling,
    kFuncCodeFloor,
    kFuncCodeRound,
    kFuncCodeTruncate,
    kFuncCodeSqrt,
    kFuncCodeSin,
    kFuncCodeCos,
    kFuncCodeAtan,
    kFuncCodeExp,
    kFuncCodePow,
    kFuncCodeLn,
    kFuncCodeLog,
    kFuncCodeMin,
    kFuncCodeMax,
    kFuncCodeInt,
    kFuncCodeReal,
    kFuncCodeEq,
    kFuncCodeNe,
    kFuncCodeGt,
    kFuncCodeGe,
    kFuncCodeLt,
    kFuncCodeLe,
    kFuncCodeNot,
    kFuncCodeAnd,
    kFuncCodeOr,
    kFuncCodeXor,
    kFuncCodeRsh,
    kFuncCodeLsh,
    kFuncCodeProgn = 37,
};

// A real truncated toward zero into 32 bits, saturating; NaN gives 0.
int32_t FuncComputeToInt(double v)
{
    // NaN fails both limit tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    // The bound is one below the minimum because truncation comes first: -2147483648.5 still
    // truncates to the representable -2147483648, just as 2147483647.9 passes the upper test and
    // gives 2147483647.
    if (v <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A real truncated toward zero through a 64-bit integer, saturating.
double FuncComputeTrunc64(double v)
{
    if (std::isnan(v))
        return 0;
    // 2^63 is exact as a double, but the largest int64_t is not; converted back it rounds up, so
    // saturation yields 9223372036854775808.0.
    if (v >= 9223372036854775808.0)
        return static_cast<double>(std::numeric_limits<int64_t>::max());
    if (v <= -9223372036854775808.0)
        return static_cast<double>(std::numeric_limits<int64_t>::min());
    return static_cast<double>(static_cast<int64_t>(v));
}

// Brings an unsigned result back to signed modulo 2^32: 2147483647 + 1 is computed as 2147483648u
// and comes back as -2147483648.
int32_t FuncComputeWrap(uint32_t v)
{
    return static_cast<int32_t>(v);
}

// An argument read as integers: its own buffer, or a converted copy (a real
// argument of a built-in that decided on integers is truncated; an unset
// one reads 0).
class FuncComputeInts {
public:
    FuncComputeInts(const XPLFuncValue* value, uint32_t count)
    {
        const int32_t kind = value != nullptr ? value->Kind : kXPLFuncUnset;
        if ((kind == kXPLFuncInteger || kind == kXPLFuncIntConst) && value->Data != nullptr) {
            // Borrowed, not copied: the value's buffer must outlive this object and hold at least
            // as many elements as the loops visit.
            m_data = value->Integers();
            return;
        }
        // Zero-filled first, so a null value, a value without data or a kind not handled below
        // reads as 0 at every index.
        m_copy.assign(count, 0);
        if (kind == kXPLFuncReal && value->Data != nullptr) {
            for (uint32_t i = 0; i < count; ++i)
                m_copy[i] = FuncComputeToInt(value->Reals()[i]);
        } else if (kind == kXPLFuncBoolean && value->Data != nullptr) {
            for (uint32_t i = 0; i < count; ++i)
                m_copy[i] = value->Booleans()[i];
        }
        m_data = m_copy.data();
    }
    int32_t operator[](uint32_t i) const { return m_data[i]; }

private:
    // Points either into the value or into m_copy. A default copy of the object would keep
    // pointing into the source's vector, so pass these readers by reference.
    const int32_t* m_data = nullptr;
    std::vector<int32_t> m_copy;
};

// The real counterpart of FuncComputeInts: real data is borrowed, integers widen exactly to
// double, booleans are copied as their byte value, and whatever else arrives reads 0.0.
class FuncComputeReals {
public:
    FuncComputeReals(const XPLFuncValue* value, uint32_t count)
    {
        const int32_t kind = value != nullptr ? value->Kind : kXPLFuncUnset;
        if (kind == kXPLFuncReal && value->Data != nullptr) {
            m_data = value->Reals();
            return;
        }
        m_copy.assign(count, 0.0);
        if ((kind == kXPLFuncInteger || kind == kXPLFuncIntConst) && value->Data != nullptr) {
            for (uint32_t i = 0; i < count; ++i)
                m_copy[i] = value->Integers()[i];
        } else if (kind == kXPLFuncBoolean && value->Data != nullptr) {
            for (uint32_t i = 0; i < count; ++i)
                m_copy[i] = value->Booleans()[i];
        }
        m_data = m_copy.data();
    }
    double operator[](uint32_t i) const { return m_data[i]; }

private:
    const double* m_data = nullptr;
    std::vector<double> m_copy;
};

// Unlike the two numeric readers this one converts nothing: an argument that is not boolean, even
// a nonzero number, reads as false throughout.
class FuncComputeBools {
public:
    FuncComputeBools(const XPLFuncValue* value, uint32_t count)
    {
        if (value != nullptr && value->Kind == kXPLFuncBoolean && value->Data != nullptr) {
            m_data = value->Booleans();
            return;
        }
        m_copy.assign(count, 0);
        m_data = m_copy.data();
    }
    uint8_t operator[](uint32_t i) const { return m_data[i]; }

private:
    const uint8_t* m_data = nullptr;
    std::vector<uint8_t> m_copy;
};

// One computation's inputs. Slot 0 of Values is the result and the arguments follow it, so
// argument i sits at i + 1. The vector is held by reference and must outlive the call.
struct FuncComputeCall {
    uint32_t Count;
    const XPLFuncValue* Mask;
    const std::vector<XPLFuncValue*>& Values;

    // An empty vector would wrap around to a huge count; Compute returns before building a call
    // from one.
    size_t Arguments() const { return Values.size() - 1; }
    const XPLFuncValue* Argument(size_t i) const { return Values[i + 1]; }
};

// Integer column of the arithmetic built-ins.
int FuncComputeIntegers(int32_t code, const FuncComputeCall& call, int32_t* out)
{
    const uint32_t n = call.Count;
    const XPLFuncValue* mask = call.Mask;
    // Read before the code is looked at, so at least one argument must exist; Compute ensures it.
    // A null argument is accepted and reads as zeros.
    const FuncComputeInts a(call.Argument(0), n);
    // Elements that XPLFuncForEach does not visit keep what out held before; the same goes for the
    // other loops here.
    auto unary = [&](auto f) { XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(a[i]); }); };
    // Argument 1 is fetched without a bounds check. Each code that uses this helper must therefore
    // be in Compute's list of codes that need two arguments.
    auto binary = [&](auto f) {
        const FuncComputeInts b(call.Argument(1), n);
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(a[i], b[i]); });
    };
    // Folds every further argument into the first, one loop per argument.
    auto fold = [&](auto f) {
        // The result serves as the accumulator: arguments 1, 2, 3 under add leave 1, then 3, then
        // 6. A single argument is simply copied. Since out is written before later arguments are
        // read, it must not share a buffer with one of them.
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = a[i]; });
        for (size_t k = 1; k < call.Arguments(); ++k) {
            const FuncComputeInts b(call.Argument(k), n);
            XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(out[i], b[i]); });
        }
    };
    switch (code) {
    case kFuncCodeAdd:
        fold([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) + uint32_t(y)); });
        return 0;
    case kFuncCodeSub:
        binary([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) - uint32_t(y)); });
        return 0;
    case kFuncCodeMul:
        fold([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) * uint32_t(y)); });
        return 0;
    case kFuncCodeDiv:
        binary([](int32_t x, int32_t y) -> int32_t {
            // Integer division by zero is undefined in C++, so a zero divisor is defined here to
            // give 0.
            if (y == 0)
                return 0;
            if (y == -1)
                return FuncComputeWrap(0u - uint32_t(x));  // INT_MIN / -1 stays INT_MIN
            return x / y;
        });
        return 0;
    case kFuncCodeMod:
        binary([](int32_t x, int32_t y) -> int32_t {
            // A zero divisor leaves the dividend as the remainder. The test for -1 is needed
            // because INT_MIN % -1 is undefined, while a remainder by -1 is 0 anyway. Otherwise
            // the sign follows the dividend: -7 mod 3 is -1.
            if (y == 0)
                return x;
            if (y == -1)
                return 0;
            return x % y;
        });
        return 0;
    case kFuncCodeAbs:
        // Negated as unsigned so that INT_MIN does not overflow; it has no positive counterpart
        // and stays INT_MIN.
        unary([](int32_t x) { return x < 0 ? FuncComputeWrap(0u - uint32_t(x)) : x; });
        return 0;
    case kFuncCodeCeiling:
    case kFuncCodeFloor:
    case kFuncCodeRound:
    case kFuncCodeTruncate:
        // Integers are already whole, so all four roundings are the identity.
        unary([](int32_t x) { return x; });
        return 0;
    case kFuncCodeSqrt:
        // Computed in double, then truncated: 10 gives 3. A negative argument yields NaN, which
        // becomes 0.
        unary([](int32_t x) { return FuncComputeToInt(std::sqrt(double(x))); });
        return 0;
    case kFuncCodeSin:
        unary([](int32_t x) { return FuncComputeToInt(std::sin(double(x))); });
        return 0;
    case kFuncCodeCos:
        unary([](int32_t x) { return FuncComputeToInt(std::cos(double(x))); });
        return 0;
    case kFuncCodeAtan:
        binary([](int32_t x, int32_t y) { return FuncComputeToInt(std::atan2(double(x), double(y))); });
        return 0;
    case kFuncCodePow:
        // Negative exponents truncate and large results saturate: pow(2, -1) is 0.5 and gives 0,
        // pow(2, 40) gives 2147483647.
        binary([](int32_t x, int32_t y) { return FuncComputeToInt(std::pow(double(x), double(y))); });
        return 0;
    case kFuncCodeExp:
        unary([](int32_t x) { return FuncComputeToInt(std::exp(double(x))); });
        return 0;
    case kFuncCodeLn:
        // ln of 0 is minus infinity and saturates to INT_MIN; a negative argument gives NaN and so
        // 0.
        unary([](int32_t x) { return FuncComputeToInt(std::log(double(x))); });
        return 0;
    case kFuncCodeLog:
        // The first argument is the base: log(2, 8) is 3. Base 1 divides by zero, so log(1, 8) is
        // infinite and saturates to 2147483647.
        binary([](int32_t x, int32_t y) { return FuncComputeToInt(std::log(double(y)) / std::log(double(x))); });
        return 0;
    case kFuncCodeMin:
        fold([](int32_t x, int32_t y) { return y < x ? y : x; });
        return 0;
    case kFuncCodeMax:
        fold([](int32_t x, int32_t y) { return y > x ? y : x; });
        return 0;
    case kFuncCodeNot:
        // Logical, whereas and, or and xor below work bit by bit: not 2 is 0, but 1 and 2 is also
        // 0.
        unary([](int32_t x) { return x == 0 ? 1 : 0; });
        return 0;
    case kFuncCodeAnd:
        fold([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) & uint32_t(y)); });
        return 0;
    case kFuncCodeOr:
        fold([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) | uint32_t(y)); });
        return 0;
    case kFuncCodeXor:
        binary([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) ^ uint32_t(y)); });
        return 0;
    case kFuncCodeRsh:
        // Masking keeps the count within 0 to 31, since a shift by 32 or more is undefined: a
        // count of 33 shifts by 1 and -1 shifts by 31.
        binary([](int32_t x, int32_t y) { return x >> (uint32_t(y) & 31u); });
        return 0;
    case kFuncCodeLsh:
        binary([](int32_t x, int32_t y) { return FuncComputeWrap(uint32_t(x) << (uint32_t(y) & 31u)); });
        return 0;
    default:
        return kXPLBuiltInNoColumn;
    }
}

// Real column of the arithmetic built-ins.
int FuncComputeRealColumn(int32_t code, const FuncComputeCall& call, double* out)
{
    const uint32_t n = call.Count;
    const XPLFuncValue* mask = call.Mask;
    const FuncComputeReals a(call.Argument(0), n);
    auto unary = [&](auto f) { XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(a[i]); }); };
    auto binary = [&](auto f) {
        const FuncComputeReals b(call.Argument(1), n);
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(a[i], b[i]); });
    };
    auto fold = [&](auto f) {
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = a[i]; });
        for (size_t k = 1; k < call.Arguments(); ++k) {
            const FuncComputeReals b(call.Argument(k), n);
            XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = f(out[i], b[i]); });
        }
    };
    switch (code) {
    case kFuncCodeAdd:
        fold([](double x, double y) { return x + y; });
        return 0;
    case kFuncCodeSub:
        binary([](double x, double y) { return x - y; });
        return 0;
    case kFuncCodeMul:
        fold([](double x, double y) { return x * y; });
        return 0;
    case kFuncCodeDiv:
        // No test for zero as in the integer column: IEEE arithmetic gives an infinity, or NaN for
        // 0 / 0.
        binary([](double x, double y) { return x / y; });
        return 0;
    case kFuncCodeMod:
        // The quotient is truncated, so the sign follows the dividend: -7.5 mod 2 is -7.5 + 2 * 3
        // = -1.5. A zero divisor gives NaN here, not the dividend as with integers.
        binary([](double x, double y) { return x - y * std::trunc(x / y); });
        return 0;
    case kFuncCodeAbs:
        unary([](double x) { return std::fabs(x); });
        return 0;
    case kFuncCodeCeiling:
        unary([](double x) { return std::ceil(x); });
        return 0;
    case kFuncCodeFloor:
        unary([](double x) { return std::floor(x); });
        return 0;
    case kFuncCodeRound:
        // Halves go away from zero: 2.5 becomes 3.0 and -2.5 becomes -3.0. NaN becomes 0, and huge
        // values saturate at the 64-bit limits.
        unary([](double x) { return FuncComputeTrunc64(x >= 0 ? x + 0.5 : x - 0.5); });
        return 0;
    case kFuncCodeTruncate:
        // Passes through 32 bits, unlike round: 3e9 comes out as 2147483647.0.
        unary([](double x) { return double(FuncComputeToInt(x)); });
        return 0;
    case kFuncCodeSqrt:
        unary([](double x) { return std::sqrt(x); });
        return 0;
    case kFuncCodeSin:
        unary([](double x) { return std::sin(x); });
        return 0;
    case kFuncCodeCos:
        unary([](double x) { return std::cos(x); });
        return 0;
    case kFuncCodeAtan:
        binary([](double x, double y) { return std::atan2(x, y); });
        return 0;
    case kFuncCodePow:
        binary([](double x, double y) { return std::pow(x, y); });
        return 0;
    case kFuncCodeExp:
        unary([](double x) { return std::exp(x); });
        return 0;
    case kFuncCodeLn:
        unary([](double x) { return std::log(x); });
        return 0;
    case kFuncCodeLog:
        binary([](double x, double y) { return std::log(y) / std::log(x); });
        return 0;
    case kFuncCodeMin:
        // Comparisons with NaN are false, so a NaN in a later argument is skipped while one in the
        // first argument stays to the end; max behaves the same way.
        fold([](double x, double y) { return y < x ? y : x; });
        return 0;
    case kFuncCodeMax:
        fold([](double x, double y) { return y > x ? y : x; });
        return 0;
    default:
        return kXPLBuiltInNoColumn;
    }
}

// Boolean column of not, and, or and xor.
int FuncComputeBooleanColumn(int32_t code, const FuncComputeCall& call, uint8_t* out)
{
    const uint32_t n = call.Count;
    const XPLFuncValue* mask = call.Mask;
    const FuncComputeBools a(call.Argument(0), n);
    switch (code) {
    case kFuncCodeNot:
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = a[i] != 0 ? 0 : 1; });
        return 0;
    case kFuncCodeAnd:
    case kFuncCodeOr:
        // Normalises the first argument to 0 or 1, so a lone argument with another nonzero byte
        // still gives 1.
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = a[i] != 0 ? 1 : 0; });
        for (size_t k = 1; k < call.Arguments(); ++k) {
            const FuncComputeBools b(call.Argument(k), n);
            if (code == kFuncCodeAnd)
                XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = (out[i] != 0 && b[i] != 0) ? 1 : 0; });
            else
                XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = (out[i] != 0 || b[i] != 0) ? 1 : 0; });
        }
        return 0;
    case kFuncCodeXor: {
        const FuncComputeBools b(call.Argument(1), n);
        // Compared as truth values, not bytes: 1 and 2 are both true and give 0.
        XPLFuncForEach(n, mask, [&](uint32_t i) { out[i] = ((a[i] != 0) != (b[i] != 0)) ? 1 : 0; });
        return 0;
    }
    default:
        return kXPLBuiltInNoColumn;
    }
}

// eq, ne, gt, ge, lt and le by the kind of the first argument.
int FuncComputeCompare(int32_t code, const FuncComputeCall& call, uint8_t* out)
{
    const uint32_t n = call.Count;
    // Both sides are read in the first argument's kind, so order matters: eq(2, 2.7) truncates 2.7
    // and gives 1, while eq(2.7, 2) compares 2.7 with 2.0 and gives 0. With a boolean first, a
    // numeric second argument reads as false.
    auto compare = [&](const auto& a, const auto& b) {
        auto each = [&](auto test) { XPLFuncForEach(n, call.Mask, [&](uint32_t i) { out[i] = test(a[i], b[i]) ? 1 : 0; }); };
        switch (code) {
        case kFuncCodeEq:
            each([](auto x, auto y) { return x == y; });
            break;
        case kFuncCodeNe:
            each([](auto x, auto y) { return !(x == y); });
            break;
        case kFuncCodeGt:
            each([](auto x, auto y) { return x > y; });
            break;
        case kFuncCodeGe:
            each([](auto x, auto y) { return x >= y; });
            break;
        case kFuncCodeLt:
            each([](auto x, auto y) { return x < y; });
            break;
        // Stands for le; Compute lets only eq to le through.
        default:
            each([](auto x, auto y) { return x <= y; });
            break;
        }
    };
    const XPLFuncValue* first = call.Argument(0);
    switch (first != nullptr ? first->Kind : kXPLFuncUnset) {
    case kXPLFuncBoolean:
        // The temporaries live until the full expression ends, hence through the loops inside
        // compare.
        compare(FuncComputeBools(first, n), FuncComputeBools(call.Argument(1), n));
        return 0;
    case kXPLFuncInteger:
    case kXPLFuncIntConst:
        compare(FuncComputeInts(first, n), FuncComputeInts(call.Argument(1), n));
        return 0;
    case kXPLFuncReal:
        compare(FuncComputeReals(first, n), FuncComputeReals(call.Argument(1), n));
        return 0;
    default:
        XPLFuncForEach(n, call.Mask, [&](uint32_t i) { out[i] = 0; });
        return 0;
    }
}

}  // namespace

// Picks the loop for a built-in and writes into values[0], whose kind and buffer must have been
// prepared beforehand, progn excepted. Special cases come first (progn, then int and real, then
// comparisons); the rest go by the result's kind. Answers 0 or a result code.
int CXPLBasicFuncManager::Compute(int32_t code, const XPLFuncContext& context, const std::vector<XPLFuncValue*>& values)
{
    XPLFuncValue* result = values.empty() ? nullptr : values[0];
    if (result == nullptr || context.List == nullptr)
        return 0;
    const FuncComputeCall call{context.List->GetElementCount(), context.Mask, values};
    // The value of progn is its last argument; earlier ones are not looked at here. Failure 1 of
    // either step is mapped to a code of its own so that the caller can tell them apart; other
    // codes pass unchanged.
    if (code == kFuncCodeProgn) {
        XPLFuncValue* last = values.back();
        if (const int rc = context.List->Materialize(context, last, kXPLFuncUnset); rc != 0)
            return rc == 1 ? kXPLBuiltInPrognMake : rc;
        const int rc = context.List->Assign(context, result, last);
        return rc == 1 ? kXPLBuiltInPrognAssign : rc;
    }
    if (call.Arguments() == 0)
        return 0;
    // The conversion itself happens in the readers: int of 2.9 reads 2, real of 3 reads 3.0. The
    // result's kind is not tested, so its buffer must already be of the matching type.
    if (code == kFuncCodeInt || code == kFuncCodeReal) {
        const XPLFuncValue* argument = call.Argument(0);
        if (argument != nullptr && argument->Kind == kXPLFuncBoolean)
            return code == kFuncCodeInt ? kXPLBuiltInIntOfBoolean : kXPLBuiltInRealOfBoolean;
        if (result->Data == nullptr)
            return kXPLBuiltInNoColumn;
        if (code == kFuncCodeInt) {
            const FuncComputeInts a(argument, call.Count);
            int32_t* out = result->Integers();
            XPLFuncForEach(call.Count, call.Mask, [&](uint32_t i) { out[i] = a[i]; });
        } else {
            const FuncComputeReals a(argument, call.Count);
            double* out = result->Reals();
            XPLFuncForEach(call.Count, call.Mask, [&](uint32_t i) { out[i] = a[i]; });
        }
        return 0;
    }
    // Comparisons write booleans whatever their arguments are, so they cannot follow the result's
    // kind as the arithmetic below does. Arguments past the second are ignored.
    if (code >= kFuncCodeEq && code <= kFuncCodeLe) {
        if (result->Kind != kXPLFuncBoolean || result->Data == nullptr || call.Arguments() < 2)
            return kXPLBuiltInNoColumn;
        return FuncComputeCompare(code, call, result->Booleans());
    }
    // The rest follow the kind the result was made in.
    switch (result->Kind) {
    case kXPLFuncUnset:
        return 0;
    case kXPLFuncInteger:
    case kXPLFuncIntConst:
        if (result->Data == nullptr)
            return kXPLBuiltInNoColumn;
        // These are the codes that FuncComputeIntegers runs through its two-argument helper; keep
        // the lists in step, or a missing argument is read past the end of the vector.
        if ((code == kFuncCodeSub || code == kFuncCodeDiv || code == kFuncCodeMod || code == kFuncCodeAtan ||
             code == kFuncCodePow || code == kFuncCodeLog || code == kFuncCodeXor || code == kFuncCodeRsh ||
             code == kFuncCodeLsh) &&
            call.Arguments() < 2)
            return kXPLBuiltInNoColumn;
        return FuncComputeIntegers(code, call, result->Integers());
    case kXPLFuncReal:
        // Codes above max, such as not, and, or and the shifts, have no real form, which is why
        // the argument check below is shorter than the integer one.
        if (result->Data == nullptr || code > kFuncCodeMax)
            return kXPLBuiltInNoColumn;
        if ((code == kFuncCodeSub || code == kFuncCodeDiv || code == kFuncCodeMod || code == kFuncCodeAtan ||
             code == kFuncCodePow || code == kFuncCodeLog) &&
            call.Arguments() < 2)
            return kXPLBuiltInNoColumn;
        return FuncComputeRealColumn(code, call, result->Reals());
    case kXPLFuncBoolean:
        // Only xor needs a second argument; and and or accept one, and arithmetic codes are
        // refused by the column's default case.
        if (result->Data == nullptr || (code == kFuncCodeXor && call.Arguments() < 2))
            return kXPLBuiltInNoColumn;
        return FuncComputeBooleanColumn(code, call, result->Booleans());
    default:
        return kXPLBuiltInNoColumn;
    }
}
