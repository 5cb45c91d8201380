/*
 * Opens a link on the parser's hyperlink stack when an a element starts and closes it when the
 * element ends. The start pushes an empty entry, scans the attributes, and swaps in a resolved
 * link if there is a non-empty href and a current element.
 */
#include "epub/xhtml/EKHyperlinkTagAction.h"

#include "epub/css/EKStyleTables.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/E2DBookPageParser.h"

namespace {

enum : int32_t {
    kLinkAttrTarget = 4,
    kLinkAttrHref = 5,
};

}  // namespace

void CEKHyperlinkTagAction::OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const
{
    // Pushed before the return below, so OnTagEnd has an entry to pop even for an a without href.
    parser.PushHyperlink(nullptr);
    parser.ApplyElementStyle(kEKFlushAlways, false);
    const EKStyleTables& tables = parser.Tables();
    const wchar_t* href = nullptr;
    int32_t target = 0;
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        int32_t code = -1;
        if (!EKStyleTables::Find(tables.hyperlinkAttributes, a[0], &code))
            continue;
        if (code == kLinkAttrHref)
            href = a[1];
        else if (code == kLinkAttrTarget && !EKStyleTables::Find(tables.targets, a[1], &target))
            target = 0;
    }
    if (!href || !*href || !parser.CurrentElement())
        return;
    auto link = std::make_unique<EKHyperlink>();
    link->target = target;
    link->href = parser.ResolveChapterReference(href);
    parser.Package()->ResolveLink(*link);
    parser.ReplaceTopHyperlink(std::move(link));
}

void CEKHyperlinkTagAction::OnTagEnd(CE2DBookPageParser& parser) const
{
    // Flushed before the pop, while the link is still open for the last run.
    parser.FlushCurrent(true, false, false);
    parser.PopHyperlink();
}
