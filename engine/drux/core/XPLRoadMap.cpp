#include "drux/core/XPLRoadMap.h"

#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"

#include <string>

namespace {

// The highest variant number tried before a name counts as not free.
constexpr int kMaxNameVariant = 10000;

}  // namespace

CXPLRoadMap::CXPLRoadMap(druxns::IEosContainer* container) : Container(container) {}

void CXPLRoadMap::SetRoot(const CUnicodeString& root)
{
    Root = root;
    if (!Root.IsEmpty() && Root[Root.GetLength() - 1] != L'/')
        Root += L'/';
}

std::wstring CXPLRoadMap::Key(const CUnicodeString& name)
{
    std::wstring key(name.GetBuffer(), name.GetLength());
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

int CXPLRoadMap::MakeCoverPartName(const CUnicodeString& docID, const wchar_t* typeName,
                                   CUnicodeString& path)
{
    const CUnicodeString stem = CUnicodeString(L"/DocInfo") + docID + L"Cover";
    CUnicodeString extension;
    if (typeName != nullptr && *typeName != 0)
        extension = CUnicodeString(L".") + typeName;
    for (int variant = 1; variant <= kMaxNameVariant; ++variant) {
        CUnicodeString name = stem;
        if (variant > 1) {
            name += L'(';
            name += IntegerWideText(variant).c_str();
            name += L')';
        }
        name += extension;
        if (!IsNameTaken(name)) {
            RecordName(name);
            path = name;
            return 0;
        }
    }
    return 1;
}

int CXPLRoadMap::MakeLaunchFileName(const wchar_t* localPath, CUnicodeString& path)
{
    constexpr int kMaxLaunchVariant = 9999;
    std::wstring local = localPath != nullptr ? localPath : L"";
    const size_t slash = local.find_last_of(L"/\\");
    const std::wstring fileName = slash == std::wstring::npos ? local : local.substr(slash + 1);
    const size_t dot = fileName.rfind(L'.');
    std::wstring extension;
    if (dot != std::wstring::npos && dot + 1 < fileName.size())
        extension = fileName.substr(dot);
    for (int variant = 1; variant <= kMaxLaunchVariant; ++variant) {
        std::wstring name = L"/LaunchAction/File";
        if (variant > 1)
            name += L"(" + IntegerWideText(variant) + L")";
        name += extension;
        const CUnicodeString candidate(name.c_str());
        if (!IsNameTaken(candidate)) {
            RecordName(candidate);
            path = candidate;
            return 0;
        }
    }
    return 1;
}

int CXPLRoadMap::MakeFontPartName(const CUnicodeString& folder, const wchar_t* extension,
                                  const CUnicodeString& idText, CUnicodeString& path)
{
    return MakeUnitPartName(folder, L"Font_", idText, nullptr, extension, path);
}

int CXPLRoadMap::MakeImageFileName(const CUnicodeString& folder, const wchar_t* extension,
                                   const CUnicodeString& idText, const wchar_t* suffix, CUnicodeString& path)
{
    return MakeUnitPartName(folder, L"Image_", idText, suffix, extension, path);
}

int CXPLRoadMap::MakeMediaFileName(const CUnicodeString& folder, const wchar_t* extension,
                                   const CUnicodeString& idText, CUnicodeString& path)
{
    return MakeUnitPartName(folder, L"Media_", idText, nullptr, extension, path);
}

int CXPLRoadMap::MakeUnitPartName(const CUnicodeString& folder, const wchar_t* prefix, const CUnicodeString& idText,
                                  const wchar_t* suffix, const wchar_t* extension, CUnicodeString& path)
{
    CUnicodeString name = folder;
    name += prefix;
    name += idText;
    if (suffix != nullptr && *suffix != 0) {
        name += L'_';
        name += suffix;
    }
    if (extension != nullptr && *extension != 0) {
        name += L'.';
        name += extension;
    }
    RecordName(name);
    path = name;
    return 0;
}

int CXPLRoadMap::MakeSecurityPartName(CUnicodeString& path)
{
    path = CUnicodeString((std::wstring(Root.GetBuffer()) + L"Sec.xml").c_str());
    RecordName(path);
    return 0;
}

int CXPLRoadMap::MakeSignaturePartName(int64_t number, CUnicodeString& path) const
{
    path = CUnicodeString(
        (std::wstring(Root.GetBuffer()) + L"Signature/Signature_" + IntegerWideText(number) + L".xml").c_str());
    return 0;
}

int CXPLRoadMap::MakeCompositeUnitFolder(const CUnicodeString& folder, const CUnicodeString& idText,
                                         CUnicodeString& path)
{
    CUnicodeString name = folder;
    name += L"CGU_";
    name += idText;
    name += L'/';
    path = name;
    return 0;
}

int CXPLRoadMap::MakeResourcePartName(const CUnicodeString& folder, CUnicodeString& path)
{
    constexpr int kMaxResourceVariant = 9999;
    for (int variant = 1; variant <= kMaxResourceVariant; ++variant) {
        CUnicodeString name = folder;
        name += L"Res_";
        name += IntegerWideText(variant).c_str();
        name += L".xml";
        if (!IsNameTaken(name)) {
            RecordName(name);
            path = name;
            return 0;
        }
    }
    return 1;
}
