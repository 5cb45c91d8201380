/*
 * Reads the attributes of an svg element into the parser's pending drawing: placement, size, view
 * box, alignment and background. OnTagStart flushes earlier content, starts the drawing and fills
 * it; shapes and images met while it is pending add themselves to it, and the flush in OnTagEnd
 * comes after them.
 */
#include "epub/xhtml/EKSVGBlockTagAction.h"

#include "epub/css/EKStyleTables.h"
#include "epub/css/StyleValueReaders.h"
#include "epub/xhtml/E2DBookPageParser.h"
#include "epub/xhtml/SVGGeometry.h"
#include "foundation/TextForms.h"

namespace {

// Codes of the SVG attribute table.
enum : int32_t {
    kSvgAttrWidth = 6,
    kSvgAttrHeight = 7,
    kSvgAttrX = 17,
    kSvgAttrY = 18,
    kSvgAttrViewBox = 19,
    kSvgAttrEnableBackground = 20,
    kSvgAttrAspectRatio = 26,
};

// Makes the view on first use, so a drawing with neither a readable viewBox nor an aspect ratio
// attribute keeps a null view.
EKSVGView& ViewOf(EKSVGGroup& drawing)
{
    if (!drawing.view)
        drawing.view = std::make_unique<EKSVGView>();
    return *drawing.view;
}

}  // namespace

void CEKSVGBlockTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    parser.FlushCurrent(false, false, false);
    // An svg inside an svg adds to the same drawing.
    parser.StartDrawing();
    EKSVGGroup& drawing = *parser.PendingDrawing();
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        int32_t code = -1;
        if (!EKStyleTables::Find(parser.Tables().svgAttributes, a[0], &code))
            continue;
        const wchar_t* value = a[1];
        switch (code) {
        case kSvgAttrX:
            drawing.x = ParseDouble(value);
            break;
        case kSvgAttrY:
            drawing.y = ParseDouble(value);
            break;
        case kSvgAttrWidth:
            // An empty value leaves the length as it was.
            if (*value)
                ParseHtmlLength(value, drawing.width);
            break;
        case kSvgAttrHeight:
            if (*value)
                ParseHtmlLength(value, drawing.height);
            break;
        case kSvgAttrViewBox: {
            // Parsed into a local first, so a box that cannot be read neither creates a view nor
            // changes the one there.
            __DK_BOX box{};
            if (ParseDKBox(value, &box))
                ViewOf(drawing).viewBox = box;
            break;
        }
        case kSvgAttrEnableBackground: {
            // Skips the first word: for "new 0 0 100 50" rest becomes " 0 0 100 50". With no
            // space, rest is the empty end of the value.
            const wchar_t* rest = value;
            while (*rest && *rest != L' ')
                ++rest;
            __DK_BOX box{};
            if (ParseDKBox(rest, &box)) {
                if (!drawing.background)
                    drawing.background = std::make_unique<__DK_BOX>();
                *drawing.background = box;
            }
            break;
        }
        case kSvgAttrAspectRatio:
            ReadAspectRatio(value, ViewOf(drawing));
            break;
        default:
            break;
        }
    }
}

void CEKSVGBlockTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    parser.FlushCurrent(true, false, false);
}
