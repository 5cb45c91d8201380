/*
 * Holds a document's stories and style table, fills them by parsing the structure part, and keeps
 * track of paragraphs and page components for layout. ReadPart drives the parse and publishes its
 * handler in Reading, through which FinishParse can end it from within. The paragraph methods work
 * through the attached Parser and have nothing to search or reset until SetStructureParser has
 * supplied one. The page index is separate: a multimap of borrowed component pointers keyed by
 * page ID.
 */
#include "drux/text/XPLStructureRoot.h"

#include "drux/core/XPLDocContext.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/XPLStyleTable.h"
#include "foundation/EosFile.h"

namespace {

constexpr int kXPLStructureNoSchema = 21030616;

}  // namespace

CXPLStyleTable* XPLContextStyleTable(const CXPLDocContext* context)
{
    if (context == nullptr || context->StructureRoot == nullptr)
        return nullptr;
    return context->StructureRoot->StyleTable;
}

CXPLStructureRoot::~CXPLStructureRoot()
{
    for (CXPLStory*& story : Stories) {
        delete story;
        story = nullptr;
    }
    delete StyleTable;
}

int CXPLStructureRoot::DrawPageObject(CXPLPage*, int64_t, int64_t, const __DK_BOX&, ICPKOutputSystem*, int32_t,
                                      double, double, double, double)
{
    return 1;
}

XEK_OBJECTIMAGE* CXPLStructureRoot::RenderObjectImage(CXPLPage*, int64_t, int64_t, double, double)
{
    return nullptr;
}

void CXPLStructureRoot::FreeObjectImage(XEK_OBJECTIMAGE* image)
{
    delete image;
}

const CXPLPieceStyle* CXPLStructureRoot::FindStyle(int64_t id) const
{
    return StyleTable != nullptr ? StyleTable->FindStyle(id) : nullptr;
}

int CXPLStructureRoot::ReadPart()
{
    if (Context == nullptr || PartPath.IsEmpty())
        return 5;
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetStructureSchema() : nullptr;
    if (schema == nullptr)
        return kXPLStructureNoSchema;
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    // The handler lives on this stack frame, so Reading may point to it only while ParsePart runs;
    // left set, it would dangle at the next FinishParse.
    Reading = &handler;
    const int rc = Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
    Reading = nullptr;
    return rc;
}

int CXPLStructureRoot::FinishParse()
{
    return Reading != nullptr ? Reading->Finish() : 0;
}

CUnicodeString CXPLStructureRoot::GetBaseLocation() const
{
    if (!BaseLocation.IsEmpty())
        return BaseLocation;
    CUnicodeString folder(L"/");
    if (!PartPath.IsEmpty())
        GetFileDirectory(PartPath, folder);
    return folder;
}

void CXPLStructureRoot::SetBuildFlag(bool flag)
{
    if (flag == BuildFlag)
        return;
    BuildFlag = flag;
    // Pieces are only dropped here; FindParagraphIndex, given a page holder, builds a paragraph's
    // pieces with the flag stored above.
    ResetLayout();
}

void CXPLStructureRoot::ResetLayout()
{
    if (Parser == nullptr)
        return;
    const uint32_t count = Parser->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (IXPLParagraph* paragraph = Parser->GetParagraph(i))
            paragraph->FreeDispPieces();
    }
}

int CXPLStructureRoot::FindParagraphIndex(CXPLParagraph* paragraph, CXPLPageHolder* build, uint32_t& index)
{
    if (Mode == 1 || Parser == nullptr)
        return 1;
    if (paragraph == nullptr)
        return 5;
    // Each paragraph is prepared before it is fetched. The first non-zero result ends the search,
    // and index is then left untouched.
    for (uint32_t i = 0; Parser->Prepare(i, nullptr) == 0; ++i) {
        if (Parser->GetParagraph(i) != paragraph)
            continue;
        if (build != nullptr)
            paragraph->BuildDispPieces(build, BuildFlag);
        index = i;
        return 0;
    }
    return 1;
}

int CXPLStructureRoot::Refresh()
{
    Cache.Clear();
    if (Parser != nullptr)
        Parser->Rebuild();
    return 0;
}

int CXPLStructureRoot::RebuildStructure()
{
    return 0;
}

int CXPLStructureRoot::CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components) const
{
    const auto [first, last] = m_pageComponents.equal_range(pageID);
    // Components are appended to what the vector already holds. A multimap keeps equal keys in
    // insertion order, so they come out as AddPageComponent recorded them.
    for (auto it = first; it != last; ++it)
        components.push_back(it->second);
    return 0;
}

void CXPLStructureRoot::AddPageComponent(int64_t pageID, CXPLFragmentComponent* component)
{
    if (component != nullptr)
        m_pageComponents.emplace(pageID, component);
}

void CXPLStructureRoot::RemovePageComponent(CXPLFragmentComponent* component)
{
    // A component may be recorded under several pages, so the whole map is scanned. The loop goes
    // on from the iterator erase returns, because the erased one is no longer valid.
    for (auto it = m_pageComponents.begin(); it != m_pageComponents.end();) {
        if (it->second == component)
            it = m_pageComponents.erase(it);
        else
            ++it;
    }
}
