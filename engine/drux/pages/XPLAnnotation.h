// The annotation that a graphic unit may carry (a note, a link mark, a
// highlight, a stamp, an attachment, a watermark, ...): its type, its
// display flags, who made it and when, its remark and its galleries (the
// attached part or the stamp's signature), with the kit's faces of the
// annotation (identifier 16) and of its editor (104).
//
// The editor stamps the time of every change of the annotation's content
// as its last modification date, in UTC as "YYYY-MM-DDThh:mm:ss"; the
// clock it reads can be replaced (tests fix the time). A date read from a
// book stays as it was read until the next change.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IEosXMLSAXWriter;
struct XPL_ANNOTGALLERIES;

class IXEKAnnotation : public IXEKUnknown {
public:
    // Texts are null when empty; they point into the annotation.
    virtual const wchar_t* GetCreator() = 0;
    virtual const wchar_t* GetLastModDate() = 0;
    virtual int32_t GetType() = 0;
    virtual const wchar_t* GetRemark() = 0;
    virtual const wchar_t* GetAssociate() = 0;
    // Flag bits 0 to 4 as 0 or 1.
    virtual int32_t IsHidden() = 0;
    virtual int32_t IsPrintable() = 0;
    virtual int32_t IsNoZoom() = 0;
    virtual int32_t IsNoRotate() = 0;
    virtual int32_t GetFlagBit4() = 0;
    // The stamp's signature ID: 0 for other types or without galleries.
    virtual int64_t GetSignatureID() = 0;
};

class IXEKAnnotationEditor : public IXEKUnknown {
public:
    // Each stores the value (null stores the empty text), stamps the
    // modification date and reports the change. 0.
    virtual int SetCreator(const wchar_t* creator) = 0;
    virtual int SetType(int32_t type) = 0;
    virtual int SetRemark(const wchar_t* remark) = 0;
    virtual int SetAssociate(const wchar_t* associate) = 0;
    // Each sets or clears one flag bit and reports the change; the date is
    // not stamped. 0.
    virtual int SetHidden(bool hidden) = 0;
    virtual int SetPrintable(bool printable) = 0;
    virtual int SetNoZoom(bool noZoom) = 0;
    virtual int SetNoRotate(bool noRotate) = 0;
    virtual int SetFlagBit4(bool set) = 0;
    // 1 for the ID 0 or a type other than the stamp; else the galleries
    // (made when absent) keep the ID, the date is stamped, the change
    // reported, 0.
    virtual int SetSignatureID(int64_t id) = 0;
};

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
    kXPLAnnotFlagBit4 = 0x10,  // kept and written back, not interpreted
};

// Results of the annotation's end check, also answered by its write.
enum : int {
    kXPLAnnotNoModDate = 1260,
    kXPLAnnotNoCreator = 1261,
};

// Result codes of the annotation editor's call sites.
enum : int {
    kXPLAnnotWriteBadType = 20170155,
    kXPLAnnotWriteType = 20170160,
    kXPLAnnotWriteCreator = 20170163,
    kXPLAnnotWriteFlag = 20170165,
    kXPLAnnotWriteModDate = 20170168,
    kXPLAnnotWriteRemark = 20170172,
    kXPLAnnotWriteAssociate = 20170176,
    kXPLAnnotWriteCustomInfo = 20170180,
    kXPLAnnotWriteGalleries = 20170190,
    kXPLAnnotWriteAttachment = 20170196,
    kXPLAnnotWriteSignature = 20170202,
    kXPLAnnotWriteGalleriesEnd = 20170205,
};

// The clock of the modification stamp: seconds since 1970-01-01 UTC.
using XPLAnnotationClock = int64_t (*)();
// Replaces the clock (null restores the system's); answers the one before.
XPLAnnotationClock XPLSetAnnotationClock(XPLAnnotationClock clock);
// The stamp of a time: "%04d-%02d-%02dT%02d:%02d:%02d" in UTC.
CUnicodeString XPLFormatAnnotationDate(int64_t seconds);

class CXPLAnnotationEditor;

class CXPLAnnotation : public CXPLObject, public IXEKAnnotation {
public:
    CXPLAnnotation() = default;
    // Frees the galleries.
    ~CXPLAnnotation() override;

    int32_t GetObjectKind() const override { return kXPLObjectAnnotation; }
    // Made on first request when the unit grants the edit request.
    CXPLEditorObject* GetEditor() override;
    // Asks the owner with the annotation target (32), whatever the target
    // given; granted without an owner.
    int RequestEdit(int kind, void* argument) override;
    // 0 the annotation, 16 this face, 104 the editor's face (null when
    // editing is refused); others null.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKAnnotation ------------------------------------------------------------
    const wchar_t* GetCreator() override { return Creator.GetStringOrNull(); }
    const wchar_t* GetLastModDate() override { return LastModDate.GetStringOrNull(); }
    int32_t GetType() override { return Type; }
    const wchar_t* GetRemark() override { return Remark.GetStringOrNull(); }
    const wchar_t* GetAssociate() override { return Associate.GetStringOrNull(); }
    int32_t IsHidden() override { return Has(kXPLAnnotHidden) ? 1 : 0; }
    int32_t IsPrintable() override { return Has(kXPLAnnotPrintable) ? 1 : 0; }
    int32_t IsNoZoom() override { return Has(kXPLAnnotNoZoom) ? 1 : 0; }
    int32_t IsNoRotate() override { return Has(kXPLAnnotNoRotate) ? 1 : 0; }
    int32_t GetFlagBit4() override { return Has(kXPLAnnotFlagBit4) ? 1 : 0; }
    int64_t GetSignatureID() override;

    bool Has(uint32_t flag) const { return (Flags & flag) != 0; }
    // Appends the attached part's path when there is one.
    void CollectPartNames(std::vector<CUnicodeString>& paths) const;

    // The end of an "Annot" element: 1261 without a creator, 1260 without
    // a last change time (each logged as a notice with the unit's ID; the
    // reader then drops the annotation and keeps the unit); else the
    // gallery's attachment takes the annotation as owner, and 0.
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

class CXPLAnnotationEditor : public CXPLEditorObject, public IXEKAnnotationEditor {
public:
    explicit CXPLAnnotationEditor(CXPLAnnotation* annotation) : CXPLEditorObject(annotation) {}

    CXPLAnnotation* GetAnnotation() const { return static_cast<CXPLAnnotation*>(Object); }

    // 104 this face, 16 the annotation's; others go to the annotation.
    void* QueryInterface(int32_t identifier) override;
    // A stamp's signature ID goes through the target's remap table, an
    // attachment's part moves into the target with the annotation, then the
    // annotation takes the target's context.
    void AttachContext(CXPLDocContext& context) override;

    // ---- IXEKAnnotationEditor ---------------------------------------------------------
    int SetCreator(const wchar_t* creator) override;
    int SetType(int32_t type) override;
    int SetRemark(const wchar_t* remark) override;
    int SetAssociate(const wchar_t* associate) override;
    int SetHidden(bool hidden) override;
    int SetPrintable(bool printable) override;
    int SetNoZoom(bool noZoom) override;
    int SetNoRotate(bool noRotate) override;
    int SetFlagBit4(bool set) override;
    int SetSignatureID(int64_t id) override;

    // Writes the annotation's content inside the "Annot" element that the
    // unit opened: "Type", "Creator", "Flag", "LastModDate", "Remark", then
    // (not for subset 1) "Associate" and "CustomInfomation", then the
    // galleries of a stamp with a signature (every subset) or of an
    // attachment with a part (subset 16). 5 for a null writer; 20170155 for
    // a type that has no word; 1261 without a creator, 1260 without a date;
    // the call sites' codes for the writer's failures.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

private:
    // Replaces the modification date by the clock's time now.
    void StampDate();
    int SetFlag(uint32_t flag, bool on);
};
