#include "drux/pages/XPLVideo.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "foundation/EosStream.h"

#include <charconv>
#include <string>

namespace {

// A word of a bracket list read whole as a number.
bool WordNumber(const DK_ARRAY* item, double& out)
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
// record; false when it is not such a list.
bool ReadBorderStyle(const CUnicodeString& text, __XPL_VIDEO_BORDER& border)
{
    DK_ARRAY list;
    if (DK_ARRAY::ParseText(text.GetBuffer(), &list) == nullptr || list.Count() < 3)
        return false;
    double values[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i) {
        if (!WordNumber(list.GetItem(i), values[i]))
            return false;
    }
    for (int32_t i = 0; i < 3; ++i)
        border.StyleValues[i] = values[i];
    border.DashPattern.Reset();
    const DK_ARRAY* dash = list.Count() > 3 ? list.GetItem(3) : nullptr;
    if (dash != nullptr && dash->kind != DK_ARRAY::kWord) {
        for (int32_t i = 0; i < dash->Count(); ++i) {
            double length = 0;
            if (WordNumber(dash->GetItem(i), length))
                border.DashPattern.Lengths.push_back(length);
        }
    }
    return true;
}

}  // namespace

CXPLVideo::~CXPLVideo()
{
    delete PosterInfo;
    PosterInfo = nullptr;
    delete Border;
    Border = nullptr;
}

bool CXPLVideo::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width * UnitWidth, Height * UnitHeight};
    return true;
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
            if (!ReadBorderStyle(*Border->BS, *Border))
                warning(kXPLVideoBadBorder);
            delete Border->BS;
            Border->BS = nullptr;
        }
        Border->ColorSpace = static_cast<CXPLColorSpace*>(resource->FindUnit(Border->BCS, kXPLUnitColorSpace));
        if (Border->BC != nullptr) {
            CXPLColorSpace::ResolveColor(Border->BC, Border->Color, Border->ColorSpace);
            delete Border->BC;
            Border->BC = nullptr;
        }
    }
    return EosSiteCode(ResolveResources(collection), kXPLVideoRegister);
}
