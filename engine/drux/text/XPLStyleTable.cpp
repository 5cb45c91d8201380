#include "drux/text/XPLStyleTable.h"

#include "drux/core/XPLDocContext.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/flow/XPLFragment.h"

namespace {

constexpr int kXPLStyleTableNoSchema = 21030617;

}  // namespace

CXPLStyleTable::~CXPLStyleTable()
{
    for (CXPLPieceStyle*& style : PieceStyles) {
        delete style;
        style = nullptr;
    }
}

int32_t CXPLStyleTable::GetObjectKind() const { return kXPLObjectStyleTable; }

CXPLPieceStyle* CXPLStyleTable::FindStyle(int64_t id) const
{
    for (CXPLPieceStyle* style : PieceStyles) {
        if (style != nullptr && style->ID == id)
            return style;
    }
    return nullptr;
}

int CXPLStyleTable::ReadPart()
{
    if (Context == nullptr || PartPath.IsEmpty())
        return 5;
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetStyleTableSchema() : nullptr;
    if (schema == nullptr)
        return kXPLStyleTableNoSchema;
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    return Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
}
