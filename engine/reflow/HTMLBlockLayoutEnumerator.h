// The result of the HTML block processor: one BlockItem per laid-out item and
// one BlockLine per line, cleared at the start of every layout call, with the
// content's bottom and the rotation of objects turned by quarter turns.
#pragma once

#include "reflow/LayoutEnumeratorBase.h"

class CHTMLBlockLayoutEnumerator final : public TBlockLayoutEnumerator<IHTMLBlockLayoutEnumerator> {
public:
    double GetContentBottom() override;
    int32_t GetKindOfCurrent() override;
    // The transform that turns an object by code quarter turns (0 to 3; any
    // other code none) against the enumerator's orientation: 90, 180 and 270
    // degrees turn it, every other angle gives the identity.
    virtual void GetRotationTransform(int32_t code, MPLayoutTransform* transform);

private:
    int32_t m_orientation = 0;  // degrees, a multiple of 90
};
