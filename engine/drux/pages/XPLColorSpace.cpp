/*
 * Checks and registers colour spaces once they are read, then serves them to the units that use
 * them. CompletePalette settles the palette first, working with BitsPerComponent as read;
 * ResolveResources then checks that depth, stores the accepted one in BitsInUse and registers the
 * space. ResolveColor, ConvertColor, GetBitsPerPixel and the writer all work from BitsInUse, so
 * they depend on that step having run for gray, RGB and ARGB. Palette lookups hand out converted
 * copies and leave the stored colours alone. The editor writes the space back as attributes
 * followed by an optional palette element.
 */
#include "drux/pages/XPLColorSpace.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLColorRecords.h"
#include "foundation/EosStream.h"

namespace {

constexpr uint32_t kDefaultBits = 8;
constexpr uint32_t kMaxBits = 32;

// The range test relies on gray, RGB and ARGB being numbered 1, 2 and 3 in a row.
bool IsIntegerKind(int32_t type)
{
    return type >= kXPLSpaceGray && type <= kXPLSpaceARGB;
}

// ResolveResources and WriteXML share this test, so a depth accepted on reading can also be
// written back.
bool IsWritableBits(uint32_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

void LogNotice(const CXPLColorSpace& space, int code)
{
    if (space.Context != nullptr)
        space.Context->ParseLog.AddNoticeNumber(code, space.ID);
}

void LogWarning(const CXPLColorSpace& space, int code)
{
    if (space.Context != nullptr)
        space.Context->ParseLog.AddWarningNumber(code, space.ID);
}

}  // namespace

void __XPL_PALETTE::Clear()
{
    XPLDeleteOwnedList(Colors);
}

int32_t XPLColorSpaceComponentCount(int32_t type)
{
    switch (type) {
    case kXPLSpaceGray: return 1;
    case kXPLSpaceRGB: return 3;
    case kXPLSpaceARGB: return 4;
    case kXPLSpaceScRGB: return 3;
    case kXPLSpaceCMYK: return 4;
    case kXPLSpaceACMYK: return 5;
    // Zero also covers the indexed, YCrCb and AGray kinds; ConvertColor takes it as the sign to
    // ignore the space.
    default: return 0;
    }
}

CXPLColorSpace::~CXPLColorSpace()
{
    Palette.Clear();
    delete Profile;
    Profile = nullptr;
}

CXPLEditorObject* CXPLColorSpace::GetEditor()
{
    return EnsureEditor<CXPLColorSpaceEditor>(this);
}

void* CXPLColorSpace::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDBaseUnit)
        return static_cast<IXEKBaseUnit*>(this);
    return CXPLBaseUnit::QueryInterface(identifier);
}

void CXPLColorSpace::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (Profile != nullptr && !Profile->GetPath().IsEmpty())
        paths.push_back(Profile->GetPath());
}

int CXPLColorSpace::GetProfileData(XPLFileData* data)
{
    if (Profile == nullptr)
        return kXPLColorSpaceNoProfile;
    // A space without a context reads its profile with default crypt info.
    const XPLCryptInfo crypt = Context != nullptr ? Context->GetDocumentCryptInfo() : XPLCryptInfo();
    return EosSiteCode(Profile->ReadData(crypt, data), kXPLColorSpaceProfileRead);
}

void CXPLColorSpace::ReleaseProfileData(XPLFileData* data)
{
    if (data != nullptr)
        data->Clear();
}

int CXPLColorSpace::GetPaletteColor(DKColorValue* value, uint32_t index)
{
    // Count is the declared number and need not match the list, so both limits are tested. With
    // Count 4 and 6 stored colours, index 4 is refused although the list has an entry there.
    if (value == nullptr || index >= Palette.Count || Palette.Colors == nullptr ||
        index >= Palette.Colors->size() || (*Palette.Colors)[index] == nullptr)
        return 1;
    // DKColorUpdateRGB changes the colour it is given, so it works on a copy and the palette entry
    // stays as stored.
    __DK_COLOR color = *(*Palette.Colors)[index];
    DKColorUpdateRGB(color, color.bits);
    DKColorToValue(color, *value);
    return 0;
}

int CXPLColorSpace::GetPaletteARGB(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue,
                                   uint32_t index) const
{
    if (index >= Palette.Count || Palette.Colors == nullptr || index >= Palette.Colors->size() ||
        (*Palette.Colors)[index] == nullptr)
        return 1;
    __DK_COLOR color = *(*Palette.Colors)[index];
    DKColorUpdateRGB(color, color.bits);
    DKColorGetARGB(color, alpha, red, green, blue);
    return 0;
}

// RGB at 16 bits gives 48 and ARGB at 8 bits gives 32. Gray, RGB and ARGB give 0 while BitsInUse
// is still 0, so a caller that divides by the result must resolve the space first. The fixed
// values for scRGB, CMYK and ACMYK do not depend on BitsInUse.
uint32_t CXPLColorSpace::GetBitsPerPixel() const
{
    switch (Type) {
    case kXPLSpaceGray: return BitsInUse;
    case kXPLSpaceRGB: return 3 * BitsInUse;
    case kXPLSpaceARGB: return 4 * BitsInUse;
    case kXPLSpaceScRGB: return 192;
    case kXPLSpaceCMYK: return 256;
    default: return 320;
    }
}

// A declared 16 with 10 colours becomes 10, while a declared 4 with 10 colours stays 4 and the
// last six cannot be reached by index. Both cases log the notice, and neither makes the load fail.
int CXPLColorSpace::CompletePalette()
{
    const size_t colors = Palette.Colors != nullptr ? Palette.Colors->size() : 0;
    if (colors == 0) {
        Palette.Count = 0;
        Palette.Clear();
        LogNotice(*this, kXPLColorSpaceEmptyPalette);
        return 0;
    }
    if (colors == Palette.Count)
        return 0;
    if (colors < Palette.Count)
        Palette.Count = static_cast<uint32_t>(colors);
    LogNotice(*this, kXPLColorSpacePaletteCount);
    // The bits in use are set only when the space itself ends, so the
    // colours follow the bits as read.
    if (BitsPerComponent != kDefaultBits) {
        for (__DK_COLOR* color : *Palette.Colors) {
            // Null entries stay in the list, because removing one would shift the index of every
            // later colour.
            if (color == nullptr)
                continue;
            DKColorUpdateRGB(*color, static_cast<int32_t>(BitsPerComponent));
            color->bits = static_cast<int32_t>(BitsPerComponent);
        }
    }
    return 0;
}

// Sets BitsInUse for the integer kinds; the other kinds keep it at its default of 0. A bad depth
// returns before registration and leaves BitsInUse as it was.
int CXPLColorSpace::ResolveResources(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr || collection->Resource == nullptr)
        return kXPLColorSpaceNoCollection;
    if (IsIntegerKind(Type)) {
        const uint32_t bits = BitsPerComponent;
        if (IsWritableBits(bits)) {
            BitsInUse = bits;
        } else if (bits == 0 || bits == 24 || bits == kMaxBits) {
            BitsInUse = kDefaultBits;
            LogNotice(*this, kXPLColorSpaceDefaultBPC);
        } else {
            LogWarning(*this, kXPLColorSpaceBadBPC);
            return kXPLColorSpaceBadBPC;
        }
    }
    if (Profile != nullptr)
        Profile->SetOwner(this);
    return EosSiteCode(AddToCollection(collection), kXPLColorSpaceRegister);
}

// A result of 1 means that the record named a colour, not that the target changed: index 12 in a
// palette of 10 returns 1 and leaves the target alone. When a record has both a value and an
// index, the value wins.
int CXPLColorSpace::ResolveColor(const __DK_COLORDATA* reference, __DK_COLOR& target, const CXPLColorSpace* space)
{
    if (reference == nullptr)
        return 0;
    if (reference->Value == nullptr) {
        if (reference->Index < 0 || space == nullptr)
            return 0;
        const auto index = static_cast<uint32_t>(reference->Index);
        if (index >= space->Palette.Count || space->Palette.Colors == nullptr ||
            index >= space->Palette.Colors->size() || (*space->Palette.Colors)[index] == nullptr)
            return 1;
        DKColorAssign(target, *(*space->Palette.Colors)[index]);
        return 1;
    }
    // The target's kind is an input here, so the caller must set it beforehand. With an RGB space
    // at 4 bits, an RGB target gets the recomputed colour, while a gray target gets a plain copy.
    // BitsInUse of 0 means there is no integer depth to apply.
    if (space != nullptr && space->Type == target.kind && space->BitsInUse != 0 &&
        space->BitsInUse != kDefaultBits) {
        // Converted on a copy, so the record keeps the colour as read.
        __DK_COLOR converted = *reference->Value;
        DKColorUpdateRGB(converted, static_cast<int32_t>(space->BitsInUse));
        converted.bits = static_cast<int32_t>(space->BitsInUse);
        DKColorAssign(target, converted);
        return 1;
    }
    DKColorAssign(target, *reference->Value);
    return 1;
}

void CXPLColorSpace::ConvertColor(const __DK_COLOR& color, CUnicodeString& out, const CXPLColorSpace* space)
{
    if (space == nullptr || XPLColorSpaceComponentCount(space->Type) == 0) {
        DKColorToText(color, out);
        return;
    }
    // Carries just the kind and depth that the text should follow; its own colour is not set. A
    // depth of 0, as with scRGB or an unresolved space, falls back to 8.
    __DK_COLOR reference;
    reference.kind = space->Type;
    reference.bits = space->BitsInUse != 0 ? static_cast<int32_t>(space->BitsInUse) : static_cast<int32_t>(kDefaultBits);
    DKColorToText(color, out, &reference);
}

// ---- CXPLColorSpaceEditor ----------------------------------------------------------

void* CXPLColorSpaceEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDColorSpace: {
        CXPLColorSpace* space = GetColorSpace();
        // Cast to the face before it becomes a void pointer: with several base classes, the face
        // can lie at another address than the object.
        return space != nullptr ? static_cast<IXEKColorSpace*>(space) : nullptr;
    }
    case kXEKIIDColorSpaceEditor:
        return static_cast<IXEKColorSpaceEditor*>(this);
    case kXEKIIDBaseUnitEditor:
        return static_cast<IXEKBaseUnitEditor*>(this);
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

void CXPLColorSpaceEditor::AttachContext(CXPLDocContext& context)
{
    CXPLColorSpace* space = GetColorSpace();
    if (space->Profile != nullptr && space->Profile->HasEditor())
        space->Profile->GetEditor()->AttachContext(context);
    CXPLBaseUnitEditor::AttachContext(context);
}

// The caller must have started the space's element, since attributes are written straight away.
// They all have to come before the palette's StartElement, or they would land on the wrong
// element.
int CXPLColorSpaceEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLColorSpace* space = GetColorSpace();
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLColorSpaceWriteID);

    struct TypeForm {
        const wchar_t* Name;
        int TypeCode;
        int BitsCode;  // 0: no BitsPerComponent
    };
    // Indexed by Type, so the rows must keep the order of kinds 1 to 6; row 0 is a filler for the
    // kind without a form. Type 3 picks the ARGB row. The range check below keeps the index inside
    // the table.
    static const TypeForm kForms[] = {
        {nullptr, 0, 0},
        {L"GRAY", kXPLColorSpaceWriteGray, kXPLColorSpaceWriteGrayBPC},
        {L"RGB", kXPLColorSpaceWriteRGB, kXPLColorSpaceWriteRGBBPC},
        {L"ARGB", kXPLColorSpaceWriteARGB, kXPLColorSpaceWriteARGBBPC},
        {L"SCRGB", kXPLColorSpaceWriteScRGB, 0},
        {L"CMYK", kXPLColorSpaceWriteCMYK, 0},
        {L"ACMYK", kXPLColorSpaceWriteACMYK, 0},
    };
    const int32_t type = space->Type;
    if (type < kXPLSpaceGray || type > kXPLSpaceACMYK)
        return kXPLColorSpaceWriteType;
    const TypeForm& form = kForms[type];
    if (XPLWriteAttribute(writer, L"Type", CUnicodeString(form.Name)) != 0)
        return form.TypeCode;
    if (form.BitsCode != 0) {
        // An integer space that was never resolved still has 0 here and is refused.
        if (!IsWritableBits(space->BitsInUse))
            return kXPLColorSpaceBadBPC;
        if (XPLWriteLongAttribute(writer, L"BitsPerComponent", space->BitsInUse) != 0)
            return form.BitsCode;
    }
    if (space->Profile != nullptr && !space->Profile->GetPath().IsEmpty()) {
        // Made relative on a copy, so the profile part keeps its own path.
        CUnicodeString path = space->Profile->GetPath();
        writer->MakeRelativePath(path);
        if (XPLWriteAttribute(writer, L"Profile", path) != 0)
            return kXPLColorSpaceWriteProfile;
    }
    if (space->Palette.Colors == nullptr || space->Palette.Colors->empty())
        return 0;
    rc = writer->StartElement(L"Palette", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLColorSpaceWritePaletteStart);
    if (XPLWriteLongAttribute(writer, L"Count", space->Palette.Count) != 0)
        return kXPLColorSpaceWritePaletteCount;
    for (const __DK_COLOR* color : *space->Palette.Colors) {
        if (color == nullptr)
            continue;
        CUnicodeString text;
        // Written in the colour's own kind and depth, without the reference colour that
        // ConvertColor passes.
        DKColorToText(*color, text);
        if (XPLWriteTextElement(writer, L"CV", text, kXPLColorSpaceWritePaletteColor) != 0)
            return kXPLColorSpaceWritePaletteColor;
    }
    rc = writer->EndElement(L"Palette", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLColorSpaceWritePaletteEnd);
    return 0;
}
