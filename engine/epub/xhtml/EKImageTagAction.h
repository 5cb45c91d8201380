// CEKImageTagAction, the action of img and object: the element becomes an
// image content element of the resource its source attribute names.
#pragma once

#include <cstdint>

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKImageTagAction : public CEKXMLTagActionBase {
public:
    // sourceAttribute: "src" or "data", a constant that outlives the action.
    CEKImageTagAction(int32_t elementId, const wchar_t* sourceAttribute)
        : CEKXMLTagActionBase(elementId), m_sourceAttribute(sourceAttribute)
    {
    }

    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;

private:
    const wchar_t* m_sourceAttribute;
};
