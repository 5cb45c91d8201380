// CEKBodyTagAction, the action of body: its end flushes the last text and ends
// the parse, so nothing after the body is read.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKBodyTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
