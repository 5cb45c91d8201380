/*
 * Implements the story, the top node above the sections, and its editor. Its sections can come
 * from a separate story part, which is parsed straight into the story object. The read methods
 * treat the story as the first outline entry and then hand the walk to the sections, passing the
 * same list or counters along. The editor mirrors the section editor: a move checks everything
 * first, inserts, changes the owner, and only then takes the pointer out of the source without
 * destroying it.
 */
#include "drux/text/structure/XPLStory.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosFile.h"

#include <algorithm>

namespace {

// Gives the plain failure 1 the code of its step; more specific codes from the sections pass
// through unchanged.
int StoryStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

}  // namespace

CXPLStory::~CXPLStory()
{
    for (CXPLSection*& section : Sections) {
        delete section;
        section = nullptr;
    }
}

int32_t CXPLStory::GetObjectKind() const { return kXPLObjectStory; }

CXPLEditorObject* CXPLStory::GetEditor()
{
    return EnsureEditor<CXPLStoryEditor>(this);
}

void* CXPLStory::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDStory:
        return static_cast<IXEKStory*>(this);
    case kXEKIIDStoryEditor: {
        auto* editor = static_cast<CXPLStoryEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKStoryEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

const wchar_t* CXPLStory::GetName()
{
    return Name.IsEmpty() ? nullptr : Name.GetBuffer();
}

CXPLSection* CXPLStory::GetSection(uint32_t index)
{
    return index < Sections.size() ? Sections[index] : nullptr;
}

// Each path returns 0, so a story part that cannot be read is no error for the caller. Without a
// part name, a context or a story schema nothing is attempted.
int CXPLStory::LoadStoryPart()
{
    if (StoryRoot.IsEmpty() || Context == nullptr || Context->SchemaSet == nullptr)
        return 0;
    CXPLXMLElementParser* schema = Context->SchemaSet->GetStorySchema();
    if (schema == nullptr)
        return 0;
    // The part is a name in the package: "." and ".." fold inside it and it
    // is never taken for a file of the system.
    CXPLStructureRoot* root = Context->StructureRoot;
    // Must come before the read, which needs the resolved name. Without a structure root, names
    // are resolved against "/".
    MakeAbsolutePath(StoryRoot, root != nullptr ? root->GetBaseLocation() : CUnicodeString(L"/"));
    // Read whole first: the stored structure is parsed on a thread of its
    // own, which reads the package only under the container's lock. A
    // missing or damaged story part leaves the sections read so far.
    XPLPartBytes part;
    if (Context->ReadPartForParse(StoryRoot, Context->GetDocumentCryptInfo(), part) != 0)
        return 0;
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    // The root is given the address of a local handler, so BeginReading and EndReading must stay
    // paired around the parse, within the handler's lifetime.
    if (root != nullptr)
        root->BeginReading(&handler);
    Context->ParsePartBytes(part, &handler, &handler);
    if (root != nullptr)
        root->EndReading(&handler);
    return 0;
}

void CXPLStory::CollectParagraphs(std::vector<CXPLParagraph*>& list) const
{
    for (const CXPLSection* section : Sections)
        section->CollectParagraphs(list);
}

// The story is entry 0 deep and its sections start at depth 1. Index continues from whatever the
// list already holds, so several stories can share one list.
void CXPLStory::AppendOutlineEntries(std::vector<XEK_OUTLINEENTRY>& list) const
{
    XEK_OUTLINEENTRY entry;
    entry.Kind = 0;
    entry.Index = static_cast<int32_t>(list.size());
    entry.Depth = 0;
    entry.Title = Name.IsEmpty() ? nullptr : Name.GetBuffer();
    list.push_back(entry);
    for (const CXPLSection* section : Sections)
        section->AppendOutlineEntries(1, list);
}

// On false the counters stay advanced, so a caller can go on with the next story. If this one has
// two plain sections and 4 paragraphs, entriesLeft 5 and paragraphsBefore 0 leave as 2 and 4.
bool CXPLStory::FindParagraphRange(uint32_t& entriesLeft, uint32_t& paragraphsBefore, uint32_t& paragraphsEnd) const
{
    if (entriesLeft == 0) {
        std::vector<CXPLParagraph*> paragraphs;
        CollectParagraphs(paragraphs);
        paragraphsEnd = paragraphsBefore + static_cast<uint32_t>(paragraphs.size());
        return true;
    }
    --entriesLeft;
    for (const CXPLSection* section : Sections) {
        if (section->FindParagraphRange(entriesLeft, paragraphsBefore, paragraphsEnd))
            return true;
    }
    return false;
}

bool CXPLStory::IsComplete() const
{
    return std::all_of(Sections.begin(), Sections.end(),
                       [](const CXPLSection* section) { return section->IsComplete(); });
}

// ---- Its editor ------------------------------------------------------------------------------

void* CXPLStoryEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDStoryEditor)
        return static_cast<IXEKStoryEditor*>(this);
    return GetStory()->QueryInterface(identifier);
}

int CXPLStoryEditor::SetName(const wchar_t* name)
{
    GetStory()->Name = name != nullptr ? name : L"";
    NotifyChanged();
    return 0;
}

// Sets no owner and notifies nobody; the callers do both. An index past the end appends.
void CXPLStoryEditor::InsertSectionObject(uint32_t index, CXPLSection* section)
{
    std::vector<CXPLSection*>& sections = GetStory()->Sections;
    const size_t at = std::min<size_t>(index, sections.size());
    sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(at), section);
}

int CXPLStoryEditor::InsertSection(uint32_t index, IXEKSection** section)
{
    auto* created = new CXPLSection();
    created->SetOwner(GetStory());
    InsertSectionObject(index, created);
    if (section != nullptr)
        *section = created;
    NotifyChanged();
    return 0;
}

int CXPLStoryEditor::MoveSection(uint32_t from, uint32_t to)
{
    std::vector<CXPLSection*>& sections = GetStory()->Sections;
    if (sections.empty())
        return kXPLStoryMoveNoSections;
    if (from >= sections.size() || to >= sections.size() || from == to)
        return 5;
    CXPLSection* moved = sections[from];
    sections.erase(sections.begin() + from);
    // The position counts after the removal: moving 2 to 0 in [a, b, c] gives [c, a, b].
    sections.insert(sections.begin() + to, moved);
    NotifyChanged();
    XPLNotifyStructureChanged(GetStory());
    return 0;
}

int CXPLStoryEditor::MoveSectionFrom(uint32_t index, IXEKStory* source, uint32_t sourceIndex)
{
    if (source == nullptr)
        return 5;
    auto* sourceStory = static_cast<CXPLStory*>(source->QueryInterface(kXEKSelf));
    CXPLSection* section = sourceStory != nullptr ? sourceStory->GetSection(sourceIndex) : nullptr;
    // The same story is refused because the insert would shift the source index: moving 2 to 0
    // puts the section at 3 as well, and removing 2 would drop its neighbour.
    if (section == nullptr || sourceStory == GetStory())
        return 5;
    auto* sourceEditor = static_cast<CXPLStoryEditor*>(sourceStory->GetEditor());
    if (sourceEditor == nullptr)
        return kXPLStoryMoveSourceNoEditor;
    InsertSectionObject(index, section);
    section->SetOwner(GetStory());
    NotifyChanged();
    sourceEditor->RemoveSectionAt(sourceIndex, false);
    return 0;
}

int CXPLStoryEditor::MoveSubSectionFrom(uint32_t index, IXEKSection* section, uint32_t componentIndex)
{
    if (section == nullptr)
        return 5;
    auto* sourceSection = static_cast<CXPLSection*>(section->QueryInterface(kXEKSelf));
    CXPLSectionComponent* component = sourceSection != nullptr ? sourceSection->GetComponent(componentIndex) : nullptr;
    // A story holds sections only, so a paragraph is refused. The source section may lie in this
    // same story, since its component list is separate from the story's list and the index stays
    // right.
    if (component == nullptr || component->GetComponentKind() != kXPLSectionComponentSection)
        return 5;
    auto* sourceEditor = static_cast<CXPLSectionEditor*>(sourceSection->GetEditor());
    if (sourceEditor == nullptr)
        return kXPLStorySubSectionNoEditor;
    auto* moved = static_cast<CXPLSection*>(component);
    InsertSectionObject(index, moved);
    moved->SetOwner(GetStory());
    NotifyChanged();
    sourceEditor->RemoveComponentAt(componentIndex, false);
    return 0;
}

int CXPLStoryEditor::RemoveSectionAt(uint32_t index, bool destroy)
{
    std::vector<CXPLSection*>& sections = GetStory()->Sections;
    if (sections.empty())
        return 1;
    if (index >= sections.size())
        return 5;
    CXPLSection* section = sections[index];
    sections.erase(sections.begin() + index);
    NotifyChanged();
    // The moves pass false, because the section already belongs to its new parent.
    if (destroy)
        delete section;
    XPLNotifyStructureChanged(GetStory());
    return 0;
}

// The story's own element is left to the caller; only the Section elements are opened and closed
// here.
int CXPLStoryEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLStory* story = GetStory();
    if (XPLWriteAttribute(writer, L"Name", story->Name) != 0)
        return kXPLStoryWriteName;
    for (CXPLSection* section : story->Sections) {
        auto* editor = static_cast<CXPLSectionEditor*>(section->GetEditor());
        if (editor == nullptr)
            return kXPLStoryWriteSectionNoEditor;
        int rc = writer->StartElement(L"Section", nullptr);
        if (rc != 0)
            return StoryStepCode(rc, kXPLStoryWriteSectionOpen);
        if ((rc = editor->Write(writer, subset, version)) != 0)
            return StoryStepCode(rc, kXPLStoryWriteSection);
        if ((rc = writer->EndElement(L"Section", nullptr)) != 0)
            return StoryStepCode(rc, kXPLStoryWriteSectionClose);
    }
    return 0;
}

CXPLStory* CXPLStoryEditor::CopyPageRange(CXPLDocContext* target, uint32_t firstPage, uint32_t endPage)
{
    const CXPLStory* source = GetStory();
    auto* copy = new CXPLStory();
    copy->Context = target;
    copy->Name = source->Name;
    for (CXPLSection* section : source->Sections) {
        auto* editor = static_cast<CXPLSectionEditor*>(section->GetEditor());
        if (editor == nullptr) {
            // Also frees the section copies already attached, since the story's destructor deletes
            // its sections.
            delete copy;
            return nullptr;
        }
        if (CXPLSection* sectionCopy = editor->CopyPageRange(target, firstPage, endPage)) {
            sectionCopy->Owner = copy;
            copy->Sections.push_back(sectionCopy);
        }
    }
    // No section had anything to copy, so no empty story is handed out.
    if (copy->Sections.empty()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void CXPLStoryEditor::RemapIDs(const CXPLIDRemapTable& table)
{
    for (CXPLSection* section : GetStory()->Sections) {
        // A section without an editor is skipped and the rest are still remapped.
        if (auto* editor = static_cast<CXPLSectionEditor*>(section->GetEditor()))
            editor->RemapIDs(table);
    }
}

bool CXPLStoryEditor::RemovePageRange(uint32_t firstPage, uint32_t endPage)
{
    std::vector<CXPLSection*>& sections = GetStory()->Sections;
    // A story that had no sections to begin with is not reported as emptied, unlike a section
    // without components; true means that the last section was removed here.
    if (sections.empty())
        return false;
    for (uint32_t i = 0; i < sections.size();) {
        auto* editor = static_cast<CXPLSectionEditor*>(sections[i]->GetEditor());
        if (editor == nullptr)
            break;
        if (editor->RemovePageRange(firstPage, endPage)) {
            // Deleted before the erase, which would lose the pointer. The index then stays, as the
            // next section has moved into this slot.
            delete sections[i];
            sections.erase(sections.begin() + i);
        } else {
            ++i;
        }
    }
    return sections.empty();
}
