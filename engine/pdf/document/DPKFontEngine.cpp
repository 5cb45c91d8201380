/*
 * Hands over the font manager before Init; destruction runs Uninit.
 */
#include "pdf/document/DPKFontEngine.h"

CDPKFontEngine::CDPKFontEngine(IFontManager* manager)
{
    SetFontManager(manager);
    Init();
}

CDPKFontEngine::~CDPKFontEngine()
{
    Uninit();
}
