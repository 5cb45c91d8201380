#include "drux/core/XPLRoadMap.h"

#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"

#include <string>

namespace {

// The last alternate number a searching maker tries.
constexpr int kRoadMapLastAlternate = 9999;

// "(" + i + ")" for an alternate, nothing for the first candidate.
std::wstring RoadMapAlternate(int alternate)
{
    return alternate > 1 ? L"(" + IntegerWideText(alternate) + L")" : std::wstring();
}

std::wstring RoadMapText(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer() != nullptr ? text.GetBuffer() : L"", text.GetLength());
}

// "." + extension, or nothing for an empty one.
std::wstring RoadMapExtension(const wchar_t* extension)
{
    return extension != nullptr && *extension != 0 ? L"." + std::wstring(extension) : std::wstring();
}

}  // namespace

CXPLRoadMap::CXPLRoadMap(druxns::IEosContainer* container) : Container(container) {}

CXPLRoadMap::~CXPLRoadMap()
{
    Reset();
}

void CXPLRoadMap::SetRoot(const CUnicodeString& root)
{
    Root = root;
    if (!Root.IsEmpty() && Root[Root.GetLength() - 1] != L'/')
        Root += L'/';
}

std::wstring CXPLRoadMap::Key(const CUnicodeString& name)
{
    std::wstring key = RoadMapText(name);
    for (wchar_t& ch : key) {
        if (ch >= L'A' && ch <= L'Z')
            ch = static_cast<wchar_t>(ch - L'A' + L'a');
    }
    return key;
}

bool CXPLRoadMap::IsNameTaken(const CUnicodeString& name) const
{
    if (UsedNames.count(Key(name)) != 0)
        return true;
    return Container != nullptr && Container->GetEntryType(name.GetBuffer()) != 0;
}

std::pair<const CUnicodeString*, bool> CXPLRoadMap::RegisterName(const CUnicodeString& name)
{
    std::wstring key = Key(name);
    auto found = UsedNames.find(key);
    if (found != UsedNames.end())
        return {found->second, false};
    HandedOut.push_back(std::make_unique<CUnicodeString>(name));
    const CUnicodeString* entry = HandedOut.back().get();
    UsedNames.emplace(std::move(key), entry);
    return {entry, true};
}

std::vector<const CUnicodeString*> CXPLRoadMap::GetHandedOutNames() const
{
    std::vector<const CUnicodeString*> names;
    names.reserve(HandedOut.size());
    for (const std::unique_ptr<CUnicodeString>& name : HandedOut)
        names.push_back(name.get());
    return names;
}

void CXPLRoadMap::Reset()
{
    UsedNames.clear();
    HandedOut.clear();
}

CUnicodeString CXPLRoadMap::OneSegment(const CUnicodeString& text)
{
    std::wstring segment;
    for (wchar_t ch : RoadMapText(text)) {
        if (ch != L'/' && ch != L'\\')
            segment += ch;
    }
    // Dropping one ".." may join two dots into another: repeat until none.
    for (size_t at = segment.find(L".."); at != std::wstring::npos; at = segment.find(L".."))
        segment.erase(at, 2);
    if (segment.empty())
        segment = L"_";
    return CUnicodeString(segment.c_str());
}

int CXPLRoadMap::SearchFreeName(const std::function<CUnicodeString(int)>& candidate, CUnicodeString& path,
                                bool keepLast)
{
    // 1 builds the first candidate, 2 to 9999 the numbered alternates.
    CUnicodeString name;
    for (int alternate = 1; alternate <= kRoadMapLastAlternate; ++alternate) {
        name = candidate(alternate);
        if (!IsNameTaken(name)) {
            RecordName(name);
            path = name;
            return 0;
        }
    }
    if (keepLast)
        path = name;
    return 1;
}

int CXPLRoadMap::MakeDocumentName(uint32_t index, CUnicodeString& path)
{
    const std::wstring number = IntegerWideText(static_cast<int64_t>(index) + 1);
    return SearchFreeName(
        [&](int i) { return CUnicodeString((L"/Doc_" + number + RoadMapAlternate(i) + L"/Document.xml").c_str()); },
        path);
}

int CXPLRoadMap::MakePageName(int64_t number, CUnicodeString& path)
{
    const std::wstring stem = RoadMapText(Root) + L"Page_" + IntegerWideText(number);
    return SearchFreeName(
        [&](int i) { return CUnicodeString((stem + RoadMapAlternate(i) + L"/Content.xml").c_str()); }, path);
}

int CXPLRoadMap::MakeTemplatePageName(int64_t number, CUnicodeString& path)
{
    const std::wstring stem = RoadMapText(Root) + L"TemplatePage_" + IntegerWideText(number);
    return SearchFreeName(
        [&](int i) { return CUnicodeString((stem + RoadMapAlternate(i) + L"/Content.xml").c_str()); }, path);
}

int CXPLRoadMap::MakeResourcePartName(const CUnicodeString& folder, CUnicodeString& path)
{
    const std::wstring stem = RoadMapText(folder) + L"Res_";
    return SearchFreeName([&](int i) { return CUnicodeString((stem + IntegerWideText(i) + L".xml").c_str()); },
                          path);
}

int CXPLRoadMap::MakeResourceFolder(const CUnicodeString& partPath, CUnicodeString& name)
{
    const std::wstring part = RoadMapText(partPath);
    const size_t slash = part.find_last_of(L'/');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : part.substr(0, slash + 1);
    CUnicodeString full;
    if (int rc = SearchFreeName(
            [&](int i) {
                const std::wstring own = i == 1 ? std::wstring(L"Res") : L"Res_(" + IntegerWideText(i) + L")";
                return CUnicodeString((folder + own + L"/").c_str());
            },
            full);
        rc != 0)
        return rc;
    const std::wstring recorded = RoadMapText(full);
    name = CUnicodeString(recorded.substr(folder.size(), recorded.size() - folder.size() - 1).c_str());
    return 0;
}

int CXPLRoadMap::MakeLaunchFileName(const wchar_t* extension, CUnicodeString& path)
{
    const std::wstring stem = (Root.IsEmpty() ? std::wstring(L"/") : RoadMapText(Root)) + L"LaunchAction/File";
    const std::wstring tail = RoadMapExtension(extension);
    return SearchFreeName([&](int i) { return CUnicodeString((stem + RoadMapAlternate(i) + tail).c_str()); },
                          path);
}

int CXPLRoadMap::MakeExtensionPartName(const CUnicodeString& name, CUnicodeString& path)
{
    const std::wstring stem = RoadMapText(Root) + L"Extension/" + RoadMapText(OneSegment(name));
    return SearchFreeName([&](int i) { return CUnicodeString((stem + RoadMapAlternate(i) + L".dat").c_str()); },
                          path);
}

int CXPLRoadMap::MakeCoverName(const CUnicodeString& docID, const wchar_t* extension, CUnicodeString& path)
{
    const std::wstring stem = L"/DocInfo" + RoadMapText(OneSegment(docID)) + L"Cover";
    const std::wstring tail = RoadMapExtension(extension);
    return SearchFreeName([&](int i) { return CUnicodeString((stem + RoadMapAlternate(i) + tail).c_str()); },
                          path, true);
}

int CXPLRoadMap::MakeUnitFileName(const CUnicodeString& folder, const wchar_t* prefix, const CUnicodeString& idText,
                                  const wchar_t* number, const wchar_t* extension, CUnicodeString& path)
{
    std::wstring name = RoadMapText(folder) + prefix + RoadMapText(idText);
    if (number != nullptr && *number != 0)
        name += L"_" + std::wstring(number);
    name += RoadMapExtension(extension);
    path = CUnicodeString(name.c_str());
    RecordName(path);
    return 0;
}

int CXPLRoadMap::MakeImageFileName(const CUnicodeString& folder, const wchar_t* extension,
                                   const CUnicodeString& idText, const wchar_t* number, CUnicodeString& path)
{
    return MakeUnitFileName(folder, L"Image_", idText, number, extension, path);
}

int CXPLRoadMap::MakeMediaFileName(const CUnicodeString& folder, const wchar_t* extension,
                                   const CUnicodeString& idText, CUnicodeString& path)
{
    return MakeUnitFileName(folder, L"Media_", idText, nullptr, extension, path);
}

int CXPLRoadMap::MakeFontFileName(const CUnicodeString& folder, const wchar_t* extension,
                                  const CUnicodeString& idText, CUnicodeString& path)
{
    return MakeUnitFileName(folder, L"Font_", idText, nullptr, extension, path);
}

int CXPLRoadMap::MakeFontClusterFileName(const CUnicodeString& folder, const CUnicodeString& idText,
                                         CUnicodeString& path)
{
    return MakeUnitFileName(folder, L"EmbeddedFontCluster_", idText, nullptr, L"efc", path);
}

int CXPLRoadMap::MakeRootedName(const wchar_t* tail, CUnicodeString& path)
{
    path = CUnicodeString((RoadMapText(Root) + tail).c_str());
    RecordName(path);
    return 0;
}

int CXPLRoadMap::MakeSecurityPartName(CUnicodeString& path)
{
    return MakeRootedName(L"Sec.xml", path);
}

int CXPLRoadMap::MakeFormsPartName(CUnicodeString& path)
{
    return MakeRootedName(L"Forms.xml", path);
}

int CXPLRoadMap::MakeFormDataPartName(const CUnicodeString& basePath, bool defaultData, CUnicodeString& path)
{
    const std::wstring tail =
        RoadMapText(OneSegment(basePath)) + (defaultData ? L"_DefaultData.xml" : L"_Data.xml");
    return MakeRootedName(tail.c_str(), path);
}

int CXPLRoadMap::MakeStructureRootPartName(CUnicodeString& path)
{
    return MakeRootedName(L"StructureRoot.xml", path);
}

int CXPLRoadMap::MakeStyleTablePartName(const CUnicodeString& folder, CUnicodeString& path)
{
    path = CUnicodeString((RoadMapText(folder) + L"StyleTable.xml").c_str());
    RecordName(path);
    return 0;
}

int CXPLRoadMap::MakeSignaturePartName(int64_t number, CUnicodeString& path) const
{
    path = CUnicodeString((RoadMapText(Root) + L"Signature/Signature_" + IntegerWideText(number) + L".xml").c_str());
    return 0;
}

int CXPLRoadMap::MakeCompositeUnitFolder(const CUnicodeString& folder, const CUnicodeString& idText,
                                         CUnicodeString& path)
{
    path = CUnicodeString((RoadMapText(folder) + L"CGU_" + RoadMapText(idText) + L"/").c_str());
    return 0;
}
