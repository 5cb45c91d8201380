// The outline of a document (its table of contents): entries with a title,
// a title colour and style, an expanded flag, the actions that open their
// target and their sub-entries in order. The outline root is an entry
// without a title whose children are the top-level entries.
//
// Editors change the tree, write it back and keep its Goto destinations
// right when pages of the document are inserted or deleted. An entry's
// editor is made without asking its owner; the root's only when the
// document grants editing.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/interactive/XPLActions.h"
#include "drux/text/XEKOutlines.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

struct __DK_COLORDATA;

// Results of the outline's checks, edits and writers.
enum : int {
    kXPLOutlineNoTitle = 1250,
    kXPLOutlineMoveNoChildren = 20930126,
    kXPLOutlineMoveFromInsert = 20930141,
    kXPLOutlineShiftActions = 20930151,
    kXPLOutlineShiftNoChildEditor = 20930158,
    kXPLOutlineShiftChild = 20930159,
    kXPLOutlineUpdateActions = 20930169,
    kXPLOutlineUpdateNoChildEditor = 20930176,
    kXPLOutlineUpdateChild = 20930177,
    kXPLOutlineWriteTitle = 20930190,
    kXPLOutlineWriteExpanded = 20930197,
    kXPLOutlineWriteColorStart = 20930201,
    kXPLOutlineWriteColorValue = 20930205,
    kXPLOutlineWriteColorEnd = 20930207,
    kXPLOutlineWriteActionsStart = 20930215,
    kXPLOutlineWriteActions = 20930216,
    kXPLOutlineWriteActionsEnd = 20930217,
    kXPLOutlineWriteNoChildEditor = 20930227,
    kXPLOutlineWriteChildStart = 20930228,
    kXPLOutlineWriteChild = 20930229,
    kXPLOutlineWriteChildEnd = 20930230,
    kXPLOutlinesShiftNoChildEditor = 20930254,
    kXPLOutlinesShiftChild = 20930255,
    kXPLOutlinesUpdateNoChildEditor = 20930269,
    kXPLOutlinesUpdateChild = 20930270,
    kXPLOutlinesWriteNoChildEditor = 20930295,
    kXPLOutlinesWriteStart = 20930296,
    kXPLOutlinesWriteEntry = 20930297,
    kXPLOutlinesWriteEnd = 20930298,
};

class CXPLOutlineElem : public CXPLObject, public IXEKOutlineElem {
public:
    CXPLOutlineElem() = default;
    // Frees what the entry holds, its sub-entries included.
    ~CXPLOutlineElem() override;

    int32_t GetObjectKind() const override { return 22; }
    // Made on first request without asking the owner.
    CXPLEditorObject* GetEditor() override;
    // 0 the entry, 59 its face, 145 its editor's face.
    void* QueryInterface(int32_t identifier) override;

    // The end of an entry's element: an empty title fails it (1250).
    // Otherwise a non-empty style text is read as a hexadecimal number of at
    // most two digits (leading blanks skipped, 0 when no digit comes first)
    // into StyleFlags, and a colour as read gives its value to Color (an
    // outline has no colour space, so a palette index alone changes
    // nothing); both loading fields are then freed. 0.
    int CompleteLoad();

    // ---- IXEKOutlineElem -------------------------------------------------------------
    const wchar_t* GetTitle() override { return Title.GetStringOrNull(); }
    bool IsExpanded() override { return Expanded; }
    uint8_t GetTextStyle() override { return StyleFlags; }
    void GetTextColor(int32_t argb[4]) override;
    CXPLActions* GetActions() override { return Actions; }
    uint32_t GetChildCount() override;
    IXEKOutlineElem* GetChild(uint32_t index) override;

    CUnicodeString Title;
    __DK_COLORDATA* TextColor = nullptr;  // owned; only while the entry is read
    __DK_COLOR Color;                     // the title's colour
    uint8_t StyleFlags = 0;
    CXPLActions* Actions = nullptr;       // owned
    bool Expanded = true;
    std::vector<CXPLOutlineElem*>* Children = nullptr;  // owned, with the entries
    CUnicodeString* TextStyle = nullptr;  // owned; only while the entry is read
};

class CXPLOutlines : public CXPLOutlineElem, public IXEKOutlines {
public:
    CXPLOutlines() = default;

    // Made only when the document grants editing (request 5); null else.
    CXPLEditorObject* GetEditor() override;
    // 0 the root, 58 its own face, 59 its entry face, 144 and 145 its
    // editor's faces.
    void* QueryInterface(int32_t identifier) override;
};

class CXPLOutlineElemEditor : public CXPLEditorObject, public IXEKOutlineElemEditor {
public:
    explicit CXPLOutlineElemEditor(CXPLOutlineElem* entry) : CXPLEditorObject(entry) {}

    CXPLOutlineElem* GetEntry() const { return static_cast<CXPLOutlineElem*>(Object); }

    // 145 this face, 59 the entry's; others go to the entry.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKOutlineElemEditor ----------------------------------------------------------
    int SetTitle(const wchar_t* title) override;
    int SetExpanded(bool expanded) override;
    // Kind 2 (RGB integers) at depth 8.
    int SetTextColor(int32_t red, int32_t green, int32_t blue) override;
    int SetTextStyle(uint8_t style) override;
    CXPLActions* GetActions() override;
    int RemoveActions() override;
    int InsertNewChild(uint32_t index, IXEKOutlineElem** child) override;
    int AppendNewChild(IXEKOutlineElem** child) override;
    // 5 when there is no child at the index.
    int RemoveChild(uint32_t index) override;
    int RemoveAllChildren() override;
    // 20930126 without a children list; 5 for an index out of range or
    // the same index; else the child is taken out at `from` and put in at
    // `to` of the shortened list.
    int MoveChild(uint32_t from, uint32_t to) override;
    // Moves the source's child here at `to`: 5 without a source or such a
    // child, 8 when the source cannot be edited. With the entry itself as
    // source the child is taken out at the source index counted after the
    // insertion.
    int MoveChildFrom(uint32_t to, IXEKOutlineElem* source, uint32_t sourceIndex) override;

    // Inserts the entry as a child (the index clamped to the count): 5 for
    // null.
    int InsertChild(uint32_t index, CXPLOutlineElem* child);

    // Moves the Goto destinations of the entry and its sub-entries from page
    // `first` on by `delta` (inserted or deleted pages).
    virtual int ShiftPageRefs(uint32_t first, int32_t delta, const IXPLPageLookup* pages = nullptr);
    // Removes the Goto destinations into the pages [first, end) of the entry
    // and its sub-entries.
    virtual int UpdatePageRefs(uint32_t first, uint32_t end, const IXPLPageLookup* pages = nullptr);

    // The content of an "OutlineElem" element: "Title", "Expanded" when
    // false, "TextColor" up to version 256, "Actions" when they hold a
    // written operation, then every child. 5 for a null writer, 1250 for
    // an empty title.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

protected:
    // The children's part of the two page walks.
    int ShiftChildren(uint32_t first, int32_t delta, const IXPLPageLookup* pages, int noEditor, int failed);
    int UpdateChildren(uint32_t first, uint32_t end, const IXPLPageLookup* pages, int noEditor, int failed);
    // Runs the step on every child's editor in order: `noEditor` for a
    // child without one, a step's generic failure as `failed`.
    template <typename Step>
    int ForEachChildEditor(Step step, int noEditor, int failed);
};

class CXPLOutlinesEditor : public CXPLOutlineElemEditor, public IXEKOutlinesEditor {
public:
    explicit CXPLOutlinesEditor(CXPLOutlines* root) : CXPLOutlineElemEditor(root) {}

    CXPLOutlines* GetRoot() const { return static_cast<CXPLOutlines*>(Object); }

    // 144 this face, 58 the root's own, then as an entry's editor.
    void* QueryInterface(int32_t identifier) override;

    // Whether the root has at least one entry.
    bool HasEntries();
    // On the root only the children are visited.
    int ShiftPageRefs(uint32_t first, int32_t delta, const IXPLPageLookup* pages = nullptr) override;
    int UpdatePageRefs(uint32_t first, uint32_t end, const IXPLPageLookup* pages = nullptr) override;
    // One "OutlineElem" element per top-level entry. 5 for a null writer.
    int WriteEntries(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
};
