// The names of new parts of a package: every name handed out is checked
// against the package's entries and against the names handed out before,
// without regard to case, and recorded, so that two new parts never share a
// name before the package is saved.
#pragma once

#include "foundation/UnicodeString.h"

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

    // The name of a document's cover part: "/DocInfo" + DocID + "Cover",
    // then "." and the type name when that is not empty; while the name is
    // taken, "(2)", "(3)", ... up to "(10000)" goes before the extension.
    // The name is recorded as handed out. 0, or 1 when no name is free.
    int MakeCoverPartName(const CUnicodeString& docID, const wchar_t* typeName,
                          CUnicodeString& path);

    // The name of a font part: folder + "Font_" + the unit ID text, then "."
    // and the extension when it is not empty; recorded as handed out. 0.
    int MakeFontPartName(const CUnicodeString& folder, const wchar_t* extension,
                         const CUnicodeString& idText, CUnicodeString& path);

    // The name of an image part: folder + "Image_" + the unit ID text, then
    // "_" and the suffix when it is not empty, then "." and the extension
    // when it is not empty; recorded as handed out. 0.
    int MakeImageFileName(const CUnicodeString& folder, const wchar_t* extension, const CUnicodeString& idText,
                          const wchar_t* suffix, CUnicodeString& path);

    // The name of a media part: folder + "Media_" + the unit ID text, then
    // "." and the extension when it is not empty; recorded as handed out. 0.
    int MakeMediaFileName(const CUnicodeString& folder, const wchar_t* extension, const CUnicodeString& idText,
                          CUnicodeString& path);

    // The name of a launched file's part: "/LaunchAction/File", then "."
    // and the local file's extension when it has one; while the name is
    // taken, "(2)", "(3)", ... up to "(9999)" goes before the extension.
    // The name is recorded as handed out. 0, or 1 when no name is free.
    int MakeLaunchFileName(const wchar_t* localPath, CUnicodeString& path);

    // The security part of the document: Root + "Sec.xml", recorded as
    // handed out. 0.
    int MakeSecurityPartName(CUnicodeString& path);
    // The part of a signature: Root + "Signature/Signature_" + the number +
    // ".xml" (not recorded). 0.
    int MakeSignaturePartName(int64_t number, CUnicodeString& path) const;
    // The folder of a composite unit's own parts: folder + "CGU_" + the unit
    // ID text + "/"; nothing is recorded. 0.
    int MakeCompositeUnitFolder(const CUnicodeString& folder, const CUnicodeString& idText, CUnicodeString& path);
    // A new resource part in the folder: folder + "Res_1.xml", else the
    // first free folder + "Res_" + i + ".xml" for i from 2 to 9999; the name
    // is recorded as handed out. 0, or 1 when no name is free.
    int MakeResourcePartName(const CUnicodeString& folder, CUnicodeString& path);

private:
    // folder + prefix + the ID text [+ "_" + suffix] [+ "." + extension],
    // recorded as handed out.
    int MakeUnitPartName(const CUnicodeString& folder, const wchar_t* prefix, const CUnicodeString& idText,
                         const wchar_t* suffix, const wchar_t* extension, CUnicodeString& path);

    static std::wstring Key(const CUnicodeString& name);

    druxns::IEosContainer* Container;  // not owned
    CUnicodeString Root;
    // The handed-out names in registration order, and the same names by
    // their lower-cased key.
    std::vector<std::unique_ptr<CUnicodeString>> HandedOut;
    std::map<std::wstring, const CUnicodeString*> UsedNames;
};
