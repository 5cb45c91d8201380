// The kit's enumerator over the runs (text codes) of one text unit, with
// each run's box and character positions mapped through the matrix of the
// reference that places the text.
#pragma once

#include "drux/core/kit/XEKEnumerators.h"

#include <vector>

struct XPL_TEXTCODE;

class CXEKTextCodeEnumerator : public IXEKTextCodeEnumerator {
public:
    // Over the run list starting at `first`; a null matrix leaves boxes and
    // positions as stored.
    CXEKTextCodeEnumerator(XPL_TEXTCODE* first, const __DK_MATRIX* matrix);

    bool MoveNext() override;
    int GetCurrent(__XEK_TEXTCODEINFO* info) override;

private:
    XPL_TEXTCODE* m_first = nullptr;
    XPL_TEXTCODE* m_current = nullptr;
    bool m_started = false;
    bool m_hasMatrix = false;
    __DK_MATRIX m_matrix{1, 0, 0, 1, 0, 0};
    std::vector<double> m_positions;
};
