// The engine of PDF files, before it can open a book.
#include "Scene/DocEngine/PDF/CMKPDFEngine.h"

CMKPDFEngine::~CMKPDFEngine() { stopBackgroundWork(); }

int32_t CMKPDFEngine::openBookfromPathWithCode(const plat::Str&, const plat::Secret*) { return kOpenFailed; }
