// Rights, permissions and constraints of a protected document, and the
// canonical text of a DOM element to which the user password is bound.
#include "drux/security/XPLRightsObject.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/DKTypes.h"
#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

struct XPLTargetName {
    int32_t Bit;
    const wchar_t* Name;
};

// Every target name, in the order in which formats up to 1.1 write them.
const XPLTargetName kXPLTargetNames[] = {
    {kXPLTargetText, L"Text"},           {kXPLTargetFigure, L"Figure"},
    {kXPLTargetImage, L"Image"},         {kXPLTargetMedia, L"Media"},
    {kXPLTargetTable, L"Table"},         {kXPLTargetAnnotation, L"Annotation"},
    {kXPLTargetForm, L"Form"},           {kXPLTargetExtension, L"Extension"},
    {kXPLTargetBodyContent, L"BodyContent"}, {kXPLTargetFormData, L"FormData"},
};

// The names that a format version writes, in its order.
std::vector<const XPLTargetName*> RightsWritableTargetNames(int32_t version)
{
    std::vector<const XPLTargetName*> names;
    for (const XPLTargetName& target : kXPLTargetNames) {
        const bool old = target.Bit <= kXPLTargetExtension;
        if (version <= kXPLSecurityVersion1_1 ? old
                                               : (target.Bit == kXPLTargetAnnotation ||
                                                  target.Bit == kXPLTargetBodyContent ||
                                                  target.Bit == kXPLTargetFormData))
            names.push_back(&target);
    }
    // From 1.2 the order is Annotation, BodyContent, FormData: the table's.
    return names;
}

struct XPLPermissionElement {
    const wchar_t* Name;
    CXPLPermission* CXPLPermissions::*Slot;
    int32_t Kind;
    int StartCode;
    int EndCode;
};

// The permission elements in the order the part keeps them.
const XPLPermissionElement kXPLPermissionElements[] = {
    {L"View", &CXPLPermissions::View, kXPLPermissionView, 21130755, 21130757},
    {L"Play", &CXPLPermissions::Play, kXPLPermissionPlay, 21130762, 21130764},
    {L"Print", &CXPLPermissions::Print, kXPLPermissionPrint, 21130769, 21130771},
    {L"Export", &CXPLPermissions::Export, kXPLPermissionExport, 21130776, 21130778},
    {L"Edit", &CXPLPermissions::Edit, kXPLPermissionEdit, 21130783, 21130785},
    {L"Assemble", &CXPLPermissions::Assemble, kXPLPermissionAssemble, 21130790, 21130792},
    {L"Annotate", &CXPLPermissions::Annotate, kXPLPermissionAnnotate, 21130797, 21130799},
    {L"Fill", &CXPLPermissions::Fill, kXPLPermissionFill, 21130804, 21130806},
    {L"Signature", &CXPLPermissions::Signature, kXPLPermissionSignature, 21130811, 21130813},
    {L"ExportForAccessibility", &CXPLPermissions::ExportForAccessibility, kXPLPermissionExportForAccessibility,
     21130818, 21130820},
};

// Whether a format version writes the permission of a kind.
bool RightsVersionWritesPermission(int32_t kind, int32_t version)
{
    switch (kind) {
    case kXPLPermissionPlay:
    case kXPLPermissionAnnotate:
    case kXPLPermissionFill:
    case kXPLPermissionSignature:
        return version <= kXPLSecurityVersion1_1;
    case kXPLPermissionExportForAccessibility:
        return version >= kXPLSecurityVersion1_2;
    default:
        return true;
    }
}

// Constraint lists nest no deeper than this in a part the serializer reads.
constexpr int kXPLSerializeDepthLimit = 256;

int RightsSerializeElementAt(const CXMLDOMNode& element, std::wstring& text, int depth)
{
    if (!element.IsValid())
        return 5;
    if (depth > kXPLSerializeDepthLimit)
        return 1;
    CUnicodeString name;
    element.GetName(name);
    text += L'<';
    text.append(name.GetBuffer(), name.GetLength());

    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    const int count = element.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        CUnicodeString attribute;
        CUnicodeString value;
        if (element.GetAttributeName(i, attribute) != 0)
            break;
        element.GetAttribute(attribute, value);
        attributes.emplace_back(std::wstring(attribute.GetBuffer(), attribute.GetLength()),
                                std::wstring(value.GetBuffer(), value.GetLength()));
    }
    // Ascending code points, as the writer's sorted attributes.
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [attribute, value] : attributes) {
        text += attribute;
        text += L"=\"";
        text += value;
        text += L'"';
    }
    text += L'>';

    CUnicodeString content;
    if (element.GetText(content, false) == 0) {
        text.append(content.GetBuffer(), content.GetLength());
    } else {
        CXMLDOMNode child;
        for (int rc = element.GetFirstChildElement(&child); rc == 0; rc = child.GetNextSiblingElement(&child)) {
            rc = RightsSerializeElementAt(child, text, depth + 1);
            if (rc != 0)
                return rc;
        }
    }
    text += L"</";
    text.append(name.GetBuffer(), name.GetLength());
    text += L'>';
    return 0;
}

void RightsDestroyConstraints(std::vector<CXPLConstraint*>*& constraints)
{
    if (constraints == nullptr)
        return;
    for (CXPLConstraint* constraint : *constraints)
        delete constraint;
    delete constraints;
    constraints = nullptr;
}

}  // namespace

int32_t XPLSecurityVersionOf(const CXPLObject* object)
{
    return object != nullptr && object->Context != nullptr ? object->Context->Version : kXPLSecurityVersionNew;
}

// ---- Constraint ---------------------------------------------------------------

CXPLConstraint::~CXPLConstraint()
{
    delete Type;
    delete Segment;
}

int CXPLConstraint::OnParsed()
{
    if (Segment == nullptr)
        return 1;
    for (int32_t i = 0; i < Segment->Count(); ++i) {
        if (const wchar_t* word = Segment->GetItem(i)->GetText())
            SegmentIDs.push_back(ParseLong(word));
    }
    if (Type == nullptr) {
        Targets = kXPLTargetAll;
    } else {
        Targets = 0;
        for (int32_t i = 0; i < Type->Count(); ++i) {
            const wchar_t* word = Type->GetItem(i)->GetText();
            if (word == nullptr)
                continue;
            for (const XPLTargetName& target : kXPLTargetNames) {
                if (WideStrICmp(word, target.Name) == 0)
                    Targets |= target.Bit;
            }
        }
        if (XPLSecurityVersionOf(this) <= kXPLSecurityVersion1_1) {
            const int32_t body = kXPLTargetText | kXPLTargetFigure | kXPLTargetImage | kXPLTargetMedia | kXPLTargetTable;
            if ((Targets & kXPLTargetBodyContent) == 0 && (Targets & body) != 0)
                Targets |= kXPLTargetBodyContent;
            if ((Targets & kXPLTargetForm) != 0 && (Targets & kXPLTargetFormData) == 0)
                Targets |= kXPLTargetFormData;
        }
    }
    delete Type;
    Type = nullptr;
    delete Segment;
    Segment = nullptr;
    return 0;
}

int CXPLConstraint::WriteAttributes(IEosXMLSAXWriter* writer, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    if (Targets == 0)
        return kXPLConstraintNoTargets;
    if (Targets != kXPLTargetAll) {
        std::wstring names;
        for (const XPLTargetName* target : RightsWritableTargetNames(version)) {
            if ((Targets & target->Bit) == 0)
                continue;
            if (!names.empty())
                names += L' ';
            names += target->Name;
        }
        if (names.empty())
            return kXPLConstraintNoTargetName;
        const std::wstring text = L"[" + names + L"]";
        if (XPLWriteAttribute(writer, L"Type", CUnicodeString(text.c_str())) != 0)
            return kXPLConstraintWriteType;
    }
    if (SegmentIDs.empty())
        return kXPLConstraintNoSegments;
    std::wstring ids = L"[";
    for (size_t i = 0; i < SegmentIDs.size(); ++i) {
        if (i > 0)
            ids += L' ';
        ids += IntegerWideText(SegmentIDs[i]);
    }
    ids += L']';
    if (XPLWriteAttribute(writer, L"Segment", CUnicodeString(ids.c_str())) != 0)
        return kXPLConstraintWriteSegment;
    return 0;
}

bool CXPLConstraint::Names(int64_t segmentID) const
{
    return std::find(SegmentIDs.begin(), SegmentIDs.end(), segmentID) != SegmentIDs.end();
}

CXPLConstraint* CXPLConstraint::Clone() const
{
    auto* copy = new (std::nothrow) CXPLConstraint();
    if (copy == nullptr)
        return nullptr;
    copy->Targets = Targets;
    copy->SegmentIDs = SegmentIDs;
    return copy;
}

// ---- Permission ---------------------------------------------------------------

CXPLPermission::~CXPLPermission()
{
    RightsDestroyConstraints(Constraints);
}

int32_t CXPLPermission::TargetsIn(int64_t segmentID) const
{
    int32_t bits = 0;
    if (Constraints != nullptr) {
        for (const CXPLConstraint* constraint : *Constraints) {
            if (constraint->Names(segmentID))
                bits |= constraint->Targets;
        }
    }
    return bits;
}

int CXPLPermission::AddConstraint(int64_t segmentID, int32_t bits)
{
    if (segmentID == 0)
        return kXPLPermissionSegmentZero;
    RemoveSegment(segmentID);
    if (bits == 0)
        return 0;
    std::unique_ptr<CXPLConstraint> constraint(new (std::nothrow) CXPLConstraint());
    if (constraint == nullptr)
        return 8;
    constraint->SegmentIDs.push_back(segmentID);
    constraint->Targets = bits;
    constraint->SetOwner(this);
    if (Constraints == nullptr)
        Constraints = new std::vector<CXPLConstraint*>();
    Constraints->push_back(constraint.release());
    return 0;
}

int CXPLPermission::RemoveSegment(int64_t segmentID)
{
    if (!HasConstraints())
        return kXPLPermissionNoConstraints;
    bool named = false;
    for (size_t i = Constraints->size(); i-- > 0;) {
        CXPLConstraint* constraint = (*Constraints)[i];
        auto found = std::find(constraint->SegmentIDs.begin(), constraint->SegmentIDs.end(), segmentID);
        if (found == constraint->SegmentIDs.end())
            continue;
        named = true;
        constraint->SegmentIDs.erase(found);
        if (constraint->SegmentIDs.empty()) {
            delete constraint;
            Constraints->erase(Constraints->begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return named ? 0 : kXPLPermissionSegmentNotNamed;
}

int CXPLPermission::RemoveAll()
{
    RightsDestroyConstraints(Constraints);
    return 0;
}

int CXPLPermission::AppendCopies(const CXPLPermission& other, int32_t bits)
{
    if (other.Constraints == nullptr || &other == this)
        return 0;
    for (const CXPLConstraint* constraint : *other.Constraints) {
        CXPLConstraint* copy = constraint->Clone();
        if (copy == nullptr)
            return 8;
        copy->Targets = bits;
        copy->SetOwner(this);
        if (Constraints == nullptr)
            Constraints = new std::vector<CXPLConstraint*>();
        Constraints->push_back(copy);
    }
    return 0;
}

CXPLPermission* CXPLPermission::Clone() const
{
    std::unique_ptr<CXPLPermission> copy(new (std::nothrow) CXPLPermission());
    if (copy == nullptr)
        return nullptr;
    copy->Kind = Kind;
    copy->Context = Context;
    if (Constraints != nullptr) {
        copy->Constraints = new (std::nothrow) std::vector<CXPLConstraint*>();
        if (copy->Constraints == nullptr)
            return nullptr;
        for (const CXPLConstraint* constraint : *Constraints) {
            CXPLConstraint* one = constraint->Clone();
            if (one == nullptr)
                return nullptr;
            one->SetOwner(copy.get());
            copy->Constraints->push_back(one);
        }
    }
    return copy.release();
}

// ---- Permission list -------------------------------------------------------------

CXPLPermissions::~CXPLPermissions()
{
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        delete (this->*element.Slot);
        this->*element.Slot = nullptr;
    }
}

CXPLPermission** CXPLPermissions::SlotOf(int32_t kind)
{
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        if (element.Kind == kind)
            return &(this->*element.Slot);
    }
    return nullptr;
}

CXPLPermission* const* CXPLPermissions::SlotOf(int32_t kind) const
{
    return const_cast<CXPLPermissions*>(this)->SlotOf(kind);
}

int CXPLPermissions::GetPermission(int64_t segmentID, int32_t kind, int32_t* bits) const
{
    int32_t value = 0;
    CXPLPermission* const* slot = SlotOf(kind);
    if (slot != nullptr && *slot != nullptr)
        value = segmentID == 0 ? kXPLTargetAll : (*slot)->TargetsIn(segmentID);
    if (bits != nullptr)
        *bits = value;
    return 0;
}

int CXPLPermissions::SetPermission(int64_t segmentID, int32_t kind, int32_t bits)
{
    CXPLPermission** slot = SlotOf(kind);
    if (slot == nullptr)
        return 1;
    if (segmentID == 0) {
        if (bits == 0) {
            delete *slot;
            *slot = nullptr;
        } else if (*slot != nullptr) {
            (*slot)->RemoveAll();
        } else {
            *slot = new (std::nothrow) CXPLPermission();
            if (*slot == nullptr)
                return 8;
            (*slot)->Kind = kind;
            (*slot)->SetOwner(this);
        }
        return 0;
    }
    if (*slot == nullptr) {
        *slot = new (std::nothrow) CXPLPermission();
        if (*slot == nullptr)
            return 8;
        (*slot)->Kind = kind;
        (*slot)->SetOwner(this);
    }
    const int rc = (*slot)->AddConstraint(segmentID, bits);
    if (rc != 0)
        return rc;
    if (bits == 0 && !(*slot)->HasConstraints()) {
        delete *slot;
        *slot = nullptr;
    }
    return 0;
}

int CXPLPermissions::RemoveSegment(int64_t segmentID)
{
    bool named = false;
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        if (CXPLPermission* permission = this->*element.Slot)
            named = permission->RemoveSegment(segmentID) == 0 || named;
    }
    return named ? 0 : 1;
}

int CXPLPermissions::RemoveAll()
{
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        if (CXPLPermission* permission = this->*element.Slot)
            permission->RemoveAll();
    }
    return 0;
}

int CXPLPermissions::OnParsed()
{
    if (XPLSecurityVersionOf(this) > kXPLSecurityVersion1_1)
        return 0;
    struct Fold {
        CXPLPermission* CXPLPermissions::*From;
        CXPLPermission* CXPLPermissions::*Into;
        int32_t IntoKind;
        int32_t Bits;
    };
    static const Fold folds[] = {
        {&CXPLPermissions::Play, &CXPLPermissions::View, kXPLPermissionView, 0},
        {&CXPLPermissions::Annotate, &CXPLPermissions::Edit, kXPLPermissionEdit, kXPLTargetAnnotation},
        {&CXPLPermissions::Fill, &CXPLPermissions::Edit, kXPLPermissionEdit, kXPLTargetFormData},
    };
    for (const Fold& fold : folds) {
        const CXPLPermission* from = this->*fold.From;
        if (from == nullptr)
            continue;
        CXPLPermission*& into = this->*fold.Into;
        if (into == nullptr) {
            into = new (std::nothrow) CXPLPermission();
            if (into == nullptr)
                return 8;
            into->Kind = fold.IntoKind;
            into->SetOwner(this);
        }
        if (into->AppendCopies(*from, fold.Bits) != 0)
            return 8;
    }
    return 0;
}

int CXPLPermissions::WriteXML(IEosXMLSAXWriter* writer, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        const CXPLPermission* permission = this->*element.Slot;
        if (permission == nullptr || !RightsVersionWritesPermission(element.Kind, version))
            continue;
        if (writer->StartElement(element.Name, nullptr) != 0)
            return element.StartCode;
        if (permission->Constraints != nullptr) {
            for (const CXPLConstraint* constraint : *permission->Constraints) {
                if (writer->StartElement(L"Constraint", nullptr) != 0)
                    return kXPLRightsConstraintStart;
                const int rc = constraint->WriteAttributes(writer, version);
                if (rc != 0)
                    return rc == 1 ? kXPLRightsConstraintAttributes : rc;
                if (writer->EndElement(L"Constraint", nullptr) != 0)
                    return kXPLRightsConstraintEnd;
            }
        }
        if (writer->EndElement(element.Name, nullptr) != 0)
            return element.EndCode;
    }
    return 0;
}

CXPLPermissions* CXPLPermissions::Clone() const
{
    std::unique_ptr<CXPLPermissions> copy(new (std::nothrow) CXPLPermissions());
    if (copy == nullptr)
        return nullptr;
    copy->Context = Context;
    for (const XPLPermissionElement& element : kXPLPermissionElements) {
        const CXPLPermission* permission = this->*element.Slot;
        if (permission == nullptr)
            continue;
        CXPLPermission* one = permission->Clone();
        if (one == nullptr)
            return nullptr;
        one->SetOwner(copy.get());
        copy.get()->*element.Slot = one;
    }
    return copy.release();
}

// ---- Rights object -------------------------------------------------------------

CXPLRightsObject::~CXPLRightsObject()
{
    delete Permission;
}

int CXPLRightsObject::WriteXML(IEosXMLSAXWriter* writer, int32_t saveMode, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    if (Permission == nullptr)
        return kXPLRightsNoPermissions;
    if (writer->StartElement(L"Permission", nullptr) != 0)
        return kXPLRightsPermissionStart;
    const int rc = Permission->WriteXML(writer, version);
    if (rc != 0)
        return rc == 1 ? kXPLRightsPermissionWrite : rc;
    if (writer->EndElement(L"Permission", nullptr) != 0)
        return kXPLRightsPermissionEnd;
    return 0;
}

CXPLRightsObject* CXPLRightsObject::Clone() const
{
    std::unique_ptr<CXPLRightsObject> copy(new (std::nothrow) CXPLRightsObject());
    if (copy == nullptr)
        return nullptr;
    copy->Context = Context;
    if (Permission != nullptr) {
        copy->Permission = Permission->Clone();
        if (copy->Permission == nullptr)
            return nullptr;
        copy->Permission->SetOwner(copy.get());
    }
    return copy.release();
}

// ---- Canonical text --------------------------------------------------------------

int XPLSerializeElement(const CXMLDOMNode& element, std::wstring& text)
{
    return RightsSerializeElementAt(element, text, 0);
}
