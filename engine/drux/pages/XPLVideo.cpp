#include "drux/pages/XPLVideo.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/images/XEKImage.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"

#include <charconv>
#include <string>

namespace {

// A word of a bracket list read whole as a number.
bool VideoBorderNumber(const DK_ARRAY* item, double& out)
{
    if (item == nullptr || item->kind != DK_ARRAY::kWord || item->word.empty())
        return false;
    std::string text;
    for (wchar_t c : item->word) {
        if (c <= 0 || c > 0x7F)
            return false;
        text.push_back(static_cast<char>(c));
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The border style "[width rx ry]" or "[width rx ry [dash ...]]" into the
// record; false when it is not such a list (the record is then left as it
// was).
bool ReadVideoBorderStyle(const CUnicodeString& text, __XPL_VIDEO_BORDER& border)
{
    DK_ARRAY list;
    if (DK_ARRAY::ParseText(text.GetBuffer(), &list) == nullptr || list.Count() < 3)
        return false;
    double values[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i) {
        if (!VideoBorderNumber(list.GetItem(i), values[i]))
            return false;
    }
    for (int32_t i = 0; i < 3; ++i)
        border.StyleValues[i] = values[i];
    border.DashPattern.Reset();
    const DK_ARRAY* dash = list.Count() > 3 ? list.GetItem(3) : nullptr;
    // A dash that is not one is dropped without a word: the style stands.
    if (dash != nullptr && dash->kind != DK_ARRAY::kWord && dash->Count() > 0 &&
        __XPL_DASH::FromBracketList(*dash, &border.DashPattern) == nullptr)
        border.DashPattern.Reset();
    return true;
}

// A number with three decimals, as the border style writes it.
void AppendVideoStyleNumber(CUnicodeString& out, double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    for (const char* c = text; c != result.ptr; ++c)
        out += static_cast<wchar_t>(*c);
}

}  // namespace

// ---- CXPLVideo ------------------------------------------------------------------------

CXPLVideo::~CXPLVideo()
{
    delete PosterInfo;
    PosterInfo = nullptr;
    delete Border;
    Border = nullptr;
}

CXPLEditorObject* CXPLVideo::GetEditor()
{
    return EnsureEditor<CXPLVideoEditor>(this);
}

void* CXPLVideo::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDVideo:
        return static_cast<IXEKVideo*>(this);
    case kXEKIIDVideoEditor: {
        auto* editor = static_cast<CXPLVideoEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKVideoEditor*>(editor) : nullptr;
    }
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

bool CXPLVideo::GetBoundary(const CXPLDrawParam* /*drawParam*/, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, UnitWidth, UnitHeight};
    return true;
}

int CXPLVideo::GetMediaFileExtension(wchar_t* buffer, int32_t capacity)
{
    if (buffer == nullptr)
        return kXPLMediaVideoExtensionNoBuffer;
    return CopyMediaExtension(buffer, capacity);
}

int32_t CXPLVideo::GetPosterKind()
{
    if (PosterInfo == nullptr)
        return 0;
    if (Poster != nullptr)
        return 2;
    return PosterInfo->Local ? 1 : 0;
}

IXEKImage* CXPLVideo::GetPosterImage()
{
    if (GetPosterKind() != 2)
        return nullptr;
    return static_cast<IXEKImage*>(Poster->QueryInterface(kXEKIIDImage));
}

int CXPLVideo::GetBorder(__XEK_VIDEO_BORDER* border)
{
    if (Border == nullptr)
        return 1;
    if (border == nullptr)
        return 5;
    for (int32_t i = 0; i < 3; ++i)
        border->Style[i] = Border->StyleValues[i];
    border->Dash = Border->DashPattern.Lengths.empty() ? nullptr : Border->DashPattern.Lengths.data();
    border->DashCount = Border->DashPattern.Count();
    DKColorGetARGB(Border->Color, border->ARGB);
    DKColorToValue(Border->Color, border->Color);
    return 0;
}

int CXPLVideo::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return kXPLVideoNoResource;
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    auto notice = [log, this](int code) {
        if (log != nullptr)
            log->AddNoticeNumber(code, ID);
    };
    auto warning = [log, this](int code) {
        if (log != nullptr)
            log->AddWarningNumber(code, ID);
    };
    if (Width < 0 || Height < 0) {
        notice(kXPLVideoBadSize);
        Width = Width < 0 ? 0 : Width;
        Height = Height < 0 ? 0 : Height;
    }
    if (UnitWidth <= 0 || UnitHeight <= 0) {
        notice(kXPLVideoBadUnitSize);
        UnitWidth = UnitWidth <= 0 ? 1 : UnitWidth;
        UnitHeight = UnitHeight <= 0 ? 1 : UnitHeight;
    }
    File.SetOwner(this);
    if (File.GetPath().IsEmpty()) {
        warning(kXPLVideoNoFile);
        return kXPLVideoNoFile;
    }
    File.MakePathAbsolute(resource->GetBaseLoc());
    Poster = nullptr;
    if (PosterInfo != nullptr && PosterInfo->Image != 0) {
        Poster = resource->FindUnit(PosterInfo->Image, kXPLUnitImage);
        if (Poster == nullptr) {
            warning(kXPLVideoBadPoster);
            PosterInfo->Image = 0;
        }
    }
    if (Border != nullptr) {
        if (Border->BS != nullptr) {
            if (!ReadVideoBorderStyle(*Border->BS, *Border))
                warning(kXPLVideoBadBorder);
            delete Border->BS;
            Border->BS = nullptr;
        }
        Border->ColorSpace =
            Border->BCS != 0 ? static_cast<CXPLColorSpace*>(resource->FindUnit(Border->BCS, kXPLUnitColorSpace))
                             : nullptr;
        if (Border->BC != nullptr) {
            CXPLColorSpace::ResolveColor(Border->BC, Border->Color, Border->ColorSpace);
            delete Border->BC;
            Border->BC = nullptr;
        }
    }
    return EosSiteCode(ResolveResources(collection), kXPLVideoRegister);
}

// ---- CXPLVideoEditor ------------------------------------------------------------------

void* CXPLVideoEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(GetVideo());
    case kXEKIIDVideo:
        return static_cast<IXEKVideo*>(GetVideo());
    case kXEKIIDVideoEditor:
        return static_cast<IXEKVideoEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLVideoEditor::AttachContext(CXPLDocContext& context)
{
    AttachMediaFile(context);
    CXPLVideo* video = GetVideo();
    if (video->PosterInfo != nullptr && video->PosterInfo->Image != 0 && context.UnitIDs != nullptr)
        video->PosterInfo->Image = context.UnitIDs->Lookup(video->PosterInfo->Image);
    CXPLGraphicUnitEditor::AttachContext(context);
}

int CXPLVideoEditor::SetWidth(int32_t width)
{
    GetVideo()->Width = width;
    return NotifyChanged();
}

int CXPLVideoEditor::SetHeight(int32_t height)
{
    GetVideo()->Height = height;
    return NotifyChanged();
}

int CXPLVideoEditor::SetUnitWidth(double width)
{
    GetVideo()->UnitWidth = width;
    return SizeChanged();
}

int CXPLVideoEditor::SetUnitHeight(double height)
{
    GetVideo()->UnitHeight = height;
    return SizeChanged();
}

int CXPLVideoEditor::SetRotate(int32_t degrees)
{
    GetVideo()->Rotate = degrees;
    return NotifyChanged();
}

int CXPLVideoEditor::SetPosterKind(int32_t kind)
{
    if (kind != 0 && kind != 1)
        return 0;
    CXPLVideo* video = GetVideo();
    if (video->PosterInfo == nullptr)
        video->PosterInfo = new __XPL_VIDEO_POSTER();
    video->PosterInfo->Image = 0;
    video->PosterInfo->Local = kind == 1;
    video->Poster = nullptr;
    return NotifyChanged();
}

int CXPLVideoEditor::SetPosterImage(IXEKImage* image)
{
    CXPLVideo* video = GetVideo();
    if (video->PosterInfo == nullptr)
        video->PosterInfo = new __XPL_VIDEO_POSTER();
    auto* unit = image != nullptr ? static_cast<CXPLBaseUnit*>(image->QueryInterface(kXEKSelf)) : nullptr;
    video->PosterInfo->Image = unit != nullptr ? unit->ID : 0;
    video->PosterInfo->Local = false;
    video->Poster = unit;
    NotifyChanged();
    return 0;
}

int CXPLVideoEditor::SetBorder(const __XEK_VIDEO_BORDER* record)
{
    if (record == nullptr)
        return 5;
    CXPLVideo* video = GetVideo();
    if (video->Border == nullptr)
        video->Border = new __XPL_VIDEO_BORDER();
    __XPL_VIDEO_BORDER& border = *video->Border;
    for (int32_t i = 0; i < 3; ++i)
        border.StyleValues[i] = record->Style[i];
    border.DashPattern.Reset();
    if (record->Dash != nullptr && record->DashCount > 0)
        border.DashPattern.Lengths.assign(record->Dash, record->Dash + record->DashCount);
    if (record->Color.kind != 0)
        DKColorFromValue(record->Color, border.Color);
    else
        DKColorSetARGB(record->ARGB, border.Color, 8);
    NotifyChanged();
    return 0;
}

int CXPLVideoEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 8;
    static constexpr WriteCodes kCodes{kXPLVideoWriteTypeEmpty, kXPLVideoWriteTypeGiven, kXPLVideoWriteUnitWidth,
                                       kXPLVideoWriteUnitHeight, kXPLVideoWriteFile};
    const CXPLVideo* video = GetVideo();
    int rc = WriteCommonAttributes(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLVideoWriteCommon);
    if ((rc = WriteType(writer, version, kCodes)) != 0)
        return rc;
    if (!video->Title.IsEmpty() && XPLWriteAttribute(writer, L"Title", video->Title) != 0)
        return kXPLVideoWriteTitle;
    if (video->Width > 0 && XPLWriteLongAttribute(writer, L"Width", video->Width) != 0)
        return kXPLVideoWriteWidth;
    if (video->Height > 0 && XPLWriteLongAttribute(writer, L"Height", video->Height) != 0)
        return kXPLVideoWriteHeight;
    if ((rc = WriteUnitSize(writer, version, video->UnitWidth, video->UnitHeight, kCodes)) != 0)
        return rc;
    if (video->Rotate != 0 && video->Rotate % 90 == 0 &&
        XPLWriteLongAttribute(writer, L"Rotate", video->Rotate) != 0)
        return kXPLVideoWriteRotate;
    rc = WriteCommonElements(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLVideoWriteElements);
    if ((rc = WriteFileElement(writer, kXPLVideoNoFile, kCodes)) != 0)
        return rc;
    if ((rc = WritePoster(writer)) != 0)
        return rc;
    return WriteBorder(writer);
}

int CXPLVideoEditor::WritePoster(IEosXMLSAXWriter* writer)
{
    const __XPL_VIDEO_POSTER* poster = GetVideo()->PosterInfo;
    if (poster == nullptr)
        return 0;
    if (writer->StartElement(L"Poster", nullptr) != 0)
        return kXPLVideoWritePoster;
    if (poster->Image != 0) {
        if (XPLWriteElementWith(writer, L"Image", [&] { return writer->WriteLong(poster->Image); }) != 0)
            return kXPLVideoWritePosterImage;
    } else if (XPLWriteElementWith(writer, L"Local", [&] { return writer->WriteBool(poster->Local); }) != 0) {
        return kXPLVideoWritePosterLocal;
    }
    if (writer->EndElement(L"Poster", nullptr) != 0)
        return kXPLVideoWritePosterEnd;
    return 0;
}

int CXPLVideoEditor::WriteBorder(IEosXMLSAXWriter* writer)
{
    const __XPL_VIDEO_BORDER* border = GetVideo()->Border;
    if (border == nullptr)
        return 0;
    if (writer->StartElement(L"Border", nullptr) != 0)
        return kXPLVideoWriteBorder;
    const bool styled = border->StyleValues[0] > 0 || border->StyleValues[1] > 0 || border->StyleValues[2] > 0 ||
                        border->DashPattern.Count() > 0;
    if (styled) {
        CUnicodeString style(L"[");
        for (double value : border->StyleValues) {
            AppendVideoStyleNumber(style, value > 0 ? value : 0);
            style += L' ';
        }
        if (border->DashPattern.Count() > 0) {
            CUnicodeString dash;
            NumberArrayToText(border->DashPattern.Lengths.data(), border->DashPattern.Count(), dash, 0);
            style += dash;
        }
        style += L']';
        if (XPLWriteTextElement(writer, L"BS", style, kXPLVideoWriteBorderStyle) != 0)
            return kXPLVideoWriteBorderStyle;
    }
    if (border->BCS != 0 &&
        XPLWriteElementWith(writer, L"BCS", [&] { return writer->WriteLong(border->BCS); }) != 0)
        return kXPLVideoWriteBorderSpace;
    if (writer->StartElement(L"BC", nullptr) != 0)
        return kXPLVideoWriteBorderColor;
    CUnicodeString color;
    CXPLColorSpace::ConvertColor(border->Color, color, border->ColorSpace);
    if (XPLWriteAttribute(writer, L"Value", color) != 0)
        return kXPLVideoWriteBorderValue;
    if (writer->EndElement(L"BC", nullptr) != 0)
        return kXPLVideoWriteBorderColorEnd;
    if (writer->EndElement(L"Border", nullptr) != 0)
        return kXPLVideoWriteBorderEnd;
    return 0;
}
