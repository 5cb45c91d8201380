/*
 * Implements the section node of the logical structure and the editor that changes it. A section
 * owns its components, and the read methods walk them recursively. The outline listing and the
 * paragraph search visit the tree in the same order, so an entry's position can be turned back
 * into a paragraph range. The editor changes the component list, keeps the owner pointers in step
 * and reports the change. Depth and containment are found by climbing those pointers, so they are
 * right only while the owners are.
 */
#include "drux/text/structure/XPLSection.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/text/structure/XPLStory.h"

#include <algorithm>

namespace {

// The plain failure 1 is replaced by the code of the step that met it; any other value passes
// through. A 21320164 from a nested section thus comes up unchanged through every level, while a 1
// from opening a sub-section becomes 21320278.
int SectionStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

// The words of the section types 0 to 21.
constexpr const wchar_t* kSectionTypeWords[] = {
    L"Body",         L"Heading",         L"List",     L"Table",    L"Reference",           L"Acknowledgements",
    L"Bibliography", L"Colophon",        L"CopyrightPage", L"Cover", L"Dedication",        L"Epigraph",
    L"Foreword",     L"Glossary",        L"Index",    L"ListOfIllustrations", L"ListOfTables", L"Notes",
    L"Preface",      L"TableOfContents", L"TitlePage", L"Custom",
};

// For types 1 to 20 only. The codes go up by 4 per type: type 1 gives 21320172 and type 19 gives
// 21320244. Type 20 would come out as 21320248, but its code is 21320245, so it is picked out
// first.
int SectionTypeCode(int32_t type)
{
    return type == 20 ? kXPLSectionWriteTitlePage : kXPLSectionWriteType + 4 * (type - 1);
}

CXPLSection* SectionOfComponent(CXPLSectionComponent* component)
{
    return component != nullptr && component->GetComponentKind() == kXPLSectionComponentSection
               ? static_cast<CXPLSection*>(component)
               : nullptr;
}

}  // namespace

void XPLNotifyStructureChanged(CXPLObject* object)
{
    if (object != nullptr && object->Context != nullptr)
        object->Context->NotifyStructureChanged();
}

// ---- Section ---------------------------------------------------------------------------------

CXPLSection::~CXPLSection()
{
    for (CXPLSectionComponent*& component : Components) {
        // A paragraph whose source still reads the part stays with the
        // source: its readers may be holding it.
        if (component->GetComponentKind() == kXPLSectionComponentParagraph) {
            auto* paragraph = static_cast<CXPLParagraph*>(component);
            if (paragraph->Source != nullptr && paragraph->Source->AdoptParagraph(paragraph)) {
                // The section is going away, so an adopted paragraph must not keep it as owner.
                // Clearing the slot and continuing skips the delete below.
                paragraph->Owner = nullptr;
                component = nullptr;
                continue;
            }
        }
        delete component;
        component = nullptr;
    }
}

int32_t CXPLSection::GetObjectKind() const { return kXPLObjectSection; }

CXPLEditorObject* CXPLSection::GetEditor()
{
    return EnsureEditor<CXPLSectionEditor>(this);
}

// The result is a void pointer, so each face is first cast to its exact interface type: with
// several bases the addresses can differ, and the caller must cast back to that same type. The
// move methods use kXEKSelf to get from an interface to the object.
void* CXPLSection::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDSectionComp:
        return static_cast<IXEKSectionComp*>(this);
    case kXEKIIDSection:
        return static_cast<IXEKSection*>(this);
    case kXEKIIDSectionEditor: {
        auto* editor = static_cast<CXPLSectionEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKSectionEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

bool CXPLSection::IsComplete() const
{
    return std::all_of(Components.begin(), Components.end(),
                       [](const CXPLSectionComponent* component) { return component->IsComplete(); });
}

const wchar_t* CXPLSection::GetName()
{
    return Name.IsEmpty() ? nullptr : Name.GetBuffer();
}

// SetType leaves the custom text in place, so a section of another type may still hold one; the
// type test keeps it hidden.
const wchar_t* CXPLSection::GetCustomType()
{
    return static_cast<int32_t>(Type) == kXPLSectionCustom && !CustomType.IsEmpty() ? CustomType.GetBuffer() : nullptr;
}

CXPLSectionComponent* CXPLSection::GetComponent(uint32_t index)
{
    return index < Components.size() ? Components[index] : nullptr;
}

// Climbs the owners up to the first one that is not a section. A section of a story gives 1, a
// sub-section of its sub-section gives 3.
uint32_t CXPLSection::GetDepth() const
{
    uint32_t depth = 1;
    for (const CXPLObject* owner = Owner; owner != nullptr && owner->GetObjectKind() == kXPLObjectSection;
         owner = owner->Owner)
        ++depth;
    return depth;
}

// The limit itself is allowed: depth 256 returns 0, depth 257 returns 21320290.
int CXPLSection::CheckDepth()
{
    return GetDepth() > kXPLMaxSectionDepth ? kXPLSectionTooDeep : 0;
}

// Climbs from the given section instead of searching downwards, so the cost is its depth and not
// the size of the tree. Null gives false, since the loop does not run. The moves ask this first to
// keep cycles out of the tree.
bool CXPLSection::Holds(const CXPLSection* section) const
{
    for (const CXPLObject* at = section; at != nullptr; at = at->Owner) {
        if (at == this)
            return true;
        if (at->GetObjectKind() != kXPLObjectSection)
            return false;
    }
    return false;
}

void CXPLSection::CollectParagraphs(std::vector<CXPLParagraph*>& list) const
{
    for (CXPLSectionComponent* component : Components) {
        if (component->GetComponentKind() == kXPLSectionComponentParagraph)
            list.push_back(static_cast<CXPLParagraph*>(component));
        else if (const CXPLSection* section = SectionOfComponent(component))
            section->CollectParagraphs(list);
    }
}

// The entry is pushed before the sub-sections are visited, and Index is its position in the shared
// list. FindParagraphRange counts entries in this same order; changing one without the other would
// give entries the wrong paragraphs.
void CXPLSection::AppendOutlineEntries(int32_t depth, std::vector<XEK_OUTLINEENTRY>& list) const
{
    XEK_OUTLINEENTRY entry;
    entry.Kind = 1;
    entry.Index = static_cast<int32_t>(list.size());
    entry.Depth = depth;
    entry.Title = Name.IsEmpty() ? nullptr : Name.GetBuffer();
    list.push_back(entry);
    for (CXPLSectionComponent* component : Components) {
        if (const CXPLSection* section = SectionOfComponent(component))
            section->AppendOutlineEntries(depth + 1, list);
    }
}

// The counters are references shared by the whole walk, so a branch that returns false has still
// counted its entries and paragraphs for the next one. Take section A with paragraph p1 and
// sub-section B, which has p2 and p3. With entriesLeft 1 and paragraphsBefore 0, A lowers the
// count to 0, p1 raises paragraphsBefore to 1, and B sets paragraphsEnd to 1 + 2 = 3: the range is
// [1, 3).
bool CXPLSection::FindParagraphRange(uint32_t& entriesLeft, uint32_t& paragraphsBefore, uint32_t& paragraphsEnd) const
{
    if (entriesLeft == 0) {
        std::vector<CXPLParagraph*> paragraphs;
        CollectParagraphs(paragraphs);
        paragraphsEnd = paragraphsBefore + static_cast<uint32_t>(paragraphs.size());
        return true;
    }
    // Not reached with 0, so the unsigned count cannot wrap.
    --entriesLeft;
    for (CXPLSectionComponent* component : Components) {
        if (component->GetComponentKind() == kXPLSectionComponentParagraph)
            ++paragraphsBefore;
        else if (const CXPLSection* section = SectionOfComponent(component)) {
            if (section->FindParagraphRange(entriesLeft, paragraphsBefore, paragraphsEnd))
                return true;
        }
    }
    return false;
}

// ---- Its editor ------------------------------------------------------------------------------

void* CXPLSectionEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDSectionEditor)
        return static_cast<IXEKSectionEditor*>(this);
    // Asking an editor for kXEKSelf therefore gives the section, not the editor.
    return GetSection()->QueryInterface(identifier);
}

int CXPLSectionEditor::SetName(const wchar_t* name)
{
    GetSection()->Name = name != nullptr ? name : L"";
    NotifyChanged();
    return 0;
}

int CXPLSectionEditor::SetType(int32_t type)
{
    GetSection()->Type = static_cast<XEK_SECTION_TYPE>(type);
    NotifyChanged();
    return 0;
}

int CXPLSectionEditor::SetCustomType(const wchar_t* text)
{
    CXPLSection* section = GetSection();
    section->Type = static_cast<XEK_SECTION_TYPE>(kXPLSectionCustom);
    section->CustomType = text != nullptr ? text : L"";
    NotifyChanged();
    return 0;
}

// Only places the pointer: callers set the owner and send the notifications themselves. With 3
// components, index 9 is cut to 3 and appends.
void CXPLSectionEditor::InsertComponent(uint32_t index, CXPLSectionComponent* component)
{
    std::vector<CXPLSectionComponent*>& components = GetSection()->Components;
    const size_t at = std::min<size_t>(index, components.size());
    components.insert(components.begin() + static_cast<std::ptrdiff_t>(at), component);
}

// A new section has no paragraphs, so the paragraph sequence stays as it was and NotifyChanged is
// enough. The section handed out remains owned by this one.
int CXPLSectionEditor::InsertSubSection(uint32_t index, IXEKSection** section)
{
    auto* created = new CXPLSection();
    created->SetOwner(GetSection());
    InsertComponent(index, created);
    if (section != nullptr)
        *section = created;
    NotifyChanged();
    return 0;
}

int CXPLSectionEditor::InsertParagraph(uint32_t index, IXEKParagraph** paragraph)
{
    auto* created = new CXPLParagraph();
    created->SetOwner(GetSection());
    InsertComponent(index, created);
    if (paragraph != nullptr)
        *paragraph = created;
    NotifyChanged();
    // Unlike an empty sub-section, a new paragraph shifts the positions of those after it, so the
    // document is told as well.
    XPLNotifyStructureChanged(GetSection());
    return 0;
}

int CXPLSectionEditor::MoveComponent(uint32_t from, uint32_t to)
{
    std::vector<CXPLSectionComponent*>& components = GetSection()->Components;
    if (components.empty())
        return kXPLSectionMoveNoComponents;
    if (from >= components.size() || to >= components.size() || from == to)
        return 5;
    CXPLSectionComponent* moved = components[from];
    // The target index counts after the removal, so the component ends up exactly there: moving 0
    // to 2 in [a, b, c] leaves [b, c] and then gives [b, c, a]. As it was below the old size, the
    // insert position stays valid.
    components.erase(components.begin() + from);
    components.insert(components.begin() + to, moved);
    NotifyChanged();
    XPLNotifyStructureChanged(GetSection());
    return 0;
}

int CXPLSectionEditor::MoveComponentFrom(uint32_t index, IXEKSection* source, uint32_t sourceIndex)
{
    if (source == nullptr)
        return 5;
    auto* sourceSection = static_cast<CXPLSection*>(source->QueryInterface(kXEKSelf));
    CXPLSectionComponent* component = sourceSection != nullptr ? sourceSection->GetComponent(sourceIndex) : nullptr;
    // Within one section the insert could shift sourceIndex, and the removal would then take out
    // the wrong component; MoveComponent serves that case.
    if (component == nullptr || sourceSection == GetSection())
        return 5;
    // A section cannot go inside itself.
    if (const CXPLSection* moved = SectionOfComponent(component); moved != nullptr && moved->Holds(GetSection()))
        return 5;
    auto* sourceEditor = static_cast<CXPLSectionEditor*>(sourceSection->GetEditor());
    if (sourceEditor == nullptr)
        return kXPLSectionMoveSourceNoEditor;
    InsertComponent(index, component);
    component->SetOwner(GetSection());
    NotifyChanged();
    // Passes false because this section owns the component by now; destroying it would leave a
    // dangling pointer in the list here.
    sourceEditor->RemoveComponentAt(sourceIndex, false);
    return 0;
}

int CXPLSectionEditor::MoveSectionFromStory(uint32_t index, IXEKStory* story, uint32_t storyIndex)
{
    if (story == nullptr)
        return 5;
    auto* sourceStory = static_cast<CXPLStory*>(story->QueryInterface(kXEKSelf));
    CXPLSection* section = sourceStory != nullptr ? sourceStory->GetSection(storyIndex) : nullptr;
    // Holds is also true when the story's section is this very section, so both that case and an
    // ancestor are refused.
    if (section == nullptr || section->Holds(GetSection()))
        return 5;
    auto* storyEditor = static_cast<CXPLStoryEditor*>(sourceStory->GetEditor());
    if (storyEditor == nullptr)
        return kXPLSectionFromStoryNoEditor;
    InsertComponent(index, section);
    section->SetOwner(GetSection());
    NotifyChanged();
    storyEditor->RemoveSectionAt(storyIndex, false);
    return 0;
}

int CXPLSectionEditor::RemoveComponentAt(uint32_t index, bool destroy)
{
    std::vector<CXPLSectionComponent*>& components = GetSection()->Components;
    if (components.empty())
        return 1;
    if (index >= components.size())
        return 5;
    CXPLSectionComponent* component = components[index];
    components.erase(components.begin() + index);
    NotifyChanged();
    if (destroy)
        delete component;
    XPLNotifyStructureChanged(GetSection());
    return 0;
}

// Writes only the attributes and the children: the caller has opened the Section or SubSection
// element and closes it afterwards. The attributes come first because they belong to that start
// tag.
int CXPLSectionEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLSection* section = GetSection();
    if (XPLWriteAttribute(writer, L"Name", section->Name) != 0)
        return kXPLSectionWriteName;
    const int32_t type = static_cast<int32_t>(section->Type);
    // A type the version does not know is left out without an error: type 7 is written as Colophon
    // for 0x102, but for 0x101 no Type appears. Type 0 gets none in any version.
    if ((type >= 1 && type <= 4) || (type >= 5 && type <= 20 && version >= 0x102)) {
        if (XPLWriteAttribute(writer, L"Type", CUnicodeString(kSectionTypeWords[type])) != 0)
            return SectionTypeCode(type);
    } else if (type == kXPLSectionCustom && version >= 0x103) {
        if (XPLWriteAttribute(writer, L"Type", CUnicodeString(L"Custom")) != 0)
            return kXPLSectionWriteCustom;
        if (XPLWriteAttribute(writer, L"CustomType", section->CustomType) != 0)
            return kXPLSectionWriteCustomType;
    }
    for (CXPLSectionComponent* component : section->Components) {
        const int32_t kind = component->GetComponentKind();
        if (kind == kXPLSectionComponentSection) {
            auto* editor = static_cast<CXPLSectionEditor*>(component->GetEditor());
            if (editor == nullptr)
                return kXPLSectionWriteSubSectionNoEditor;
            int rc = writer->StartElement(L"SubSection", nullptr);
            if (rc != 0)
                return SectionStepCode(rc, kXPLSectionWriteSubSectionOpen);
            if ((rc = editor->Write(writer, subset, version)) != 0)
                return SectionStepCode(rc, kXPLSectionWriteSubSection);
            if ((rc = writer->EndElement(L"SubSection", nullptr)) != 0)
                return SectionStepCode(rc, kXPLSectionWriteSubSectionClose);
        } else if (kind == kXPLSectionComponentParagraph) {
            auto* editor = static_cast<CXPLParagraphEditor*>(component->GetEditor());
            if (editor == nullptr)
                return kXPLSectionWriteParagraphNoEditor;
            int rc = writer->StartElement(L"Paragraph", nullptr);
            if (rc != 0)
                return SectionStepCode(rc, kXPLSectionWriteParagraphOpen);
            if ((rc = editor->Write(writer, subset, version)) != 0)
                return SectionStepCode(rc, kXPLSectionWriteParagraph);
            if ((rc = writer->EndElement(L"Paragraph", nullptr)) != 0)
                return SectionStepCode(rc, kXPLSectionWriteParagraphClose);
        }
    }
    return 0;
}

CXPLSection* CXPLSectionEditor::CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage)
{
    const CXPLSection* source = GetSection();
    auto* copy = new CXPLSection();
    copy->Context = target;
    copy->Name = source->Name;
    copy->Type = source->Type;
    // The custom type's text goes with the type.
    copy->CustomType = source->CustomType;
    for (CXPLSectionComponent* component : source->Components) {
        CXPLSectionComponent* componentCopy = nullptr;
        if (component->GetComponentKind() == kXPLSectionComponentParagraph) {
            auto* editor = static_cast<CXPLParagraphEditor*>(component->GetEditor());
            if (editor == nullptr)
                break;
            componentCopy = editor->CopyPageRange(target, firstPage, endPage);
        } else if (component->GetComponentKind() == kXPLSectionComponentSection) {
            auto* editor = static_cast<CXPLSectionEditor*>(component->GetEditor());
            if (editor == nullptr)
                break;
            componentCopy = editor->CopyPageRange(target, firstPage, endPage);
        } else {
            continue;
        }
        if (componentCopy == nullptr)
            continue;
        componentCopy->Owner = copy;
        copy->Components.push_back(componentCopy);
    }
    // A section with nothing copied is dropped, and this repeats upwards: a parent that had only
    // this component ends up empty and returns null too.
    if (copy->Components.empty()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CXPLSectionEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    for (CXPLSectionComponent* component : GetSection()->Components) {
        if (component->GetComponentKind() == kXPLSectionComponentParagraph) {
            auto* editor = static_cast<CXPLParagraphEditor*>(component->GetEditor());
            if (editor == nullptr)
                return;
            editor->RemapIDs(table);
        } else if (component->GetComponentKind() == kXPLSectionComponentSection) {
            auto* editor = static_cast<CXPLSectionEditor*>(component->GetEditor());
            if (editor == nullptr)
                return;
            editor->RemapIDs(table);
        }
    }
}

// A section that had no components to begin with gives true as well, so its parent removes it.
bool CXPLSectionEditor::RemovePageRange(uint32_t firstPage, uint32_t endPage)
{
    std::vector<CXPLSectionComponent*>& components = GetSection()->Components;
    // The index moves on only when the component stays, because a removal shifts the next one into
    // its place. If p and q of [p, q, r] become empty, i is 0 for both removals and reaches 1
    // after r.
    for (uint32_t i = 0; i < components.size();) {
        CXPLSectionComponent* component = components[i];
        bool empty = false;
        if (component->GetComponentKind() == kXPLSectionComponentParagraph) {
            auto* editor = static_cast<CXPLParagraphEditor*>(component->GetEditor());
            if (editor == nullptr)
                break;
            empty = editor->RemovePageRange(firstPage, endPage);
        } else if (component->GetComponentKind() == kXPLSectionComponentSection) {
            auto* editor = static_cast<CXPLSectionEditor*>(component->GetEditor());
            if (editor == nullptr)
                break;
            empty = editor->RemovePageRange(firstPage, endPage);
        }
        if (empty)
            RemoveComponent(i);
        else
            ++i;
    }
    return components.empty();
}
