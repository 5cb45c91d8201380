// The walk over a built path's commands with the current point that each
// command leaves: the path's own drawing and measuring, its editor and the
// action model go through it.
#pragma once

#include "foundation/DKTypes.h"

#include <cstddef>
#include <cstdint>

class CXPLPath;

class CXPLPathSegmentIterator {
public:
    // At the first command, the current point at (0, 0). The path must
    // stay unchanged while it is walked.
    explicit CXPLPathSegmentIterator(const CXPLPath* path);

    // Whether a command is there to be read.
    bool IsValid() const;
    // The command's code (0 when none is left); points `operands` at its
    // operands, hands out the current point before the command (either
    // pointer may be null) and then moves the current point past it.
    int32_t Current(const double** operands, __DK_POS* previous);
    // Steps to the next command; false after the last one.
    bool MoveNext();

private:
    const CXPLPath* m_path;
    size_t m_index = 0;
    size_t m_offset = 0;
    __DK_POS m_current{0, 0};
};
