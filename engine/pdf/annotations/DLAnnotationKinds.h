// The annotation classes of the subtype table. Each answers its kind's
// interface; the markup kinds also answer IDPKMarkupAnnot and keep their
// popup and in-reply-to links, a popup its parent. Until the kinds' own keys
// are read, every kind holds the fields common to all annotations.
#pragma once

#include "pdf/annotations/DLAnnotation.h"

// An annotation class answering the kind interface under its number.
template <class Base, class Kind, int32_t kKindInterface, bool kWritesSubtype = true>
class CDLKindAnnotation : public Base, public Kind {
public:
    CDLKindAnnotation(CDLDoc* document, int32_t subtype) : Base(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return Base::QueryInterface(interfaceNumber); }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        if (interfaceNumber == kKindInterface)
            return static_cast<Kind*>(this);
        return Base::QueryKind(interfaceNumber);
    }
    bool WritesSubtype() const override { return kWritesSubtype; }
};

// Subtypes outside the table: the common fields only; the dictionary keeps
// its own Subtype.
class CDLUnknownAnnotation final : public CDLAnnotation {
public:
    CDLUnknownAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}

protected:
    bool WritesSubtype() const override { return false; }
};

// The base of the markup kinds: its Popup and IRT links (annotations of the
// same list, or null).
class CDLMarkupAnnotation : public CDLAnnotation, public IDPKMarkupAnnot {
public:
    CDLMarkupAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}
    void* QueryInterface(int32_t interfaceNumber) override { return CDLAnnotation::QueryInterface(interfaceNumber); }
    bool IsMarkup() const override { return true; }

    CDLAnnotation* GetPopup() const { return m_popup; }
    CDLAnnotation* GetInReplyTo() const { return m_inReplyTo; }
    void SetPopup(CDLAnnotation* popup) { m_popup = popup; }
    void SetInReplyTo(CDLAnnotation* annotation) { m_inReplyTo = annotation; }

protected:
    void* QueryKind(int32_t interfaceNumber) override
    {
        return interfaceNumber == kDPKInterfaceMarkupAnnot ? static_cast<IDPKMarkupAnnot*>(this) : nullptr;
    }

private:
    CDLAnnotation* m_popup = nullptr;
    CDLAnnotation* m_inReplyTo = nullptr;
};

// A popup: the annotation its Parent names (of the same list), or null.
class CDLPopupAnnotation final : public CDLKindAnnotation<CDLAnnotation, IDPKPopupAnnot, kDPKInterfacePopupAnnot> {
public:
    using CDLKindAnnotation::CDLKindAnnotation;
    CDLAnnotation* GetParent() const { return m_parent; }
    void SetParent(CDLAnnotation* parent) { m_parent = parent; }

private:
    CDLAnnotation* m_parent = nullptr;
};

#define LECTRA_DL_ANNOTATION_KIND(Class, Base, Kind, Number, Writes)                          \
    class Class final : public CDLKindAnnotation<Base, Kind, Number, Writes> {                 \
    public:                                                                                    \
        using CDLKindAnnotation::CDLKindAnnotation;                                            \
    };

LECTRA_DL_ANNOTATION_KIND(CDLTextAnnotation, CDLMarkupAnnotation, IDPKTextAnnot, kDPKInterfaceTextAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLLinkAnnotation, CDLAnnotation, IDPKLinkAnnot, kDPKInterfaceLinkAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLFreeTextAnnotation, CDLMarkupAnnotation, IDPKFreeTextAnnot, kDPKInterfaceFreeTextAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLTextMarkupAnnotation, CDLMarkupAnnotation, IDPKTextMarkupAnnot,
                          kDPKInterfaceTextMarkupAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLCaretAnnotation, CDLMarkupAnnotation, IDPKCaretAnnot, kDPKInterfaceCaretAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLStampAnnotation, CDLMarkupAnnotation, IDPKStampAnnot, kDPKInterfaceStampAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLInkAnnotation, CDLMarkupAnnotation, IDPKInkAnnot, kDPKInterfaceInkAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLLineAnnotation, CDLMarkupAnnotation, IDPKLineAnnot, kDPKInterfaceLineAnnot, true)
// Attachments, sounds, movies and screens are read and removed, never
// changed: their saves write no kind keys.
LECTRA_DL_ANNOTATION_KIND(CDLFileAttAnnotation, CDLMarkupAnnotation, IDPKFileAttAnnot, kDPKInterfaceFileAttAnnot, false)
LECTRA_DL_ANNOTATION_KIND(CDLSoundAnnotation, CDLMarkupAnnotation, IDPKSoundAnnot, kDPKInterfaceSoundAnnot, false)
LECTRA_DL_ANNOTATION_KIND(CDLMovieAnnotation, CDLAnnotation, IDPKMovieAnnot, kDPKInterfaceMovieAnnot, false)
LECTRA_DL_ANNOTATION_KIND(CDLScreenAnnotation, CDLAnnotation, IDPKScreenAnnot, kDPKInterfaceScreenAnnot, false)
LECTRA_DL_ANNOTATION_KIND(CDLWatermarkAnnotation, CDLAnnotation, IDPKWatermarkAnnot, kDPKInterfaceWatermarkAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLPolyAnnotation, CDLMarkupAnnotation, IDPKPolyAnnot, kDPKInterfacePolyAnnot, true)
LECTRA_DL_ANNOTATION_KIND(CDLRectAnnotation, CDLMarkupAnnotation, IDPKRectAnnot, kDPKInterfaceRectAnnot, true)

#undef LECTRA_DL_ANNOTATION_KIND
