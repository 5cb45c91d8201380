// The rights of a protected document: the RightsObject element of its local
// security, with the permission list that says what a reader who opened the
// document with the user password may do, in which segments and on which
// kinds of content.
//
// The user password's hash and the document key are bound to a canonical
// text of the RightsObject element (the rights data): UTF-16 little-endian
// units, no byte-order mark and no declaration, every element written as
// "<" name, its attributes sorted by name each as name="value" with no blank
// before it, ">", then its text or else its child elements, then "</" name
// ">", nothing escaped. XPLSerializeElement makes it from a part's DOM; the
// local security's editor makes it from the model with the XML writer's
// canonical options. Both must agree byte for byte.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/security/XPLPermission.h"

#include <cstdint>
#include <string>

class CXMLDOMNode;
class IEosXMLSAXWriter;

// Result codes.
enum : int {
    kXPLRightsNoPermissions = 3022,
    kXPLRightsConstraintStart = 21130459,
    kXPLRightsConstraintAttributes = 21130460,
    kXPLRightsConstraintEnd = 21130461,
    kXPLRightsPermissionStart = 21130908,
    kXPLRightsPermissionWrite = 21130909,
    kXPLRightsPermissionEnd = 21130910,
};

class CXPLPermissions : public CXPLObject {
public:
    CXPLPermissions() = default;
    // Destroys the permissions.
    ~CXPLPermissions() override;

    // The same number as a single permission's; nothing casts by it.
    int32_t GetObjectKind() const override { return 39; }

    // The targets that the permission of the kind grants in the segment: 0
    // for a kind outside 1 to 10 or a permission that is absent; every
    // target (0xFFFF) for segment 0 when it is present; else the union of
    // the targets of its constraints that name the segment. Always 0.
    int GetPermission(int64_t segmentID, int32_t kind, int32_t* bits) const;
    // Sets what the permission of the kind grants. For segment 0, bits 0
    // remove the permission and other bits make it hold for the whole
    // document (without constraints). For another segment the permission is
    // made when absent and given a constraint of the segment with the bits
    // (none for bits 0), and is removed when bits 0 leave it without
    // constraints. 1 for a kind outside 1 to 10.
    int SetPermission(int64_t segmentID, int32_t kind, int32_t bits);
    // Takes the segment out of every permission: 0 when one named it, else 1.
    int RemoveSegment(int64_t segmentID);
    // Every permission loses its constraints; the permissions stay. 0.
    int RemoveAll();
    // End hook of Permission: up to format 1.1 the constraints of Play are
    // copied to View without targets, those of Annotate to Edit for
    // annotations and those of Fill to Edit for form data, View or Edit
    // being made when absent. 8 when one cannot be made; else 0.
    int OnParsed();
    // Writes the present permissions in their fixed order, each only when
    // the format version has it (Play, Annotate, Fill and Signature up to
    // 1.1, ExportForAccessibility from 1.2).
    int WriteXML(IEosXMLSAXWriter* writer, int32_t version) const;
    // A deep copy; null when it cannot be made.
    CXPLPermissions* Clone() const;

    // The slot of a kind; null for a kind outside 1 to 10.
    CXPLPermission** SlotOf(int32_t kind);
    CXPLPermission* const* SlotOf(int32_t kind) const;

    CXPLPermission* View = nullptr;
    CXPLPermission* Play = nullptr;
    CXPLPermission* Print = nullptr;
    CXPLPermission* Export = nullptr;
    CXPLPermission* Edit = nullptr;
    CXPLPermission* Assemble = nullptr;
    CXPLPermission* Annotate = nullptr;
    CXPLPermission* Fill = nullptr;
    CXPLPermission* Signature = nullptr;
    CXPLPermission* ExportForAccessibility = nullptr;
};

class CXPLRightsObject : public CXPLObject {
public:
    CXPLRightsObject() = default;
    ~CXPLRightsObject() override;

    int32_t GetObjectKind() const override { return 38; }

    // Writes the Permission element: 5 without writer, 3022 without a
    // permission list.
    int WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version) const;
    // A deep copy (a missing permission list stays missing); null when it
    // cannot be made.
    CXPLRightsObject* Clone() const;

    CXPLPermissions* Permission = nullptr;  // owned
};

// Appends the canonical text of the DOM element to the text (see above). 5
// for an element that is not valid; 1 for elements nested deeper than a
// part can sensibly hold.
int XPLSerializeElement(const CXMLDOMNode& element, std::wstring& text);
