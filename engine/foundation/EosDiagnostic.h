// The engine's one way out for diagnostics. The engine never writes to
// stdout or stderr itself: every message goes through the hook below, whose
// default writes one line to stderr and which an application or a test can
// replace (for example to collect messages or to silence them).
#pragma once

// How serious a message is; a hook may filter on it.
enum EosDiagnosticLevel : int {
    kEosDiagInfo = 0,
    kEosDiagWarning = 1,
    kEosDiagError = 2,
};

// A hook receives the level, the name of the module that speaks ("sxc",
// "jpx", ...) and the message, both UTF-8 and never null. It may be called
// from any thread, so it must be thread-safe itself.
using EosDiagnosticHook = void (*)(int level, const char* module, const char* message,
                                   void* context);

// Installs a hook with the context it is called with; a null hook restores the
// default. Returns the hook that was installed before (null for the default)
// and stores its context in *previousContext when that is not null, so a test
// can put it back.
EosDiagnosticHook EosSetDiagnosticHook(EosDiagnosticHook hook, void* context,
                                       void** previousContext = nullptr);

// Hands one message to the installed hook. Null module or message count as "".
void EosReportDiagnostic(int level, const char* module, const char* message);
