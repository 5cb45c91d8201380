// The structure root's export: runs of paragraphs written as HTML, and
// pictures of single page objects encoded as JPEG images.
#include "drux/text/structure/XPLStructureRoot.h"

int CXPLStructureRoot::GetPageHTML(int32_t, wchar_t** html)
{
    if (html != nullptr)
        *html = nullptr;
    return 1;
}

int CXPLStructureRoot::RenderObjectImage(int32_t, int64_t, XEK_OBJECTIMAGE*, double)
{
    return 1;
}

int CXPLStructureRoot::CreateObjectImage(int32_t, int64_t, XEK_OBJECTIMAGE** image, double)
{
    if (image != nullptr)
        *image = nullptr;
    return 1;
}

int CXPLStructureRoot::GetOutlineEntryHTML(int32_t, wchar_t** html)
{
    if (html != nullptr)
        *html = nullptr;
    return 1;
}

int CXPLStructureRoot::GetRangeHTML(const __DK_FLOWPOSITION*, const __DK_FLOWPOSITION*, wchar_t** html)
{
    if (html != nullptr)
        *html = nullptr;
    return 1;
}
