// A script unit: code in a script language, with the IDs of the scripts it
// includes, and its editor, which changes it and writes it back into its
// resource part. Running scripts is not part of the reader.
//
// An include that names no script is kept as it is: it is reported once
// while the part is read (warning 1134) and written back unchanged.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XEKScript.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLBaseUnitCollection;
class CXPLScriptEditor;
class IEosXMLSAXWriter;

// The warning for an included ID that names no script.
constexpr int64_t kXPLDiagScriptBadInclude = 1134;

// Result codes of the script editor's call sites.
enum : int {
    kXPLScriptMoveNoIncludes = 21290078,
    kXPLScriptWriteTarget = 21290105,
    kXPLScriptWriteVersion = 21290106,
    kXPLScriptWriteID = 21290109,
    kXPLScriptWriteLanguage = 21290115,
    kXPLScriptWriteUnknownLanguage = 21290118,
    kXPLScriptWriteIncludeStart = 21290127,
    kXPLScriptWriteIncludeRef = 21290128,
    kXPLScriptWriteIncludeEnd = 21290129,
    kXPLScriptWriteCode = 21290134,
};

// One "Include" of a script: the ID of the script it includes.
struct __XEK_SCRIPTINCLUDE {
    int64_t RefID = 0;
};

class CXPLScript : public CXPLBaseUnit, public IXEKScript {
public:
    CXPLScript() = default;
    ~CXPLScript() override { delete Includes; }

    int32_t GetUnitKind() const override { return kXPLUnitScript; }
    // The editor, made when the owner chain grants editing.
    CXPLEditorObject* GetEditor() override;
    // 76 IXEKScript, 162 the editor's IXEKScriptEditor (made as GetEditor
    // makes it; null when editing is refused); others as every unit.
    void* QueryInterface(int32_t identifier) override;

    // The end of a "Script" element: 1 without a collection in a resource
    // part; every included ID that names no script up the chain is logged
    // as warning 1134; then the unit is registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    // ---- IXEKScript ------------------------------------------------------------------
    int32_t GetLanguageType() override { return LanguageType; }
    const wchar_t* GetCode() override { return Code.GetStringOrNull(); }
    uint32_t GetIncludeCount() override;
    int GetInclude(uint32_t index, int64_t* id) override;

    XEK_SCRIPTLANGUAGE_TYPE LanguageType = XEK_SCRIPTLANGUAGE_TYPE(0);
    std::vector<__XEK_SCRIPTINCLUDE>* Includes = nullptr;  // owned; made on the first insertion
    CUnicodeString Code;
};

class CXPLScriptEditor : public CXPLBaseUnitEditor, public IXEKScriptEditor {
public:
    explicit CXPLScriptEditor(CXPLScript* script) : CXPLBaseUnitEditor(script) {}

    CXPLScript* GetScript() const { return static_cast<CXPLScript*>(Object); }

    // 76 the script's face, 112 this editor's IXEKBaseUnitEditor, 162 this
    // face; others as a unit editor.
    void* QueryInterface(int32_t identifier) override;
    // Into another document: every include but 0 takes the ID its script
    // took there (the target's table of remapped IDs), then the script takes
    // the target's context. The script's own ID is given by the move itself.
    void AttachContext(CXPLDocContext& context) override;

    // Inside the "Script" element the collection opened: "ID",
    // "LanguageType", one "Include" per include with its "RefID", then
    // "Code", written also when the code is empty. Only the full subset
    // (16) from version 1.2 on holds scripts: 21290105 for another subset,
    // 21290106 for an earlier version, 5 for a null writer; a language
    // other than JavaScript gives 21290118.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override
    {
        return Write(writer, subset, version);
    }

    // ---- IXEKScriptEditor ------------------------------------------------------------
    int SetLanguageType(int32_t type) override;
    int SetCode(const wchar_t* code) override;
    int SetInclude(uint32_t index, const int64_t* id) override;
    int AppendInclude(const int64_t* id) override;
    int InsertInclude(uint32_t index, const int64_t* id) override;
    int MoveInclude(uint32_t from, uint32_t to) override;
    int RemoveInclude(uint32_t index) override;
};
