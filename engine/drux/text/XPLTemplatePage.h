// A template page of a document: a unit of the document's common data that
// names the part of a page drawn behind (background) or in front of
// (foreground) the content of the pages that list the template. The
// template's page is loaded on first use and lives as long as the template.
//
// A load that fails is remembered: the template answers its code from then
// on, the document hands it to no page, and a save refuses to write the
// template back rather than write what it could not read.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XEKTemplatePage.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class IEosXMLSAXWriter;

// Result codes of the template page's call sites.
enum : int {
    kXPLTemplateOwner = 21550053,
    kXPLTemplateLoad = 21550059,
    kXPLTemplateWriteStart = 21550071,
    kXPLTemplateWriteID = 21550072,
    kXPLTemplateWriteBaseLoc = 21550073,
    kXPLTemplateWriteName = 21550074,
    kXPLTemplateWriteZOrder = 21550075,
    kXPLTemplateWriteEnd = 21550076,
    kXPLTemplateWriteNoEditor = 21550077,
};

class CXPLTemplatePage : public CXPLBaseUnit, public IXEKTemplatePage {
public:
    CXPLTemplatePage() = default;
    // Destroys the loaded page, if any.
    ~CXPLTemplatePage() override;

    int32_t GetUnitKind() const override { return kXPLUnitTemplatePage; }
    CXPLEditorObject* GetEditor() override;
    // 169 the editor's face (made when editing is granted), 84 this face,
    // 24 IXEKBaseUnit, then the base unit's answers.
    void* QueryInterface(int32_t identifier) override;

    // Loads the template's page once: the document becomes the owner, a
    // page is made on the part BaseLoc names and loaded with its content
    // and resources. 0 when loaded (now or before); 5 without a document
    // (nothing made); 21550053 when the owner refuses, 21550059 for a
    // generic failure of the load. A failed load frees the page and is
    // answered again, without a new try, on every later call.
    int LoadPage(CXPLObject* document);
    // Whether a load was tried and failed.
    bool LoadFailed() const { return LoadResult != 0; }
    // Frees the loaded page (the document, before its resources go).
    void ReleasePage();

    // ---- IXEKTemplatePage -------------------------------------------------------------
    const wchar_t* GetName() override { return Name.GetStringOrNull(); }
    int32_t GetZOrder() override { return ZOrderType; }
    CXPLPage* GetPage() override { return Page; }

    CUnicodeString BaseLoc;  // the template's page part; absolute once the document is loaded
    CUnicodeString Name;
    XEK_TEMPLATEPAGEZORDER_TYPE ZOrderType = XEK_TEMPLATEPAGEZORDER_TYPE(1);  // background
    CXPLPage* Page = nullptr;  // owned; the template's page (page number 0) once loaded
    int LoadResult = 0;        // the code of a failed load; 0 otherwise
};

class CXPLTemplatePageEditor : public CXPLBaseUnitEditor, public IXEKTemplatePageEditor {
public:
    explicit CXPLTemplatePageEditor(CXPLTemplatePage* page) : CXPLBaseUnitEditor(page) {}

    CXPLTemplatePage* GetTemplate() const { return static_cast<CXPLTemplatePage*>(Object); }

    // 169 this face, 84 the template's; others go to the template.
    void* QueryInterface(int32_t identifier) override;

    // The attributes of "TemplatePage": "ID", "BaseLoc" relative to the
    // writer's base folder, "Name" when not empty, "ZOrderType" always. 5
    // for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The whole element around them.
    static int WriteElement(CXPLTemplatePage* page, IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

    // ---- IXEKTemplatePageEditor ---------------------------------------------------------
    int SetName(const wchar_t* name) override;
    int SetZOrder(int32_t zOrder) override;
    // Gives the template a page made elsewhere (the document's editor, for
    // a new template); the template owns it from then on.
    int SetPage(CXPLPage* page);
};
