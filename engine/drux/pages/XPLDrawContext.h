// The clip state of one drawing pass: the output system, the matrix with
// which the graphic references' clips are applied (the pass's page
// matrix), and the reference whose clip list is in force. Consecutive
// references with equal clip lists share one application; the clip that
// was in force before is restored when the list changes and when the pass
// ends.
#pragma once

#include "foundation/DKTypes.h"

class CXPLGraphicRef;
class ICPKOutputSystem;
class IDKOutputRegion;

class CXPLDrawContext {
public:
    // Without an output system every operation does nothing.
    CXPLDrawContext(ICPKOutputSystem* output, const __DK_MATRIX& matrix);
    // Restores the clip in force before the pass.
    ~CXPLDrawContext();
    CXPLDrawContext(const CXPLDrawContext&) = delete;
    CXPLDrawContext& operator=(const CXPLDrawContext&) = delete;

    // Makes the output's clip match the reference's clip list (null stands
    // for a reference without clips): an equal list already in force is
    // kept; otherwise the saved clip is restored, and a new list saves the
    // clip and applies its clips in order with the base matrix.
    void ApplyClips(const CXPLGraphicRef* reference);
    // Whether the two references carry equal clip lists (in order, clip by
    // clip); false when the second is null.
    static bool SameClips(const CXPLGraphicRef* first, const CXPLGraphicRef* second);

    ICPKOutputSystem* GetOutput() const { return m_output; }
    const __DK_MATRIX& GetMatrix() const { return m_matrix; }
    const CXPLGraphicRef* GetClipOwner() const { return m_clipOwner; }

private:
    void Restore();

    ICPKOutputSystem* m_output;
    __DK_MATRIX m_matrix;
    const CXPLGraphicRef* m_clipOwner = nullptr;  // set exactly while clips are applied
    IDKOutputRegion* m_savedClip = nullptr;       // owned until given back
};
