/*
 * Walks the linked runs of one text and describes each with its box and character positions.
 * MoveNext steps along the list; GetCurrent copies the run's fields and maps the geometry through
 * a matrix copied at construction. Positions are mapped in m_positions, a buffer each description
 * reuses, so the model's own numbers stay untouched.
 */
#include "drux/core/kit/XEKTextCodeEnumerator.h"

#include "drux/pages/XPLClip.h"
#include "drux/text/XPLTextCode.h"
#include "foundation/Geometry2D.h"

CXEKTextCodeEnumerator::CXEKTextCodeEnumerator(XPL_TEXTCODE* first, const __DK_MATRIX* matrix) : m_first(first)
{
    if (matrix != nullptr && !XPLIsIdentityMatrix(*matrix)) {
        m_hasMatrix = true;
        m_matrix = *matrix;
    }
}

bool CXEKTextCodeEnumerator::MoveNext()
{
    // The first call lands on the first run instead of stepping past it. Once the end is reached
    // m_current stays null, so further calls keep answering false and the list is not restarted.
    if (!m_started) {
        m_started = true;
        m_current = m_first;
    } else if (m_current != nullptr) {
        m_current = m_current->Next;
    }
    return m_current != nullptr;
}

int CXEKTextCodeEnumerator::GetCurrent(__XEK_TEXTCODEINFO* info)
{
    if (info == nullptr || m_current == nullptr)
        return 0;
    const XPL_TEXTCODE& code = *m_current;
    info->X = code.x;
    info->Y = code.y;
    info->Text = code.Text.GetBuffer();
    info->HasCharDistance = code.CharDistance != nullptr ? 1 : 0;
    info->CharDistance = code.CharDistance != nullptr ? *code.CharDistance : 0;
    info->CharSpace = code.CharSpace;
    info->WordSpace = code.WordSpace;
    info->UnderLine = code.UnderLine ? 1 : 0;
    info->DeleteLine = code.DeleteLine ? 1 : 0;

    m_positions.clear();
    const uint32_t length = code.Text.GetLength();
    // Positions that fall short of the text (laid out for another text) are
    // not handed out.
    if (code.Positions != nullptr && length > 0 && code.PositionCount >= length)
        m_positions.assign(code.Positions, code.Positions + length);
    if (!m_hasMatrix) {
        info->Box = code.Bounds;
    } else {
        info->Box = TransformDKBox(m_matrix, code.Bounds);
        // A position is mapped as the point at the middle of the run's
        // height.
        const double middle = (code.Bounds.y0 + code.Bounds.y1) / 2;
        // With a matrix that doubles x and shifts it by 5, a stored position of 10 becomes 25.
        for (double& position : m_positions) {
            __DK_POS p{position, middle};
            TransformDKPos(m_matrix, p);
            position = p.x;
        }
    }
    info->Positions = m_positions.empty() ? nullptr : m_positions.data();
    return 1;
}
