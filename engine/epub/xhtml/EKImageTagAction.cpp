/*
 * Turns the parser's current element into an image: the source is resolved against the chapter and
 * registered, pending text is flushed, and the path, resource and identifier are stored in the
 * element's run. The end tag flushes it.
 */
#include "epub/xhtml/EKImageTagAction.h"

#include "epub/package/EpubPackage.h"
#include "epub/xhtml/E2DBookPageParser.h"

void CEKImageTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    const wchar_t* source = parser.GetAttribute(attributes, m_sourceAttribute);
    // Without a source nothing is flushed or restyled here, though OnTagEnd still flushes.
    if (!source || !*source)
        return;
    const CUnicodeString path = parser.ResolveChapterReference(source);
    EKResource* resource = nullptr;
    int64_t imageId = 0;
    parser.RegisterImageResource(path, &resource, &imageId);
    // Text before the image becomes its own run.
    parser.FlushCurrent(false, false, true);
    parser.ApplyElementStyle(kEKFlushNever, false);
    EKContentElement* current = parser.CurrentElement();
    if (!current)
        return;
    current->kind = kEKContentImage;
    if (!current->data)
        current->data = new EKTextRun;
    EKTextRun* run = current->Run();
    // An image reference the run already has is reused and its three fields overwritten.
    if (!run->image)
        run->image = std::make_unique<EKImageRef>();
    run->image->path = path;
    run->image->resource = resource;
    run->image->imageId = imageId;
}

void CEKImageTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    parser.FlushCurrent(true, true, false);
}
