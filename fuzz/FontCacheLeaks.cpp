// Linked into every fuzz target: Pango and fontconfig keep their font caches
// for the life of the process (the plain-text engine draws the replacement
// character, and the EPUB engine the page of a chapter it cannot show, in a
// font the system finds), so the leak check passes over their allocations,
// as the tests' suppressions do (tests/platform/lsan.supp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n";
}
