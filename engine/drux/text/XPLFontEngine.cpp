#include "drux/text/XPLFontEngine.h"

CXPLFontEngine::~CXPLFontEngine()
{
    Stop();
}

int CXPLFontEngine::Init()
{
    Started = true;
    return 0;
}

void CXPLFontEngine::Stop()
{
    Started = false;
}

void CXPLFontEngine::SetCodeConvertOwner(const wchar_t* folder)
{
    CodeConvertFolder = folder;
}
