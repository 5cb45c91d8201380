// One permission of a protected document's rights (viewing, printing,
// editing and the others) and the constraints that limit it to segments of
// the document and to kinds of content (targets).
//
// A permission without constraints holds for the document as a whole; with
// constraints, it holds in a segment for the targets of every constraint
// that names the segment.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>
#include <vector>

class IEosXMLSAXWriter;
struct DK_ARRAY;

// Format version words of the security part (major * 256 + minor).
enum : int32_t {
    kXPLSecurityVersion1_0 = 0x100,
    kXPLSecurityVersion1_1 = 0x101,
    kXPLSecurityVersion1_2 = 0x102,
    kXPLSecurityVersionNew = 0x103,  // a package made anew
};

// The format version of the package an object belongs to: its document
// context's, or that of a new package when it has none.
int32_t XPLSecurityVersionOf(const CXPLObject* object);

// Permission kinds. Signature is 8 and Fill 9, although Fill comes first
// in the part.
enum : int32_t {
    kXPLPermissionView = 1,
    kXPLPermissionPlay = 2,
    kXPLPermissionPrint = 3,
    kXPLPermissionExport = 4,
    kXPLPermissionEdit = 5,
    kXPLPermissionAssemble = 6,
    kXPLPermissionAnnotate = 7,
    kXPLPermissionSignature = 8,
    kXPLPermissionFill = 9,
    kXPLPermissionExportForAccessibility = 10,
};

// Target bits of a constraint.
enum : int32_t {
    kXPLTargetText = 0x1,
    kXPLTargetFigure = 0x2,
    kXPLTargetImage = 0x4,
    kXPLTargetMedia = 0x8,
    kXPLTargetTable = 0x10,
    kXPLTargetAnnotation = 0x20,
    kXPLTargetForm = 0x40,
    kXPLTargetExtension = 0x80,
    kXPLTargetBodyContent = 0x100,
    kXPLTargetFormData = 0x200,
    kXPLTargetAll = 0xFFFF,  // a constraint without Type
};

// Result codes.
enum : int {
    kXPLConstraintNoTargets = 21130114,
    kXPLConstraintNoTargetName = 21130139,
    kXPLConstraintWriteType = 21130149,
    kXPLConstraintNoSegments = 21130153,
    kXPLConstraintWriteSegment = 21130166,
    kXPLPermissionSegmentZero = 21130331,
    kXPLPermissionNoConstraints = 21130362,
    kXPLPermissionSegmentNotNamed = 21130379,
};

class CXPLConstraint : public CXPLObject {
public:
    CXPLConstraint() = default;
    // Frees the lists read from the part, if still held.
    ~CXPLConstraint() override;

    int32_t GetObjectKind() const override { return 41; }

    // End hook of Constraint: the segment list becomes segment IDs and the
    // Type list target bits (every target without one). Up to format 1.1 a
    // constraint on text, figures, images, media or tables also covers the
    // body content, and one on forms also the form data. 1 without a
    // segment list; else 0. Both lists are freed.
    int OnParsed();
    // Writes the attributes Type (left out for every target) and Segment;
    // the target names that the format version can write. 0 or a code.
    int WriteAttributes(IEosXMLSAXWriter* writer, int32_t version) const;
    // True when the segment ID is in the list.
    bool Names(int64_t segmentID) const;
    // A copy with the same targets and segment IDs; null when it cannot be
    // made.
    CXPLConstraint* Clone() const;

    // While the part is read: the attribute values as bracket lists (owned).
    DK_ARRAY* Type = nullptr;
    DK_ARRAY* Segment = nullptr;
    int32_t Targets = 0;
    std::vector<int64_t> SegmentIDs;
};

class CXPLPermission : public CXPLObject {
public:
    CXPLPermission() = default;
    // Destroys the constraints.
    ~CXPLPermission() override;

    int32_t GetObjectKind() const override { return 39; }

    // The end hooks of the permission elements: each stores its kind and
    // answers 0. Signature is 8 and Fill 9, whatever order the elements
    // stand in.
    int SetKindView() { return SetKind(kXPLPermissionView); }
    int SetKindPlay() { return SetKind(kXPLPermissionPlay); }
    int SetKindPrint() { return SetKind(kXPLPermissionPrint); }
    int SetKindExport() { return SetKind(kXPLPermissionExport); }
    int SetKindEdit() { return SetKind(kXPLPermissionEdit); }
    int SetKindAssemble() { return SetKind(kXPLPermissionAssemble); }
    int SetKindAnnotate() { return SetKind(kXPLPermissionAnnotate); }
    int SetKindSignature() { return SetKind(kXPLPermissionSignature); }
    int SetKindFill() { return SetKind(kXPLPermissionFill); }
    int SetKindExportForAccessibility() { return SetKind(kXPLPermissionExportForAccessibility); }

    // The targets granted in the segment: the union of the targets of every
    // constraint that names it.
    int32_t TargetsIn(int64_t segmentID) const;
    bool HasConstraints() const { return Constraints != nullptr && !Constraints->empty(); }

    // Replaces what the permission grants in one segment: the segment is
    // first taken out of every constraint, then, unless the bits are 0, a
    // constraint of that segment with those bits is added. 21130331 for
    // segment 0; 8 when no constraint can be made.
    int AddConstraint(int64_t segmentID, int32_t bits);
    // Takes the segment out of every constraint (the first occurrence in
    // each), destroying the constraints left without segments: 0 when one
    // named it, 21130379 when none did, 21130362 without constraints.
    int RemoveSegment(int64_t segmentID);
    // Destroys every constraint. 0.
    int RemoveAll();
    // Appends, for each constraint of the other permission, one with the
    // same segment IDs and the given bits. 8 when one cannot be made.
    int AppendCopies(const CXPLPermission& other, int32_t bits);
    // A deep copy; null when it cannot be made.
    CXPLPermission* Clone() const;

    int32_t Kind = 0;
    std::vector<CXPLConstraint*>* Constraints = nullptr;  // owned, with the constraints

private:
    int SetKind(int32_t kind)
    {
        Kind = kind;
        return 0;
    }
};
