// CEKSVGTagAction, the action of the seven SVG shapes: a shape of the pending
// drawing, its geometry as typed path points, filled black unless its fill
// says otherwise.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKSVGTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
