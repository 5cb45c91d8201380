// The PDF kit's annotation interfaces: the interface numbers of the
// annotation, list and editor interfaces, the subtype codes, IDPKAnnotation
// (the fields every annotation has), IDPKAnnotList (a page's annotations in
// "Annots" order) and the interfaces of the annotation kinds, whose own
// getters come with the kinds' keys.
//
// Interface pointers handed out by a list and its annotations are borrowed:
// they stay valid while the annotation is in its list and the page keeps
// the list. Strings and arrays they answer belong to the annotation.
#pragma once

#include "pdf/document/DPKUnknown.h"
#include "render/DPKBox.h"

#include <cstdint>

// Interface numbers of QueryInterface.
enum : int32_t {
    kDPKInterfaceAnnotation = 9,
    kDPKInterfaceAnnotList = 10,
    kDPKInterfaceMarkupAnnot = 11,
    kDPKInterfacePopupAnnot = 12,
    kDPKInterfaceTextAnnot = 13,
    kDPKInterfaceLinkAnnot = 14,
    kDPKInterfaceFreeTextAnnot = 15,
    kDPKInterfaceTextMarkupAnnot = 16,
    kDPKInterfaceCaretAnnot = 17,
    kDPKInterfaceStampAnnot = 18,
    kDPKInterfaceInkAnnot = 19,
    kDPKInterfaceFileAttAnnot = 20,
    kDPKInterfaceSoundAnnot = 21,
    kDPKInterfaceMovieAnnot = 22,
    kDPKInterfaceScreenAnnot = 23,
    kDPKInterfaceWatermarkAnnot = 24,
    kDPKInterfacePolyAnnot = 25,
    kDPKInterfaceRectAnnot = 26,
    kDPKInterfaceLineAnnot = 27,
    kDPKInterfaceAnnotationEditor = 28,
    kDPKInterfaceAnnotListEditor = 29,
    kDPKInterfaceMarkupAnnotEditor = 30,
};

// Subtype codes: the kind an annotation's Subtype names (0 any other name).
enum : int32_t {
    kDLAnnotUnknown = 0,
    kDLAnnotText = 1,
    kDLAnnotPopup = 2,
    kDLAnnotLink = 3,
    kDLAnnotFreeText = 4,
    kDLAnnotHighlight = 5,
    kDLAnnotUnderline = 6,
    kDLAnnotSquiggly = 7,
    kDLAnnotStrikeOut = 8,
    kDLAnnotCaret = 9,
    kDLAnnotStamp = 10,
    kDLAnnotInk = 11,
    kDLAnnotLine = 12,
    kDLAnnotFileAttachment = 13,
    kDLAnnotSound = 14,
    kDLAnnotMovie = 15,
    kDLAnnotScreen = 16,
    kDLAnnotWatermark = 17,
    kDLAnnotPolygon = 18,
    kDLAnnotPolyLine = 19,
    kDLAnnotSquare = 20,
    kDLAnnotCircle = 21,
    kDLAnnotSubtypeCount = 22,
};

class IDPKAnnotation : public IDPKUnknown {
public:
    virtual int32_t GetSubtype() = 0;
    // F.
    virtual int32_t GetFlags() = 0;
    // NM and Contents, null when absent.
    virtual const wchar_t* GetName() = 0;
    virtual const wchar_t* GetContents() = 0;
    // Rect as left, top, right, bottom, in the order the file gave it.
    virtual void GetRect(DPKBox* box) = 0;
    virtual double GetBorderWidth() = 0;
    // The dash count; *dashes null when there is no dash pattern (an empty
    // pattern answers 0 with an array).
    virtual int32_t GetBorderDash(const double** dashes) = 0;
    // The colour's component count (0, 1, 3 or 4) and its components.
    virtual int32_t GetColor(const double** components) = 0;
    // M as text, null when absent.
    virtual const wchar_t* GetModificationDate() = 0;
    // 1 shows the annotation's appearance, 0 hides it; the page takes it the
    // next time it draws. Never written to the file.
    virtual void SetVisible(uint8_t visible) = 0;
};

class IDPKAnnotList : public IDPKUnknown {
public:
    virtual int32_t GetCount() = 0;
    // The annotation at the index (from 0), null out of range.
    virtual IDPKAnnotation* GetAt(int32_t index) = 0;
    // The index of the annotation, or -1.
    virtual int32_t IndexOf(IDPKAnnotation* annotation) = 0;
};

// The interfaces of the kinds. They add nothing to IDPKUnknown yet: a
// query for a kind's interface tells the kind.
class IDPKMarkupAnnot : public IDPKUnknown {};
class IDPKPopupAnnot : public IDPKUnknown {};
class IDPKTextAnnot : public IDPKUnknown {};
class IDPKLinkAnnot : public IDPKUnknown {};
class IDPKFreeTextAnnot : public IDPKUnknown {};
class IDPKTextMarkupAnnot : public IDPKUnknown {};
class IDPKCaretAnnot : public IDPKUnknown {};
class IDPKStampAnnot : public IDPKUnknown {};
class IDPKInkAnnot : public IDPKUnknown {};
class IDPKFileAttAnnot : public IDPKUnknown {};
class IDPKSoundAnnot : public IDPKUnknown {};
class IDPKMovieAnnot : public IDPKUnknown {};
class IDPKScreenAnnot : public IDPKUnknown {};
class IDPKWatermarkAnnot : public IDPKUnknown {};
class IDPKPolyAnnot : public IDPKUnknown {};
class IDPKRectAnnot : public IDPKUnknown {};
class IDPKLineAnnot : public IDPKUnknown {};
