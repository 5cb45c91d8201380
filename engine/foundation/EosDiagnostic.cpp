// The diagnostic hook: one process-wide slot read under a mutex, so a hook can
// be replaced while other threads report.
#include "foundation/EosDiagnostic.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_hookMutex;
EosDiagnosticHook g_hook = nullptr;
void* g_hookContext = nullptr;

// Level names used by the default hook.
const char* LevelName(int level)
{
    switch (level) {
    case kEosDiagInfo: return "info";
    case kEosDiagWarning: return "warning";
    default: return "error";
    }
}

void DefaultHook(int level, const char* module, const char* message, void*)
{
    std::fprintf(stderr, "lectra %s [%s]: %s\n", LevelName(level), module, message);
}

}  // namespace

EosDiagnosticHook EosSetDiagnosticHook(EosDiagnosticHook hook, void* context,
                                       void** previousContext)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    EosDiagnosticHook previous = g_hook;
    if (previousContext) *previousContext = g_hookContext;
    g_hook = hook;
    g_hookContext = hook ? context : nullptr;
    return previous;
}

void EosReportDiagnostic(int level, const char* module, const char* message)
{
    EosDiagnosticHook hook;
    void* context;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
        context = g_hookContext;
    }
    if (!hook) hook = DefaultHook;
    hook(level, module ? module : "", message ? message : "", context);
}
