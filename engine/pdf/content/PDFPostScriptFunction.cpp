/*
 * Compiles calculator programs into the flat code array that Transform runs. The compiler reads
 * bytes from a decoded stream or from plain text, splits them into tokens and appends items block
 * by block, recursing for nested blocks and filling in jump targets once the blocks' ends are
 * known. Both constructors set the domain and range first, and m_ok is set only when the whole
 * program has compiled.
 */
#include "pdf/content/PDFPostScriptFunction.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFCharacters.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// The operators in byte order; the position is the operator number.
const char* const kOperators[kPSOperatorCount] = {
    "abs", "add", "and", "atan", "bitshift", "ceiling", "copy", "cos", "cvi", "cvr",
    "div", "dup", "eq", "exch", "exp", "false", "floor", "ge", "gt", "idiv",
    "index", "le", "ln", "log", "lt", "mod", "mul", "ne", "neg", "not",
    "or", "pop", "roll", "round", "sin", "sqrt", "sub", "true", "truncate", "xor",
};

// Tokens longer than this are no number or operator of the language.
constexpr size_t kMaxTokenLength = 255;

bool IsLetterOrDigit(int c) { return PDFIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A minus or point counts anywhere in the token, so "1-2" is one token; AppendNumber then uses its
// leading part.
bool IsNumberByte(int c) { return PDFIsDigit(c) || c == '-' || c == '.'; }

}  // namespace

// Turns the program's bytes into code items.
class CPDFPostScriptFunction::CCompiler {
public:
    CCompiler(std::vector<SPSCodeItem>& code, ICommonStream* stream) : m_code(code), m_stream(stream) {}
    // A null text is treated as empty, which makes Compile fail at the first token.
    CCompiler(std::vector<SPSCodeItem>& code, const char* text, int32_t length)
        : m_code(code), m_text(text), m_length(text ? length : 0) {}

    // The whole program: "{" and the outer block.
    bool Compile()
    {
        // Reading stops at the outer block's "}"; whatever follows it is not looked at.
        return NextToken() && m_token == "{" && ParseBlock(1);
    }

private:
    // Looks at the next byte without consuming it. Like Get, it prefers the stream and falls back
    // to the text; a negative value means the end.
    int Peek()
    {
        if (m_stream)
            return m_stream->PeekChar();
        return m_pos < m_length ? static_cast<unsigned char>(m_text[m_pos]) : -1;
    }
    int Get()
    {
        if (m_stream)
            return m_stream->GetChar();
        return m_pos < m_length ? static_cast<unsigned char>(m_text[m_pos++]) : -1;
    }

    // The next token into m_token; false at the end of the data or for a
    // token too long to be anything.
    bool NextToken()
    {
        int c = Get();
        while (PDFIsAsciiSpace(c))
            c = Get();
        if (c < 0)
            return false;
        m_token.assign(1, static_cast<char>(c));
        // A brace is a whole token, so "{add}" needs no spaces.
        if (c == '{' || c == '}')
            return true;
        // The first byte decides which bytes may follow: "2mul" splits into "2" and "mul". Peek
        // leaves the byte that ends a token for the next call.
        const bool number = IsNumberByte(c);
        for (int next = Peek(); number ? IsNumberByte(next) : IsLetterOrDigit(next); next = Peek()) {
            if (m_token.size() >= kMaxTokenLength)
                return false;
            m_token.push_back(static_cast<char>(Get()));
        }
        return true;
    }

    // The limit is tested before each append, so positions in the code also fit the 32-bit jump
    // targets.
    bool Append(int32_t kind, int32_t value)
    {
        if (m_code.size() >= size_t(kMaxCodeItems))
            return false;
        SPSCodeItem item;
        item.kind = kind;
        item.integer = value;
        m_code.push_back(item);
        return true;
    }
    bool AppendReal(double value)
    {
        if (m_code.size() >= size_t(kMaxCodeItems))
            return false;
        SPSCodeItem item;
        item.kind = kPSItemReal;
        item.real = value;
        m_code.push_back(item);
        return true;
    }

    bool AppendNumber()
    {
        const char* first = m_token.data();
        const char* last = first + m_token.size();
        // A point anywhere makes the number real, so "5." is real and "5" is an integer.
        if (m_token.find('.') != std::string::npos) {
            // Only the leading part that reads as a number counts ("1.2.3" is
            // 1.2); nothing readable is 0.
            double value = 0.0;
            std::from_chars(first, last, value, std::chars_format::fixed);
            return AppendReal(value);
        }
        // Decimal digits after an optional minus, wrapping in 32 bits like
        // the lexer's integers; nothing readable is 0.
        bool negative = false;
        if (first < last && *first == '-') {
            negative = true;
            ++first;
        }
        // Unsigned arithmetic makes the wrap well defined: "4294967295" becomes -1. The minus is
        // applied at the end, so "-2147483648" comes out exactly.
        uint32_t value = 0;
        for (; first < last && PDFIsDigit(*first); ++first)
            value = value * 10u + uint32_t(*first - '0');
        return Append(kPSItemInteger, static_cast<int32_t>(negative ? 0u - value : value));
    }

    // Parses items up to and including the block's "}".
    bool ParseBlock(int32_t depth)
    {
        // Data that ends before the closing brace makes the program fail.
        for (;;) {
            if (!NextToken())
                return false;
            if (IsNumberByte(static_cast<unsigned char>(m_token[0]))) {
                if (!AppendNumber())
                    return false;
            } else if (m_token == "{") {
                if (!ParseConditional(depth))
                    return false;
            } else if (m_token == "}") {
                // This return item is what stops Run at the end of a block.
                return Append(kPSItemOperator, kPSOpReturn);
            } else {
                const int32_t op = FindOperator(m_token.data(), m_token.size());
                if (op < 0 || !Append(kPSItemOperator, op))
                    return false;
            }
        }
    }

    // After a "{" inside a block: one or two blocks and "if" or "ifelse".
    bool ParseConditional(int32_t depth)
    {
        // The outer block has depth 1, so blocks down to depth 64 are accepted.
        if (depth >= kMaxBlockDepth)
            return false;
        // The three header items are reserved now, because the jump targets are known only after
        // the blocks are parsed. Their place is kept as an index, since appending may move the
        // vector's storage.
        const size_t p = m_code.size();
        for (int i = 0; i < 3; ++i)
            if (!Append(kPSItemJump, 0))
                return false;
        if (!ParseBlock(depth + 1) || !NextToken())
            return false;
        if (m_token == "{") {
            // For "{ {1} {2} ifelse }" item 0 is the operator, item 1 jumps to 5 and item 2 to 7.
            // The first block fills 3 and 4, the second 5 and 6, and the outer return is item 7.
            const int32_t second = static_cast<int32_t>(m_code.size());
            if (!ParseBlock(depth + 1) || !NextToken() || m_token != "ifelse")
                return false;
            m_code[p].kind = kPSItemOperator;
            m_code[p].integer = kPSOpIfElse;
            m_code[p + 1].integer = second;
        } else if (m_token == "if") {
            // The second item keeps its 0 here; Run reads it only for ifelse.
            m_code[p].kind = kPSItemOperator;
            m_code[p].integer = kPSOpIf;
        } else {
            return false;
        }
        m_code[p + 2].integer = static_cast<int32_t>(m_code.size());
        return true;
    }

    std::vector<SPSCodeItem>& m_code;
    ICommonStream* m_stream = nullptr;
    const char* m_text = nullptr;
    int32_t m_length = 0;
    int32_t m_pos = 0;
    std::string m_token;
};

// The binary search needs kOperators sorted in strcmp order. It finds the first name not less than
// the key, so equality is still tested: "ad" would stop at "add" and must give -1.
int32_t CPDFPostScriptFunction::FindOperator(const char* name, size_t length)
{
    const std::string key(name, length);
    const auto* end = kOperators + kPSOperatorCount;
    const auto* found = std::lower_bound(kOperators, end, key,
                                         [](const char* a, const std::string& b) { return std::strcmp(a, b.c_str()) < 0; });
    return found != end && key == *found ? static_cast<int32_t>(found - kOperators) : -1;
}

CPDFPostScriptFunction::CPDFPostScriptFunction(const CDPKObjectHandle& object,
                                               CPDFFunctionBudget& budget)
{
    COLStream* stream = SLAsStream(object);
    // A Range is required because it is the only source of the output count.
    if (!InitDomainRange(SLDictOf(object)) || !HasRange() || !stream)
        return;
    ICommonStream* data = stream->GetDecodedStream();
    if (!data)
        return;
    data->Reset();
    CCompiler compiler(m_code, data);
    const bool compiled = compiler.Compile();
    // The stream is closed and released before the result is examined, so a failed program gives
    // it back too.
    data->Close();
    data->Release();
    // The cost is known only after compiling. If the budget cannot cover it, the code is dropped
    // and the function is not ok.
    if (compiled && budget.Spend(static_cast<int64_t>(m_code.size())))
        m_ok = 1;
    else
        m_code.clear();
}

CPDFPostScriptFunction::CPDFPostScriptFunction(const char* program, int32_t length, int32_t inputs,
                                               int32_t outputs, const double* domain,
                                               const double* range)
{
    // Clamped before the copies below, which fill arrays of 32 pairs. The caller's arrays must
    // hold two doubles for each input and output kept.
    m_inputs = std::clamp(inputs, 0, int32_t(kSLFunctionMaxValues));
    m_outputs = std::clamp(outputs, 0, int32_t(kSLFunctionMaxValues));
    m_rangeCount = m_outputs;
    m_hasRange = 1;
    for (int32_t i = 0; i < m_inputs; ++i) {
        m_domain[i][0] = domain[2 * i];
        m_domain[i][1] = domain[2 * i + 1];
    }
    for (int32_t j = 0; j < m_outputs; ++j) {
        m_range[j][0] = range[2 * j];
        m_range[j][1] = range[2 * j + 1];
    }
    CCompiler compiler(m_code, program, length);
    m_ok = compiler.Compile() ? 1 : 0;
}
