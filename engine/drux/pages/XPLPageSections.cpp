/*
 * Keeps an ordered list of page ranges in step with the page tree and writes it out as XML
 * elements. A range stores page numbers, while NumberIndex remembers which page ID had each number
 * when last indexed. Remap goes from an old number through that ID to the page's present number,
 * so it has to run while the index still describes the old numbering; it ends by calling
 * RebuildIndex to set up the next change. The list is allocated at the first insertion, so the
 * other methods treat a null list as having no sections.
 */
#include "drux/pages/XPLPageSections.h"

#include "drux/core/XPLXMLWriting.h"

namespace {

// The current number of the page that had number n when last indexed; 0
// when n was not indexed (the search stops) and -1 when its page is gone.
int64_t CurrentNumber(const std::map<uint32_t, int64_t>& numberIndex, const XPLPageIDIndex& idIndex, uint32_t n)
{
    auto indexed = numberIndex.find(n);
    if (indexed == numberIndex.end())
        return 0;
    // A page that has gone gives -1 and not 0, so that the caller tries the next number instead of
    // giving up.
    auto leaf = idIndex.find(indexed->second);
    if (leaf == idIndex.end() || leaf->second == nullptr)
        return -1;
    return leaf->second->PageNumber;
}

const wchar_t* StyleName(int32_t style, int32_t version)
{
    // Version 257 still gets the older Chinese names; the newer ones start at 258. Both members of
    // a pair share one name, so the written name alone does not tell them apart.
    const bool current = version > kXPLVersionWithSections;
    switch (style) {
    case kXPLNumberSimpleChinese:
    case kXPLNumberLowercaseChinese:
        return current ? L"LowercaseChineseNumeral" : L"SimpleChineseNumeral";
    case kXPLNumberTraditionalChinese:
    case kXPLNumberUppercaseChinese:
        return current ? L"UppercaseChineseNumeral" : L"TraditionalChineseNumeral";
    case kXPLNumberUppercaseRoman:
        return L"UppercaseRomanNumeral";
    case kXPLNumberLowercaseRoman:
        return L"LowercaseRomanNumeral";
    case kXPLNumberUppercaseLetter:
        return L"UppercaseLetter";
    case kXPLNumberLowercaseLetter:
        return L"LowercaseLetter";
    default:
        // Decimal and unknown styles give null, which makes Write leave the attribute out.
        return nullptr;
    }
}

}  // namespace

const __XPL_PAGESECTION* CXPLPageSections::GetSection(uint32_t i) const
{
    if (PageSections == nullptr || i >= PageSections->size())
        return nullptr;
    return &(*PageSections)[i];
}

int CXPLPageSections::InsertSection(uint32_t i, const __XPL_PAGESECTION& section)
{
    if (PageSections == nullptr)
        PageSections = new std::vector<__XPL_PAGESECTION>();
    const size_t at = std::min<size_t>(i, PageSections->size());
    PageSections->insert(PageSections->begin() + static_cast<std::ptrdiff_t>(at), section);
    return 0;
}

int CXPLPageSections::RemoveSection(uint32_t i)
{
    if (PageSections == nullptr || i >= PageSections->size())
        return 5;
    PageSections->erase(PageSections->begin() + i);
    return 0;
}

int CXPLPageSections::MoveSection(uint32_t from, uint32_t to)
{
    if (PageSections == nullptr)
        return 1;
    if (from >= PageSections->size() || to >= PageSections->size() || from == to)
        return 5;
    // Copied out first because the erase destroys the element. The target counts in the shortened
    // list: in A, B, C, moving 0 to 2 leaves B, C and then inserts A at the end.
    __XPL_PAGESECTION moved = (*PageSections)[from];
    PageSections->erase(PageSections->begin() + from);
    PageSections->insert(PageSections->begin() + to, std::move(moved));
    return 0;
}

int CXPLPageSections::RebuildIndex(const XPLPageIDIndex& idIndex)
{
    // Cleared first, or numbers that no page has any more would still lead to a page. If two pages
    // share a number, the one visited last is kept.
    NumberIndex.clear();
    for (const auto& [id, leaf] : idIndex) {
        if (leaf != nullptr)
            NumberIndex[leaf->PageNumber] = id;
    }
    return 0;
}

int CXPLPageSections::Remap(const XPLPageIDIndex& idIndex)
{
    if (PageSections != nullptr) {
        for (size_t s = 0; s < PageSections->size();) {
            __XPL_PAGESECTION& section = (*PageSections)[s];
            int64_t begin = 0;
            // Example: section 3 to 5, page 3 deleted, old pages 4 and 5 now numbered 3 and 4.
            // Number 3 gives -1 and is passed over, 4 gives 3 as the new begin, and the backward
            // search finds 4 as the new end. The test for 0 also stops the loop if the counter
            // wraps round.
            for (uint32_t i = section.PageSeqBegin; i != 0 && i <= section.PageSeqEnd; ++i) {
                const int64_t number = CurrentNumber(NumberIndex, idIndex, i);
                if (number >= 0) {
                    begin = number;
                    break;
                }
            }
            int64_t end = 0;
            if (begin != 0) {
                for (uint32_t j = section.PageSeqEnd; j >= section.PageSeqBegin && j != 0; --j) {
                    const int64_t number = CurrentNumber(NumberIndex, idIndex, j);
                    if (number >= 0) {
                        end = number;
                        break;
                    }
                }
            }
            if (begin == 0 || end == 0) {
                // The index s stays where it is, since the erase moves the next section into this
                // place.
                PageSections->erase(PageSections->begin() + static_cast<std::ptrdiff_t>(s));
                continue;
            }
            section.PageSeqBegin = static_cast<uint32_t>(begin);
            section.PageSeqEnd = static_cast<uint32_t>(end);
            ++s;
        }
    }
    return RebuildIndex(idIndex);
}

int CXPLPageSections::Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    // These refusals come before any output, so the writer is untouched when one of them is
    // returned.
    if (mode == kXPLWriteModeWithoutSections || version < kXPLVersionWithSections)
        return kXPLSectionsWriteGated;
    if (PageSections == nullptr || PageSections->empty())
        return kXPLSectionsWriteEmpty;
    for (const __XPL_PAGESECTION& section : *PageSections) {
        if (writer->StartElement(L"PageSection", nullptr) != 0)
            return kXPLSectionsWriteElement;
        if (section.PageSeqBegin < 1 || section.PageSeqEnd < 1 || section.PageNumBegin < 1)
            return kXPLSectionsWriteBadRange;
        if (XPLWriteAttribute(writer, L"Title", section.Title) != 0)
            return kXPLSectionsWriteTitle;
        if (XPLWriteLongAttribute(writer, L"PageSeqBegin", section.PageSeqBegin) != 0)
            return kXPLSectionsWriteSeqBegin;
        if (XPLWriteLongAttribute(writer, L"PageSeqEnd", section.PageSeqEnd) != 0)
            return kXPLSectionsWriteSeqEnd;
        // Values a reader can assume are left out: a first number of 1, the decimal style, and an
        // empty prefix or suffix. The title and the page range are written for each section.
        if (section.PageNumBegin != 1 && XPLWriteLongAttribute(writer, L"PageNumBegin", section.PageNumBegin) != 0)
            return kXPLSectionsWriteNumBegin;
        const wchar_t* style = StyleName(section.NumberStyle, version);
        if (style != nullptr && XPLWriteAttribute(writer, L"NumberStyle", CUnicodeString(style)) != 0)
            return kXPLSectionsWriteStyle;
        if (!section.Prefix.IsEmpty() && XPLWriteAttribute(writer, L"Prefix", section.Prefix) != 0)
            return kXPLSectionsWritePrefix;
        if (!section.Suffix.IsEmpty() && XPLWriteAttribute(writer, L"Suffix", section.Suffix) != 0)
            return kXPLSectionsWriteSuffix;
        if (writer->EndElement(L"PageSection", nullptr) != 0)
            return kXPLSectionsWriteElement;
    }
    return 0;
}
