/*
 * Keeps the stack of open tags and answers a request for paragraph anchors with none. PushTag
 * looks at the innermost tag only, so "<p>" is accepted again once some other tag stands above an
 * open "<p>".
 */
#include "drux/core/kit/XEKHTMLHelper.h"

int32_t CXEKHTMLHelper::GetParagraphInfo(int64_t, XEK_HTMLANCHOR** anchors, uint32_t* count)
{
    if (anchors != nullptr)
        *anchors = nullptr;
    if (count != nullptr)
        *count = 0;
    return 0;
}

int32_t CXEKHTMLHelper::PushTag(const wchar_t* tag)
{
    if (tag == nullptr)
        return 0;
    if (!Tags.empty() && CUnicodeString(tag) == L"<p>") {
        const CUnicodeString& top = Tags.back();
        if (top == L"<p>" || top == L"<span>")
            return 0;
    }
    Tags.emplace_back(tag);
    return 1;
}

void CXEKHTMLHelper::PopTag()
{
    if (!Tags.empty())
        Tags.pop_back();
}
