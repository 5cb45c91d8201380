// CEKHyperlinkTagAction, the action of a: every run flushed while the link
// is open carries a copy of its hyperlink.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKHyperlinkTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
