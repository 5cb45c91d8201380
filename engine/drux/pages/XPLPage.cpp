#include "drux/pages/XPLPage.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLContent.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/EosFile.h"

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
    // The page's resources are bound from level 2 on; they come with the
    // resource model, so the higher levels hold what level 1 read.
    LoadLevel = level;
    return 0;
}
