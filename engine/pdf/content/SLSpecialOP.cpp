/*
 * Records save and restore operators as bits and replays one of them per Draw, keeping the
 * device's save handles on a stack so that a restore undoes the innermost save. Recording never
 * lets restores outnumber saves, and CloseAll evens them out.
 */
#include "pdf/content/SLSpecialOP.h"

#include "render/DPKOutputSystem.h"

void CSLSpecialOP::Draw(const SLDrawContext& context, CSLState*)
{
    // Without an output the cursor stays, so the operation is not used up.
    if (!context.output || m_cursor >= m_operations.size())
        return;
    const bool save = m_operations[m_cursor++];
    if (save) {
        m_savedHandles.push_back(context.output->SaveCanvas(context.device));
    } else if (!m_savedHandles.empty()) {
        context.output->RestoreCanvas(context.device, m_savedHandles.back(), 0, 0);
        m_savedHandles.pop_back();
    }
    // Before CloseAll the cursor waits at the end for further operations.
    if (m_rewind && m_cursor >= m_operations.size())
        m_cursor = 0;
}

void CSLSpecialOP::RecordSave()
{
    m_operations.push_back(true);
    ++m_saves;
}

bool CSLSpecialOP::RecordRestore()
{
    if (m_restores >= m_saves)
        return false;
    m_operations.push_back(false);
    ++m_restores;
    return true;
}

int32_t CSLSpecialOP::CloseAll()
{
    m_rewind = true;
    const int32_t open = m_saves - m_restores;
    while (m_restores < m_saves) {
        m_operations.push_back(false);
        ++m_restores;
    }
    return open;
}

void CSLSpecialOP::Rewind()
{
    m_cursor = 0;
    m_rewind = false;
    m_savedHandles.clear();
}
