/*
 * Decides from an inline element's computed style whether it is wrapped in a marker pair. The
 * start tag computes the style, and the end tag reads it back from the still open frame, so both
 * reach the same decision without keeping state in the action.
 */
#include "epub/xhtml/EKControlTagAction.h"

#include "epub/css/EKStyle.h"
#include "epub/xhtml/E2DBookPageParser.h"

namespace {

enum : int32_t {
    kFloatFirst = 5,  // top, bottom, left, right
    kFloatLast = 8,
    kDisplayBlock = 3,
};

// The marker pair a style asks for: float start, block start, or none (0).
uint32_t MarkerOf(const EKStyle* style)
{
    if (!style || !style->box)
        return 0;
    // Float is tested before display, so a floated element that is also displayed as a block gets
    // the float pair only.
    if (style->box->floatMode >= kFloatFirst && style->box->floatMode <= kFloatLast)
        return kEKContentFloatStart;
    if (style->box->display == kDisplayBlock)
        return kEKContentBlockStart;
    return 0;
}

}  // namespace

void CEKControlTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const*) const
{
    const uint32_t marker = MarkerOf(parser.ApplyElementStyle(kEKFlushIfStyled, false));
    if (marker != 0)
        parser.AddControl(marker, ElementId(), nullptr);
}

void CEKControlTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    const EKElementFrame* frame = parser.InnermostFrame();
    const uint32_t marker = MarkerOf(frame ? frame->style : nullptr);
    if (marker == 0) {
        parser.FlushCurrent(true, true, false);
        return;
    }
    parser.FlushCurrent(true, false, false);
    // Each end kind directly follows its start kind: 24 gives 25 for a float, 6 gives 7 for a
    // block.
    parser.AddControl(marker + 1, ElementId(), nullptr);
}
