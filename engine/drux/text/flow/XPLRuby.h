// Reference-object lists and ruby groups.
//
// A reference-object list names units of one fixed page in groups, each
// group with a piece style of its own: pieces point into their page through
// one, quote annotations name their own objects with one, and every ruby of
// a ruby group has two, its guide text and the base text it annotates. The
// list collects the units it names from a page, with one style per unit and
// the union of their boxes, for the display-piece builder.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/flow/XPLFlowObjectKinds.h"
#include "foundation/DKTypes.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnit;
class CXPLDocContext;
class CXPLIDRemapTable;
class CXPLPage;
class CXPLPieceStyle;
class IEosXMLSAXWriter;

// One group of a reference-object list: the units of the page, in order,
// and the piece style they are shown in (0: none of their own).
struct XPL_PIECEREFOBJ {
    XPL_PIECEREFOBJ() = default;
    XPL_PIECEREFOBJ(const XPL_PIECEREFOBJ&) = default;
    XPL_PIECEREFOBJ& operator=(const XPL_PIECEREFOBJ&) = default;
    // A list may hold quotes (XPL_REFPAGEOBJ) among its groups.
    virtual ~XPL_PIECEREFOBJ() = default;

    int64_t StyleID = 0;
    std::vector<int64_t> RefIDList;
};

// A group of units that lie on a page of its own (a quote).
struct XPL_REFPAGEOBJ : XPL_PIECEREFOBJ {
    int64_t PageID = 0;
};

// A group as the kit passes it. An ID array handed out by GetItem is the
// caller's (new[]) until it gives the record back to FreeItem; one handed in
// to InsertItem stays the caller's (the list copies it).
struct __XEK_REFERENCEOBJ {
    int64_t StyleID = 0;
    int64_t* IDs = nullptr;
    uint32_t Count = 0;
};

// Codes of the reference-object list's editor.
enum : int {
    kXPLRefListWriteEmpty = 21200107,
    kXPLRefListWriteOpen = 21200112,
    kXPLRefListWriteStyleID = 21200115,
    kXPLRefListWriteIDs = 21200118,
    kXPLRefListWriteClose = 21200120,
};

class IXEKReferenceObjList : public IXEKUnknown {
public:
    virtual uint32_t GetCount() = 0;
    // 0 with the group's style ID and a new copy of its IDs (no array for a
    // group without IDs); 5 for an index past the end.
    virtual int GetItem(uint32_t index, __XEK_REFERENCEOBJ* record) = 0;
    // Frees the record's ID array and empties the record.
    virtual void FreeItem(__XEK_REFERENCEOBJ* record) = 0;
};

class IXEKReferenceObjListEditor : public IXEKUnknown {
public:
    // A new group at the index (clamped to the count) with the record's
    // style ID and a copy of its IDs; 5 for a record without IDs.
    virtual int InsertItem(uint32_t index, const __XEK_REFERENCEOBJ* record) = 0;
    virtual int AppendItem(const __XEK_REFERENCEOBJ* record) = 0;
    // 5 for an index past the end.
    virtual int RemoveItem(uint32_t index) = 0;
    // Every group goes and the list becomes absent; nothing for a list
    // without groups.
    virtual int RemoveAll() = 0;
    // 5 for an index past the end or the same two.
    virtual int SwapItems(uint32_t first, uint32_t second) = 0;
};

// The boundary of collected units: the first box, then the union with each
// further one.
struct XPLUnitBoxState {
    bool HasBox = false;
    __DK_BOX Box{0, 0, 0, 0};

    void Add(const __DK_BOX& box);
};

// The page box of a collected unit (a page object's boundary, a page
// block's bounds); false for another kind of unit.
bool XPLCollectedUnitBox(CXPLBaseUnit* unit, __DK_BOX& box);

class CXPLReferenceObjList : public CXPLObject, public IXEKReferenceObjList {
public:
    CXPLReferenceObjList() = default;
    // A copy of every group, with no owner, context or editor of its own.
    CXPLReferenceObjList(const CXPLReferenceObjList& other);
    CXPLReferenceObjList& operator=(const CXPLReferenceObjList&) = delete;
    ~CXPLReferenceObjList() override;

    int32_t GetObjectKind() const override { return kXPLObjectReferenceObjList; }
    // Made on first request when editing is granted.
    CXPLEditorObject* GetEditor() override;
    // 0 the list, 70 its face, 156 its editor's face (null when editing is
    // refused).
    void* QueryInterface(int32_t identifier) override;

    uint32_t GetCount() override;
    int GetItem(uint32_t index, __XEK_REFERENCEOBJ* record) override;
    void FreeItem(__XEK_REFERENCEOBJ* record) override;

    // Whether some group names the unit.
    bool HoldsUnit(int64_t unitID) const;
    // Whether every group has a style of its own (true without groups).
    bool IsComplete() const;
    // The units every group names on the page, in order, with one style per
    // unit (CollectGroupUnits), and the union of their boxes (all 0 when no
    // unit was found, and without a page or groups).
    void CollectUnits(CXPLPage* page, const CXPLPieceStyle* style, std::vector<CXPLBaseUnit*>& units,
                      std::vector<const CXPLPieceStyle*>& styles, __DK_BOX& box) const;
    // The units of one group on the page (a page object of the page or of
    // a composite unit it places, else a page block), appended with the
    // group's style: the style table's style of the group's ID, or `style`
    // when the table does not know it, or none without a style table. Each
    // unit's box joins `box` when it is given.
    static void CollectGroupUnits(const CXPLDocContext* context, const XPL_PIECEREFOBJ& group, CXPLPage* page,
                                  const CXPLPieceStyle* style, std::vector<CXPLBaseUnit*>& units,
                                  std::vector<const CXPLPieceStyle*>& styles, XPLUnitBoxState* box);

    // The groups, owned; absent (null) until the first group comes, and
    // again after RemoveAll.
    std::vector<XPL_PIECEREFOBJ*>* ReferenceObjs = nullptr;
};

class CXPLReferenceObjListEditor : public CXPLTrackingEditorObject, public IXEKReferenceObjListEditor {
public:
    explicit CXPLReferenceObjListEditor(CXPLReferenceObjList* list) : CXPLTrackingEditorObject(list) {}

    CXPLReferenceObjList* GetList() const { return static_cast<CXPLReferenceObjList*>(Object); }
    // 156 this face, 70 the list's; others go to the list.
    void* QueryInterface(int32_t identifier) override;

    int InsertItem(uint32_t index, const __XEK_REFERENCEOBJ* record) override;
    int AppendItem(const __XEK_REFERENCEOBJ* record) override;
    int RemoveItem(uint32_t index) override;
    int RemoveAll() override;
    int SwapItems(uint32_t first, uint32_t second) override;

    // One "ReferenceObj" per group inside the element the caller opened:
    // "StyleID" above 0, "RefIDList" always ("[]" without IDs). 21200107
    // for a list without groups.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A copy in the target context, without owner.
    CXPLReferenceObjList* Copy(CXPLDocContext* target);
    // Every non-zero style ID and every unit ID takes its new value.
    void RemapIDs(const CXPLIDRemapTable& table);
};

// ---- Ruby groups -----------------------------------------------------------------------

// One ruby of a ruby group (no editor): the guide text and the base text it
// annotates, each a reference-object list of the fragment's page.
class XPL_RUBY : public CXPLObject {
public:
    XPL_RUBY() = default;
    // Destroys the base, then the guide text (reverse declaration order).
    ~XPL_RUBY() override = default;

    int32_t GetObjectKind() const override { return kXPLObjectRuby; }
    CXPLEditorObject* GetEditor() override { return nullptr; }

    CXPLReferenceObjList GuideText;
    CXPLReferenceObjList Base;
};

// Codes of the ruby group's editor.
enum : int {
    kXPLRubyMoveNoList = 21270060,
    kXPLRubyWriteVersion = 21270082,
    kXPLRubyWriteAlign = 21270088,
    kXPLRubyWritePosition = 21270093,
    kXPLRubyWriteNoRubies = 21270114,
    kXPLRubyWriteRubyOpen = 21270117,
    kXPLRubyWriteGuideNoEditor = 21270120,
    kXPLRubyWriteGuideOpen = 21270121,
    kXPLRubyWriteGuide = 21270122,
    kXPLRubyWriteGuideClose = 21270123,
    kXPLRubyWriteBaseNoEditor = 21270126,
    kXPLRubyWriteBaseOpen = 21270127,
    kXPLRubyWriteBase = 21270128,
    kXPLRubyWriteBaseClose = 21270129,
    kXPLRubyWriteRubyClose = 21270131,
};

class IXEKRubyGroup : public IXEKUnknown {
public:
    virtual int32_t GetAlign() = 0;
    virtual int32_t GetRubyPosition() = 0;
    virtual uint32_t GetRubyCount() = 0;
    // The faces of the ruby's guide and base lists; 5 past the end.
    virtual int GetRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base) = 0;
};

class IXEKRubyGroupEditor : public IXEKUnknown {
public:
    virtual int SetAlign(int32_t align) = 0;
    virtual int SetRubyPosition(int32_t position) = 0;
    // A new ruby with two empty lists at the index (clamped to the count),
    // with the faces of its guide and base lists.
    virtual int InsertNewRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base) = 0;
    virtual int AppendNewRuby(IXEKReferenceObjList** guide, IXEKReferenceObjList** base) = 0;
    // 21270060 without rubies; 5 for an index past the end or the same two.
    virtual int MoveRuby(uint32_t from, uint32_t to) = 0;
    // 5 for an index past the end.
    virtual int RemoveRuby(uint32_t index) = 0;
};

// Rubies that annotate runs of base text of the fragment's page.
class CXPLRubyGroup : public CXPLFragmentComponent, public IXEKRubyGroup {
public:
    CXPLRubyGroup() = default;
    ~CXPLRubyGroup() override;

    int32_t GetObjectKind() const override { return kXPLObjectRubyGroup; }
    int32_t GetComponentKind() const override { return kXPLComponentRubyGroup; }
    CXPLEditorObject* GetEditor() override;
    // 0 the group, 50 its component face, 75 its group face, 161 its
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;

    // For each ruby whose base names units of the page: one ruby piece of
    // the base's pieces and the guide's (each character with its position
    // when positions are asked for); the group's box is the union of the
    // base and guide boxes.
    void BuildDispPieces(std::vector<CXPLDispPiece*>& pieces, int64_t pageID, CXPLPage* page, bool loadContent,
                         std::vector<XPLDispSourceRef>* positions) override;
    // Whether a ruby's base or guide names the unit; the block is not asked.
    bool HoldsUnit(int64_t blockID, int64_t unitID) const override;

    int32_t GetAlign() override { return static_cast<int32_t>(Align); }
    int32_t GetRubyPosition() override { return static_cast<int32_t>(Position); }
    uint32_t GetRubyCount() override { return static_cast<uint32_t>(Rubies.size()); }
    int GetRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base) override;

    XEK_RUBYGROUP_ALIGN Align = XEK_RUBYGROUP_ALIGN(0);
    XEK_RUBYGROUP_POSITION Position = XEK_RUBYGROUP_POSITION(0);
    std::vector<XPL_RUBY*> Rubies;  // owned
};

class CXPLRubyGroupEditor : public CXPLFragmentComponentEditor, public IXEKRubyGroupEditor {
public:
    explicit CXPLRubyGroupEditor(CXPLRubyGroup* group) : CXPLFragmentComponentEditor(group) {}

    CXPLRubyGroup* GetGroup() const { return static_cast<CXPLRubyGroup*>(Object); }
    // 161 this face, 75 the group's; others go to the group.
    void* QueryInterface(int32_t identifier) override;

    int SetAlign(int32_t align) override;
    int SetRubyPosition(int32_t position) override;
    int InsertNewRuby(uint32_t index, IXEKReferenceObjList** guide, IXEKReferenceObjList** base) override;
    int AppendNewRuby(IXEKReferenceObjList** guide, IXEKReferenceObjList** base) override;
    int MoveRuby(uint32_t from, uint32_t to) override;
    int RemoveRuby(uint32_t index) override;

    // "Align" and "Position" when not at their defaults, then per ruby a
    // "Ruby" with its "GuideText" and its "Base": 21270082 below version
    // 1.2, 21270114 without rubies.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The same group for the target context (rubies with copies of both
    // lists), without owner.
    CXPLFragmentComponent* Copy(CXPLDocContext* target) override;
    // Both lists of every ruby, the base first; the walk stops at a ruby
    // whose lists grant no editor.
    void RemapIDs(const CXPLIDRemapTable& table) override;
};
