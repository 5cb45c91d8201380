// The engine of EPUB books, before it can open a book.
#include "Scene/DocEngine/EPUB/CMKEPubEngine.h"

CMKEPubEngine::~CMKEPubEngine() { stopBackgroundWork(); }

int32_t CMKEPubEngine::openBookfromPathWithCode(const plat::Str&, const plat::Secret*) { return kOpenFailed; }
