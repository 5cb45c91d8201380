// Stories: the top-level chains of the logical structure, each a named list
// of sections. A story's sections are stored in the structure part, and may
// continue in a story part of their own that the structure part names;
// either way the story is written back inline. A story gives the logical
// table of contents its entries (one for itself, one for each section and
// sub-section) and maps an entry to the range of paragraphs it covers.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/text/structure/XPLSection.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// Codes of the story's editor.
enum : int {
    kXPLStoryInsertSection = 21420042,
    kXPLStoryMoveNoSections = 21420055,
    kXPLStoryMoveInsert = 21420070,
    kXPLStoryMoveSourceNoEditor = 21420071,
    kXPLStorySubSectionInsert = 21420089,
    kXPLStorySubSectionNoEditor = 21420090,
    kXPLStoryWriteName = 21420140,
    kXPLStoryWriteSectionNoEditor = 21420148,
    kXPLStoryWriteSectionOpen = 21420149,
    kXPLStoryWriteSection = 21420150,
    kXPLStoryWriteSectionClose = 21420151,
};

class IXEKStory : public IXEKUnknown {
public:
    virtual const wchar_t* GetName() = 0;
    virtual uint32_t GetSectionCount() = 0;
    virtual IXEKSection* GetSection(uint32_t index) = 0;
};

class IXEKStoryEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int InsertSection(uint32_t index, IXEKSection** section) = 0;
    // 21420055 without sections; 5 for an index past the end or the same
    // two.
    virtual int MoveSection(uint32_t from, uint32_t to) = 0;
    // Takes a section of another story.
    virtual int MoveSectionFrom(uint32_t index, IXEKStory* source, uint32_t sourceIndex) = 0;
    // Takes a sub-section of a section as a section of the story.
    virtual int MoveSubSectionFrom(uint32_t index, IXEKSection* section, uint32_t componentIndex) = 0;
    virtual int RemoveSection(uint32_t index) = 0;
};

class CXPLStory : public CXPLObject, public IXEKStory {
public:
    CXPLStory() = default;
    ~CXPLStory() override;

    int32_t GetObjectKind() const override;
    CXPLEditorObject* GetEditor() override;
    // 0 the story, 80 its face, 165 its editor's face (null when editing
    // is refused).
    void* QueryInterface(int32_t identifier) override;

    const wchar_t* GetName() override;
    uint32_t GetSectionCount() override { return static_cast<uint32_t>(Sections.size()); }
    CXPLSection* GetSection(uint32_t index) override;

    // The end hook: a named story part is read at once into this story,
    // its path made absolute against the structure's folder first; its
    // sections follow those read so far. A missing or broken part leaves
    // the story as read (the parse log says why). 0.
    int LoadStoryPart();

    // Every paragraph of every section, depth first in document order.
    void CollectParagraphs(std::vector<CXPLParagraph*>& list) const;
    // The story's entry (depth 0), then its sections' from depth 1.
    void AppendOutlineEntries(std::vector<XEK_OUTLINEENTRY>& list) const;
    // When entriesLeft is 0 the story is the entry, covering the paragraphs
    // of all its sections; else the count goes down by one and the sections
    // are searched.
    bool FindParagraphRange(uint32_t& entriesLeft, uint32_t& paragraphsBefore, uint32_t& paragraphsEnd) const;
    // Every section complete (true without sections).
    bool IsComplete() const;

    CUnicodeString Name;
    CUnicodeString StoryRoot;  // location of a story part; empty when none
    std::vector<CXPLSection*> Sections;  // owned
};

class CXPLStoryEditor : public CXPLTrackingEditorObject, public IXEKStoryEditor {
public:
    explicit CXPLStoryEditor(CXPLStory* story) : CXPLTrackingEditorObject(story) {}

    CXPLStory* GetStory() const { return static_cast<CXPLStory*>(Object); }
    // 165 this face, 80 the story's; others go to the story.
    void* QueryInterface(int32_t identifier) override;

    int SetName(const wchar_t* name) override;
    int InsertSection(uint32_t index, IXEKSection** section) override;
    int MoveSection(uint32_t from, uint32_t to) override;
    // 5 without the source or its section, or from this story itself;
    // 21420071 when the source grants no editor. The section's owner
    // becomes this story.
    int MoveSectionFrom(uint32_t index, IXEKStory* source, uint32_t sourceIndex) override;
    // 5 without the section or its component, or for a component that is
    // not a section; 21420090 when the section grants no editor. The
    // sub-section's owner becomes this story.
    int MoveSubSectionFrom(uint32_t index, IXEKSection* section, uint32_t componentIndex) override;
    int RemoveSection(uint32_t index) override { return RemoveSectionAt(index, true); }
    // 1 without sections, 5 past the end.
    int RemoveSectionAt(uint32_t index, bool destroy);
    void InsertSectionObject(uint32_t index, CXPLSection* section);

    // "Name" always, then every section inline (a story part's sections
    // too; no "StoryRoot" is written).
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A new story for the target context with the name and the sections'
    // copies of the pages [first, end); null when none was copied or a
    // section grants no editor.
    CXPLStory* CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage);
    void RemapIDs(const CXPLIDRemapTable& table);
    // Removes the sections that are left empty; true when none is left
    // (false for a story without sections).
    bool RemovePageRange(uint32_t firstPage, uint32_t endPage);
};
