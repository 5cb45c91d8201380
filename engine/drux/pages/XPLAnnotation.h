// The annotation that a graphic unit may carry (a note, a link mark, a
// stamp, a watermark, ...): its type, its display flags, who made it and
// when, its remark and its galleries. Writing comes with the annotation
// model.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class IEosXMLSAXWriter;

class IXEKAnnotation : public IXEKUnknown {};

// Annotation types.
enum : int32_t {
    kXPLAnnotText = 1,
    kXPLAnnotNote = 2,
    kXPLAnnotLink = 3,
    kXPLAnnotPath = 4,
    kXPLAnnotHighlight = 6,
    kXPLAnnotStamp = 10,
    kXPLAnnotAttachment = 12,
    kXPLAnnotWatermark = 13,
};

// Annotation flags.
enum : uint32_t {
    kXPLAnnotHidden = 1,
    kXPLAnnotPrintable = 2,
    kXPLAnnotNoZoom = 4,
    kXPLAnnotNoRotate = 8,
};

class CXPLAnnotationEditor;
struct XPL_ANNOTGALLERIES;

// Results of the annotation's end check.
enum : int {
    kXPLAnnotNoModDate = 1260,
    kXPLAnnotNoCreator = 1261,
};

class CXPLAnnotation : public CXPLObject, public IXEKAnnotation {
public:
    int32_t GetObjectKind() const override { return kXPLObjectAnnotation; }
    CXPLEditorObject* GetEditor() override;
    // 0 the annotation, 16 this face; others null.
    void* QueryInterface(int32_t identifier) override;

    CXPLAnnotation() = default;
    // Frees the galleries.
    ~CXPLAnnotation() override;

    bool Has(uint32_t flag) const { return (Flags & flag) != 0; }

    // The end of an "Annot" element: 1261 without a creator, 1260 without
    // a last change time; else the gallery's attachment takes the
    // annotation as owner, and 0.
    int CompleteLoad();

    int32_t Type = 0;
    CUnicodeString Creator;
    uint32_t Flags = 0;
    CUnicodeString LastModDate;
    CUnicodeString Remark;
    CUnicodeString Associate;
    CUnicodeString CustomInfomation;
    XPL_ANNOTGALLERIES* Galleries = nullptr;  // owned; null when absent
};

class CXPLAnnotationEditor : public CXPLEditorObject {
public:
    explicit CXPLAnnotationEditor(CXPLAnnotation* annotation) : CXPLEditorObject(annotation) {}

    // Writes the annotation's content inside the "Annot" element that the
    // unit opened; the content's writer comes with the annotation model, so
    // nothing is written yet. 5 for a null writer.
    virtual int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
};
