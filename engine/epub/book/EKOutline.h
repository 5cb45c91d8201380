// The table of contents of an open book as the SDK walks it: IEPKOutline, the
// list of top-level entries, and IEPKOutlineElem, one entry with its title,
// its link target (chapter and anchor) and its children; and the kit's
// CEKOutline and CEKOutlineElem behind them.
//
// The book builds the outline when it opens, from the top-level navigation
// points of the package's table of contents (nested to any depth the NCX
// reader kept) or, when the package has none, from its guide references
// and tour sites (without children). Titles and anchors point into the
// package context and stay valid while the book is open; the outline goes
// with the book's close.
//
// Walking: GetFirst, then GetNext with the entry GetFirst or the previous
// GetNext answered, costs one step a call, because the list keeps a cursor
// (the same for children). The cursor makes a walk unsafe for two walkers at
// once; the outline is otherwise read-only and takes no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "epub/book/EKLinkTarget.h"

struct EKGuideReference;
struct EKHyperlink;
struct EKNavPoint;
struct EpubPackage;
class CEKOutlineElem;

class IEPKOutlineElem {
public:
    // The title; an empty string (never null) when the entry has none.
    virtual const wchar_t* GetTitle() = 0;
    // Always 0: whether an entry has children shows by GetFirstChild.
    virtual int32_t HasChildren() = 0;
    virtual const EKLinkTarget* GetTarget() = 0;
    // The first child, or null.
    virtual IEPKOutlineElem* GetFirstChild() = 0;
    // The child after the given one; null for the last child, for null and
    // for an entry that is not a child of this one.
    virtual IEPKOutlineElem* GetNextChild(IEPKOutlineElem* child) = 0;
    virtual ~IEPKOutlineElem() = default;
};

class IEPKOutline {
public:
    // The first top-level entry, or null.
    virtual IEPKOutlineElem* GetFirst() = 0;
    // The top-level entry after the given one; null for the last entry, for
    // null and for an entry that is not a top-level entry of this outline.
    virtual IEPKOutlineElem* GetNext(IEPKOutlineElem* entry) = 0;
    virtual ~IEPKOutline() = default;
};

// A list of entries with the cursor that makes walking it one step a call.
class CEKOutlineList {
public:
    IEPKOutlineElem* First();
    IEPKOutlineElem* Next(IEPKOutlineElem* entry);
    std::vector<std::unique_ptr<CEKOutlineElem>>& Entries() { return m_entries; }
    // Puts the cursor at the end (after a build).
    void ParkCursor() { m_cursor = m_entries.size(); }

private:
    std::vector<std::unique_ptr<CEKOutlineElem>> m_entries;
    size_t m_cursor = 0;
};

class CEKOutlineElem : public IEPKOutlineElem {
public:
    // An entry titled by the navigation point's label, going where its link
    // goes; its children are made from the point's children in order.
    static std::unique_ptr<CEKOutlineElem> FromNavPoint(const EKNavPoint& point);
    // An entry titled by the guide reference's title, without children.
    static std::unique_ptr<CEKOutlineElem> FromGuideReference(const EKGuideReference& reference);

    ~CEKOutlineElem() override;
    CEKOutlineElem(const CEKOutlineElem&) = delete;
    CEKOutlineElem& operator=(const CEKOutlineElem&) = delete;

    const wchar_t* GetTitle() override { return m_title; }
    int32_t HasChildren() override { return m_hasChildren; }
    const EKLinkTarget* GetTarget() override { return &m_target; }
    IEPKOutlineElem* GetFirstChild() override { return m_children.First(); }
    IEPKOutlineElem* GetNextChild(IEPKOutlineElem* child) override { return m_children.Next(child); }

private:
    CEKOutlineElem(const wchar_t* title, const EKHyperlink& link);

    CEKOutlineList m_children;
    const wchar_t* m_title;       // the package's; never null
    int32_t m_hasChildren = 0;
    EKLinkTarget m_target;
};

class CEKOutline : public IEPKOutline {
public:
    explicit CEKOutline(EpubPackage* package) : m_package(package) {}
    ~CEKOutline() override;

    CEKOutline(const CEKOutline&) = delete;
    CEKOutline& operator=(const CEKOutline&) = delete;

    IEPKOutlineElem* GetFirst() override { return m_entries.First(); }
    IEPKOutlineElem* GetNext(IEPKOutlineElem* entry) override { return m_entries.Next(entry); }

    // Makes the entries anew from the package's navigation points, or from
    // its guide when it has none; 0.
    int Build();
    EpubPackage* GetPackage() const { return m_package; }

private:
    EpubPackage* m_package;  // the book's; not owned
    CEKOutlineList m_entries;
};
