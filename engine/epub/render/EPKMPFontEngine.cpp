#include "epub/render/EPKMPFontEngine.h"

int CEPKMPFontEngine::Init()
{
    m_initialized = true;
    return 0;
}

void CEPKMPFontEngine::Release()
{
    m_initialized = false;
}
