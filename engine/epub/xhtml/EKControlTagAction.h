// CEKControlTagAction, the action of inline elements (b, i, span, sub and the
// like): a float or block marker pair when the element's style floats it or
// displays it as a block, else its text is flushed at its end with its own
// styles.
#pragma once

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKControlTagAction : public CEKXMLTagActionBase {
public:
    using CEKXMLTagActionBase::CEKXMLTagActionBase;
    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;
};
