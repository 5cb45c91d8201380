// The diagnostic hook: messages reach an installed hook with their level and
// module, and the previous hook comes back when it is restored.
#include "foundation/EosDiagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::string> lines;
};

void Collect(int level, const char* module, const char* message, void* context)
{
    static_cast<Seen*>(context)->lines.push_back(std::to_string(level) + "|" + module + "|" +
                                                 message);
}

TEST(Diagnostic, HookReceivesMessagesAndIsRestored)
{
    Seen seen;
    void* oldContext = nullptr;
    EosDiagnosticHook old = EosSetDiagnosticHook(Collect, &seen, &oldContext);
    EosReportDiagnostic(kEosDiagWarning, "jpx", "odd marker");
    EosReportDiagnostic(kEosDiagError, nullptr, nullptr);

    Seen inner;
    void* ctx = nullptr;
    EXPECT_EQ(EosSetDiagnosticHook(Collect, &inner, &ctx), &Collect);
    EXPECT_EQ(ctx, &seen);
    EosReportDiagnostic(kEosDiagInfo, "sxc", "x");
    EosSetDiagnosticHook(old, oldContext);

    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], "1|jpx|odd marker");
    EXPECT_EQ(seen.lines[1], "2||");
    ASSERT_EQ(inner.lines.size(), 1u);
    EXPECT_EQ(inner.lines[0], "0|sxc|x");
}

}  // namespace
