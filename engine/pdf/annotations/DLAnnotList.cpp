/*
 * Reads the dictionaries of a page's annotation array into objects, links them by pointer, and
 * keeps array and objects in step as annotations come and go. The constructor builds all the
 * objects before it links them. Additions and removals change the array and the vector together
 * and move the list's state, from which Commit later decides between a change record and an answer
 * to the page. ClearChanges belongs after the save, since it forgets the states that Commit works
 * from.
 */
#include "pdf/annotations/DLAnnotList.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"

#include <atomic>

int32_t DLNextTemporaryObjectNumber()
{
    // Uniqueness is all the counter has to give, so relaxed ordering is enough: the first caller
    // gets 0, the next 1, on whatever thread they run.
    static std::atomic<int32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

CDLAnnotList::CDLAnnotList(CDLDoc* document, const CDPKObjectHandle& annots, int32_t state)
    : CDLObject(state), m_document(document), m_annots(annots)
{
    const COLArray* array = DLArrayOf(m_annots);
    if (!array)
        return;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle dict = array->GetAt(i);
        if (!DLDictOf(dict))
            continue;
        std::unique_ptr<CDLAnnotation> annotation = DLCreateAnnotation(document, dict, m_annots);
        // Because elements can be skipped, a position in m_annotations may be lower than the one
        // in the array; removal therefore looks the element up with FindInArray.
        if (!annotation)
            continue;
        if (annotation->GetAppearance() && annotation->GetAppearance()->UsesBlend())
            m_blended = 1;
        m_annotations.push_back(std::move(annotation));
    }
    // Linking waits until the vector is complete, because a note may stand in the array before its
    // popup.
    LinkAnnotations();
}

// Defined here and not in the header, where the editor class is only declared: destroying the
// unique_ptr needs the complete type.
CDLAnnotList::~CDLAnnotList() = default;

CDLAnnotation* CDLAnnotList::FindByDictionary(const CDPKObjectHandle& dict) const
{
    const COLObject* object = dict.GetObject();
    if (!DLDictOf(dict) || !object)
        return nullptr;
    for (const auto& annotation : m_annotations)
        if (annotation->GetDictionary().GetObject() == object)
            return annotation.get();
    return nullptr;
}

void CDLAnnotList::LinkAnnotations()
{
    for (const auto& annotation : m_annotations) {
        const COLDict* dict = DLDictOf(annotation->GetDictionary());
        if (!dict)
            continue;
        if (annotation->IsMarkup()) {
            auto* markup = static_cast<CDLMarkupAnnotation*>(annotation.get());
            // A missing entry, or one naming a dictionary outside this list, gives a null link.
            // The links own nothing, so DropAnnotation has to clear them when their target goes.
            markup->SetPopupLink(FindByDictionary(dict->Get("Popup")));
            markup->SetInReplyToLink(FindByDictionary(dict->Get("IRT")));
        } else if (annotation->GetSubtype() == kDLAnnotPopup) {
            static_cast<CDLPopupAnnotation*>(annotation.get())->SetParentLink(FindByDictionary(dict->Get("Parent")));
        }
    }
}

void* CDLAnnotList::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject)
        return this;
    if (interfaceNumber == kDPKInterfaceAnnotList)
        return static_cast<IDPKAnnotList*>(this);
    if (interfaceNumber == kDPKInterfaceAnnotListEditor)
        return static_cast<IDPKAnnotListEditor*>(GetEditor());
    return nullptr;
}

CDLAnnotListEditor* CDLAnnotList::GetEditor()
{
    if (!m_editor)
        m_editor = std::make_unique<CDLAnnotListEditor>(this);
    return m_editor.get();
}

CDLAnnotation* CDLAnnotList::GetAnnotation(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_annotations.size()) ? m_annotations[size_t(index)].get()
                                                                          : nullptr;
}

IDPKAnnotation* CDLAnnotList::GetAt(int32_t index) { return GetAnnotation(index); }

int32_t CDLAnnotList::IndexOf(IDPKAnnotation* annotation)
{
    for (size_t i = 0; i < m_annotations.size(); ++i)
        if (static_cast<IDPKAnnotation*>(m_annotations[i].get()) == annotation)
            return static_cast<int32_t>(i);
    return -1;
}

void CDLAnnotList::MarkModified()
{
    // A new list stays new, so that Commit still records its array as a new object.
    if (m_state == kDLUnchanged || m_state == kDLRemoved)
        m_state = kDLModified;
}

bool CDLAnnotList::HasUnsavedChanges() const
{
    if (m_state != kDLUnchanged)
        return true;
    for (const auto& annotation : m_annotations)
        if (annotation->HasUnsavedChanges())
            return true;
    return false;
}

namespace {

// The object has a number of its own (not a temporary one, not 0/0).
bool ListObjectIsNumbered(const COLObject* object)
{
    return object && object->IsIndirect() && object->GetObjectNumber() > 0 && object->GetGeneration() >= 0;
}

}  // namespace

int32_t CDLAnnotList::FindInArray(const CDLAnnotation* annotation) const
{
    const COLArray* array = DLArrayOf(m_annots);
    const COLObject* object = annotation->GetDictionary().GetObject();
    if (!array || !object)
        return -1;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle element = array->GetAtDirect(i);
        if (element.GetObject() == object)
            return i;
        if (element.IsReference() && ListObjectIsNumbered(object) &&
            element.GetRefNumber() == object->GetObjectNumber() &&
            element.GetRefGeneration() == object->GetGeneration())
            return i;
    }
    return -1;
}

void CDLAnnotList::DropAnnotation(size_t index)
{
    // The object is held here until the function ends, because the loop below compares links with
    // its address and clears them before it is destroyed.
    std::unique_ptr<CDLAnnotation> annotation = std::move(m_annotations[index]);
    m_annotations.erase(m_annotations.begin() + std::ptrdiff_t(index));
    // Links of the others to it go with it: a note keeps no popup, a popup
    // no parent, a reply nothing it replies to. Each one that lost a link is
    // changed, so that its dictionary no longer names the removed one.
    for (const auto& other : m_annotations) {
        bool unlinked = false;
        if (other->IsMarkup()) {
            auto* markup = static_cast<CDLMarkupAnnotation*>(other.get());
            if (markup->PopupLink() == annotation.get()) {
                markup->SetPopupLink(nullptr);
                unlinked = true;
            }
            if (markup->InReplyToLink() == annotation.get()) {
                markup->SetInReplyToLink(nullptr);
                unlinked = true;
            }
        } else if (other->GetSubtype() == kDLAnnotPopup) {
            auto* popup = static_cast<CDLPopupAnnotation*>(other.get());
            if (popup->ParentLink() == annotation.get()) {
                popup->SetParentLink(nullptr);
                unlinked = true;
            }
        }
        if (unlinked)
            other->MarkModified();
    }
}

CDLAnnotation* CDLAnnotList::AddAnnotation(int32_t subtype)
{
    // Codes 13 to 16 (FileAttachment, Sound, Movie, Screen) and the unknown kind can be read from
    // a page but not created here.
    const bool editable = (subtype >= kDLAnnotText && subtype <= kDLAnnotLine) ||
                          (subtype >= kDLAnnotWatermark && subtype <= kDLAnnotCircle);
    COLArray* array = DLArrayOf(m_annots);
    if (!editable || !array)
        return nullptr;
    std::unique_ptr<CDLAnnotation> annotation = DLMakeAnnotation(m_document, subtype);
    if (!annotation)
        return nullptr;
    CPDFParser* parser = m_document ? m_document->GetParser() : nullptr;
    const CDPKObjectHandle dict = COLDict::Create(parser, true, DLNextTemporaryObjectNumber(), -1);
    DLDictOf(dict)->Set("Type", DLMakeName(parser, "Annot"));
    // The array and the annotation share this one dictionary object, which lets FindInArray find
    // it by identity while its number is still temporary.
    array->Add(dict);
    annotation->SetDictionary(dict);
    annotation->SetState(kDLNew);
    MarkModified();
    m_annotations.push_back(std::move(annotation));
    return m_annotations.back().get();
}

int32_t CDLAnnotList::RemoveAt(int32_t index)
{
    CDLAnnotation* annotation = GetAnnotation(index);
    if (!annotation)
        return -1;
    // Both checks come before the first change, so an answer of -1 leaves list, array and states
    // as they were.
    const int32_t element = FindInArray(annotation);
    if (element < 0)
        return -1;
    // A new annotation needs no deletion record, and the list already left the unchanged state
    // when AddAnnotation appended it.
    if (annotation->GetState() != kDLNew) {
        annotation->SetState(kDLRemoved);
        if (m_document && ListObjectIsNumbered(annotation->GetDictionary().GetObject()))
            m_document->AddChangedObject(annotation->GetDictionary(), kDLRemoved);
        if (annotation->GetAppearance())
            if (CDLAnnotationEditor* editor = annotation->GetEditor())
                editor->DeleteAppearanceStream();
        if (m_state == kDLUnchanged)
            m_state = kDLModified;
    }
    DLArrayOf(m_annots)->RemoveAt(element);
    DropAnnotation(size_t(index));
    return GetCount();
}

void CDLAnnotList::RemoveAll()
{
    COLArray* array = DLArrayOf(m_annots);
    while (!m_annotations.empty()) {
        CDLAnnotation* annotation = m_annotations.back().get();
        if (annotation->GetState() != kDLNew && m_document &&
            ListObjectIsNumbered(annotation->GetDictionary().GetObject()))
            m_document->AddChangedObject(annotation->GetDictionary(), kDLRemoved);
        // Looked up before the drop, which destroys the annotation the search needs. Unlike in
        // RemoveAt, a dictionary missing from the array does not keep its annotation in the list.
        const int32_t element = FindInArray(annotation);
        if (array && element >= 0)
            array->RemoveAt(element);
        DropAnnotation(m_annotations.size() - 1);
    }
    // What the list did not read (references to other objects) goes too.
    if (array)
        for (int32_t i = array->GetCount() - 1; i >= 0; --i)
            array->RemoveAt(i);
    MarkModified();
}

int32_t CDLAnnotList::Commit()
{
    bool inPlaceChange = false;
    // Commit stands left of the || so that it runs for each annotation; the other way round, the
    // first true answer would keep the later ones from being saved.
    for (const auto& annotation : m_annotations)
        inPlaceChange = annotation->Commit() || inPlaceChange;
    if (m_state == kDLUnchanged && !inPlaceChange)
        return 0;
    const COLObject* array = m_annots.GetObject();
    // Say a direct annotation dictionary changed while the list did not: inPlaceChange is true and
    // m_state is unchanged. An indirect array 30 0 is then recorded as modified and the answer is
    // 0; a direct array gives 1. Had the dictionary been indirect, its own record would have been
    // enough and the return above would have answered 0.
    if (array && array->IsIndirect() && array->GetObjectNumber() > 0) {
        if (m_document)
            m_document->AddChangedObject(m_annots, m_state == kDLUnchanged ? kDLModified : m_state);
        return 0;
    }
    return 1;
}

void CDLAnnotList::ClearChanges()
{
    m_state = kDLUnchanged;
    for (const auto& annotation : m_annotations)
        annotation->ClearChanges();
}
