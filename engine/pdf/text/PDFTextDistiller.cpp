#include "pdf/text/PDFTextDistiller.h"

#include "pdf/content/SLState.h"
#include "pdf/content/SLText.h"
#include "pdf/text/SLFont.h"

#include <algorithm>

void CPDFTextDistiller::BeginRun(const CSLState* state, const CSLText* text)
{
    if (m_open)
        EndRun();
    Run run;
    if (text) {
        run.fontSize = text->GetRenderedFontSize(state);
        run.vertical = text->GetFont() && text->GetFont()->IsVertical() != 0;
    }
    m_runs.push_back(std::move(run));
    m_open = true;
}

void CPDFTextDistiller::AddChars(const CSLState*, const int32_t* unicode, int32_t count, double x, double y,
                                 double dx, double dy)
{
    if (!m_open)
        BeginRun(nullptr, nullptr);
    Char c;
    for (int32_t i = 0; unicode && i < std::min(count, 8); ++i)
        c.unicode.push_back(static_cast<uint32_t>(unicode[i]));
    c.x = x;
    c.y = y;
    c.dx = dx;
    c.dy = dy;
    m_runs.back().chars.push_back(std::move(c));
}

void CPDFTextDistiller::EndRun()
{
    if (m_open && m_runs.back().chars.empty())
        m_runs.pop_back();
    m_open = false;
}

std::wstring CPDFTextDistiller::GetText() const
{
    std::wstring text;
    for (const Run& run : m_runs)
        for (const Char& c : run.chars)
            for (uint32_t value : c.unicode)
                if (value != 0)
                    text.push_back(static_cast<wchar_t>(value));
    return text;
}

void CPDFTextDistiller::Clear()
{
    m_runs.clear();
    m_open = false;
}
