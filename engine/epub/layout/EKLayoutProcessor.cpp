#include "epub/layout/EKLayoutProcessor.h"

CEKLayoutProcessor::CEKLayoutProcessor(const EKLayoutContext& context) : m_context(context)
{
    for (const wchar_t* p = L" \t\n\r\f0123456789~!@#$%^&*()_|`-=\\{}[]:\";'<>?,./"; *p; ++p)
        m_wordSeparators.insert(int32_t(*p));
}

bool CEKLayoutProcessor::Init(int32_t chapterCount)
{
    if (chapterCount <= 0)
        return false;
    m_laidOut.assign(static_cast<size_t>(chapterCount), 0);
    return true;
}

void CEKLayoutProcessor::ResetChapterLayout(int32_t chapter)
{
    if (chapter >= 1 && static_cast<size_t>(chapter) <= m_laidOut.size())
        m_laidOut[static_cast<size_t>(chapter) - 1] = 0;
}

int32_t CEKLayoutProcessor::LayoutChapter(int32_t chapter, const EKChapterContent*, int32_t, int32_t, int32_t)
{
    // A layout that places nothing is complete at once.
    if (chapter >= 1 && static_cast<size_t>(chapter) <= m_laidOut.size())
        m_laidOut[static_cast<size_t>(chapter) - 1] = 1;
    return 0;
}

bool CEKLayoutProcessor::HasFlow(int32_t) const
{
    return false;
}

bool CEKLayoutProcessor::IsChapterLaidOut(int32_t chapter) const
{
    if (chapter < 1 || static_cast<size_t>(chapter) > m_laidOut.size())
        return true;
    return m_laidOut[static_cast<size_t>(chapter) - 1] != 0;
}
