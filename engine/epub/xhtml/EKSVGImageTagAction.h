// CEKSVGImageTagAction, the action of an SVG image: an image of the pending
// drawing.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKSVGImageTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
