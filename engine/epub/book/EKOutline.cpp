/*
 * Builds a tree of outline entries from the package's navigation points or guide references and
 * answers walks over it. CEKOutline::Build fills the top list through the two factories, and
 * FromNavPoint calls itself to fill each entry's own child list. Both levels use the same
 * CEKOutlineList, whose cursor First and Next share. Entries own their children but borrow titles
 * and anchors, so the package's strings must outlive them.
 */
#include "epub/book/EKOutline.h"

#include <new>

#include "epub/package/EpubPackage.h"

// ---- The list and its cursor -------------------------------------------------------------

IEPKOutlineElem* CEKOutlineList::First()
{
    m_cursor = 0;
    return m_entries.empty() ? nullptr : m_entries.front().get();
}

IEPKOutlineElem* CEKOutlineList::Next(IEPKOutlineElem* entry)
{
    if (!entry || m_entries.empty())
        return nullptr;
    // A walk asks for the entry after the one the cursor is on; anything else
    // starts the search over from the first entry.
    if (m_cursor >= m_entries.size() || m_entries[m_cursor].get() != entry)
        m_cursor = 0;
    // A hit leaves the cursor on the entry answered. With A, B, C: First sets it to 0, Next(A)
    // moves it to 1 and gives B, Next(B) matches at once. The argument is compared by address and
    // never dereferenced.
    while (m_cursor < m_entries.size()) {
        const IEPKOutlineElem* taken = m_entries[m_cursor].get();
        ++m_cursor;
        if (taken == entry)
            return m_cursor < m_entries.size() ? m_entries[m_cursor].get() : nullptr;
    }
    return nullptr;
}

// ---- Entries ---------------------------------------------------------------------------------

CEKOutlineElem::CEKOutlineElem(const wchar_t* title, const EKHyperlink& link) : m_title(title ? title : L"")
{
    // Spine positions count from 1, so a null resource or a position of 0 or less gives chapter 0.
    m_target.chapter = link.targetResource && link.targetResource->spinePosition > 0
                           ? static_cast<uint32_t>(link.targetResource->spinePosition)
                           : 0;
    m_target.anchor = link.fragment.IsEmpty() ? nullptr : link.fragment.GetBuffer();
}

CEKOutlineElem::~CEKOutlineElem() = default;

std::unique_ptr<CEKOutlineElem> CEKOutlineElem::FromNavPoint(const EKNavPoint& point)
{
    std::unique_ptr<CEKOutlineElem> entry(new (std::nothrow) CEKOutlineElem(point.label.GetBuffer(), point.link));
    if (!entry)
        return nullptr;
    // The NCX reader keeps points only to a bounded depth, so this recursion
    // is bounded too.
    for (const auto& child : point.children) {
        if (!child)
            continue;
        // A child that cannot be allocated is left out with its whole subtree; its siblings keep
        // their order.
        if (std::unique_ptr<CEKOutlineElem> made = FromNavPoint(*child))
            entry->m_children.Entries().push_back(std::move(made));
    }
    entry->m_children.ParkCursor();
    return entry;
}

std::unique_ptr<CEKOutlineElem> CEKOutlineElem::FromGuideReference(const EKGuideReference& reference)
{
    return std::unique_ptr<CEKOutlineElem>(new (std::nothrow)
                                               CEKOutlineElem(reference.title.GetBuffer(), reference.link));
}

// ---- The outline -----------------------------------------------------------------------------

CEKOutline::~CEKOutline() = default;

int CEKOutline::Build()
{
    auto& entries = m_entries.Entries();
    // Frees the entries of an earlier build, so pointers handed out from it end here.
    entries.clear();
    if (m_package) {
        bool fromNavigation = false;
        // A table holding nothing but null points counts as empty and lets the guide stand in.
        for (const auto& point : m_package->tableOfContents)
            fromNavigation = fromNavigation || point != nullptr;
        if (fromNavigation) {
            for (const auto& point : m_package->tableOfContents) {
                if (!point)
                    continue;
                if (std::unique_ptr<CEKOutlineElem> made = CEKOutlineElem::FromNavPoint(*point))
                    entries.push_back(std::move(made));
            }
        } else {
            for (const auto& reference : m_package->guide) {
                if (!reference)
                    continue;
                if (std::unique_ptr<CEKOutlineElem> made = CEKOutlineElem::FromGuideReference(*reference))
                    entries.push_back(std::move(made));
            }
        }
    }
    m_entries.ParkCursor();
    return 0;
}
