/*
 * Frees the boxes, lists and reading mode a document's common data owns; absent ones are null, so
 * releasing a page area twice does nothing.
 */
#include "drux/core/XPLDocCommonData.h"

void __XPL_PAGEAREA::Release()
{
    delete PhysicalBox;
    PhysicalBox = nullptr;
    delete ApplicationBox;
    ApplicationBox = nullptr;
    delete ContentBox;
    ContentBox = nullptr;
    delete BleedBox;
    BleedBox = nullptr;
}

XPL_DOCCOMMONDATA::~XPL_DOCCOMMONDATA()
{
    delete PublicRes;
    PublicRes = nullptr;
    delete TemplatePages;
    TemplatePages = nullptr;
    delete PreferredReadingMode;
    PreferredReadingMode = nullptr;
    PageArea.Release();
}
