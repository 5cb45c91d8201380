// Function units compiled when their element ends: the name rule and the
// built-ins' reserved names, the numbering of variables, the expression
// syntax with its arity checks, literals, and calls of other functions
// registered before (in the part or up the chain of parents).
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/pages/XPLBasicFuncManager.h"
#include "drux/pages/XPLFuncExp.h"
#include "drux/pages/XPLFunction.h"
#include "drux/schema/SchemaBuilder.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// The entries of the log as code#number, in order.
std::vector<std::string> Entries(TestDocument& test)
{
    // Collects the entries as text, so that one vector comparison checks codes, unit numbers,
    // order and count together. Code 21630193 logged for unit 7 becomes "21630193#7".
    std::vector<std::string> out;
    CXPLParseLog& log = test.Context().ParseLog;
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        const XPLParseLogEntry* entry = log.GetLogEntry(i);
        out.push_back(std::to_string(entry->Code) + "#" + std::to_string(entry->Number));
    }
    // Emptying the log makes a second call return just what was logged since the first one, and
    // not the old entries again.
    log.Clear();
    return out;
}

// A row loads a resource that holds one function with ID 5, then checks three results of compiling
// it: the State left on the unit, the entries in the parse log and, for a row that compiles, the
// number of compiled expressions.
TEST(FunctionCompile, StateOfEachFunctionAsRead)
{
    struct {
        const char* name;
        std::string fname;
        std::string args;
        std::string locals;
        std::vector<std::string> expressions;
        // 0 for a function that compiles, otherwise the failure code, which is expected both in
        // State and in the log.
        int state;
    } const cases[] = {
        {"a call of a built-in on a variable", "f", "[x]", "", {"[set x [add x 1]]"}, 0},
        {"heads and variables in any letter case", "f", "[x]", "", {"[ADD x 1]", "[Add X 1]"}, 0},
        {"several expressions in order", "f", "[a b]", "[t]", {"[set t a]", "[set a b b t]"}, 0},
        {"a built-in's name as a function name", "sin", "[x]", "", {"[abs x]"}, kXPLFunctionReservedName},
        {"a reserved name in capitals", "PROGN", "[x]", "", {"[abs x]"}, kXPLFunctionReservedName},
        {"a leading digit", "9f", "[x]", "", {"[abs x]"}, kXPLFunctionLeadingDigit},
        {"a character outside the rule", "f-g", "[x]", "", {"[abs x]"}, kXPLFunctionBadNameChar},
        {"a letter outside ASCII", "f\xC3\xA9", "[x]", "", {"[abs x]"}, kXPLFunctionBadNameChar},
        {"no name", "", "[x]", "", {"[abs x]"}, kXPLFunctionNoName},
        {"a duplicate argument", "f", "[x X]", "", {"[abs x]"}, kXPLFunctionBadArguments},
        {"a nested list among the arguments", "f", "[x [y]]", "", {"[abs x]"}, kXPLFunctionBadArguments},
        {"an argument that breaks the rule", "f", "[1x]", "", {"[abs 1]"}, kXPLFunctionBadArguments},
        {"a local variable named like an argument", "f", "[x]", "[X]", {"[abs x]"}, kXPLFunctionBadVariables},
        {"a duplicate local variable", "f", "[x]", "[u u]", {"[abs x]"}, kXPLFunctionBadVariables},
        {"a local variable named like a built-in", "f", "[x]", "[max]", {"[set max [max max 1]]"}, 0},
        {"too few arguments for add", "f", "[x]", "", {"[add x]"}, kXPLFunctionBadExpression},
        {"a call without arguments", "f", "[x]", "", {"[add]"}, kXPLFunctionBadExpression},
        {"if with a condition alone", "f", "[c a b d]", "", {"[if c]"}, kXPLFunctionBadExpression},
        {"if with four arguments", "f", "[c a b d]", "", {"[if c a b d]"}, kXPLFunctionBadExpression},
        {"if with two or three arguments", "f", "[c a b d]", "", {"[if c a]", "[if c a b]"}, 0},
        {"cond with an odd count", "f", "[p a q]", "", {"[cond p a q]"}, kXPLFunctionBadExpression},
        {"set with an odd count", "f", "[x y]", "", {"[set x 1 y]"}, kXPLFunctionBadExpression},
        {"set with pairs", "f", "[x y]", "", {"[set x 1 y 2]"}, 0},
        {"a word neither variable nor literal", "f", "[x]", "", {"[add x y]"}, kXPLFunctionBadExpression},
        {"a boolean literal where a number goes", "f", "[x]", "", {"[add 2 TRUE]"}, 0},
        {"an unknown head", "f", "[x]", "", {"[frobnicate x]"}, kXPLFunctionBadExpression},
        {"a list as the head", "f", "[x]", "", {"[[add x 1] 2]"}, kXPLFunctionBadExpression},
        {"an empty list as an argument", "f", "[x]", "", {"[add x []]"}, kXPLFunctionBadExpression},
        {"a failing nested call", "f", "[x]", "", {"[add x [mul x]]"}, kXPLFunctionBadExpression},
        {"a failing second expression", "f", "[x]", "", {"[abs x]", "[abs]"}, kXPLFunctionBadExpression},
        {"an empty expression", "f", "[x]", "", {"[]"}, kXPLFunctionBadExpression},
    };
    // The document is made anew for a row, so its log starts empty and no function of an earlier
    // row can be found by name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument test(kXPLVersion1_3);
        auto resource =
            LoadResource(test, ResWith("<Functions>" + FunctionXml(5, c.fname, c.args, c.locals, c.expressions) +
                                       "</Functions>"));
        // A function is registered whatever its state.
        auto* function = dynamic_cast<CXPLFunction*>(resource->LookupUnit(5, kXPLUnitFunction));
        // ASSERT and not EXPECT, because the lines after it dereference the pointer. It also
        // covers the failing rows: a unit that did not compile must still be found under its ID.
        ASSERT_NE(nullptr, function);
        EXPECT_EQ(c.state, function->State);
        // A failing function logs exactly one entry, even where the failure lies deeper. For [add
        // x [mul x]] the inner mul lacks an argument and the outer add fails with it, yet the log
        // holds one code with the number 5.
        const std::vector<std::string> expected =
            c.state != 0 ? std::vector<std::string>{std::to_string(c.state) + "#5"} : std::vector<std::string>{};
        EXPECT_EQ(expected, Entries(test));
        // Compiled counts top-level expressions, not calls: [set max [max max 1]] adds one to it,
        // although it contains two calls. The count is left unchecked for failing rows.
        if (c.state == 0) {
            EXPECT_EQ(c.expressions.size(), function->Compiled.size());
        }
    }
}

// The functions stand in the part in the order of the string, and a call is resolved while its own
// function is being compiled. Moving the callee behind the caller is therefore enough to turn
// state 0 into a bad expression, and a function cannot name itself.
TEST(FunctionCompile, CallsReachOnlyFunctionsRegisteredBefore)
{
    // ID 1 with two arguments. The rows spell its name both "blend" and "Blend", and the row that
    // passes one argument shows that the arity check covers registered functions as well as
    // built-ins.
    const std::string callee = FunctionXml(1, "Blend", "[a b]", "", {"[set b a]"});
    struct {
        const char* name;
        std::string functions;
        // The state expected of g, the function with ID 2; the state of the callee is not checked
        // here.
        int state;
    } const cases[] = {
        {"a function read before, by name in any case", callee + FunctionXml(2, "g", "[x y]", "", {"[blend x y]"}), 0},
        {"a call with too few arguments", callee + FunctionXml(2, "g", "[x]", "", {"[Blend x]"}),
         kXPLFunctionBadExpression},
        {"a function read after", FunctionXml(2, "g", "[x y]", "", {"[Blend x y]"}) + callee,
         kXPLFunctionBadExpression},
        {"itself", FunctionXml(2, "g", "[x]", "", {"[g x]"}), kXPLFunctionBadExpression},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument test(kXPLVersion1_3);
        auto resource = LoadResource(test, ResWith("<Functions>" + c.functions + "</Functions>"));
        auto* g = dynamic_cast<CXPLFunction*>(resource->LookupUnit(2, kXPLUnitFunction));
        ASSERT_NE(nullptr, g);
        EXPECT_EQ(c.state, g->State);
        // Only a compiled g has a call to inspect. The call points at the callee's unit itself,
        // which the comparison of addresses shows, and leaves BuiltIn null, so the two pointers
        // tell the kinds of call apart.
        if (c.state == 0) {
            ASSERT_EQ(1u, g->Compiled.size());
            EXPECT_EQ(resource->LookupUnit(1, 0), g->Compiled[0]->Called);
            EXPECT_EQ(nullptr, g->Compiled[0]->BuiltIn);
        }
    }

    // A function of the parent resource is found from a part below it.
    TestDocument test(kXPLVersion1_3);
    // The parent gets a path of its own, so that the child can be put in the same package under a
    // second one.
    auto parent = LoadResource(test, ResWith("<Functions>" + callee + "</Functions>"), L"/Doc_1/P.xml");
    // The child's text has to be in the package before LoadPart is called for that path.
    test.Package.Put(L"/Doc_1/C.xml",
                     ResWith("<Functions>" + FunctionXml(2, "g", "[x y]", "", {"[blend x y]"}) + "</Functions>"));
    // The child is given the parent as a plain pointer, and g will point at a function the parent
    // holds. The parent is declared first and so is destroyed last, which keeps both pointers
    // valid while the child exists.
    CXPLSingleResource child(test.Document.get(), CUnicodeString(L"/Doc_1/C.xml"), parent.get());
    ASSERT_EQ(0, child.LoadPart());
    auto* g = dynamic_cast<CXPLFunction*>(child.LookupUnit(2, kXPLUnitFunction));
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0, g->State);
    // The same address as in the parent: the call refers to the parent's function and no copy of
    // it is made for the child.
    EXPECT_EQ(parent->LookupUnit(1, 0), g->Compiled[0]->Called);
}

// Checks the numbers that compiled calls and argument lists share, then walks the compiled tree of
// one expression with two nested calls.
TEST(FunctionCompile, VariablesAreNumberedAndCallsNest)
{
    TestDocument test(kXPLVersion1_3);
    auto resource = LoadResource(
        test, ResWith("<Functions>" +
                      FunctionXml(3, "shade", "[t r g b]", "[u]", {"[set u [mul t 2] r [add u 1.5]]"}) +
                      "</Functions>"));
    auto* function = dynamic_cast<CXPLFunction*>(resource->LookupUnit(3, 0));
    ASSERT_NE(nullptr, function);
    ASSERT_EQ(0, function->State);
    int32_t index = 0;
    // Arguments are numbered from 1 in the order written and the locals continue after them: t, r,
    // g, b take 1 to 4 and u takes 5. G and U are in capitals to show that the letter case does
    // not matter.
    const struct {
        const wchar_t* word;
        int32_t index;
    } slots[] = {{L"t", 1}, {L"r", 2}, {L"G", 3}, {L"b", 4}, {L"U", 5}};
    for (const auto& slot : slots) {
        EXPECT_TRUE(function->FindVariable(slot.word, &index));
        EXPECT_EQ(slot.index, index);
    }
    // An empty word and an unknown one are both answered with false, so a caller has to look at
    // the result before it uses the index.
    EXPECT_FALSE(function->FindVariable(L"", &index));
    EXPECT_FALSE(function->FindVariable(L"x", &index));
    // The local u is left out of this count, though it has a number.
    EXPECT_EQ(4, function->GetArgumentCount());

    // [set u [mul t 2] r [add u 1.5]]: the two nested calls are owned by
    // the function and referred to by the top-level call.
    ASSERT_EQ(1u, function->Compiled.size());
    const CXPLFuncExp* top = function->Compiled[0];
    ASSERT_NE(nullptr, top->BuiltIn);
    EXPECT_EQ(38, top->BuiltIn->Code);
    // The arguments of set lie flat in the order written, not as pairs: targets at 0 and 2, their
    // values at 1 and 3. Here that is u, the mul call, r, the add call.
    ASSERT_EQ(4u, top->Items.size());
    EXPECT_EQ(XPLFuncItem::kVariable, top->Items[0].Type);
    EXPECT_EQ(5, top->Items[0].Integer);
    EXPECT_EQ(XPLFuncItem::kExpression, top->Items[1].Type);
    EXPECT_EQ(XPLFuncItem::kVariable, top->Items[2].Type);
    EXPECT_EQ(2, top->Items[2].Integer);
    // The nested calls are listed in the order they are met, so mul comes before add. The
    // addresses are compared to show that the items refer to these very objects.
    ASSERT_EQ(2u, function->SubExpressions.size());
    EXPECT_EQ(function->SubExpressions[0], top->Items[1].Expression);
    EXPECT_EQ(function->SubExpressions[1], top->Items[3].Expression);
    const CXPLFuncExp* add = top->Items[3].Expression;
    EXPECT_EQ(1, add->BuiltIn->Code);
    ASSERT_EQ(2u, add->Items.size());
    // The fraction makes 1.5 a real item; the 2 in [mul t 2] would be an integer one, as the
    // literal rows below show for words made of digits.
    EXPECT_EQ(XPLFuncItem::kReal, add->Items[1].Type);
    EXPECT_EQ(1.5, add->Items[1].Real);
}

// A literal is read from the front of a word and what follows is ignored: "12px" gives 12,
// "2.5e1z" gives 25 and "truex" gives true. A point or an exponent makes it a real, so "3e2" is
// 300.0. Values beyond the range are held at 1e308 and 1e-308 instead of becoming infinity or 0.
// The word 4294967297 is 2^32 + 1, whose low 32 bits are 1.
TEST(FunctionCompile, LiteralWords)
{
    struct {
        const wchar_t* word;
        int rc;
        // Not looked at when rc is an error; those rows give kInteger and 0 as fillers.
        XPLFuncItem::Kind type;
        double value;  // the boolean as 0 or 1, the integer or the real
    } const cases[] = {
        {L"1e400", 0, XPLFuncItem::kReal, 1e308},
        {L"1e-400", 0, XPLFuncItem::kReal, 1e-308},
        {L"2.5E-3", 0, XPLFuncItem::kReal, 0.0025},
        {L"-7", 0, XPLFuncItem::kInteger, -7},
        {L"+.5", 0, XPLFuncItem::kReal, 0.5},
        {L"5.", 0, XPLFuncItem::kReal, 5},
        {L".", 0, XPLFuncItem::kReal, 0},
        {L"3e2", 0, XPLFuncItem::kReal, 300},
        {L"12px", 0, XPLFuncItem::kInteger, 12},
        {L"2.5e1z", 0, XPLFuncItem::kReal, 25},
        {L" \t8", 0, XPLFuncItem::kInteger, 8},
        {L"-2147483648", 0, XPLFuncItem::kInteger, INT_MIN},
        {L"4294967297", 0, XPLFuncItem::kInteger, 1},  // kept in 32 bits
        {L"TRUE", 0, XPLFuncItem::kBoolean, 1},
        {L"truex", 0, XPLFuncItem::kBoolean, 1},
        {L"False", 0, XPLFuncItem::kBoolean, 0},
        {L"tru", kXPLFuncExpNotALiteral, XPLFuncItem::kInteger, 0},
        {L"-", kXPLFuncExpNotALiteral, XPLFuncItem::kInteger, 0},
        {L"e5", kXPLFuncExpNotALiteral, XPLFuncItem::kInteger, 0},
        {L"+", kXPLFuncExpNotALiteral, XPLFuncItem::kInteger, 0},
    };
    for (const auto& c : cases) {
        // The words are wide strings, so the trace names a word by the number of its first
        // character and its length instead of printing it.
        SCOPED_TRACE(testing::Message() << "word " << static_cast<int>(c.word[0]) << " of length "
                                        << std::wcslen(c.word));
        // A literal needs no variables, so the call is made without a function. A new call for a
        // row means that Items can hold that row's literal alone.
        CXPLFuncExp call(nullptr);
        ASSERT_EQ(c.rc, call.AddLiteral(c.word));
        // A refused word must leave no half-made item behind, or the call would count an argument
        // it does not have.
        if (c.rc != 0) {
            EXPECT_TRUE(call.Items.empty());
            continue;
        }
        ASSERT_EQ(1u, call.Items.size());
        const XPLFuncItem& item = call.Items[0];
        EXPECT_EQ(c.type, item.Type);
        // The value lies in the member that Type names, so just that member is compared.
        switch (item.Type) {
        case XPLFuncItem::kBoolean:
            EXPECT_EQ(c.value != 0, item.Boolean);
            break;
        case XPLFuncItem::kInteger:
            // A double holds each 32-bit integer exactly, INT_MIN included, so the cast back loses
            // nothing.
            EXPECT_EQ(static_cast<int32_t>(c.value), item.Integer);
            break;
        default:
            EXPECT_DOUBLE_EQ(c.value, item.Real);
            break;
        }
    }
}

// Walks the built-in table itself, so a built-in added to it later is covered without a change
// here.
TEST(FunctionCompile, EveryBuiltInNameIsReserved)
{
    const XPLBuiltInFunction* table = CXPLBasicFuncManager::Table();
    for (int32_t i = 0; i < CXPLBasicFuncManager::Count(); ++i) {
        // Widens the narrow name character by character, which is enough for names in plain ASCII.
        std::wstring name(table[i].Name, table[i].Name + std::strlen(table[i].Name));
        SCOPED_TRACE(table[i].Name);
        EXPECT_EQ(kXPLFunctionReservedName, CXPLFunction::ValidateName(CUnicodeString(name.c_str())));
        // From here on the name starts with a capital, so Find has to match it in another letter
        // case and return the very entry of the table. The free name checked next is spelled that
        // way too, for example "Add_".
        name[0] = static_cast<wchar_t>(std::towupper(name[0]));
        EXPECT_EQ(&table[i], CXPLBasicFuncManager::Find(name.c_str()));
        // A name that only starts like a built-in is free.
        EXPECT_EQ(0, CXPLFunction::ValidateName(CUnicodeString((name + L"_").c_str())));
    }
    // An empty word and a null pointer both find nothing, so neither can be taken for a built-in.
    EXPECT_EQ(nullptr, CXPLBasicFuncManager::Find(L""));
    EXPECT_EQ(nullptr, CXPLBasicFuncManager::Find(nullptr));
    EXPECT_EQ(15, CXPLBasicFuncManager::Find(L"exp")->Code);
    EXPECT_EQ(16, CXPLBasicFuncManager::Find(L"pow")->Code);
}

TEST(FunctionCompile, AFunctionWithoutExpressionsKeepsItsFailure)
{
    // The part's tree requires an expression; a function made otherwise
    // may have none.
    TestDocument test(kXPLVersion1_3);
    // A resource without functions, to which the collection and the function are then added by
    // hand in the place of the parser.
    auto resource = LoadResource(test, ResWith(""));
    auto* collection = new CXPLBaseUnitCollection();
    // The vector of collections may not exist yet in a resource that read no units, so it is made
    // on demand.
    if (resource->Collections == nullptr)
        resource->Collections = new std::vector<CXPLBaseUnitCollection*>();
    // The collection and, further down, the function are handed over as plain pointers and are not
    // deleted here.
    resource->Collections->push_back(collection);
    collection->SetResource(resource.get());
    collection->Units = new std::vector<CXPLBaseUnit*>();
    auto* function = new CXPLFunction();
    // The ID, the owner and a valid name are set before CompleteLoad, so that the lack of an
    // expression is the one thing left to fail. The 7 comes back in the log entry.
    function->ID = 7;
    function->SetOwner(resource.get());
    function->Name = L"f";
    collection->Units->push_back(function);
    // The return code stays 0 although the function is unusable. The failure is told by State and
    // the log, so a caller that looks at the return code alone would miss it.
    EXPECT_EQ(0, function->CompleteLoad(collection));
    EXPECT_EQ(kXPLFunctionNoExpression, function->State);
    EXPECT_EQ((std::vector<std::string>{"21630193#7"}), Entries(test));
    EXPECT_EQ(function, resource->LookupUnit(7, kXPLUnitFunction));
}

}  // namespace
