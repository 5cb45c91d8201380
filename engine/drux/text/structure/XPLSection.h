// Sections: the inner nodes of the logical structure. A story is a list of
// sections; a section is a list of components, each a paragraph or a
// sub-section, in document order. A section carries a name and a type from
// a fixed vocabulary of book parts (or a custom type with a text of its
// own); sections give the reader the logical table of contents and let the
// structure map an entry of it to a range of paragraphs.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/structure/XPLParagraph.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IXEKStory;

// The custom section type, whose word is its custom text.
constexpr int32_t kXPLSectionCustom = 21;
// Sections nest at most this deep below their story; a deeper one is
// refused when read, so that the walks over the tree stay bounded.
constexpr uint32_t kXPLMaxSectionDepth = 256;

// Codes of the section and its editor.
enum : int {
    kXPLSectionInsertSubSection = 21320051,
    kXPLSectionInsertParagraph = 21320069,
    kXPLSectionMoveNoComponents = 21320083,
    kXPLSectionFromStoryNoEditor = 21320098,
    kXPLSectionFromStoryInsert = 21320099,
    kXPLSectionMoveSourceNoEditor = 21320114,
    kXPLSectionMoveInsert = 21320115,
    kXPLSectionWriteName = 21320164,
    kXPLSectionWriteType = 21320172,  // "Heading"; one code per word up to "TitlePage"
    kXPLSectionWriteTitlePage = 21320245,
    kXPLSectionWriteCustom = 21320250,
    kXPLSectionWriteCustomType = 21320253,
    kXPLSectionWriteParagraphNoEditor = 21320270,
    kXPLSectionWriteParagraphOpen = 21320271,
    kXPLSectionWriteParagraph = 21320272,
    kXPLSectionWriteParagraphClose = 21320273,
    kXPLSectionWriteSubSectionNoEditor = 21320277,
    kXPLSectionWriteSubSectionOpen = 21320278,
    kXPLSectionWriteSubSection = 21320279,
    kXPLSectionWriteSubSectionClose = 21320280,
    kXPLSectionTooDeep = 21320290,
};

class IXEKSection : public IXEKUnknown {
public:
    virtual const wchar_t* GetName() = 0;
    virtual int32_t GetType() = 0;
    // The custom text of a custom section; null otherwise or when empty.
    virtual const wchar_t* GetCustomType() = 0;
    virtual uint32_t GetComponentCount() = 0;
    virtual IXEKSectionComp* GetComponent(uint32_t index) = 0;
};

class IXEKSectionEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    // Any value; the custom text stays.
    virtual int SetType(int32_t type) = 0;
    // The type becomes custom, with the text.
    virtual int SetCustomType(const wchar_t* text) = 0;
    virtual int InsertSubSection(uint32_t index, IXEKSection** section) = 0;
    virtual int InsertParagraph(uint32_t index, IXEKParagraph** paragraph) = 0;
    // 21320083 without components; 5 for an index past the end or the same
    // two.
    virtual int MoveComponent(uint32_t from, uint32_t to) = 0;
    // Takes a component of another section.
    virtual int MoveComponentFrom(uint32_t index, IXEKSection* source, uint32_t sourceIndex) = 0;
    // Takes a section of a story as a sub-section.
    virtual int MoveSectionFromStory(uint32_t index, IXEKStory* story, uint32_t storyIndex) = 0;
    virtual int RemoveComponent(uint32_t index) = 0;
};

class CXPLSection : public CXPLSectionComponent, public IXEKSection {
public:
    CXPLSection() = default;
    ~CXPLSection() override;

    int32_t GetObjectKind() const override;
    CXPLEditorObject* GetEditor() override;
    // 0 the section, 78 its component face, 77 its section face, 163 its
    // editor's face (null when editing is refused).
    void* QueryInterface(int32_t identifier) override;
    int32_t GetComponentKind() override { return kXPLSectionComponentSection; }
    // Every component complete (true without components).
    bool IsComplete() const override;

    const wchar_t* GetName() override;
    int32_t GetType() override { return static_cast<int32_t>(Type); }
    const wchar_t* GetCustomType() override;
    uint32_t GetComponentCount() override { return static_cast<uint32_t>(Components.size()); }
    CXPLSectionComponent* GetComponent(uint32_t index) override;

    // The end hook of a section: refused (21320290) when it stands deeper
    // than kXPLMaxSectionDepth sections below its story.
    int CheckDepth();
    // The number of sections from the story down to this one (1 for a
    // section of a story).
    uint32_t GetDepth() const;
    // Whether the section is this one or holds it, at any depth.
    bool Holds(const CXPLSection* section) const;

    // Every paragraph of the section, depth first in document order.
    void CollectParagraphs(std::vector<CXPLParagraph*>& list) const;
    // The section's outline entry at the depth, then its sub-sections'.
    void AppendOutlineEntries(int32_t depth, std::vector<XEK_OUTLINEENTRY>& list) const;
    // In the order of the outline entries: when entriesLeft is 0 this
    // section is the entry, and its paragraphs are [paragraphsBefore,
    // paragraphsEnd); else the count goes down by one and the components
    // are searched, each paragraph counting in paragraphsBefore.
    bool FindParagraphRange(uint32_t& entriesLeft, uint32_t& paragraphsBefore, uint32_t& paragraphsEnd) const;

    CUnicodeString Name;
    XEK_SECTION_TYPE Type = XEK_SECTION_TYPE(0);
    CUnicodeString CustomType;
    std::vector<CXPLSectionComponent*> Components;  // owned, in document order
};

class CXPLSectionEditor : public CXPLTrackingEditorObject, public IXEKSectionEditor {
public:
    explicit CXPLSectionEditor(CXPLSection* section) : CXPLTrackingEditorObject(section) {}

    CXPLSection* GetSection() const { return static_cast<CXPLSection*>(Object); }
    // 163 this face, 77 the section's; others go to the section.
    void* QueryInterface(int32_t identifier) override;

    int SetName(const wchar_t* name) override;
    int SetType(int32_t type) override;
    int SetCustomType(const wchar_t* text) override;
    int InsertSubSection(uint32_t index, IXEKSection** section) override;
    int InsertParagraph(uint32_t index, IXEKParagraph** paragraph) override;
    int MoveComponent(uint32_t from, uint32_t to) override;
    // 5 without the source or its component, from this section itself, or
    // for a section that holds this one; 21320114 when the source grants
    // no editor. The component's owner becomes this section.
    int MoveComponentFrom(uint32_t index, IXEKSection* source, uint32_t sourceIndex) override;
    // 5 without the story or its section, or for a section that holds this
    // one; 21320098 when the story grants no editor. The section's owner
    // becomes this section.
    int MoveSectionFromStory(uint32_t index, IXEKStory* story, uint32_t storyIndex) override;
    int RemoveComponent(uint32_t index) override { return RemoveComponentAt(index, true); }
    // 1 without components, 5 past the end.
    int RemoveComponentAt(uint32_t index, bool destroy);
    // Inserts a component at the index (appended past the end); the
    // section takes it over.
    void InsertComponent(uint32_t index, CXPLSectionComponent* component);

    // "Name" always, "Type" as the version knows the type (1 to 4 always,
    // 5 to 20 from 1.2, custom with "CustomType" from 1.3), then the
    // components as "Paragraph" and "SubSection".
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // A new section for the target context with the name, type and custom
    // text, and the copies of its components' parts on the pages [first,
    // end); null when no component was copied.
    CXPLSection* CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage);
    void RemapIDs(const CXPLIDRemapTable& table);
    // Removes the components that are left empty; true when the section is
    // left without components.
    bool RemovePageRange(uint32_t firstPage, uint32_t endPage);
};

// Tells the document that the paragraph sequence of its structure changed.
void XPLNotifyStructureChanged(CXPLObject* object);
