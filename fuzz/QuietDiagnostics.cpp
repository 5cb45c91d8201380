// Linked into every fuzz target: the engine's diagnostics are dropped while
// it fuzzes, since a damaged input reports on every run and the messages,
// hundreds of thousands a minute, would only fill the run's log (the
// faults a target looks for are the sanitizers' reports). With
// LECTRA_FUZZ_DIAGNOSTICS set in the environment they go to the default
// hook as usual, for replaying one input.
#include "foundation/EosDiagnostic.h"

#include <cstdlib>

namespace {

void DropDiagnostic(int, const char*, const char*, void*) {}

const bool g_quietDiagnostics = [] {
    if (!std::getenv("LECTRA_FUZZ_DIAGNOSTICS")) EosSetDiagnosticHook(&DropDiagnostic, nullptr, nullptr);
    return true;
}();

}  // namespace
