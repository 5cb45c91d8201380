/*
 * Steps through a path's commands and their operands in two parallel arrays; a caller reads each
 * command once with Current and then advances with MoveNext.
 */
#include "drux/pages/XPLPathSegmentIterator.h"

#include "drux/pages/XPLPath.h"

CXPLPathSegmentIterator::CXPLPathSegmentIterator(const CXPLPath* path) : m_path(path) {}

bool CXPLPathSegmentIterator::IsValid() const
{
    if (m_path == nullptr || m_index >= m_path->Commands.size())
        return false;
    const size_t count = static_cast<size_t>(XPLPathOperandCount(m_path->Commands[m_index]));
    // A last command whose operands are cut short counts as the end, so Current never hands out a
    // pointer to a partial set.
    return m_offset + count <= m_path->Coordinates.size();
}

int32_t CXPLPathSegmentIterator::Current(const double** operands, __DK_POS* previous)
{
    if (!IsValid())
        return 0;
    const int32_t code = m_path->Commands[m_index];
    const double* v = m_path->Coordinates.data() + m_offset;
    if (operands != nullptr)
        *operands = v;
    if (previous != nullptr)
        *previous = m_current;
    // The point moves here and not in MoveNext, so a command stepped over without Current leaves
    // the following previous points behind.
    m_current = CXPLPath::NextCurrentPoint(code, v, m_current);
    return code;
}

bool CXPLPathSegmentIterator::MoveNext()
{
    if (!IsValid())
        return false;
    m_offset += static_cast<size_t>(XPLPathOperandCount(m_path->Commands[m_index]));
    ++m_index;
    return IsValid();
}
