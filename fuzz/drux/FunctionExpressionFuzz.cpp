// Compiles arbitrary text as the expressions of function units and runs
// them over a small argument list. The text is split into functions at
// lines "%%"; in each, the first line is the argument list, the second the
// local variables and every further line one expression. The functions are
// named g0, g1, ... in order, so that a later one may call an earlier one.
// They are read as a resource part (the characters that XML reserves are
// escaped) and each is evaluated over five sample points whose arguments
// are, in turn, reals, integers, booleans and a lent real array holding
// edge values.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFunction.h"
#include "drux/schema/SchemaBuilder.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

const wchar_t kFunctionDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kFunctionResourcePath[] = L"/Doc_1/Res/R.xml";
constexpr uint32_t kFunctionSamples = 5;
constexpr size_t kFunctionMaxCount = 16;

std::string FunctionFuzzEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The resource part: one function per block of lines.
std::string FunctionFuzzPart(const uint8_t* data, size_t size, size_t* count)
{
    std::vector<std::vector<std::string>> blocks(1);
    std::string line;
    const auto endLine = [&] {
        if (line == "%%") {
            if (blocks.size() < kFunctionMaxCount)
                blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
        line.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            endLine();
        else
            line += static_cast<char>(data[i]);
    }
    endLine();
    std::string xml = "<Res BaseLoc=\"Res\"><Functions>";
    for (size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<std::string>& lines = blocks[b];
        xml += "<Function ID=\"" + std::to_string(b + 1) + "\" Name=\"g" + std::to_string(b) + "\">";
        if (!lines.empty() && !lines[0].empty())
            xml += "<InOutArgs>" + FunctionFuzzEscape(lines[0]) + "</InOutArgs>";
        if (lines.size() > 1 && !lines[1].empty())
            xml += "<LocalVars>" + FunctionFuzzEscape(lines[1]) + "</LocalVars>";
        for (size_t i = 2; i < lines.size(); ++i)
            xml += "<Expression>" + FunctionFuzzEscape(lines[i]) + "</Expression>";
        xml += "</Function>";
    }
    *count = blocks.size();
    return xml + "</Functions></Res>";
}

void FunctionFuzzRun(CXPLFunction* function)
{
    static const double kReals[kFunctionSamples] = {0.0, -1.5, 0.5, 1e300, std::numeric_limits<double>::quiet_NaN()};
    static const int32_t kIntegers[kFunctionSamples] = {INT_MIN, -1, 0, 7, INT_MAX};
    CXPLFuncArg* list = CXPLFuncArg::Create(function, kFunctionSamples);
    if (list == nullptr)
        return;
    std::vector<double> lent(kReals, kReals + kFunctionSamples);
    const uint32_t arguments = static_cast<uint32_t>(function->GetArgumentCount());
    for (uint32_t i = 1; i <= arguments; ++i) {
        switch (i % 4) {
        case 0: {
            XPLFuncValue value;
            value.Kind = kXPLFuncReal;
            value.Data = lent.data();
            list->SetItem(i, &value);
            break;
        }
        case 1:
            if (list->SetItemType(i, kXPLFuncReal) == 0) {
                for (uint32_t k = 0; k < kFunctionSamples; ++k)
                    list->GetItem(i)->Reals()[k] = kReals[k];
            }
            break;
        case 2:
            if (list->SetItemType(i, kXPLFuncInteger) == 0) {
                for (uint32_t k = 0; k < kFunctionSamples; ++k)
                    list->GetItem(i)->Integers()[k] = kIntegers[k];
            }
            break;
        default:
            if (list->SetItemType(i, kXPLFuncBoolean) == 0) {
                for (uint32_t k = 0; k < kFunctionSamples; ++k)
                    list->GetItem(i)->Booleans()[k] = static_cast<uint8_t>(k & 1);
            }
            break;
        }
    }
    function->Evaluate(list);
    // A second run starts from what the first left.
    function->Evaluate(list);
    CXPLFuncArg::Release(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    size_t count = 0;
    const std::string part = FunctionFuzzPart(data, size, &count);
    druxfuzz::Package package = druxfuzz::MakePackage(
        {kFunctionResourcePath}, reinterpret_cast<const uint8_t*>(part.data()), part.size());
    if (package == nullptr)
        return 0;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(kXPLVersion1_3, 16);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kFunctionDocumentPath), 0, nullptr, nullptr);
    {
        CXPLSingleResource resource(&document, CUnicodeString(kFunctionResourcePath), nullptr);
        resource.LoadPart();
        for (size_t id = 1; id <= count; ++id) {
            auto* function = dynamic_cast<CXPLFunction*>(resource.FindUnit(static_cast<int64_t>(id), kXPLUnitFunction));
            if (function != nullptr)
                FunctionFuzzRun(function);
        }
    }
    return 0;
}
