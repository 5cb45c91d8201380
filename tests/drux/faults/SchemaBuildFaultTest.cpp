// The document, page and resource part trees built with each of their
// allocations failing in turn: the getter answers null, the set keeps
// nothing of the failed build (its root slot and the shared Action, Layer
// and Table slots that the build filled are empty, a shared element of an
// earlier build keeps its references), every block is given back, and the
// next request builds the whole tree.
#include <gtest/gtest.h>

#include "FailingHeap.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"

#include <memory>
#include <string>

namespace {

using Getter = CXPLXMLElementParser* (CXPLSchemaSet::*)();

std::wstring Dump(const CXPLXMLElementParser* root)
{
    std::wstring out;
    XPLDumpSchemaTree(root, out);
    return out;
}

struct FaultCase {
    const char* Name;
    Getter Build;
    XPLSchemaSlot Slot;
    // A tree built first, whose shared elements the failing build must keep.
    Getter Before;
    // Every Stride-th allocation fails: 1 for all of them; the resource
    // part's tree, many times larger, is sampled across its whole build
    // (the shared Table and Layer elements included).
    int64_t Stride = 1;
};

// Makes allocation 0, Stride, 2 Stride, ... of the build fail until the
// build no longer allocates that many times; answers the number of
// failures tried times the stride (above 0 whenever one was injected).
int FailEveryAllocation(int32_t version, const FaultCase& fault)
{
    std::wstring whole;
    {
        CXPLSchemaSet set(version, 16);
        whole = Dump((set.*fault.Build)());
    }
    for (int64_t n = 0;; n += fault.Stride) {
        const int64_t live = FailingHeapLiveBlocks();
        {
            auto set = std::make_unique<CXPLSchemaSet>(version, 16);
            CXPLXMLElementParser* action = nullptr;
            int32_t actionRefs = 0;
            if (fault.Before != nullptr) {
                EXPECT_NE(nullptr, (set.get()->*fault.Before)());
                action = set->SharedAction;
                actionRefs = action != nullptr ? action->GetRefCount() : 0;
            }
            FailingHeapArm(n);
            CXPLXMLElementParser* root = (set.get()->*fault.Build)();
            if (!FailingHeapDisarm()) {
                EXPECT_NE(nullptr, root);
                EXPECT_EQ(whole, Dump(root));
                return static_cast<int>(n);
            }
            EXPECT_EQ(nullptr, root) << "allocation " << n;
            if (root != nullptr)
                return -1;
            EXPECT_EQ(nullptr, set->Slot(fault.Slot));
            EXPECT_EQ(nullptr, set->SharedLayer);
            EXPECT_EQ(nullptr, set->SharedTable);
            EXPECT_EQ(action, set->SharedAction);
            if (fault.Before == nullptr) {
                EXPECT_EQ(nullptr, set->SharedFragment);
                EXPECT_EQ(nullptr, set->SharedFlowTable);
            }
            if (action != nullptr) {
                EXPECT_EQ(actionRefs, action->GetRefCount());
            }
            // The next request builds the whole tree.
            EXPECT_EQ(whole, Dump((set.get()->*fault.Build)()));
        }
        EXPECT_EQ(live, FailingHeapLiveBlocks()) << "allocation " << n;
        if (live != FailingHeapLiveBlocks())
            return -1;
    }
}

TEST(SchemaBuildFaults, EveryAllocationOfEachBuilderFailsCleanly)
{
#if defined(LECTRA_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's runtime keeps its own operator new, which this program cannot replace";
#endif
    const FaultCase cases[] = {
        {"document", &CXPLSchemaSet::GetDocumentSchema, XPLSchemaSlot::Document, nullptr},
        {"page", &CXPLSchemaSet::GetPageSchema, XPLSchemaSlot::Page, nullptr},
        {"page after the document", &CXPLSchemaSet::GetPageSchema, XPLSchemaSlot::Page,
         &CXPLSchemaSet::GetDocumentSchema},
        // The resource part builds the shared Table and Layer elements.
        {"resource part", &CXPLSchemaSet::GetResourceSchema, XPLSchemaSlot::Resource, nullptr, 37},
        {"resource part after the document", &CXPLSchemaSet::GetResourceSchema, XPLSchemaSlot::Resource,
         &CXPLSchemaSet::GetDocumentSchema, 41},
    };
    // The registry and the shared null nodes live as long as the program.
    GetSchemaSet(kXPLVersion1_0, 16);
    for (int32_t version : {kXPLVersion1_0, kXPLVersionLast}) {
        for (const FaultCase& fault : cases) {
            SCOPED_TRACE(std::string(fault.Name) + ", version word " + std::to_string(version));
            // Every tree allocates: at least one failure was injected.
            EXPECT_GT(FailEveryAllocation(version, fault), 0);
        }
    }
}

TEST(SchemaBuildFaults, TheStructureTreesFailCleanlyAndKeepTheSharedParagraphContent)
{
#if defined(LECTRA_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's runtime keeps its own operator new, which this program cannot replace";
#endif
    // The structure tree builds the shared Fragment and flow Table elements,
    // which the story tree built after it only adds.
    const FaultCase cases[] = {
        {"structure root", &CXPLSchemaSet::GetStructureSchema, XPLSchemaSlot::Structure, nullptr, 7},
        {"story after the structure root", &CXPLSchemaSet::GetStorySchema, XPLSchemaSlot::Story,
         &CXPLSchemaSet::GetStructureSchema},
        {"style table", &CXPLSchemaSet::GetStyleTableSchema, XPLSchemaSlot::StyleTable, nullptr},
    };
    GetSchemaSet(kXPLVersion1_0, 16);
    for (int32_t version : {kXPLVersion1_4, kXPLVersionLast}) {
        for (const FaultCase& fault : cases) {
            SCOPED_TRACE(std::string(fault.Name) + ", version word " + std::to_string(version));
            EXPECT_GT(FailEveryAllocation(version, fault), 0);
        }
    }
}

}  // namespace
