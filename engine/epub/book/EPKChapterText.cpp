// The chapter's text check before a search lays it out: whether the text
// sought can be on any of its pages, read from the parsed content alone.
//
// A page's search runs over its text runs joined into lines: blanks added
// where words are apart and at line ends, hyphens at line ends removed,
// characters the layout does not place (blanks it collapses, controls,
// format characters) left out. Both sides are compared here with all of
// those characters dropped and the case folded as the page's search folds
// it, so that every match a page can find is also a match in the chapter's
// text laid end to end. Text transforms and small capitals change only the
// case of ASCII letters, which the folding undoes. A chapter whose layout
// may show text that is not its content in order (tables, floats, ruby,
// frames, SVG drawings, image text) or in another order (right-to-left
// scripts) is always laid out.
#include "epub/book/EPKChapter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "epub/book/EPKBook.h"
#include "epub/css/EKStyle.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/package/EpubPackage.h"
#include "epub/render/EPKPage.h"
#include "epub/xhtml/EKChapterContent.h"
#include "foundation/EosSync.h"

namespace {

// Characters the comparison drops: those a page's text may gain or lose
// beside the content (blanks, line-end hyphens, soft hyphens, controls,
// zero-width and format characters, variation selectors).
bool EPKCheckDropped(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    if (u <= 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD || u == L'-')
        return true;
    if (u == 0x034F || u == 0x061C || u == 0x115F || u == 0x1160 || u == 0x1680 || u == 0x180E)
        return true;
    if ((u >= 0x2000 && u <= 0x2011) || (u >= 0x2028 && u <= 0x202F) || (u >= 0x205F && u <= 0x206F))
        return true;
    if (u == 0x3000 || u == 0x3164 || u == 0xFEFF || u == 0xFFA0 || (u >= 0xFE00 && u <= 0xFE0F))
        return true;
    return (u >= 0xFFF0 && u <= 0xFFFB) || (u >= 0xE0000 && u <= 0xE0FFF) || (u >= 0x1BCA0 && u <= 0x1BCA3);
}

// Right-to-left scripts, which the layout may place in visual order.
bool EPKCheckRightToLeft(wchar_t c)
{
    const auto u = static_cast<uint32_t>(c);
    return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFE) ||
           (u >= 0x10800 && u <= 0x10FFF) || (u >= 0x1E800 && u <= 0x1EFFF);
}

// Appends the characters kept, case folded; false on a right-to-left one.
bool EPKCheckAppend(std::wstring* out, const wchar_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (EPKCheckDropped(text[i]))
            continue;
        if (EPKCheckRightToLeft(text[i]))
            return false;
        out->push_back(EPKTextFoldCase(text[i]));
    }
    return true;
}

// Adds the characters the layout may show in the markers of items of a
// list type (every number it numbers), folded, to the set.
void EPKCheckAddMarkers(std::wstring* alphabet, int32_t listStyleType)
{
    CUnicodeString marker;
    for (int32_t number = 1; number <= 99; ++number) {
        CEKLayoutProcessor::GetListMarkerText(marker, listStyleType, number);
        std::wstring folded;
        EPKCheckAppend(&folded, marker.GetBuffer(), marker.GetLength());
        for (wchar_t c : folded)
            if (alphabet->find(c) == std::wstring::npos)
                alphabet->push_back(c);
    }
}

// Whether the content may show the folded text on a page. A list item's
// marker stands before the item's text, where the layout writes it: a match
// that takes none of its characters lies before or after it, or runs
// through a marker of blanks alone; a title with a character a marker of
// the chapter may show can meet one.
bool EPKCheckMayHold(const EKChapterContent& content, const std::wstring& sought)
{
    std::wstring folded, markers;
    std::vector<int32_t> markerTypes;
    for (const std::unique_ptr<EKContentElement>& element : content.elements) {
        if (!element)
            continue;
        switch (element->kind) {
        case kEKContentText: {
            const EKTextRun* run = element->Run();
            if (!run || run->text.IsEmpty())
                break;
            if (!EPKCheckAppend(&folded, run->text.GetBuffer(), run->text.GetLength()))
                return true;
            break;
        }
        case kEKContentImage: {
            const EKTextRun* run = element->Run();
            if (run && !run->text.IsEmpty())
                return true;
            break;
        }
        case kEKContentItemStart: {
            const int32_t type = element->style && element->style->list ? element->style->list->type : 0;
            if (std::find(markerTypes.begin(), markerTypes.end(), type) == markerTypes.end()) {
                markerTypes.push_back(type);
                EPKCheckAddMarkers(&markers, type);
            }
            break;
        }
        case kEKContentUnused:
        case kEKContentEmpty:
        case kEKContentBody:
        case kEKContentBlockStart:
        case kEKContentBlockEnd:
        case kEKContentListStart:
        case kEKContentListEnd:
        case kEKContentItemEnd:
            break;
        default:
            return true;
        }
    }
    if (sought.find_first_of(markers) != std::wstring::npos)
        return true;
    return folded.find(sought) != std::wstring::npos;
}

}  // namespace

int CEPKChapter::MayFindText(const wchar_t* text, bool* may)
{
    if (!may)
        return kEPKChapterNoContent;
    *may = true;
    std::wstring sought;
    if (!text || !EPKCheckAppend(&sought, text, std::wcslen(text)) || sought.empty())
        return 0;
    CEosAutoRWLock hold(m_book->GetLock(), CEosAutoRWLock::kWrite);
    EpubPackage* package = m_book->GetPackage();
    if (!package || m_number < 1 || static_cast<size_t>(m_number) > package->spine.size() ||
        !package->spine[static_cast<size_t>(m_number) - 1])
        return kEPKChapterNoContent;
    const EKChapterRecord* record = package->spine[static_cast<size_t>(m_number) - 1];
    const bool hadContent = record->content != nullptr;
    const int rc = EpubPackageEnsureChapter(package, m_number);
    if (rc != 0 || !record->content) {
        // The page's own parse meets the failure again and reports it as it
        // would have without this check.
        if (!hadContent)
            EpubPackageReleaseChapter(package, m_number);
        return rc != 0 ? rc : kEPKChapterNoContent;
    }
    *may = EPKCheckMayHold(*record->content, sought);
    // Content parsed here for a chapter that can match stays for its layout,
    // which takes it as the chapter's own parse would have made it.
    if (!*may && !hadContent)
        EpubPackageReleaseChapter(package, m_number);
    return 0;
}
