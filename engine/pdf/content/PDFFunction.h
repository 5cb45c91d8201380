// CPDFFunction, the PDF functions of the content layer: m input numbers to
// n output numbers, for tint transforms, transfer functions and shading
// colours. Five kinds: the identity, sampled (type 0), exponential (type 2),
// stitching (type 3) and PostScript calculator (type 4) functions.
//
// Callers hand Transform arrays of kSLFunctionMaxValues doubles for both the
// inputs and the outputs: a function reads at most its m inputs and writes
// at most kSLFunctionMaxValues outputs. Every output a function writes is a
// finite number (a NaN becomes the range minimum, or 0 without a range), so
// the colour conversions downstream never see NaN or infinity.
//
// A function is immutable after construction; Transform keeps its state on
// the stack, so one function may be evaluated from several threads at once.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class COLArray;
class COLDict;

enum : int32_t {
    // Inputs and outputs of one function: as many as a colour has
    // components (a DeviceN space of many colorants and its shadings).
    kSLFunctionMaxValues = 32,
    // Functions nested in stitching functions (and colour spaces in colour
    // spaces) deeper than this are refused, so a reference cycle in a file
    // cannot recurse without end.
    kSLFunctionMaxDepth = 16,
};

// What one Create may spend on a function and the functions nested in it
// (and on the functions of one colour space): references let a small file
// name the same large function many times, so the total is bounded, not
// only each part.
struct CPDFFunctionBudget {
    int32_t functions = 4096;           // functions made
    int64_t values = int64_t{1} << 24;  // samples and calculator code items kept

    // Takes n values from the budget; false (nothing taken) when too few remain.
    bool Spend(int64_t n)
    {
        if (n < 0 || n > values)
            return false;
        values -= n;
        return true;
    }
};

class CPDFFunction {
public:
    virtual ~CPDFFunction() = default;

    // A new function from a function object (the name "Identity", or a
    // dictionary or stream with FunctionType 0, 2, 3 or 4), owned by the
    // caller; null for anything else and for a function that could not be
    // built.
    static CPDFFunction* Create(const CDPKObjectHandle& object);
    // As Create, at a nesting depth (stitching functions create their parts
    // one level deeper) and spending from a budget shared with the caller's
    // other functions; null beyond kSLFunctionMaxDepth or when the budget
    // runs out.
    static CPDFFunction* CreateNested(const CDPKObjectHandle& object, int32_t depth,
                                      CPDFFunctionBudget& budget);

    // A deep copy (samples, code and parts copied too).
    virtual CPDFFunction* Clone() const = 0;
    // Evaluates the function: in holds at least m values, out receives the
    // outputs (room for kSLFunctionMaxValues).
    virtual void Transform(const double* in, double* out) const = 0;
    // Whether construction succeeded.
    virtual bool IsOk() const = 0;

    // Reads Domain (at most 65 numbers: m = length div 2) and Range (the
    // same, n = length div 2, has-range set). False when Domain is missing,
    // either array is too long, or an element used is not a number.
    bool InitDomainRange(COLDict* dict);

    int32_t GetInputCount() const { return m_inputs; }
    int32_t GetOutputCount() const { return m_outputs; }
    bool HasRange() const { return m_hasRange != 0; }
    double GetDomainMin(int32_t i) const { return m_domain[i][0]; }
    double GetDomainMax(int32_t i) const { return m_domain[i][1]; }
    double GetRangeMin(int32_t i) const { return m_range[i][0]; }
    double GetRangeMax(int32_t i) const { return m_range[i][1]; }

    // Reads count pairs of numbers (at most kSLFunctionMaxValues) from the
    // array; false at a non-number.
    static bool ReadPairs(const COLArray* array, int32_t count, double (*pairs)[2]);

protected:
    CPDFFunction() = default;
    CPDFFunction(const CPDFFunction&) = default;
    CPDFFunction& operator=(const CPDFFunction&) = default;

    // Makes output j finite and, with a range, clamps it into the range: a
    // NaN gives the range minimum (0 without a range), an infinity without a
    // range the largest finite double of its sign.
    double FinishOutput(int32_t j, double value) const;

    int32_t m_inputs = 0;
    int32_t m_outputs = 0;
    int32_t m_rangeCount = 0;  // pairs in Range (n, except for type 2)
    double m_domain[kSLFunctionMaxValues][2] = {};
    double m_range[kSLFunctionMaxValues][2] = {};
    uint8_t m_hasRange = 0;
};
