#include "pdf/annotations/DLAnnotList.h"

#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"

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
        if (!annotation)
            continue;
        if (annotation->GetAppearance() && annotation->GetAppearance()->UsesBlend())
            m_blended = 1;
        m_annotations.push_back(std::move(annotation));
    }
    LinkAnnotations();
}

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
            markup->SetPopup(FindByDictionary(dict->Get("Popup")));
            markup->SetInReplyTo(FindByDictionary(dict->Get("IRT")));
        } else if (annotation->GetSubtype() == kDLAnnotPopup) {
            static_cast<CDLPopupAnnotation*>(annotation.get())->SetParent(FindByDictionary(dict->Get("Parent")));
        }
    }
}

void* CDLAnnotList::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject)
        return this;
    if (interfaceNumber == kDPKInterfaceAnnotList)
        return static_cast<IDPKAnnotList*>(this);
    return nullptr;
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

void CDLAnnotList::RemoveAll()
{
    COLArray* array = DLArrayOf(m_annots);
    while (!m_annotations.empty()) {
        std::unique_ptr<CDLAnnotation> annotation = std::move(m_annotations.back());
        m_annotations.pop_back();
        const COLObject* object = annotation->GetDictionary().GetObject();
        if (annotation->GetState() != kDLNew && object && object->IsIndirect() && object->GetObjectNumber() > 0 &&
            m_document)
            m_document->AddChangedObject(annotation->GetDictionary(), kDLRemoved);
        if (array) {
            for (int32_t i = array->GetCount() - 1; i >= 0; --i) {
                const CDPKObjectHandle element = array->GetAtDirect(i);
                const bool same = element.GetObject() == object ||
                                  (element.IsReference() && object && object->IsIndirect() &&
                                   element.GetRefNumber() == object->GetObjectNumber() &&
                                   element.GetRefGeneration() == object->GetGeneration());
                if (same) {
                    array->RemoveAt(i);
                    break;
                }
            }
        }
        // Links of the others to it go with it.
        for (const auto& other : m_annotations) {
            if (other->IsMarkup()) {
                auto* markup = static_cast<CDLMarkupAnnotation*>(other.get());
                if (markup->GetPopup() == annotation.get())
                    markup->SetPopup(nullptr);
                if (markup->GetInReplyTo() == annotation.get())
                    markup->SetInReplyTo(nullptr);
            } else if (other->GetSubtype() == kDLAnnotPopup) {
                auto* popup = static_cast<CDLPopupAnnotation*>(other.get());
                if (popup->GetParent() == annotation.get())
                    popup->SetParent(nullptr);
            }
        }
    }
    MarkModified();
}

int32_t CDLAnnotList::Commit()
{
    bool inPlaceChange = false;
    for (const auto& annotation : m_annotations)
        inPlaceChange = annotation->Commit() || inPlaceChange;
    if (m_state == kDLUnchanged && !inPlaceChange)
        return 0;
    const COLObject* array = m_annots.GetObject();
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
