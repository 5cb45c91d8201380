// PDF functions: the identity, sampled, exponential and stitching functions,
// the calculator's compiler and operators, and what each refuses.
#include "ColorTestSupport.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/PDFPostScriptFunction.h"
#include "pdf/content/PDFSampledFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using colortest::Book;
using Function = std::unique_ptr<CPDFFunction>;

// Evaluates at one input (the rest 0) and answers output j.
double At(const CPDFFunction& f, double x, int j = 0)
{
    // Both arrays have the full kSLFunctionMaxValues entries, so the helper works for a function
    // with any permitted number of inputs and outputs.
    double in[kSLFunctionMaxValues] = {x};
    double out[kSLFunctionMaxValues] = {};
    f.Transform(in, out);
    return out[j];
}

// A calculator function without inputs whose outputs have a wide range.
Function Calculator(const std::string& program, int outputs = 1)
{
    // Three pairs, so a caller may ask for at most 3 outputs. The limits are wide enough to leave
    // ordinary results alone, yet a NaN still comes out as the minimum, -1e10.
    const double range[] = {-1e10, 1e10, -1e10, 1e10, -1e10, 1e10};
    auto f = std::make_unique<CPDFPostScriptFunction>(program.data(), int32_t(program.size()), 0,
                                                      outputs, nullptr, range);
    // A program that does not compile gives null, which lets the tests of malformed programs use
    // the same helper.
    return f->IsOk() ? Function(f.release()) : nullptr;
}

double RunCalculatorProgram(const std::string& program)
{
    Function f = Calculator(program);
    EXPECT_TRUE(f) << program;
    // NAN compares unequal to every number, so a program that failed to compile also fails the
    // caller's comparison and cannot pass by chance.
    return f ? At(*f, 0) : NAN;
}

// Create takes the name /Identity or an object with an integer FunctionType that it knows.
// Anything else gives null rather than a default function.
TEST(Function, CreateDispatchesOnIdentityAndFunctionType)
{
    Book book;
    Function identity(CPDFFunction::Create(book.Parse("/Identity")));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->GetInputCount(), kSLFunctionMaxValues);
    EXPECT_EQ(identity->GetOutputCount(), kSLFunctionMaxValues);
    double in[kSLFunctionMaxValues] = {};
    // Each input gets a different value, so outputs in the wrong order would be noticed. The
    // comparison is exact because the identity copies its values without arithmetic.
    for (int i = 0; i < kSLFunctionMaxValues; ++i)
        in[i] = 0.1 * (i + 1);
    double out[kSLFunctionMaxValues] = {};
    identity->Transform(in, out);
    for (int i = 0; i < kSLFunctionMaxValues; ++i)
        EXPECT_EQ(out[i], in[i]);

    // In order: another name, a dictionary without a type, an unsupported type, a type given as a
    // string, a plain number, and an array around the valid name.
    for (const char* text : {"/Other", "<< /Domain [0 1] /N 1 >>", "<< /FunctionType 1 /Domain [0 1] >>",
                             "<< /FunctionType (2) /Domain [0 1] /N 1 >>", "5", "[/Identity]"})
        EXPECT_FALSE(Function(CPDFFunction::Create(book.Parse(text)))) << text;
    EXPECT_FALSE(Function(CPDFFunction::Create(CDPKObjectHandle::None())));
}

// As many inputs and outputs as a colour has components: a DeviceN space
// of 32 colorants and the shadings in it.
TEST(Function, DomainHoldsAtMost32Inputs)
{
    Book book;
    // The parameter counts numbers, not pairs: 64 numbers are 32 inputs. The values alternate 0
    // and 1, so each complete pair is a valid interval.
    auto withDomain = [&](int numbers) {
        std::string domain;
        for (int i = 0; i < numbers; ++i)
            domain += i % 2 ? "1 " : "0 ";
        return Function(CPDFFunction::Create(
            book.Stream("<< /FunctionType 4 /Domain [" + domain + "] /Range [0 1] >>", "{ }")));
    };
    // 65 numbers are 32 pairs and one left over, which is ignored. 66 numbers make a 33rd pair,
    // and the function is refused.
    Function odd = withDomain(65);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->GetInputCount(), 32);
    EXPECT_FALSE(withDomain(66));
    // A Range of 33 pairs is refused the same way, so no function has more
    // than 32 outputs; one of 32 pairs gives all of them.
    std::string range;
    for (int i = 0; i < 32; ++i)
        range += "0 1 ";
    std::string program = "{", wideRange;
    // Each round copies the top entry and adds i, so the stack keeps all the steps. Output k is x
    // + k(k + 1)/2: for x = 0.25, output 2 is 3.25 and output 31 is 0.25 + 496 = 496.25.
    for (int i = 1; i < 32; ++i)
        program += " dup " + std::to_string(i) + " add";
    // The upper limit must stay above 496.25, or the last outputs would be clamped and the
    // expected sums would not appear.
    for (int i = 0; i < 32; ++i)
        wideRange += "0 1000 ";
    Function wide(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 4 /Domain [0 1] /Range [" + wideRange + "] >>", program + " }")));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->GetOutputCount(), 32);
    // The outputs are the stack from the bottom: x, x + 1, x + 3, ...
    EXPECT_DOUBLE_EQ(At(*wide, 0.25, 0), 0.25);
    EXPECT_DOUBLE_EQ(At(*wide, 0.25, 2), 3.25);
    EXPECT_DOUBLE_EQ(At(*wide, 0.25, 31), 496.25);
    // The 32 pairs in range plus one more. The program is empty, so the refusal comes from the
    // number of pairs and not from the calculator code.
    EXPECT_FALSE(Function(CPDFFunction::Create(
        book.Stream("<< /FunctionType 4 /Domain [0 1] /Range [" + range + "0 1] >>", "{ }"))));
    // An entry that is not a number makes the whole Domain invalid; it is not read as 0.
    EXPECT_FALSE(Function(CPDFFunction::Create(
        book.Stream("<< /FunctionType 4 /Domain [0 /x] /Range [0 1] >>", "{ }"))));
    // A sampled function visits the 2^m corners of its cell: at most 8 inputs.
    auto sampled = [&](int inputs) {
        std::string domain, size;
        for (int i = 0; i < inputs; ++i) {
            domain += "0 1 ";
            size += "1 ";
        }
        return Function(CPDFFunction::Create(book.Stream("<< /FunctionType 0 /Domain [" + domain +
                                                         "] /Range [0 1] /Size [" + size + "] /BitsPerSample 8 >>",
                                                         "\x80")));
    };
    // At the limit of 8 inputs a cell has 2^8 = 256 corners, and one more input would double the
    // work of each evaluation.
    EXPECT_TRUE(sampled(CPDFSampledFunction::kMaxInputs));
    EXPECT_FALSE(sampled(CPDFSampledFunction::kMaxInputs + 1));
}

TEST(Function, SampledInterpolatesAndClampsTheEncodedInput)
{
    Book book;
    Function f(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
        std::string("\x00\xff", 2))));
    // The samples are 0 and 255. Their string is built with an explicit length because the first
    // byte is zero and would otherwise end it.
    ASSERT_TRUE(f);
    // With two grid points the input 0.5 falls halfway between them: 0.5 * 0 + 0.5 * 1 = 0.5.
    // Inputs outside the domain take the value at the nearer end and are not extrapolated.
    EXPECT_DOUBLE_EQ(At(*f, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(At(*f, 2), 1.0);
    EXPECT_DOUBLE_EQ(At(*f, -3), 0.0);

    // 4-bit samples: the byte 0x1F holds 1/15 and 15/15.
    Function nibbles(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 4 >>", "\x1f")));
    ASSERT_TRUE(nibbles);
    // The high four bits of a byte are the first sample. The divisor is the largest value the
    // sample width can hold, here 15, so a full sample gives exactly 1.
    EXPECT_DOUBLE_EQ(At(*nibbles, 0), 1.0 / 15);
    EXPECT_DOUBLE_EQ(At(*nibbles, 1), 1.0);

    // 12-bit samples run on across byte boundaries; Decode maps them.
    Function twelve(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 1] /Range [0 10000] /Decode [0 4095] /Size [2] "
        "/BitsPerSample 12 >>",
        "\xab\xcd\xef")));
    ASSERT_TRUE(twelve);
    // The three bytes hold the samples 0xABC and 0xDEF, the second starting in the middle of a
    // byte. Decoding to 0 to 4095 gives back the raw sample, and the Range is wide enough not to
    // clamp it.
    EXPECT_NEAR(At(*twelve, 0), 0xabc, 1e-9);
    EXPECT_NEAR(At(*twelve, 1), 0xdef, 1e-9);

    // 16 and 32 bits are big-endian.
    Function wide(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1] /Size [1] /BitsPerSample 32 >>",
        std::string("\x80\x00\x00\x00\xff\xff\xff\xff", 8))));
    ASSERT_TRUE(wide);
    // One grid point with two outputs holds two samples, one per output. The divisor is 2^32 - 1,
    // which does not fit a signed 32-bit integer.
    EXPECT_NEAR(At(*wide, 0, 0), 2147483648.0 / 4294967295.0, 1e-12);
    EXPECT_DOUBLE_EQ(At(*wide, 0, 1), 1.0);
}

TEST(Function, SampledWalksInputZeroFastestWithOutputsInterleaved)
{
    Book book;
    // Two inputs, two outputs; grid (e0, e1) holds output 0 = 10 e0 + 20 e1
    // and output 1 = 100 − that, as bytes.
    std::string data;
    // The loop order is the layout being tested: input 0 changes fastest, and the outputs of one
    // grid point lie next to each other. Swapping the loops would describe a different table.
    for (int e1 = 0; e1 < 2; ++e1)
        for (int e0 = 0; e0 < 3; ++e0) {
            data += char(10 * e0 + 20 * e1);
            data += char(100 - 10 * e0 - 20 * e1);
        }
    Function f(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 2 0 1] /Range [0 255 0 255] /Decode [0 255 0 255] "
        "/Size [3 2] /BitsPerSample 8 >>",
        data)));
    ASSERT_TRUE(f);
    // Lies between grid points in both directions. The table is linear in each input, so
    // interpolating gives the formula's own values: 15 + 5 = 20 and 100 - 20 = 80.
    double in[kSLFunctionMaxValues] = {1.5, 0.25};
    double out[kSLFunctionMaxValues] = {};
    f->Transform(in, out);
    EXPECT_NEAR(out[0], 10 * 1.5 + 20 * 0.25, 1e-9);
    EXPECT_NEAR(out[1], 100 - 10 * 1.5 - 20 * 0.25, 1e-9);
}

TEST(Function, SampledRefusalsAndShortData)
{
    Book book;
    // Enough bytes for the small tables below, so those are refused for their dictionary entries
    // and not for short data.
    const std::string bytes(16, '\x80');
    // The refused entries are a size of zero or less, a sample width outside 1 to 32, no Range,
    // more sizes than inputs, and a size written as a real number. In the last case 65536 * 65536
    // is 2^32 samples, a product that wraps to 0 in 32 bits, so the size has to be computed
    // without overflow.
    for (const char* dict : {
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8 >>",
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [-2] /BitsPerSample 8 >>",
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 0 >>",
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 33 >>",
             "<< /FunctionType 0 /Domain [0 1] /Size [2] /BitsPerSample 8 >>",
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8 >>",
             "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2.0] /BitsPerSample 8 >>",
             // Tables no data could fill are refused before anything is allocated.
             "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] "
             "/Size [2147483647 2147483647 2147483647] /BitsPerSample 32 >>",
             "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] "
             "/BitsPerSample 1 >>",
         })
        EXPECT_FALSE(Function(CPDFFunction::Create(book.Stream(dict, bytes)))) << dict;
    // A dictionary has no samples.
    EXPECT_FALSE(Function(CPDFFunction::Create(book.Parse(
        "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>"))));

    // Samples missing from a short stream read as 0.
    Function shortData(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0 3] /Range [0 1] /Size [4] /BitsPerSample 8 >>", "\xff\xff")));
    ASSERT_TRUE(shortData);
    // The two bytes fill grid points 0 and 1. Points 2 and 3 lie past the end of the data and give
    // 0, while the function itself is still created.
    EXPECT_DOUBLE_EQ(At(*shortData, 1), 1.0);
    EXPECT_DOUBLE_EQ(At(*shortData, 2), 0.0);
    EXPECT_DOUBLE_EQ(At(*shortData, 3), 0.0);
}

TEST(Function, ExponentialOutputsComeFromC0C1OrRange)
{
    Book book;
    Function square(CPDFFunction::Create(book.Parse("<< /FunctionType 2 /Domain [0 1] /N 2 >>")));
    // Without C0 and C1 the function runs from 0 to 1 and has one output, so N = 2 gives x
    // squared: 0.5 becomes 0.25.
    ASSERT_TRUE(square);
    EXPECT_EQ(square->GetOutputCount(), 1);
    EXPECT_DOUBLE_EQ(At(*square, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(At(*square, 7), 1.0);  // the input is clamped to the domain

    Function pair(CPDFFunction::Create(
        book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 0.5] /N 1 /Range [0 1 0.6 1] >>")));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->GetOutputCount(), 2);
    EXPECT_DOUBLE_EQ(At(*pair, 0.5, 0), 0.5);
    // An output is C0 + x^N * (C1 - C0), here 1 + 0.5 * (0.5 - 1) = 0.75. At x = 1 the same
    // formula gives 0.5, which the Range raises to 0.6.
    EXPECT_DOUBLE_EQ(At(*pair, 0.5, 1), 0.75);
    EXPECT_DOUBLE_EQ(At(*pair, 1, 1), 0.6);  // clamped to its range

    // In order: two inputs, no N, an N that is not a number, and a C1 with a string among its
    // values.
    for (const char* text : {
             "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>",
             "<< /FunctionType 2 /Domain [0 1] >>",
             "<< /FunctionType 2 /Domain [0 1] /N /x >>",
             "<< /FunctionType 2 /Domain [0 1] /C1 [1 (x)] /N 1 >>",
         })
        EXPECT_FALSE(Function(CPDFFunction::Create(book.Parse(text)))) << text;
    // C0 and C1 of more than 32 values.
    std::string zeros, ones;
    // One value more than the 32 outputs a function may have. C0 and C1 are tested apart, since
    // either can set the number of outputs while the other is absent.
    for (int i = 0; i < 33; ++i) {
        zeros += "0 ";
        ones += "1 ";
    }
    EXPECT_FALSE(
        Function(CPDFFunction::Create(book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [" + zeros + "] /N 1 >>"))));
    EXPECT_FALSE(
        Function(CPDFFunction::Create(book.Parse("<< /FunctionType 2 /Domain [0 1] /C1 [" + ones + "] /N 1 >>"))));
}

TEST(Function, StitchingSendsABoundToTheRightInterval)
{
    Book book;
    // The two parts have output values that do not overlap, 0 to 1 and 10 to 20, so a result shows
    // which part was evaluated.
    book.Define(1, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"));
    book.Define(2, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 /Range [0 100] >>"));
    Function f(CPDFFunction::Create(book.Parse(
        "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 2 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>")));
    ASSERT_TRUE(f);
    // An interval is mapped to its Encode pair before the part is evaluated: 0.25 is halfway
    // through [0, 0.5] and becomes 0.5. The bound 0.5 itself starts the second interval, becomes 0
    // there and gives 10, not the 1 that ends the first.
    EXPECT_DOUBLE_EQ(At(*f, 0.25), 0.5);
    EXPECT_DOUBLE_EQ(At(*f, 0.5), 10.0);
    EXPECT_DOUBLE_EQ(At(*f, 0.75), 15.0);

    // A deep copy evaluates alike after the original is gone.
    Function copy(f->Clone());
    // The original is destroyed before the copy is used, so a copy that shared its parts with the
    // original would be left with dangling pointers.
    f.reset();
    EXPECT_DOUBLE_EQ(At(*copy, 0.75), 15.0);

    // Without a Range the parts' outputs are the function's: each colour
    // component of every interval.
    book.Define(4, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >>"));
    book.Define(5, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >>"));
    Function colours(CPDFFunction::Create(book.Parse(
        "<< /FunctionType 3 /Domain [0 1] /Functions [4 0 R 5 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>")));
    ASSERT_TRUE(colours);
    ASSERT_EQ(colours->GetOutputCount(), 3);
    double rgb[kSLFunctionMaxValues] = {};
    // A single value is enough here because the function has one input. The output array keeps its
    // full size.
    const double at = 0.75;
    colours->Transform(&at, rgb);
    // 0.75 is halfway through the second interval, between the colours (0, 1, 0) and (0, 0, 1),
    // which gives (0, 0.5, 0.5).
    EXPECT_DOUBLE_EQ(rgb[0], 0.0);
    EXPECT_DOUBLE_EQ(rgb[1], 0.5);
    EXPECT_DOUBLE_EQ(rgb[2], 0.5);

    // In order: no parts, no Bounds, an Encode with fewer pairs than parts, a reference to the
    // undefined object 3, and a Domain with two inputs.
    for (const char* text : {
             "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
             "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 2 0 R] /Encode [0 1 0 1] >>",
             "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 2 0 R] /Bounds [0.5] /Encode [0 1] >>",
             "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 3 0 R] /Bounds [0.5] /Encode [0 1 0 1] >>",
             "<< /FunctionType 3 /Domain [0 1 0 1] /Functions [1 0 R] /Bounds [] /Encode [0 1] >>",
         })
        EXPECT_FALSE(Function(CPDFFunction::Create(book.Parse(text)))) << text;
}

TEST(Function, EmptyIntervalsEvaluateAtTheirLowerEndAndOutputsStayFinite)
{
    Book book;
    book.Define(1, book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"));
    // The last interval [1, 1] is empty: x = 1 lands in it.
    Function stitched(CPDFFunction::Create(book.Parse(
        "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R 1 0 R] /Bounds [1] /Encode [0 1 0.25 1] >>")));
    ASSERT_TRUE(stitched);
    // The last interval has no width, so mapping x into it would divide 0 by 0. It takes the lower
    // Encode value, 0.25, instead, and the part returns that unchanged.
    EXPECT_DOUBLE_EQ(At(*stitched, 1), 0.25);

    // A sampled domain of one point evaluates at the first encoded value.
    Function point(CPDFFunction::Create(book.Stream(
        "<< /FunctionType 0 /Domain [0.3 0.3] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
        std::string("\x40\xff", 2))));
    ASSERT_TRUE(point);
    // The domain has no width either, so the input maps to the first grid point and gives the
    // first sample, 0x40, rather than a NaN.
    EXPECT_DOUBLE_EQ(At(*point, 0.3), 0x40 / 255.0);

    // 0^-1 is infinite, and infinity × 0 is NaN: both come out finite.
    Function pole(CPDFFunction::Create(
        book.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 1] /C1 [1 1] /N -1 >>")));
    ASSERT_TRUE(pole);
    // Output 0 multiplies the infinity by 1 and output 1 by 0. The second product is a NaN and
    // becomes 0, since there is no Range to supply a minimum.
    EXPECT_TRUE(std::isfinite(At(*pole, 0, 0)));
    EXPECT_EQ(At(*pole, 0, 1), 0.0);
    // With a range a NaN becomes the range minimum.
    Function nan(CPDFFunction::Create(
        book.Stream("<< /FunctionType 4 /Domain [] /Range [0.25 1] >>", "{ 0 0 div }")));
    ASSERT_TRUE(nan);
    // 0 divided by 0 is a NaN, and a clamp made of ordinary comparisons would let it through,
    // because every such comparison with a NaN is false.
    EXPECT_EQ(At(*nan, 0), 0.25);
    EXPECT_EQ(At(*Calculator("{ -1 sqrt }"), 0), -1e10);
}

TEST(Function, FunctionReferenceCyclesAndFanOutAreBounded)
{
    Book book;
    // A stitching function that names itself.
    book.Define(1, book.Parse(
        "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] /Bounds [] /Encode [0 1] >>"));
    // Creating the function means creating its parts first, so a self-reference would recurse
    // without end if it were not refused.
    EXPECT_FALSE(Function(CPDFFunction::Create(book.Object(1))));
    // Ten levels of ten references each would be 10^10 functions.
    book.Define(10, book.Parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>"));
    // Each object is small, but it refers ten times to the one below it, so the number of
    // functions created grows tenfold with each level.
    for (int level = 11; level < 21; ++level) {
        std::string parts;
        for (int i = 0; i < 10; ++i)
            parts += std::to_string(level - 1) + " 0 R ";
        book.Define(level, book.Parse("<< /FunctionType 3 /Domain [0 1] /Functions [" + parts +
                                      "] /Bounds [0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9] "
                                      "/Encode [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] >>"));
    }
    // Object 12 needs 1 + 10 + 100 = 111 functions and is accepted, so naming the same part
    // several times is not mistaken for a cycle. Object 20 would need 10^10 at the lowest level
    // alone and is refused.
    EXPECT_TRUE(Function(CPDFFunction::Create(book.Object(12))));
    EXPECT_FALSE(Function(CPDFFunction::Create(book.Object(20))));
}

// The operators do not fail at run time: a wrong operand type, an empty stack or a division by
// zero has a defined result, and the program runs on to its end.
TEST(Function, CalculatorPrograms)
{
    // Integers and reals are kept apart. 2147483647 1 add wraps to -2147483648, while adding 1.0
    // gives the real 2147483648. cvi limits a value that is too large to 2147483647, and halves
    // round away from zero, so -2.5 becomes -3.
    const struct {
        // A count or index that does not fit the stack leaves it as it was: after 5 7, "2 index"
        // pushes nothing, so sub gives 5 - 7 = -2. A negative bitshift fills with zeros, so -1
        // shifted by -28 is 15, not -1.
        const char* program;
        double expected;
    } cases[] = {
        {"{ 2 3 add }", 5},
        {"{ 1 2 lt { 10 } { 20 } ifelse }", 10},
        {"{ 2 1 lt { 10 } { 20 } ifelse }", 20},
        {"{ true { 7 } if }", 7},
        {"{ 3 false { 7 } if }", 3},
        {"{ 1 { 7 } if }", 1},  // no boolean: the block is skipped, the 1 stays
        {"{ 90 sin }", 1},
        {"{ 0 1 atan }", 0},
        {"{ 1 0 atan }", 90},
        {"{ -1 0 atan }", 270},
        {"{ 7 0 idiv }", 0},
        {"{ 7 0 mod }", 7},
        {"{ -7 2 idiv }", -3},
        {"{ -7 2 mod }", -1},
        {"{ -2147483648 -1 idiv }", -2147483648.0},
        {"{ 7 -1 mod }", 0},
        {"{ -2.5 round }", -3},
        {"{ 2.5 round }", 3},
        {"{ 2 0.5 exp }", std::sqrt(2.0)},
        {"{ 2147483647 1 add }", -2147483648.0},
        {"{ 2147483647 1.0 add }", 2147483648.0},
        {"{ -2147483648 abs }", -2147483648.0},
        {"{ 3000000000.0 cvi }", 2147483647},
        {"{ -7.9 cvi }", -7},
        {"{ 1 31 bitshift }", -2147483648.0},
        {"{ -1 -28 bitshift }", 15},
        {"{ 6 3 and 1 or 4 xor }", 7},
        {"{ 1 1.0 eq { 1 } { 0 } ifelse }", 1},
        {"{ 1 2 ne true and { 1 } { 0 } ifelse }", 1},
        {"{ 1 2 3 2 copy add add add add }", 11},
        {"{ 5 7 -1 copy add }", 12},
        {"{ 5 7 3 copy add }", 12},
        {"{ 5 7 1 index sub }", 2},
        {"{ 5 7 2 index sub }", -2},
        {"{ 5 7 -1 index sub }", -2},
        {"{ 3 4 exch sub }", 1},
        {"{ 3 dup mul }", 9},
        {"{ 1.5 floor 1.5 ceiling add -1.5 truncate add }", 2},
        {"{ 100 log 1 ln add }", 2},
        {"{ 5 neg 2 sub }", -7},
        {"{ 1 2 div }", 0.5},
        {"{ pop pop 4 }", 4},
        {"{ pop }", 0},  // popping from an empty stack gives 0
        {"{ true }", 0}, // a boolean on top is no number
        {"{1 2 lt{3}{4}ifelse}", 3},
        {"{1 2{3}{4}ifelse}", 4},  // no boolean: the second block runs
    };
    // The loop goes on after a mismatch, and the program text in the message tells which case it
    // was.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RunCalculatorProgram(c.program), c.expected) << c.program;
}

TEST(Function, CalculatorStackAndOutputs)
{
    Book book;
    // 101 pushes keep the first 100.
    std::string program = "{";
    for (int i = 1; i <= 101; ++i)
        program += ' ' + std::to_string(i);
    // The top of the stack is the output, so 100 shows that the 101st number was dropped. A full
    // stack neither loses its older entries nor stops the program.
    EXPECT_EQ(RunCalculatorProgram(program + " }"), 100);

    // Outputs are popped last first; a missing one is 0.
    Function two = Calculator("{ 1 }", 2);
    ASSERT_TRUE(two);
    // The last output takes the top of the stack. With one value for two outputs, output 1 gets it
    // and output 0 finds the stack empty.
    EXPECT_EQ(At(*two, 0, 1), 1);
    EXPECT_EQ(At(*two, 0, 0), 0);

    // roll: positive j moves the top entries toward the bottom.
    const struct {
        const char* program;
        // The stack after the roll, from the bottom up, because output 0 is the deepest entry.
        double out[3];
    } rolls[] = {
        {"{ 1 2 3 3 1 roll }", {3, 1, 2}},
        {"{ 1 2 3 3 -1 roll }", {2, 3, 1}},
        {"{ 1 2 3 3 4 roll }", {3, 1, 2}},
        {"{ 1 2 3 4 1 roll }", {1, 2, 3}},
        {"{ 1 2 3 -1 1 roll }", {1, 2, 3}},
    };
    // A roll of 3 entries by 4 equals one by 1, as the amount is taken modulo the count. A count
    // larger than the stack or below zero changes nothing.
    for (const auto& r : rolls) {
        Function f = Calculator(r.program, 3);
        ASSERT_TRUE(f) << r.program;
        // Each output is read by a new evaluation of the same function, so this also relies on one
        // run leaving nothing behind for the next.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(At(*f, 0, j), r.out[j]) << r.program << " output " << j;
    }

    // Inputs are pushed in order, input 0 deepest; outputs are clamped.
    Function sub(CPDFFunction::Create(
        book.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 0.5] >>", "{ sub }")));
    ASSERT_TRUE(sub);
    double in[kSLFunctionMaxValues] = {0.9, 0.6};
    double out[kSLFunctionMaxValues] = {};
    sub->Transform(in, out);
    // 0.9 - 0.6 shows the order of the operands; with the inputs swapped the result would be -0.3,
    // clamped to 0. In the second call 0.9 - 0 exceeds the Range and is cut to 0.5.
    EXPECT_NEAR(out[0], 0.3, 1e-12);
    in[1] = 0.0;
    sub->Transform(in, out);
    EXPECT_EQ(out[0], 0.5);
}

TEST(Function, CalculatorRefusesMalformedPrograms)
{
    Book book;
    std::string deep = "{ true ";
    std::string close;
    for (int i = 0; i < CPDFPostScriptFunction::kMaxBlockDepth + 1; ++i) {
        deep += "{ true ";
        close += "} if ";
    }
    std::string huge = "{";
    // The numbers are too many for the compiled code, not for the stack: values beyond the stack's
    // 100 entries are dropped at run time without an error, so this refusal has to come from the
    // compiler.
    for (int i = 0; i < CPDFPostScriptFunction::kMaxCodeItems; ++i)
        huge += " 1";
    // Covers missing braces at either end, a malformed number, an unknown operator, a block
    // without an operator, the wrong number of blocks for if and ifelse, a leading plus sign, an
    // empty program and an overlong token.
    for (const std::string& program : {
             std::string("{ 1 2 add"),
             std::string("{ 1 e5 add }"),
             std::string("{ 1 2 foo }"),
             std::string("1 2 add }"),
             std::string("{ { 1 } }"),
             std::string("{ true { 1 } { 2 } if }"),
             std::string("{ true { 1 } ifelse }"),
             std::string("{ +5 }"),
             std::string(""),
             deep + "}" + close + "}",
             huge + " }",
             "{ " + std::string(300, '7') + " }",
         })
        EXPECT_FALSE(Calculator(program)) << program.substr(0, 40);

    // Nesting just within the bound compiles and runs.
    std::string within = "{ ";
    std::string tail;
    // Starts at 1 because the program's own braces count as a level: with them, the blocks reach
    // exactly kMaxBlockDepth.
    for (int i = 1; i < CPDFPostScriptFunction::kMaxBlockDepth; ++i) {
        within += "true { ";
        tail += "} if ";
    }
    // The 9 is in the innermost block, so it comes out just when every enclosing if has run its
    // block.
    EXPECT_EQ(RunCalculatorProgram(within + "9 " + tail + "}"), 9);

    // The calculator needs a stream and a Range.
    EXPECT_FALSE(Function(CPDFFunction::Create(
        book.Parse("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>"))));
    // The number of outputs is taken from the Range, so without one a calculator function would
    // not know how many values to pop.
    EXPECT_FALSE(Function(CPDFFunction::Create(
        book.Stream("<< /FunctionType 4 /Domain [0 1] >>", "{ }"))));
}

}  // namespace
