/*
 * Caches schema trees by version and subset and hands out plain pointers to their roots. A request
 * goes through the registry to the set of its pair, and the set's getters all pass through
 * GetOrBuild, which runs a builder only when the slot is empty. Builders write their results back
 * through Slot while the set's lock is held, so they must not call the locking getters. No
 * reference is added for the caller: roots and sets stay owned here and die with Shutdown or at
 * exit.
 */
#include "drux/trees/XPLSchemaSet.h"

#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaBuilders.h"

#include <new>

namespace {

// The destructor releases just the slots listed here and in the next array, so a new slot must be
// added to one of them or its tree leaks.
constexpr XPLSchemaSlot kRootSlots[] = {
    XPLSchemaSlot::MainEntry, XPLSchemaSlot::Security,  XPLSchemaSlot::Signature,
    XPLSchemaSlot::Document,  XPLSchemaSlot::Page,      XPLSchemaSlot::Resource,
    XPLSchemaSlot::Forms,     XPLSchemaSlot::Structure, XPLSchemaSlot::StyleTable,
    XPLSchemaSlot::Story,
};

// This list also drives the rollback in GetOrBuild; an element missing from it would survive a
// failed build.
constexpr XPLSchemaSlot kSharedSlots[] = {
    XPLSchemaSlot::SharedAction,
    XPLSchemaSlot::SharedLayer,
    XPLSchemaSlot::SharedFragment,
    XPLSchemaSlot::SharedTable,
    XPLSchemaSlot::SharedFlowTable,
};

constexpr size_t kSharedCount = sizeof kSharedSlots / sizeof kSharedSlots[0];

}  // namespace

void XPLReleaseSchemaSlot(CXPLXMLElementParser*& slot)
{
    // The slot is emptied before the release, so it never points at a freed node and a second call
    // does nothing.
    CXPLXMLElementParser* node = slot;
    slot = nullptr;
    if (node != nullptr && !node->IsNull())
        node->Release();
}

// ---- CXPLSchemaSet --------------------------------------------------------

CXPLSchemaSet::CXPLSchemaSet(int32_t version, uint32_t subset) : Version(version), Subset(subset)
{
    // A constructor that throws gets no destructor call, so there is no lock to destroy on this
    // path.
    if (!EosRWLockCreate(&Lock))
        throw std::bad_alloc();
}

CXPLSchemaSet::~CXPLSchemaSet()
{
    // The trees first: they hold references of their own to the shared
    // elements, which the set's references then free last.
    for (XPLSchemaSlot slot : kRootSlots)
        XPLReleaseSchemaSlot(Slot(slot));
    for (XPLSchemaSlot slot : kSharedSlots)
        XPLReleaseSchemaSlot(Slot(slot));
    EosRWLockDestroy(&Lock);
}

CXPLXMLElementParser*& CXPLSchemaSet::Slot(XPLSchemaSlot slot)
{
    // SharedFlowTable leaves the switch and is answered by the last line, as is any value without
    // a case; a new slot without its own case would silently share that field.
    switch (slot) {
    case XPLSchemaSlot::MainEntry:
        return MainEntry;
    case XPLSchemaSlot::Security:
        return Security;
    case XPLSchemaSlot::Signature:
        return Signature;
    case XPLSchemaSlot::Document:
        return Document;
    case XPLSchemaSlot::Page:
        return Page;
    case XPLSchemaSlot::Resource:
        return Resource;
    case XPLSchemaSlot::Forms:
        return Forms;
    case XPLSchemaSlot::Structure:
        return Structure;
    case XPLSchemaSlot::StyleTable:
        return StyleTable;
    case XPLSchemaSlot::Story:
        return Story;
    case XPLSchemaSlot::SharedAction:
        return SharedAction;
    case XPLSchemaSlot::SharedLayer:
        return SharedLayer;
    case XPLSchemaSlot::SharedFragment:
        return SharedFragment;
    case XPLSchemaSlot::SharedTable:
        return SharedTable;
    case XPLSchemaSlot::SharedFlowTable:
        break;
    }
    return SharedFlowTable;
}

CXPLXMLElementParser* CXPLSchemaSet::GetOrBuild(XPLSchemaSlot slot, XPLSchemaBuilder builder)
{
    // Held for the whole build, so requests for other parts of the same set wait too, while other
    // sets are not blocked.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // A reference to the member, not a copy, so what the builder stores in the slot is visible
    // through root afterwards. With a null builder the call is a pure lookup.
    CXPLXMLElementParser*& root = Slot(slot);
    if (root != nullptr || builder == nullptr)
        return root;
    // Remembers which shared elements earlier trees already use. If SharedAction was filled before
    // this build and the build adds SharedLayer and then throws, only SharedLayer is released.
    bool sharedBefore[kSharedCount];
    for (size_t i = 0; i < kSharedCount; ++i)
        sharedBefore[i] = Slot(kSharedSlots[i]) != nullptr;
    try {
        builder(*this);
    } catch (...) {
        // A half-built shared element must never serve a later tree.
        XPLReleaseSchemaSlot(root);
        for (size_t i = 0; i < kSharedCount; ++i) {
            if (!sharedBefore[i])
                XPLReleaseSchemaSlot(Slot(kSharedSlots[i]));
        }
        return nullptr;
    }
    return root;
}

// This getter and the nine below each pair a slot with the builder that fills it; with a
// mismatched pair the tree would land in another slot and the caller would get null.
CXPLXMLElementParser* CXPLSchemaSet::GetMainEntrySchema()
{
    return GetOrBuild(XPLSchemaSlot::MainEntry, &BuildMainEntrySchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetSecuritySchema()
{
    return GetOrBuild(XPLSchemaSlot::Security, &BuildSecuritySchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetSignatureSchema()
{
    return GetOrBuild(XPLSchemaSlot::Signature, &BuildSignatureSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetDocumentSchema()
{
    return GetOrBuild(XPLSchemaSlot::Document, &BuildDocumentSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetPageSchema()
{
    return GetOrBuild(XPLSchemaSlot::Page, &BuildPageSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetResourceSchema()
{
    return GetOrBuild(XPLSchemaSlot::Resource, &BuildResourceSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetFormsSchema()
{
    return GetOrBuild(XPLSchemaSlot::Forms, &BuildFormsSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetStructureSchema()
{
    return GetOrBuild(XPLSchemaSlot::Structure, &BuildStructureSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetStyleTableSchema()
{
    return GetOrBuild(XPLSchemaSlot::StyleTable, &BuildStyleTableSchema);
}

CXPLXMLElementParser* CXPLSchemaSet::GetStorySchema()
{
    return GetOrBuild(XPLSchemaSlot::Story, &BuildStorySchema);
}

// ---- XPLSchemaRegistry ----------------------------------------------------

XPLSchemaRegistry& XPLSchemaRegistry::Instance()
{
    // Made on first use, so that it never depends on the order in which
    // static objects of other files are constructed; destroyed at exit.
    static XPLSchemaRegistry registry;
    return registry;
}

XPLSchemaRegistry::XPLSchemaRegistry()
{
    if (!EosRWLockCreate(&Lock))
        throw std::bad_alloc();
    // The null nodes must exist before any builder runs, since builders answer them for closed
    // gates.
    CreateNullParsers();
    try {
        Probe = BuildMainEntryProbeSchema();
    } catch (...) {
        // A failed probe does not stop the registry from being constructed; GetProbe tries again
        // on the next request.
        Probe = nullptr;
    }
}

XPLSchemaRegistry::~XPLSchemaRegistry()
{
    // Shutdown takes and gives back the lock itself, so the lock can be destroyed only after it
    // returns.
    Shutdown();
    EosRWLockDestroy(&Lock);
}

CXPLSchemaSet* XPLSchemaRegistry::GetSet(int32_t version, uint32_t subset)
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // Indexing inserts an empty entry for a new pair. If making the set throws, that entry stays
    // null and the next request fills it.
    std::unique_ptr<CXPLSchemaSet>& set = Sets[{version, subset}];
    if (set == nullptr)
        set = std::make_unique<CXPLSchemaSet>(version, subset);
    // The set lives on the heap, so this pointer stays valid while other pairs are added to the
    // map.
    return set.get();
}

CXPLXMLElementParser* XPLSchemaRegistry::GetProbe()
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Probe == nullptr) {
        CreateNullParsers();
        try {
            Probe = BuildMainEntryProbeSchema();
        } catch (...) {
            Probe = nullptr;
        }
    }
    return Probe;
}

void XPLSchemaRegistry::Shutdown()
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // Destroying the sets frees their trees, so every set or root pointer handed out earlier is
    // dangling from here on.
    Sets.clear();
    XPLReleaseSchemaSlot(Probe);
}

size_t XPLSchemaRegistry::GetSetCount()
{
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    return Sets.size();
}

CXPLSchemaSet* GetSchemaSet(int32_t version, uint32_t subset)
{
    return XPLSchemaRegistry::Instance().GetSet(version, subset);
}

CXPLXMLElementParser* GetMainEntryProbeSchema()
{
    return XPLSchemaRegistry::Instance().GetProbe();
}

XPLSchemaKey XPLKeyOf(const CXPLSchemaSet& set)
{
    // Both fields are const, so they are read without the set's lock, even from a builder that
    // runs under it.
    return XPLSchemaKey{set.Version, set.Subset};
}
