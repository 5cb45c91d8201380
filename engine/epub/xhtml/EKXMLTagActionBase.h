// CEKXMLTagActionBase, what an element of a chapter's body does beyond
// opening its element frame: the content elements it adds at its start and
// end, the attributes it reads and the records it attaches. One action object
// per element that has one lives in the kit-wide tag-action table
// (EKTagActionTable.h); the objects keep no state, so parsers of all books
// share them.
#pragma once

#include <cstdint>

class CE2DBookPageParser;

class CEKXMLTagActionBase {
public:
    explicit CEKXMLTagActionBase(int32_t elementId) : m_elementId(elementId) {}
    virtual ~CEKXMLTagActionBase() = default;

    CEKXMLTagActionBase(const CEKXMLTagActionBase&) = delete;
    CEKXMLTagActionBase& operator=(const CEKXMLTagActionBase&) = delete;

    // Called right after the element's frame was opened; attributes
    // alternate names and values and end with a null name.
    virtual void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const = 0;
    // Called before the element's frame is closed.
    virtual void OnTagEnd(CE2DBookPageParser& parser) const = 0;

    int32_t ElementId() const { return m_elementId; }

private:
    int32_t m_elementId;
};
