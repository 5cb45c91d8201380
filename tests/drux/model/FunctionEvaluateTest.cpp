// Function units run over vectors of sample points: the built-ins' integer
// and real columns with their edge values, if and cond under masks, set and
// progn with the kinds they give, calls of other functions by reference,
// the bounds on a hostile chain of calls, the argument list with lent
// arrays, and a function written back and read again.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/pages/XPLBasicFuncManager.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFuncExp.h"
#include "drux/pages/XPLFunction.h"
#include "drux/schema/SchemaBuilder.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// A column of values as the test gives and reads them: kind 0 leaves the
// slot unset, 1 booleans, 2 integers, 3 reals, 4 integer constants.
struct Column {
    // The slot kind itself and not a separate test code, so a column read back can be compared
    // with the expected one directly.
    int32_t Kind = 0;
    // Doubles serve for all the kinds, since they hold booleans and 32-bit integers exactly.
    std::vector<double> Values;
};

Column Ints(std::vector<double> v) { return {kXPLFuncInteger, std::move(v)}; }
Column Reals(std::vector<double> v) { return {kXPLFuncReal, std::move(v)}; }
Column Consts(std::vector<double> v) { return {kXPLFuncIntConst, std::move(v)}; }
// The zeros are never stored. As an input, Unset(3) just raises the element count to 3; as an
// expected column the form is Unset(0), because a slot without data is read back without values.
Column Unset(size_t n) { return {kXPLFuncUnset, std::vector<double>(n, 0)}; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives a slot the column's kind and values.
void Fill(CXPLFuncArg* list, uint32_t index, const Column& column)
{
    // The slot is left as Create made it, so the function under test meets a variable without a
    // kind.
    if (column.Kind == kXPLFuncUnset)
        return;
    // The kind is set first, as this gives the slot its array. Integer constants are refused here,
    // so Consts serves for expected columns and not for inputs.
    ASSERT_EQ(0, list->SetItemType(index, column.Kind));
    XPLFuncValue* slot = list->GetItem(index);
    // The list must have at least as many elements as the column; the callers size it so. A
    // shorter column leaves the rest as SetItemType made it.
    for (size_t i = 0; i < column.Values.size(); ++i) {
        if (column.Kind == kXPLFuncReal)
            slot->Reals()[i] = column.Values[i];
        else if (column.Kind == kXPLFuncBoolean)
            slot->Booleans()[i] = column.Values[i] != 0 ? 1 : 0;
        else
            slot->Integers()[i] = static_cast<int32_t>(column.Values[i]);
    }
}

// What a slot holds, as a column.
Column ReadArgColumn(const CXPLFuncArg* list, uint32_t index)
{
    const XPLFuncValue* slot = list->GetItem(index);
    // The kind is copied even when there is no data, so a failed assignment can be told from one
    // that stored zeros.
    Column column{slot->Kind, {}};
    // A slot without data ends the loop at once. Otherwise the whole element count is read,
    // whatever number of values the test filled in.
    for (uint32_t i = 0; slot->Data != nullptr && i < list->GetElementCount(); ++i) {
        if (slot->Kind == kXPLFuncReal)
            column.Values.push_back(slot->Reals()[i]);
        else if (slot->Kind == kXPLFuncBoolean)
            column.Values.push_back(slot->Booleans()[i]);
        else
            column.Values.push_back(slot->Integers()[i]);
    }
    return column;
}

// Text for the failure message; the kind comes first because two columns may differ in nothing
// else.
std::string Describe(const Column& column)
{
    std::string text = "kind " + std::to_string(column.Kind) + ":";
    for (double v : column.Values)
        text += ' ' + std::to_string(v);
    return text;
}

bool SameColumn(const Column& a, const Column& b)
{
    // The kind counts as much as the values: Ints({1}) and Consts({1}) are different, which lets
    // the rows tell an integer from an integer constant.
    if (a.Kind != b.Kind || a.Values.size() != b.Values.size())
        return false;
    for (size_t i = 0; i < a.Values.size(); ++i) {
        const double x = a.Values[i];
        const double y = b.Values[i];
        // NaN compares unequal to itself, so it is matched by position before the values are
        // compared.
        if (std::isnan(x) != std::isnan(y))
            return false;
        // Equal values, among them equal infinities, pass before the subtraction is tried. The
        // tolerance is relative to the second column: near 1.6 it is about 1.6e-12, and at 0 it is
        // nothing, so a zero has to match exactly.
        if (!std::isnan(x) && !(x == y) && std::fabs(x - y) > 1e-12 * std::fabs(y))
            return false;
    }
    return true;
}

// The function "f" (ID 9) read after the functions of `before`.
struct LoadedFunction {
    // Declared before Resource and therefore destroyed after it, so the document outlives the
    // resource loaded with it.
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    // Points into Resource and is not owned. It stays null if the unit is not found, which most
    // tests here check before they use it.
    CXPLFunction* Function = nullptr;

    LoadedFunction(const std::string& args, const std::string& locals, const std::vector<std::string>& expressions,
                   const std::string& before = "")
    {
        // The functions of `before` precede f in the same part, because a call reaches only what
        // was registered earlier.
        Resource = LoadResource(
            Test, ResWith("<Functions>" + before + FunctionXml(9, "f", args, locals, expressions) + "</Functions>"));
        Function = dynamic_cast<CXPLFunction*>(Resource->LookupUnit(9, kXPLUnitFunction));
    }
};

// A row compiles f, fills its slots, evaluates it once and compares the return code and one slot.
// Several rows share an expression and differ in the slot they look at.
TEST(FunctionEvaluate, EdgeValuesOfTheBuiltIns)
{
    struct Case {
        const char* name;
        std::string args;
        std::string locals;
        std::vector<std::string> expressions;
        // Given in the order of the arguments. The longest column sets the element count, and
        // slots beyond the last column stay unset.
        std::vector<Column> inputs;  // slots 1, 2, ...
        // The result expected of Evaluate. The functions in the table all compile, so a code other
        // than 0 arises while they run.
        int code;
        uint32_t slot;  // the slot read afterwards
        // For a failing row this is what the slot still holds. After [set y 2] and the refused
        // [set y 2.5] it is the integer constant 2, so the work done before the failure is kept.
        Column expected;
        // Functions for f to call. They get their arguments by reference: [inc x] turns {1, 2}
        // into {2, 3} in the caller's slot, while [inc 4] changes just a temporary.
        std::string before = "";
    };
    // Integer results keep their low 32 bits: 65536 * 65536 is 2^32 and gives 0, and INT_MIN div
    // -1 gives INT_MIN again. A shift by 33 uses 33 & 31 = 1, so 1 becomes 2. The integer log of
    // 1000 to base 10 is 2, as the computed value falls just short of 3 before it is truncated. An
    // integer variable does not mix with a real in add, but a constant does: 1 + 1.5 is 2.5. Under
    // max the real 2.9 is cut to 2, so {1, 5} gives {2, 5}. Where r starts with 9, the 9 shows
    // whether an element was written.
    const std::vector<Case> cases = {
        {"mod by 3 keeps the dividend's sign", "[x r]", "", {"[set r [mod x 3]]"}, {Ints({7, -7})}, 0, 2,
         Ints({1, -1})},
        {"div by 0 gives 0", "[x r]", "", {"[set r [div x 0]]"}, {Ints({7, -7})}, 0, 2, Ints({0, 0})},
        {"mod by 0 gives the dividend", "[x r]", "", {"[set r [mod x 0]]"}, {Ints({7, -7})}, 0, 2, Ints({7, -7})},
        {"INT_MIN div -1 and mod -1", "[x r s]", "", {"[set r [div x -1] s [mod x -1]]"},
         {Ints({INT_MIN, 6}), Ints({0, 0}), Ints({9, 9})}, 0, 2, Ints({INT_MIN, -6})},
        {"INT_MIN mod -1 is 0", "[x r s]", "", {"[set r [div x -1] s [mod x -1]]"},
         {Ints({INT_MIN, 6}), Ints({0, 0}), Ints({9, 9})}, 0, 3, Ints({0, 0})},
        {"add wraps", "[x r]", "", {"[set r [add x 1]]"}, {Ints({INT_MAX})}, 0, 2, Ints({INT_MIN})},
        {"mul wraps", "[x r]", "", {"[set r [mul x x]]"}, {Ints({65536})}, 0, 2, Ints({0})},
        {"abs of INT_MIN stays", "[x r]", "", {"[set r [abs x]]"}, {Ints({INT_MIN, -3})}, 0, 2, Ints({INT_MIN, 3})},
        {"real mod", "[r]", "", {"[set r [mod 5.5 2]]"}, {Unset(1)}, 0, 1, Reals({1.5})},
        {"real division by zero", "[r]", "", {"[set r [div 1.0 0]]"}, {Unset(1)}, 0, 1, Reals({kInf})},
        {"round halves away from zero", "[x r]", "", {"[set r [round x]]"}, {Reals({2.5, -2.5, 0.49}), Unset(3)},
         0, 2, Reals({3, -3, 0})},
        {"round of NaN and of huge values", "[x r]", "", {"[set r [round x]]"}, {Reals({kNaN, 1e300}), Unset(2)},
         0, 2, Reals({0, 9223372036854775807.0})},
        {"truncate", "[r]", "", {"[set r [truncate -2.7]]"}, {Unset(1)}, 0, 1, Reals({-2})},
        {"truncate saturates and NaN gives 0", "[x r]", "", {"[set r [truncate x]]"},
         {Reals({kNaN, 1e300, -1e300}), Unset(3)}, 0, 2, Reals({0, INT_MAX, INT_MIN})},
        {"int saturates and NaN gives 0", "[x r]", "", {"[set r [int x]]"}, {Reals({kNaN, 1e300, -1e300, -2.9})},
         0, 2, Ints({0, INT_MAX, INT_MIN, -2})},
        {"log of reals", "[r]", "", {"[set r [log 2.0 8.0]]"}, {Unset(1)}, 0, 1, Reals({3})},
        {"log of integer constants truncates", "[r]", "", {"[set r [log 10 1000]]"}, {Unset(1)}, 0, 1, Consts({2})},
        {"pow of integer constants", "[r]", "", {"[set r [pow 2 10]]"}, {Unset(1)}, 0, 1, Consts({1024})},
        {"sqrt of a negative integer is 0", "[x r]", "", {"[set r [sqrt x]]"}, {Ints({-4, 10})}, 0, 2, Ints({0, 3})},
        {"atan is the angle of (a1, a2)", "[r]", "", {"[set r [atan 1.0 -1.0]]"}, {Unset(1)}, 0, 1,
         Reals({std::atan2(1.0, -1.0)})},
        {"a real argument of a built-in decided on integers is truncated", "[x r]", "", {"[set r [max x 2.9]]"},
         {Ints({1, 5})}, 0, 2, Ints({2, 5})},
        {"not of integers is logical", "[r s]", "", {"[set r [not 0] s [not 5]]"}, {}, 0, 1, Consts({1})},
        {"not of 5", "[r s]", "", {"[set r [not 0] s [not 5]]"}, {}, 0, 2, Consts({0})},
        {"rsh keeps the sign", "[r]", "", {"[set r [rsh -8 1]]"}, {}, 0, 1, Consts({-4})},
        {"lsh uses the low five bits", "[x r s]", "", {"[set r [lsh 1 33] s [lsh x 31]]"}, {Ints({1})}, 0, 2,
         Consts({2})},
        {"lsh by 31", "[x r s]", "", {"[set r [lsh 1 33] s [lsh x 31]]"}, {Ints({1})}, 0, 3, Ints({INT_MIN})},
        {"lsh of a negative value", "[x r]", "", {"[set r [lsh x 4]]"}, {Ints({-1})}, 0, 2, Ints({-16})},
        {"integer and real refuse to mix", "[x r]", "", {"[set r [add x 1.5]]"}, {Ints({1})},
         kXPLBuiltInMixedReal, 2, Unset(0)},
        {"an integer constant joins a real", "[r]", "", {"[set r [add 1 1.5]]"}, {}, 0, 1, Reals({2.5})},
        {"a boolean operand is refused", "[r]", "", {"[set r [add 2 TRUE]]"}, {}, kXPLBuiltInRefusedBoolean, 1,
         Unset(0)},
        {"at top level a built-in only evaluates its arguments", "[r]", "", {"[add 2 TRUE]"}, {}, 0, 1, Unset(0)},
        {"if as a value under masks", "[t r]", "", {"[set r [if [gt t 0.5] 1.0 0.0]]"},
         {Reals({0.2, 0.7}), Reals({9, 9})}, 0, 2, Reals({0, 1})},
        {"if at top level assigns under masks", "[t r]", "", {"[if [gt t 0.5] [set r 1.0] [set r 0.0]]"},
         {Reals({0.2, 0.7}), Reals({9, 9})}, 0, 2, Reals({0, 1})},
        {"if without else leaves 0 in the false elements", "[t r]", "", {"[set r [if [gt t 0.5] 1.0]]"},
         {Reals({0.2, 0.7}), Reals({9, 9})}, 0, 2, Reals({0, 1})},
        {"a uniform condition takes one branch", "[t r]", "", {"[set r [if [gt t 0.5] [add t 1.0] 0.0]]"},
         {Reals({0.6, 0.7}), Reals({9, 9})}, 0, 2, Reals({1.6, 1.7})},
        {"a number as a condition", "[t r]", "", {"[set r [if t 1.0 0.0]]"}, {Reals({0.2})},
         kXPLFuncSplitNotBoolean, 2, Unset(0)},
        {"cond picks the first true pair per element", "[t r]", "",
         {"[set r [cond [lt t 0.3] 0.0 [lt t 0.6] 0.5]]"}, {Reals({0.1, 0.4})}, 0, 2, Reals({0, 0.5})},
        {"cond leaves 0 where no pair holds", "[t r]", "", {"[set r [cond [lt t 0.3] 1.0 [lt t 0.6] 0.5]]"},
         {Reals({0.1, 0.4, 0.9}), Reals({9, 9, 9})}, 0, 2, Reals({1, 0.5, 0})},
        {"nested if inside a masked branch", "[t r]", "",
         {"[if [gt t 0.5] [set r [if [gt t 0.8] 2.0 1.0]] [set r 0.0]]"}, {Reals({0.2, 0.7, 0.9}), Reals({9, 9, 9})},
         0, 2, Reals({0, 1, 2})},
        {"progn gives its last value", "[x r]", "", {"[set r [progn [set x 1] x]]"}, {Ints({5, 5})}, 0, 2,
         Ints({1, 1})},
        {"progn ending in set has no value for an unset result", "[x r]", "", {"[set r [progn [set x 1]]]"},
         {Ints({5})}, kXPLFuncAssignBadTarget, 2, Unset(0)},
        {"progn ending in set has no value for a real result", "[x r]", "", {"[set r [progn [set x 1]]]"},
         {Ints({5}), Reals({0})}, kXPLFuncAssignKind, 2, Reals({0})},
        {"set of an unset local gives an integer constant", "[r]", "[y]", {"[set y 2]", "[set y 2.5]"}, {},
         kXPLFuncAssignKind, 2, Consts({2})},
        {"an unset operand reads 0", "[r]", "[u]", {"[set r [add u 1.5]]"}, {}, 0, 1, Reals({1.5})},
        {"a callee changes the caller's variable", "[x]", "", {"[inc x]"}, {Ints({1, 2})}, 0, 1, Ints({2, 3}),
         FunctionXml(1, "inc", "[a]", "", {"[set a [add a 1]]"})},
        {"a call inside if changes only the masked elements", "[t x]", "", {"[if [gt t 0.0] [inc x]]"},
         {Reals({1, -1}), Ints({1, 2})}, 0, 2, Ints({2, 2}),
         FunctionXml(1, "inc", "[a]", "", {"[set a [add a 1]]"})},
        {"a literal argument is the callee's own copy", "[x]", "", {"[inc 4]", "[set x 7]"}, {Ints({1})}, 0, 1,
         Ints({7}), FunctionXml(1, "inc", "[a]", "", {"[set a [add a 1]]"})},
        {"a callee's own local variable", "[x]", "", {"[keep x]"}, {Ints({1})}, kXPLFuncEvalException, 1, Ints({1}),
         FunctionXml(1, "keep", "[a]", "[u]", {"[set u a]"})},
        {"a callee that failed to compile answers its state", "[x]", "", {"[bad x]"}, {Ints({1})},
         kXPLFunctionBadExpression, 1, Ints({1}), FunctionXml(1, "bad", "[a]", "", {"[add a]"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedFunction loaded(c.args, c.locals, c.expressions, c.before);
        ASSERT_NE(nullptr, loaded.Function);
        // Holds even for the row whose callee failed to compile. Such a callee is registered and
        // can be named, and its state comes out when the call is evaluated.
        ASSERT_EQ(0, loaded.Function->State);
        // Starts at 1 because a list of 0 elements cannot be made, and some rows have no inputs.
        size_t count = 1;
        for (const Column& input : c.inputs)
            count = std::max(count, input.Values.size());
        CXPLFuncArg* list = CXPLFuncArg::Create(loaded.Function, static_cast<uint32_t>(count));
        ASSERT_NE(nullptr, list);
        // Variables are numbered from 1, so input 0 goes to slot 1 and slot 0 is left alone.
        for (size_t i = 0; i < c.inputs.size(); ++i)
            Fill(list, static_cast<uint32_t>(i + 1), c.inputs[i]);
        // EXPECT and not ASSERT, so that the slot is still compared and the list still released
        // when the code is wrong.
        EXPECT_EQ(c.code, loaded.Function->Evaluate(list));
        const Column got = ReadArgColumn(list, c.slot);
        EXPECT_TRUE(SameColumn(c.expected, got)) << "expected " << Describe(c.expected) << ", got " << Describe(got);
        // Every temporary is gone again.
        EXPECT_EQ(list->GetNamedCount(), list->GetSlotCount());
        // Comes after the last read of the list; the column compared above is a copy.
        CXPLFuncArg::Release(list);
    }
}

// Functions that each call the one before twice: the work doubles with
// every level, and the budget ends the evaluation with its own code.
TEST(FunctionEvaluate, ChainsOfCallsEndWithinTheBudget)
{
    // f0 adds 1 and a function of level n calls level n - 1 twice, so level n adds 2^n. Level 40
    // would need about 10^12 additions, which the budget has to cut off.
    std::string functions = FunctionXml(100, "f0", "[a]", "", {"[set a [add a 1]]"});
    for (int level = 1; level <= 40; ++level) {
        const std::string previous = 'f' + std::to_string(level - 1);
        // Appended in rising order, because a level can name only a function read before it. The
        // IDs run from 101 to 140, clear of the 9 used by f.
        functions += FunctionXml(100 + level, 'f' + std::to_string(level), "[a]", "",
                                     {"[" + previous + " a]", "[" + previous + " a]"});
    }
    LoadedFunction loaded("[x]", "", {"[f40 x]"}, functions);
    ASSERT_NE(nullptr, loaded.Function);
    // The length of the chain is no compile error. The cost is known only when the calls run, so
    // the limit is kept in the evaluation.
    ASSERT_EQ(0, loaded.Function->State);
    CXPLFuncArg* list = CXPLFuncArg::Create(loaded.Function, 1);
    Fill(list, 1, Ints({0}));
    EXPECT_EQ(kXPLFuncEvalBudget, loaded.Function->Evaluate(list));
    // The count may pass the budget a little before the evaluation stops; the test allows the cost
    // of two calls and no more.
    EXPECT_LE(list->Steps, kXPLFuncStepBudget + 2 * kXPLFuncCallCost);
    // The end came in the midst of nested calls, and still the slots they added to the list are
    // gone.
    EXPECT_EQ(list->GetNamedCount(), list->GetSlotCount());
    // A short chain stays well inside the budget: 2^10 increments.
    LoadedFunction shorter("[x]", "", {"[f10 x]"}, functions);
    // A list belongs to the function it was made for, so the shorter chain gets its own instead of
    // reusing the first, whose steps are spent.
    CXPLFuncArg* small = CXPLFuncArg::Create(shorter.Function, 1);
    Fill(small, 1, Ints({0}));
    EXPECT_EQ(0, shorter.Function->Evaluate(small));
    // x starts at 0 and the increments are made ten calls below, so 1024 also shows that a change
    // reaches the caller's slot through all the levels.
    EXPECT_EQ(1024, small->GetItem(1)->Integers()[0]);
    CXPLFuncArg::Release(small);
    CXPLFuncArg::Release(list);
}

// Evaluating a function that did not compile returns its State in place of a result, so the caller
// learns the original reason.
TEST(FunctionEvaluate, FailedFunctionsAnswerTheirState)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(
        test, ResWith("<Functions>" + FunctionXml(5, "sin", "[x]", "", {"[abs x]"}) + "</Functions>"));
    auto* function = dynamic_cast<CXPLFunction*>(resource->LookupUnit(5, kXPLUnitFunction));
    ASSERT_NE(nullptr, function);
    CXPLFuncArg* list = CXPLFuncArg::Create(function, 4);
    EXPECT_EQ(kXPLFunctionReservedName, function->Evaluate(list));
    // The second call has to answer the same: asking for the result does not use up or reset the
    // state.
    EXPECT_EQ(kXPLFunctionReservedName, function->Evaluate(list));
    CXPLFuncArg::Release(list);

    LoadedFunction good("[x]", "", {"[abs x]"});
    // A function that compiled is used here, so the 5 can come only from the missing list and not
    // from a failure of the function.
    EXPECT_EQ(5, good.Function->Evaluate(nullptr));
}

TEST(FunctionArgumentList, SlotsAndTheirCodes)
{
    LoadedFunction loaded("[t r g b]", "", {"[set r t]"});
    ASSERT_NE(nullptr, loaded.Function);
    // A list needs at least one element; for 0 the caller gets null and has to check for it.
    EXPECT_EQ(nullptr, CXPLFuncArg::Create(loaded.Function, 0));
    CXPLFuncArg::Release(nullptr);

    CXPLFuncArg* list = CXPLFuncArg::Create(loaded.Function, 100);
    ASSERT_NE(nullptr, list);
    // Slot 0 and the four arguments. Valid indexes are thus 0 to 4, and 5 is the first one refused
    // further down.
    EXPECT_EQ(5u, list->GetSlotCount());
    for (uint32_t i = 0; i < 5; ++i) {
        ASSERT_NE(nullptr, list->GetItem(i));
        EXPECT_EQ(kXPLFuncUnset, list->GetItem(i)->Kind);
    }
    EXPECT_EQ(nullptr, list->GetItem(5));
    EXPECT_EQ(100u, list->GetElementCount());

    // A bad index and a bad kind have codes of their own. The kinds refused for slot 1 are the
    // integer constant and 0, the unset kind, so a slot cannot be emptied again this way.
    EXPECT_EQ(kXPLFuncArgSetTypeIndex, list->SetItemType(5, kXPLFuncReal));
    EXPECT_EQ(kXPLFuncArgSetTypeKind, list->SetItemType(1, kXPLFuncIntConst));
    EXPECT_EQ(kXPLFuncArgSetTypeKind, list->SetItemType(1, 0));
    // Giving a slot a kind also sets its elements to zero, which the loop checks over the whole
    // length.
    ASSERT_EQ(0, list->SetItemType(2, kXPLFuncReal));
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(0.0, list->GetItem(2)->Reals()[i]);

    std::vector<double> samples(100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.01 * static_cast<double>(i);
    // Describes an array of the caller: a kind and a pointer, without a length. The array must
    // therefore have as many elements as the list, here 100.
    XPLFuncValue lent;
    lent.Kind = kXPLFuncReal;
    lent.Data = samples.data();
    EXPECT_EQ(kXPLFuncArgSetItemIndex, list->SetItem(5, &lent));
    // A null value is answered with the same code as an index out of range.
    EXPECT_EQ(kXPLFuncArgSetItemIndex, list->SetItem(1, nullptr));
    XPLFuncValue constant;
    constant.Kind = kXPLFuncIntConst;
    // An array cannot be lent as integer constants; the kind is refused here just as in
    // SetItemType.
    EXPECT_EQ(kXPLFuncArgSetItemKind, list->SetItem(1, &constant));

    // The function assigns t to the lent r: the caller's array changes in
    // place and outlives the list.
    std::vector<double> results(100, -1);
    XPLFuncValue out;
    out.Kind = kXPLFuncReal;
    out.Data = results.data();
    ASSERT_EQ(0, list->SetItem(1, &lent));
    ASSERT_EQ(0, list->SetItem(2, &out));
    EXPECT_TRUE(list->GetItem(2)->Borrowed);
    // The same address as the caller's array, so the list works on that memory and holds no copy
    // of it.
    EXPECT_EQ(results.data(), list->GetItem(2)->Data);
    // A lent slot refuses a new kind, even the one it already has, since setting a kind would
    // replace or clear an array that is not the list's own. The three kinds asked for give three
    // codes.
    EXPECT_EQ(kXPLFuncArgBorrowedReal, list->SetItemType(2, kXPLFuncReal));
    EXPECT_EQ(kXPLFuncArgBorrowedBoolean, list->SetItemType(2, kXPLFuncBoolean));
    EXPECT_EQ(kXPLFuncArgBorrowedInteger, list->SetItemType(2, kXPLFuncInteger));
    EXPECT_EQ(0, loaded.Function->Evaluate(list));
    CXPLFuncArg::Release(list);
    // Compared after the release, so it would fail if the list freed or altered the lent array.
    // Exact equality is right because the assignment does no arithmetic.
    EXPECT_EQ(samples, results);

    // A list without a function has slot 0 only.
    CXPLFuncArg* bare = CXPLFuncArg::Create(nullptr, 3);
    // Accepted without a function, unlike a count of 0, which gives no list.
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ(1u, bare->GetSlotCount());
    CXPLFuncArg::Release(bare);
}

// A lent integer array cannot become real: assigning a real to it fails
// and leaves the caller's values.
TEST(FunctionArgumentList, LentArraysKeepTheirKind)
{
    // Two expressions, so that the first succeeds before the second fails: x goes from {1, 2} to
    // {2, 3}, then 0.5 is refused.
    LoadedFunction loaded("[x]", "", {"[set x [add x 1]]", "[set x 0.5]"});
    // Declared before the list and used until the last line, as the list keeps only a pointer to
    // it.
    std::vector<int32_t> values{1, 2};
    XPLFuncValue lent;
    lent.Kind = kXPLFuncInteger;
    lent.Data = values.data();
    CXPLFuncArg* list = CXPLFuncArg::Create(loaded.Function, 2);
    ASSERT_EQ(0, list->SetItem(1, &lent));
    // A slot that owns its array might be given another one for reals; a lent one cannot, because
    // the caller would go on reading it as integers.
    EXPECT_EQ(kXPLFuncAssignKind, loaded.Function->Evaluate(list));
    CXPLFuncArg::Release(list);
    // The increment stays and is not undone by the later failure. A caller that lends arrays has
    // to expect partly finished results when the code is not 0.
    EXPECT_EQ((std::vector<int32_t>{2, 3}), values);
}

// Supplies the element around what the editor writes. The ID and the name in the expected text are
// attributes of this element, so WriteXML has to run right after StartElement, while attributes
// can still be added.
druxtest::WrittenXML WriteFunction(CXPLFunctionEditor* editor, uint32_t subset)
{
    return druxtest::WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Function", nullptr);
        // The code is kept until the element is closed, so the start and the end stay paired when
        // the editor fails.
        const int rc = editor->WriteXML(writer, subset, kXPLVersion1_3);
        writer->EndElement(L"Function", nullptr);
        return rc;
    });
}

TEST(FunctionWrite, WritesWhatWasReadAndReadsBackTheSame)
{
    LoadedFunction loaded("[t r]", "", {"[set r [mul t 2]]", "[set r [add r 0.5]]"});
    ASSERT_NE(nullptr, loaded.Function);
    // GetEditor returns a more general type, and the cast gives null if the function's editor is
    // of another class.
    auto* editor = dynamic_cast<CXPLFunctionEditor*>(loaded.Function->GetEditor());
    ASSERT_NE(nullptr, editor);
    EXPECT_NE(nullptr, loaded.Function->QueryInterface(kXEKIIDBaseUnitEditor));
    // The cast gives the address of the interface part of the object, which may differ from that
    // of the object itself when a class has several bases.
    EXPECT_EQ(static_cast<IXEKBaseUnit*>(loaded.Function), loaded.Function->QueryInterface(kXEKIIDBaseUnit));

    const druxtest::WrittenXML written = WriteFunction(editor, 16);
    EXPECT_EQ(0, written.Code);
    // The exact text pins the order: attributes, arguments, then the expressions in the order
    // read. The function has no locals, and no empty LocalVars element is written for them.
    EXPECT_EQ("<Function ID=\"9\" Name=\"f\"><InOutArgs>[t r]</InOutArgs>"
              "<Expression>[set r [mul t 2]]</Expression><Expression>[set r [add r 0.5]]</Expression></Function>",
              written.Text);
    // A subset the function does not write is refused with a code instead of giving an incomplete
    // element.
    EXPECT_EQ(kXPLFunctionWriteKind, WriteFunction(editor, 1).Code);

    // A second document, so the function read back cannot be mixed up with the first, which has
    // the same ID and name.
    TestDocument test(kXPLVersion1_3);
    auto again = LoadResource(test, ResWith("<Functions>" + written.Text + "</Functions>"));
    auto* read = dynamic_cast<CXPLFunction*>(again->LookupUnit(9, kXPLUnitFunction));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0, read->State);
    // Runs both functions on the same input: t = {1, 2.5} is doubled to {2, 5}, and adding 0.5
    // gives {2.5, 5.5}. Equal text alone would not show that the copy also compiles to the same
    // work.
    for (CXPLFunction* function : {loaded.Function, read}) {
        CXPLFuncArg* list = CXPLFuncArg::Create(function, 2);
        Fill(list, 1, Reals({1, 2.5}));
        // r gets its kind beforehand and holds zeros, so the expected values can only come from
        // the two expressions.
        Fill(list, 2, Reals({0, 0}));
        ASSERT_EQ(0, function->Evaluate(list));
        EXPECT_TRUE(SameColumn(Reals({2.5, 5.5}), ReadArgColumn(list, 2)));
        CXPLFuncArg::Release(list);
    }

    // A function that failed to compile is written as it was read.
    LoadedFunction failed("[x]", "[u]", {"[add x]"});
    ASSERT_EQ(kXPLFunctionBadExpression, failed.Function->State);
    auto* failedEditor = dynamic_cast<CXPLFunctionEditor*>(failed.Function->GetEditor());
    const druxtest::WrittenXML kept = WriteFunction(failedEditor, 16);
    EXPECT_EQ(0, kept.Code);
    // Only this piece is searched for. It shows the locals placed before the expression, and the
    // expression in its source form although no usable call came of it.
    EXPECT_NE(std::string::npos, kept.Text.find("<LocalVars>[u]</LocalVars><Expression>[add x]</Expression>"));
}

}  // namespace
