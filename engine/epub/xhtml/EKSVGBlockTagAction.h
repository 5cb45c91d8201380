// CEKSVGBlockTagAction, the action of svg: starts an SVG drawing with the
// element's placement and view, and adds it as one content element at the
// next flush.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKSVGBlockTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
