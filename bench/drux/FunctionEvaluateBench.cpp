// One function unit evaluated over a million sample points (a quadratic
// ramp and a fold at one half, as a shading's colour function computes),
// beside a plain C++ loop computing the same two formulas over the same
// samples in the same run. The counter x_plain is the evaluator's time per
// evaluation divided by the loop's.
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFuncExp.h"
#include "drux/pages/XPLFunction.h"
#include "drux/schema/SchemaBuilder.h"
#include "package/xda/XDAContainer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFunctionBenchSamples = 1000000;
const wchar_t kFunctionBenchDocument[] = L"/Doc_1/Document.xml";
const wchar_t kFunctionBenchResource[] = L"/Doc_1/Res/R.xml";
// The arguments are t, r and g in that order, which fixes the item numbers 1, 2 and 3 used when
// the values are lent. At t = 0.25 the expressions give r = 0.03125 + 0.0625 + 0.125 = 0.21875 and
// g = 0.25; at t = 0.75 they give r = 0.59375 and g = 0.25.
const char kFunctionBenchPart[] =
    "<Res BaseLoc=\"Res\"><Functions><Function ID=\"1\" Name=\"ramp\">"
    "<InOutArgs>[t r g]</InOutArgs>"
    "<Expression>[set r [add [mul t t 0.5] [mul t 0.25] 0.125]]</Expression>"
    "<Expression>[set g [if [gt t 0.5] [sub 1.0 t] t]]</Expression>"
    "</Function></Functions></Res>";

struct ContainerRelease {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};

// The plain loop's seconds for one pass over the samples.
double PlainSeconds(const std::vector<double>& t, std::vector<double>& r, std::vector<double>& g)
{
    // One pass is short, so the time is taken over 20 and divided at the return.
    constexpr int kPasses = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (size_t i = 0; i < t.size(); ++i) {
            const double x = t[i];
            // The results are later compared for exact equality, so this must stay the same
            // arithmetic as the expressions in the part; a change to either side alone ends the
            // run with an error.
            r[i] = x * x * 0.5 + x * 0.25 + 0.125;
            g[i] = x > 0.5 ? 1.0 - x : x;
        }
        // Each pass overwrites the last one's results; these barriers keep the compiler from
        // dropping or merging the repeated passes.
        benchmark::DoNotOptimize(r.data());
        benchmark::DoNotOptimize(g.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPasses;
}

void BM_FunctionOverMillionSamples(benchmark::State& state)
{
    static const __XDA_SETTINGS settings = {L"", L"/nonexistent-resources/", 3, 1, 0};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr) {
        state.SkipWithError("no package");
        return;
    }
    // Declared before the document and the resource, so it is destroyed after them: the context is
    // given only a bare pointer to it.
    std::unique_ptr<druxns::IEosContainer, ContainerRelease> package(made);
    package->Create(nullptr, 16, 0x103, 4, 0);
    package->AddEntryFromBuffer(kFunctionBenchResource, reinterpret_cast<const uint8_t*>(kFunctionBenchPart),
                                sizeof kFunctionBenchPart - 1, nullptr, 0, false);
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(kXPLVersion1_3, 16);
    CXPLDocument document(context, CUnicodeString(kFunctionBenchDocument), 0, nullptr, nullptr);
    CXPLSingleResource resource(&document, CUnicodeString(kFunctionBenchResource), nullptr);
    // The part has to be loaded before its unit 1 can be found.
    resource.LoadPart();
    auto* function = dynamic_cast<CXPLFunction*>(resource.FindUnit(1, kXPLUnitFunction));
    // Null covers both a missing unit and one of another type.
    if (function == nullptr || function->State != 0) {
        state.SkipWithError("the function did not compile");
        return;
    }

    std::vector<double> t(kFunctionBenchSamples);
    // Samples run from 0 to 0.999999. The fold falls on i = 500000, where t is exactly 0.5 and the
    // strict comparison keeps g = t.
    for (uint32_t i = 0; i < kFunctionBenchSamples; ++i)
        t[i] = static_cast<double>(i) / kFunctionBenchSamples;
    std::vector<double> r(kFunctionBenchSamples);
    std::vector<double> g(kFunctionBenchSamples);
    std::vector<double> plainR(kFunctionBenchSamples);
    std::vector<double> plainG(kFunctionBenchSamples);
    const double plain = PlainSeconds(t, plainR, plainG);

    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The list is created and released inside the timed span, so its set-up counts towards the
        // evaluator's time.
        CXPLFuncArg* list = CXPLFuncArg::Create(function, kFunctionBenchSamples);
        XPLFuncValue lent;
        lent.Kind = kXPLFuncReal;
        lent.Data = t.data();
        list->SetItem(1, &lent);
        // The evaluator's results arrive directly in r and g, so these vectors must not be resized
        // while the list is in use.
        lent.Data = r.data();
        list->SetItem(2, &lent);
        lent.Data = g.data();
        list->SetItem(3, &lent);
        if (function->Evaluate(list) != 0)
            state.SkipWithError("the evaluation failed");
        // Read before the release below, while the list still exists.
        state.counters["calls"] = static_cast<double>(list->Steps / (kFunctionBenchSamples + kXPLFuncCallCost));
        CXPLFuncArg::Release(list);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(r.data());
    }
    if (r != plainR || g != plainG)
        state.SkipWithError("the evaluator and the plain loop disagree");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFunctionBenchSamples);
    state.counters["plain_ms"] = plain * 1e3;
    // Both times are for one pass over the same samples, so the sample count cancels out: 0.2 s
    // over 10 iterations against a plain pass of 0.002 s gives 10.
    if (state.iterations() > 0 && plain > 0)
        state.counters["x_plain"] = seconds / static_cast<double>(state.iterations()) / plain;
}
BENCHMARK(BM_FunctionOverMillionSamples)->Unit(benchmark::kMillisecond);

}  // namespace
