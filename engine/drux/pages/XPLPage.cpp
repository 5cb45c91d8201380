#include "drux/pages/XPLPage.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLContent.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/EosFile.h"
#include "security/model/XPLSecurity.h"

CXPLPage::CXPLPage(int32_t pageNumber, const CUnicodeString& partPath)
    : PageNumber(pageNumber), PartPath(partPath)
{
}

CXPLPage::~CXPLPage()
{
    ReleasePartContent();
}

void CXPLPage::ReleasePartContent()
{
    delete Template;
    Template = nullptr;
    Area.Release();
    delete PageRes;
    PageRes = nullptr;
    delete Content;
    Content = nullptr;
    delete Actions;
    Actions = nullptr;
    delete TimeLine;
    TimeLine = nullptr;
    XPLDeleteOwnedList(TimeLineEx);
    delete Resources;
    Resources = nullptr;
}

void CXPLPage::LoadResources()
{
    CXPLResource* parent = nullptr;
    if (auto* document = dynamic_cast<CXPLDocument*>(Owner))
        parent = document->PublicResources;
    CUnicodeString folder;
    GetFileDirectory(PartPath, folder);
    delete Resources;
    Resources = new CXPLResourceCollection(this, folder, parent);
    Resources->Page = this;
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security != nullptr && security->IsProtected()) {
        const int64_t segment = security->GetSegmentIDOfPage(PageNumber);
        Resources->ReadSegmentID = segment;
        Resources->SegmentID = segment;
    }
    if (PageRes != nullptr)
        Resources->LoadParts(PageRes);
}

int CXPLPage::Load(int32_t level)
{
    if (LoadLevel >= level)
        return 0;
    if (LoadLevel == 0) {
        if (Context == nullptr)
            return kXPLPageLoadNoContext;
        Context->ParseLog.SetPartName(PartPath.GetBuffer());
        CXPLXMLElementParser* schema =
            Context->SchemaSet != nullptr ? Context->SchemaSet->GetPageSchema() : nullptr;
        if (schema == nullptr)
            return kXPLPageLoadNoSchema;
        int rc;
        {
            CXPLParserSAXHandler handler(schema, static_cast<CXPLPage*>(this), &Context->ParseLog);
            rc = Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
        }
        if (rc != 0) {
            ReleasePartContent();
            return rc == 1 ? kXPLPageLoadParse : rc;
        }
        if (Content == nullptr) {
            Content = new CXPLContent();
            Content->SetOwner(this);
        }
        if (PageRes != nullptr) {
            CUnicodeString folder;
            GetFileDirectory(PartPath, folder);
            for (CUnicodeString& location : *PageRes)
                MakeAbsolutePath(location, folder);
        }
    }
    if (level >= 2 && Resources == nullptr)
        LoadResources();
    LoadLevel = level;
    return 0;
}
