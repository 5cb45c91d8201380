/*
 * Brackets structural elements with start and end markers, and reads the table, cell and break
 * attributes into the record that the start marker carries. At both tags the pending text is
 * flushed before any state changes, so it keeps the styles it was read under. The record is
 * allocated here and handed to AddControl, which owns it from then on.
 */
#include "epub/xhtml/EKCtrlPieceTagAction.h"

#include <memory>

#include "epub/css/StyleValueReaders.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "epub/xhtml/EKElementIds.h"
#include "epub/xhtml/KeyOrderings.h"

namespace {

// The index of value in words (1-based), 0 when it is none of them.
int32_t WordCode(const wchar_t* value, std::initializer_list<const wchar_t*> words)
{
    // The order of the words is the code: "rows" in the rules list gives 3. Reordering a list
    // changes the stored values.
    int32_t code = 1;
    for (const wchar_t* word : words) {
        if (VocabularyEqual(value, word))
            return code;
        ++code;
    }
    return 0;
}

// Leading decimal digits; no digit or a value below 1 gives 1.
int32_t ReadSpan(const wchar_t* text)
{
    if (!text)
        return 1;
    int64_t value = 0;
    bool digit = false;
    for (const wchar_t* p = text; *p >= L'0' && *p <= L'9'; ++p) {
        digit = true;
        // Capping at each digit keeps the next multiplication within 64 bits, however long the
        // number. "12x" gives 12, while "0" and "-2" give 1.
        value = value * 10 + (*p - L'0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    return digit && value >= 1 ? static_cast<int32_t>(value) : 1;
}

bool HasAttributes(const wchar_t* const* attributes)
{
    return attributes && attributes[0];
}

void* MakeCellDesc(CE2DBookPageParser& parser, int32_t elementId, const wchar_t* const* attributes)
{
    // Other table parts carry no record, and neither does a listed one without attributes.
    if (elementId != kEKElemTr && elementId != kEKElemTd && elementId != kEKElemTh && elementId != kEKElemThead &&
        elementId != kEKElemTbody)
        return nullptr;
    if (!HasAttributes(attributes))
        return nullptr;
    auto* desc = new EKCellDesc;
    desc->columnSpan = ReadSpan(parser.GetAttribute(attributes, L"colspan"));
    desc->rowSpan = ReadSpan(parser.GetAttribute(attributes, L"rowspan"));
    return desc;
}

void* MakeTableDesc(CE2DBookPageParser& parser, const wchar_t* const* attributes)
{
    if (!HasAttributes(attributes))
        return nullptr;
    auto* desc = new EKTableDesc;
    // An absent attribute leaves the field at its default.
    if (const wchar_t* border = parser.GetAttribute(attributes, L"border"))
        ParseHtmlLength(border, desc->border);
    if (const wchar_t* padding = parser.GetAttribute(attributes, L"cellpadding"))
        ParseHtmlLength(padding, desc->cellPadding);
    if (const wchar_t* spacing = parser.GetAttribute(attributes, L"cellspacing"))
        ParseHtmlLength(spacing, desc->cellSpacing);
    if (const wchar_t* dir = parser.GetAttribute(attributes, L"dir"))
        desc->direction = dir;
    desc->frame = WordCode(parser.GetAttribute(attributes, L"frame"),
                           {L"void", L"above", L"below", L"hsides", L"lhs", L"rhs", L"vsides", L"box", L"border"});
    desc->rules = WordCode(parser.GetAttribute(attributes, L"rules"), {L"none", L"groups", L"rows", L"cols", L"all"});
    return desc;
}

void* MakeBreakValue(CE2DBookPageParser& parser, const wchar_t* const* attributes)
{
    const wchar_t* clear = parser.GetAttribute(attributes, L"clear");
    // A missing or empty clear gives no record, but an unknown word gives a record holding 0,
    // kEKClearNone. The word order must match kEKClearLeft to kEKClearAll.
    if (!clear || !*clear)
        return nullptr;
    return new int32_t(WordCode(clear, {L"left", L"right", L"all"}));
}

}  // namespace

void CEKCtrlPieceTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    parser.FlushCurrent(false, false, false);
    void* data = nullptr;
    if (m_kind == kEKContentTablePartStart)
        data = MakeCellDesc(parser, ElementId(), attributes);
    else if (m_kind == kEKContentTableStart)
        data = MakeTableDesc(parser, attributes);
    else if (m_kind == kEKContentEmpty && ElementId() == kEKElemBr)
        data = MakeBreakValue(parser, attributes);
    parser.ClearSpaceState();
    // Must follow the flush, as the text before this tag may still belong to the enclosing block's
    // first line. It runs for every kind, so a br ends the first line too.
    parser.EndFirstLine();
    parser.ApplyElementStyle(kEKFlushAlways, false);
    parser.AddControl(m_kind, ElementId(), data);
    // Comes after ApplyElementStyle, when the block's own frame is innermost and styled.
    if (m_kind == kEKContentBlockStart || m_kind == kEKContentItemStart)
        parser.StartFirstLine();
}

void CEKCtrlPieceTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    parser.FlushCurrent(true, false, false);
    parser.EndFirstLine();
    // An empty element has no end marker: 4 + 1 would be kEKContentBody.
    if (m_kind != kEKContentEmpty)
        parser.AddControl(m_kind + 1, ElementId(), nullptr);
    parser.ClearSpaceState();
}
