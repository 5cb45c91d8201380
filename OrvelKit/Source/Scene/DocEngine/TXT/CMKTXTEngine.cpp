// The engine of plain-text books, before it can open a book.
#include "Scene/DocEngine/TXT/CMKTXTEngine.h"

CMKTXTEngine::~CMKTXTEngine() { stopBackgroundWork(); }

int32_t CMKTXTEngine::openBookfromPathWithCode(const plat::Str&, const plat::Secret*) { return kOpenFailed; }
