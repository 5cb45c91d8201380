// CPDFPostScriptFunction: a PDF function of type 4, a program in the small
// PostScript calculator language. The program is compiled once into a flat
// array of code items, with every "if" and "ifelse" resolved to jump
// targets, and run for each evaluation on a stack of 100 entries made on
// the caller's stack.
//
// A code item is an integer, a real, an operator (numbers 0 to 39 are the
// operators in alphabetical order, "abs" to "xor"; then if, ifelse and
// return) or a jump to an item position. An "if" or "ifelse" is three
// items: the operator, the jump to the second block (ifelse only) and the
// jump behind the construct; the first block follows them.
#pragma once

#include "pdf/content/PDFFunction.h"

#include <cstddef>
#include <vector>

enum : int32_t {
    kPSItemInteger = 1,
    kPSItemReal = 2,
    kPSItemOperator = 3,
    kPSItemJump = 4,
};

enum : int32_t {
    kPSOperatorCount = 40,  // the listed operators, 0 to 39
    kPSOpIf = 40,
    kPSOpIfElse = 41,
    kPSOpReturn = 42,
};

struct SPSCodeItem {
    int32_t kind;
    union {
        int32_t integer;  // integer value, operator number or jump target
        double real;
    };
};

class CPDFPostScriptFunction : public CPDFFunction {
public:
    // Entries of the evaluation stack; a push onto a full stack is dropped.
    static constexpr int32_t kStackSize = 100;
    // Blocks nested deeper than this make the program fail, so neither the
    // compiler nor the evaluator can recurse without bound.
    static constexpr int32_t kMaxBlockDepth = 64;
    // Code items a program may compile to; a longer program fails.
    static constexpr int32_t kMaxCodeItems = 65536;

    // Builds from a function stream (needs Domain and Range); the code items
    // kept are taken from the budget.
    CPDFPostScriptFunction(const CDPKObjectHandle& object, CPDFFunctionBudget& budget);
    // Compiles a program given as text (the stream's decoded bytes) for a
    // function with the given domain and range pairs; for tests and tools.
    CPDFPostScriptFunction(const char* program, int32_t length, int32_t inputs, int32_t outputs,
                           const double* domain, const double* range);

    CPDFFunction* Clone() const override { return new CPDFPostScriptFunction(*this); }
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return m_ok != 0; }

    const std::vector<SPSCodeItem>& GetCode() const { return m_code; }
    // The operator number of a name, -1 when it is not one of the 40.
    static int32_t FindOperator(const char* name, size_t length);

private:
    class CCompiler;
    class CMachine;

    std::vector<SPSCodeItem> m_code;
    uint8_t m_ok = 0;
};
