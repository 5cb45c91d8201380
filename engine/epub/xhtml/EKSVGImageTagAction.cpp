/*
 * Adds an image to the parser's pending drawing and fills in its path, registered resource and
 * size from the element's attributes. Outside a drawing the element is ignored, and the end tag
 * has nothing to do because the record is complete at the start.
 */
#include "epub/xhtml/EKSVGImageTagAction.h"

#include "epub/css/EKStyleTables.h"
#include "epub/css/StyleValueReaders.h"
#include "epub/xhtml/E2DBookPageParser.h"

namespace {

enum : int32_t {
    kImageAttrWidth = 6,
    kImageAttrHeight = 7,
    kImageAttrHref = 22,
};

}  // namespace

void CEKSVGImageTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    EKSVGGroup* drawing = parser.PendingDrawing();
    if (!drawing)
        return;
    // Added before the attributes are read, so an image without an href stays in the list with its
    // default path.
    drawing->images.push_back(std::make_unique<EKImageRef>());
    EKImageRef& image = *drawing->images.back();
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        int32_t code = -1;
        // Unknown names and empty values are skipped, which leaves the field's default.
        if (!EKStyleTables::Find(parser.Tables().svgAttributes, a[0], &code) || !*a[1])
            continue;
        if (code == kImageAttrHref) {
            image.path = parser.ResolveChapterReference(a[1]);
            parser.RegisterImageResource(image.path, &image.resource, &image.imageId);
        } else if (code == kImageAttrWidth) {
            ParseHtmlLength(a[1], image.width);
        } else if (code == kImageAttrHeight) {
            ParseHtmlLength(a[1], image.height);
        }
    }
}

void CEKSVGImageTagAction::OnTagEnd(CE2DBookPageParser&) const {}
