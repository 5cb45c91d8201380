// Evaluation of compiled calculator programs.
#include "pdf/content/PDFPostScriptFunction.h"

#include <climits>
#include <cmath>
#include <numbers>

namespace {

// The type tag of a stack entry. Operators test it to choose the integer, real or boolean form and
// to leave operands of the wrong type in place.
enum : int32_t {
    kEntryBoolean = 0,
    kEntryInteger = 1,
    kEntryReal = 2,
};

// The order must match kOperators, because the compiler stores a name's position there as the
// operator number: "add" is at position 1, which is kOpAdd.
enum : int32_t {
    kOpAbs, kOpAdd, kOpAnd, kOpAtan, kOpBitshift, kOpCeiling, kOpCopy, kOpCos, kOpCvi, kOpCvr,
    kOpDiv, kOpDup, kOpEq, kOpExch, kOpExp, kOpFalse, kOpFloor, kOpGe, kOpGt, kOpIdiv,
    kOpIndex, kOpLe, kOpLn, kOpLog, kOpLt, kOpMod, kOpMul, kOpNe, kOpNeg, kOpNot,
    kOpOr, kOpPop, kOpRoll, kOpRound, kOpSin, kOpSqrt, kOpSub, kOpTrue, kOpTruncate, kOpXor,
};

// Degrees per radian: the language's angles are in degrees, so sin and cos divide by it and atan
// multiplies.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// 32-bit results of integer arithmetic wrap instead of overflowing.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

// The evaluation stack and the operators. Missing operands count as 0 or
// false; an operand of the wrong type counts the same and stays where it is.
class CPDFPostScriptFunction::CMachine {
public:
    // Only a reference is kept, so the code must outlive the machine.
    explicit CMachine(const std::vector<SPSCodeItem>& code) : m_code(code) {}

    void PushReal(double value)
    {
        if (m_count < kStackSize)
            m_stack[m_count++] = {kEntryReal, 0, value};
    }
    void PushInteger(int32_t value)
    {
        if (m_count < kStackSize)
            m_stack[m_count++] = {kEntryInteger, value, 0.0};
    }
    void PushBoolean(bool value)
    {
        if (m_count < kStackSize)
            m_stack[m_count++] = {kEntryBoolean, value ? 1 : 0, 0.0};
    }

    // An output: the value of a number on top (popped); 0 for an empty stack
    // or a boolean, which stays.
    double PopOutput()
    {
        // As a boolean is not popped, it also hides the entries beneath it: every later output is
        // 0 as well.
        if (m_count == 0 || Top().kind == kEntryBoolean)
            return 0.0;
        return PopNumber();
    }

    // Runs the block that starts at position; depth counts nested blocks,
    // which the compiler has bounded.
    void Run(size_t position)
    {
        // Running off the end of the code stops the block just as a return item does.
        while (position < m_code.size()) {
            const SPSCodeItem& item = m_code[position];
            if (item.kind == kPSItemInteger) {
                PushInteger(item.integer);
            } else if (item.kind == kPSItemReal) {
                PushReal(item.real);
            } else if (item.kind == kPSItemOperator) {
                if (item.integer == kPSOpReturn)
                    return;
                if (item.integer == kPSOpIf || item.integer == kPSOpIfElse) {
                    // Both jump items must exist before they are read below.
                    if (position + 2 >= m_code.size())
                        return;
                    const bool isElse = item.integer == kPSOpIfElse;
                    bool condition = false;
                    // Only a boolean is consumed as the condition. A number on top counts as false
                    // and stays on the stack.
                    const bool haveBoolean = m_count > 0 && Top().kind == kEntryBoolean;
                    if (haveBoolean)
                        condition = m_stack[--m_count].integer != 0;
                    // The block runs in a nested call until its return item, then control comes
                    // back here. For "false {1} {2} ifelse" the items shift by one: the operator
                    // is item 1, the nested call starts at 6 and pushes 2, and execution goes on
                    // at 8.
                    if (condition)
                        Run(position + 3);
                    else if (isElse)
                        Run(size_t(m_code[position + 1].integer));
                    // The target is already the next item to run, so the increment at the end of
                    // the loop is skipped.
                    position = size_t(m_code[position + 2].integer);
                    continue;
                }
                Operate(item.integer);
            }
            ++position;
        }
    }

private:
    struct Entry {
        int32_t kind;
        int32_t integer;  // integers and booleans
        double real;
    };

    const Entry& Top() const { return m_stack[m_count - 1]; }
    // Here below counts down from the top, 0 being the top itself. The answer is false when the
    // stack is too short, so callers need no separate check.
    bool TopIs(int32_t kind, int32_t below = 0) const
    {
        return m_count > below && m_stack[m_count - 1 - below].kind == kind;
    }
    bool TopTwoIntegers() const { return TopIs(kEntryInteger) && TopIs(kEntryInteger, 1); }

    double PopNumber()
    {
        if (m_count == 0 || Top().kind == kEntryBoolean)
            return 0.0;
        const Entry& e = m_stack[--m_count];
        // A double holds every 32-bit integer exactly, so nothing is lost.
        return e.kind == kEntryInteger ? double(e.integer) : e.real;
    }
    int32_t PopInteger()
    {
        // Reals are not converted: a 2.0 on top reads as 0 and stays where it is.
        if (!TopIs(kEntryInteger))
            return 0;
        return m_stack[--m_count].integer;
    }
    bool PopBoolean()
    {
        if (!TopIs(kEntryBoolean))
            return false;
        return m_stack[--m_count].integer != 0;
    }

    // The bitwise form for two integers, else the boolean form.
    template <typename IntOp, typename BoolOp>
    void Logical(IntOp intOp, BoolOp boolOp)
    {
        // With mixed types the boolean form runs: "1 true and" pops true, reads the 1 as false
        // without popping it, and leaves 1 and false.
        if (TopTwoIntegers()) {
            const int32_t b = PopInteger();
            const int32_t a = PopInteger();
            PushInteger(intOp(a, b));
        } else {
            const bool b = PopBoolean();
            const bool a = PopBoolean();
            PushBoolean(boolOp(a, b));
        }
    }

    // Integer arithmetic for two integers (wrapping), else real.
    template <typename Op>
    void Arithmetic(Op op)
    {
        // The operands are widened to 64 bits, where the sum, difference or product of two 32-bit
        // integers fits. Wrap then keeps the low 32 bits, so 2147483647 + 1 gives -2147483648. The
        // second operand is on top and is popped first, which matters for sub.
        if (TopTwoIntegers()) {
            const int64_t b = PopInteger();
            const int64_t a = PopInteger();
            PushInteger(Wrap(op(a, b)));
        } else {
            const double b = PopNumber();
            const double a = PopNumber();
            PushReal(op(a, b));
        }
    }

    // Integers are compared as doubles, which is exact. A NaN operand makes all four orderings
    // false.
    template <typename Op>
    void Compare(Op op)
    {
        const double b = PopNumber();
        const double a = PopNumber();
        PushBoolean(op(a, b));
    }

    // Compares two integers, then two numbers of either type, and otherwise booleans. The two pops
    // may happen in either order because equality is symmetric.
    bool Equal()
    {
        if (TopTwoIntegers())
            return PopInteger() == PopInteger();
        const bool numbers = m_count >= 2 && !TopIs(kEntryBoolean) && !TopIs(kEntryBoolean, 1);
        if (numbers)
            return PopNumber() == PopNumber();
        return PopBoolean() == PopBoolean();
    }

    // Integers stay as they are; a real goes through the rounding function.
    template <typename Op>
    void Rounding(Op op)
    {
        // A rounded real stays real: 2.5 ceiling leaves 3.0, not an integer. Operators that need
        // integers require cvi first.
        if (TopIs(kEntryInteger))
            return;
        PushReal(op(PopNumber()));
    }

    void Copy()
    {
        const int32_t n = PopInteger();
        // The count has already been popped, so it is checked against the entries beneath it. With
        // 1 2 on the stack, a count of 2 gives 1 2 1 2; a count out of range copies nothing.
        if (n < 0 || n > m_count)
            return;
        const int32_t first = m_count - n;
        for (int32_t i = 0; i < n; ++i)
            if (m_count < kStackSize)
                m_stack[m_count++] = m_stack[first + i];
    }

    void Index()
    {
        const int32_t n = PopInteger();
        // Position 0 is the top entry after the count is popped: with 7 8 9, index 2 pushes 7.
        if (n < 0 || n >= m_count)
            return;
        const Entry e = m_stack[m_count - 1 - n];
        if (m_count < kStackSize)
            m_stack[m_count++] = e;
    }

    void Roll()
    {
        const int32_t j = PopInteger();
        const int32_t n = PopInteger();
        // This check keeps the modulo below from dividing by zero and bounds the block by the
        // stack, so it fits in moved.
        if (n <= 0 || n > m_count)
            return;
        // Brings the shift into 0 to n - 1, also for a negative j, whose C++ remainder may be
        // negative. For 1 2 3, j = 1 gives 3 1 2, and j = -1 becomes 2 and gives 2 3 1.
        const int32_t shift = ((j % n) + n) % n;
        if (shift == 0)
            return;
        // The entries go through a copy, since moving them in place would overwrite some before
        // they are read.
        Entry moved[kStackSize];
        const int32_t first = m_count - n;
        for (int32_t i = 0; i < n; ++i)
            moved[(i + shift) % n] = m_stack[first + i];
        for (int32_t i = 0; i < n; ++i)
            m_stack[first + i] = moved[i];
    }

    // Runs one operator on the stack. For two operands the top one is the second, so it is popped
    // first.
    void Operate(int32_t op)
    {
        switch (op) {
        case kOpAbs:
            if (TopIs(kEntryInteger)) {
                const int32_t a = PopInteger();
                // The smallest integer has no positive counterpart in 32 bits and is returned
                // unchanged.
                PushInteger(a == INT32_MIN ? a : (a < 0 ? -a : a));
            } else {
                PushReal(std::fabs(PopNumber()));
            }
            break;
        case kOpAdd:
            Arithmetic([](auto a, auto b) { return a + b; });
            break;
        case kOpAnd:
            Logical([](int32_t a, int32_t b) { return a & b; }, [](bool a, bool b) { return a && b; });
            break;
        case kOpAtan: {
            const double den = PopNumber();
            const double num = PopNumber();
            // The result of atan2 lies within -180 to 180 degrees, and negative angles are moved
            // up a turn: -1 over 0 gives -90, then 270. A tiny negative angle can round to 360 in
            // the addition, which is why 360 is folded to 0 below.
            double angle = std::atan2(num, den) * kDegrees;
            if (angle < 0)
                angle += 360.0;
            PushReal(angle >= 360.0 ? 0.0 : angle);
            break;
        }
        case kOpBitshift: {
            const int32_t shift = PopInteger();
            // Working on unsigned bits makes the right shift fill with zeros: -8 shifted by -1
            // gives 2147483644. Testing for -32 first also keeps the smallest integer from being
            // negated.
            const uint32_t value = static_cast<uint32_t>(PopInteger());
            uint32_t result = value;
            if (shift > 0)
                result = value << (shift % 32);
            else if (shift < 0)
                result = shift <= -32 ? 0u : value >> -shift;
            PushInteger(static_cast<int32_t>(result));
            break;
        }
        case kOpCeiling:
            Rounding([](double x) { return std::ceil(x); });
            break;
        case kOpCopy:
            Copy();
            break;
        case kOpCos:
            PushReal(std::cos(PopNumber() / kDegrees));
            break;
        case kOpCvi: {
            if (TopIs(kEntryInteger))
                break;
            const double x = std::trunc(PopNumber());
            int32_t value = 0;
            // Casting a double outside the 32-bit range is undefined, so such values stop at the
            // limits. A NaN fails every comparison, including x == x, and gives 0.
            if (x >= 2147483647.0)
                value = INT32_MAX;
            else if (x <= -2147483648.0)
                value = INT32_MIN;
            else if (x == x)
                value = static_cast<int32_t>(x);
            PushInteger(value);
            break;
        }
        case kOpCvr:
            PushReal(PopNumber());
            break;
        case kOpDiv: {
            const double b = PopNumber();
            const double a = PopNumber();
            // The quotient is real even for two integers, so 1 2 div is 0.5. A zero divisor gives
            // an infinity or NaN, which may travel on the stack until FinishOutput makes the
            // output finite.
            PushReal(a / b);
            break;
        }
        case kOpDup:
            if (m_count > 0 && m_count < kStackSize) {
                m_stack[m_count] = m_stack[m_count - 1];
                ++m_count;
            }
            break;
        case kOpEq:
            PushBoolean(Equal());
            break;
        case kOpExch:
            if (m_count >= 2)
                std::swap(m_stack[m_count - 1], m_stack[m_count - 2]);
            break;
        case kOpExp: {
            // The exponent is on top: 2 3 exp is 8.
            const double exponent = PopNumber();
            const double base = PopNumber();
            PushReal(std::pow(base, exponent));
            break;
        }
        case kOpFalse:
            PushBoolean(false);
            break;
        case kOpFloor:
            Rounding([](double x) { return std::floor(x); });
            break;
        case kOpGe:
            Compare([](double a, double b) { return a >= b; });
            break;
        case kOpGt:
            Compare([](double a, double b) { return a > b; });
            break;
        case kOpIdiv: {
            const int32_t b = PopInteger();
            const int32_t a = PopInteger();
            // A zero divisor gives 0. Dividing by -1 is done as a 64-bit negation, because the
            // smallest integer divided by -1 overflows in 32 bits.
            PushInteger(b == 0 ? 0 : b == -1 ? Wrap(-int64_t(a)) : a / b);
            break;
        }
        case kOpIndex:
            Index();
            break;
        case kOpLe:
            Compare([](double a, double b) { return a <= b; });
            break;
        case kOpLn:
            PushReal(std::log(PopNumber()));
            break;
        case kOpLog:
            PushReal(std::log10(PopNumber()));
            break;
        case kOpLt:
            Compare([](double a, double b) { return a < b; });
            break;
        case kOpMod: {
            const int32_t b = PopInteger();
            const int32_t a = PopInteger();
            // The remainder takes the sign of the dividend, so -7 mod 3 is -1. A zero divisor
            // returns the dividend, and -1 is answered directly to avoid the same overflow as in
            // idiv.
            PushInteger(b == 0 ? a : b == -1 ? 0 : a % b);
            break;
        }
        case kOpMul:
            Arithmetic([](auto a, auto b) { return a * b; });
            break;
        case kOpNe:
            PushBoolean(!Equal());
            break;
        case kOpNeg:
            if (TopIs(kEntryInteger))
                PushInteger(Wrap(-int64_t(PopInteger())));
            else
                PushReal(-PopNumber());
            break;
        case kOpNot:
            if (TopIs(kEntryInteger))
                PushInteger(~PopInteger());
            else
                PushBoolean(!PopBoolean());
            break;
        case kOpOr:
            Logical([](int32_t a, int32_t b) { return a | b; }, [](bool a, bool b) { return a || b; });
            break;
        case kOpPop:
            if (m_count > 0)
                --m_count;
            break;
        case kOpRoll:
            Roll();
            break;
        case kOpRound:
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            Rounding([](double x) { return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); });
            break;
        case kOpSin:
            PushReal(std::sin(PopNumber() / kDegrees));
            break;
        case kOpSqrt:
            PushReal(std::sqrt(PopNumber()));
            break;
        case kOpSub:
            Arithmetic([](auto a, auto b) { return a - b; });
            break;
        case kOpTrue:
            PushBoolean(true);
            break;
        case kOpTruncate:
            Rounding([](double x) { return std::trunc(x); });
            break;
        case kOpXor:
            Logical([](int32_t a, int32_t b) { return a ^ b; }, [](bool a, bool b) { return a != b; });
            break;
        default:
            break;
        }
    }

    const std::vector<SPSCodeItem>& m_code;
    // Entries are not initialised; only those below m_count hold values.
    Entry m_stack[kStackSize];
    int32_t m_count = 0;
};

void CPDFPostScriptFunction::Transform(const double* in, double* out) const
{
    CMachine machine(m_code);
    // Inputs enter as reals, even whole ones, so a program must apply cvi before using one with
    // idiv, mod, index or another integer operator.
    for (int32_t i = 0; i < m_inputs; ++i)
        machine.PushReal(in[i]);
    machine.Run(0);
    // The last output is on top of the stack, so the outputs are popped from the highest number
    // down.
    for (int32_t j = m_outputs - 1; j >= 0; --j)
        out[j] = FinishOutput(j, machine.PopOutput());
}
