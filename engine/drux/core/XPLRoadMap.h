// The names of new parts of a package: every name handed out is checked
// against the package's entries and against the names handed out before,
// without regard to case, and recorded, so that two new parts never share a
// name before the package is saved.
//
// The searching makers try their first name, then the alternates numbered
// 2 to 9999; when every one is taken they answer 1 and leave the caller's
// string as it was (the cover maker leaves its last candidate there). Texts
// that come from a book (a document ID, an extension part's name, a form's
// base path) are reduced to one path segment first: "/", "\" and ".." are
// dropped, and a text left empty becomes "_".
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace druxns {
class IEosContainer;
}

class CXPLRoadMap {
public:
    explicit CXPLRoadMap(druxns::IEosContainer* container);
    CXPLRoadMap(const CXPLRoadMap&) = delete;
    CXPLRoadMap& operator=(const CXPLRoadMap&) = delete;
    virtual ~CXPLRoadMap();

    druxns::IEosContainer* GetContainer() const { return Container; }
    // The folder of the document part, ending in "/".
    void SetRoot(const CUnicodeString& root);
    const CUnicodeString& GetRoot() const { return Root; }

    // Whether the name is an entry of the package or was handed out before.
    bool IsNameTaken(const CUnicodeString& name) const;
    // Records a name as handed out: a copy of it joins the handed-out
    // names unless a name equal to it without regard to case is there
    // already. Answers the registered name (the new copy, or the one found)
    // and whether it was inserted.
    std::pair<const CUnicodeString*, bool> RegisterName(const CUnicodeString& name);
    void RecordName(const CUnicodeString& name) { RegisterName(name); }
    // The names handed out since the last Reset, in the order they were
    // registered.
    std::vector<const CUnicodeString*> GetHandedOutNames() const;
    // Forgets every name handed out (at the end of each save).
    void Reset();

    // ---- Searching makers (0, or 1 when no name is free) -------------------------
    // "/Doc_" + (index + 1) + "/Document.xml"; alternates "/Doc_<k>(<i>)/...".
    int MakeDocumentName(uint32_t index, CUnicodeString& path);
    // Root + "Page_" + number + "/Content.xml"; alternates "Page_<N>(<i>)/".
    int MakePageName(int64_t number, CUnicodeString& path);
    // Root + "TemplatePage_" + number + "/Content.xml", alternates as pages.
    int MakeTemplatePageName(int64_t number, CUnicodeString& path);
    // folder + "Res_1.xml", else folder + "Res_" + i + ".xml".
    int MakeResourcePartName(const CUnicodeString& folder, CUnicodeString& path);
    // The data folder of a resource part beside it: "Res", else
    // "Res_(" + i + ")". The caller gets the folder's own name; the full
    // folder path with its trailing "/" is what is recorded.
    int MakeResourceFolder(const CUnicodeString& partPath, CUnicodeString& name);
    // Root + "LaunchAction/File", then "." + extension when it is not
    // empty; alternates "File(<i>)". Without a root the package's root.
    int MakeLaunchFileName(const wchar_t* extension, CUnicodeString& path);
    // Root + "Extension/" + the name (one segment) + ".dat"; alternates
    // "<name>(<i>).dat".
    int MakeExtensionPartName(const CUnicodeString& name, CUnicodeString& path);
    // "/DocInfo" + the document ID (one segment) + "Cover", then "." + the
    // extension when it is not empty; alternates "Cover(<i>)". After a
    // failure the caller's string holds the last candidate.
    int MakeCoverName(const CUnicodeString& docID, const wchar_t* extension, CUnicodeString& path);

    // ---- Makers that record without searching (0) --------------------------------
    // folder + "Image_" + the unit ID text, then "_" + number when it is not
    // empty, then "." + extension when it is not empty.
    int MakeImageFileName(const CUnicodeString& folder, const wchar_t* extension, const CUnicodeString& idText,
                          const wchar_t* number, CUnicodeString& path);
    // folder + "Media_" + the unit ID text [+ "." + extension].
    int MakeMediaFileName(const CUnicodeString& folder, const wchar_t* extension, const CUnicodeString& idText,
                          CUnicodeString& path);
    // folder + "Font_" + the unit ID text [+ "." + extension].
    int MakeFontFileName(const CUnicodeString& folder, const wchar_t* extension, const CUnicodeString& idText,
                         CUnicodeString& path);
    // folder + "EmbeddedFontCluster_" + the unit ID text + ".efc".
    int MakeFontClusterFileName(const CUnicodeString& folder, const CUnicodeString& idText, CUnicodeString& path);
    // Root + "Sec.xml".
    int MakeSecurityPartName(CUnicodeString& path);
    // Root + "Forms.xml".
    int MakeFormsPartName(CUnicodeString& path);
    // Root + the form's base path (one segment) + "_DefaultData.xml" when
    // `defaultData` is set, else + "_Data.xml".
    int MakeFormDataPartName(const CUnicodeString& basePath, bool defaultData, CUnicodeString& path);
    // Root + "StructureRoot.xml".
    int MakeStructureRootPartName(CUnicodeString& path);
    // folder + "StyleTable.xml".
    int MakeStyleTablePartName(const CUnicodeString& folder, CUnicodeString& path);

    // ---- Makers that record nothing (0) ------------------------------------------
    // Root + "Signature/Signature_" + number + ".xml".
    int MakeSignaturePartName(int64_t number, CUnicodeString& path) const;
    // folder + "CGU_" + the unit ID text + "/".
    int MakeCompositeUnitFolder(const CUnicodeString& folder, const CUnicodeString& idText, CUnicodeString& path);

    // The text reduced to one path segment: "/", "\" and ".." dropped, "_"
    // when nothing is left.
    static CUnicodeString OneSegment(const CUnicodeString& text);

private:
    // The search every searching maker runs: candidate(1), then
    // candidate(2) ... candidate(9999); the first free one is recorded and
    // copied to `path`. With `keepLast` the last candidate built is left in
    // `path` after a failure.
    int SearchFreeName(const std::function<CUnicodeString(int)>& candidate, CUnicodeString& path,
                       bool keepLast = false);
    // folder + prefix + the ID text [+ "_" + number] [+ "." + extension],
    // recorded as handed out.
    int MakeUnitFileName(const CUnicodeString& folder, const wchar_t* prefix, const CUnicodeString& idText,
                         const wchar_t* number, const wchar_t* extension, CUnicodeString& path);
    // Root + tail, recorded.
    int MakeRootedName(const wchar_t* tail, CUnicodeString& path);

    static std::wstring Key(const CUnicodeString& name);

    druxns::IEosContainer* Container;  // not owned
    CUnicodeString Root;
    // The handed-out names in registration order, and the same names by
    // their lower-cased key.
    std::vector<std::unique_ptr<CUnicodeString>> HandedOut;
    std::map<std::wstring, const CUnicodeString*> UsedNames;
};
