// Schema sets: the schema trees of one pair of format version and subset
// value, each built on its first request and then shared by every document
// of that pair for the life of the kit, and the process-wide registry that
// finds or creates the set of a pair.
//
// Before a document's version is known, the fixed probe tree reads the
// three attributes of the package's main entry that tell it.
//
// The registry takes its lock for writing around every lookup, so no caller
// ever sees two sets for one pair; a set takes its own lock for writing
// around every getter, so a tree is built once even when several documents
// ask for it at the same time. Built trees are only read.
#pragma once

#include "foundation/EosSync.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

class CXPLXMLElementParser;
class CXPLSchemaSet;

// The slots of a set: the root of each part's tree, then the shared
// elements that several trees of the set use (each held by the set with one
// reference).
enum class XPLSchemaSlot : int {
    MainEntry,
    Security,
    Signature,
    Document,
    Page,
    Resource,
    Forms,
    Structure,
    StyleTable,
    Story,
    SharedAction,
    SharedLayer,
    SharedFragment,
    SharedTable,
    SharedFlowTable,
};

// Builds a tree for the set's version and subset and stores its root (and
// any shared element it makes) in the set's slots. It may throw; the getter
// then clears what it stored.
using XPLSchemaBuilder = void (*)(CXPLSchemaSet& set);

class CXPLSchemaSet {
public:
    CXPLSchemaSet(int32_t version, uint32_t subset);
    // Releases the roots, then the shared elements, then the lock.
    ~CXPLSchemaSet();
    CXPLSchemaSet(const CXPLSchemaSet&) = delete;
    CXPLSchemaSet& operator=(const CXPLSchemaSet&) = delete;

    // The root element node of a part's tree, or null when building failed
    // (the next request builds again).
    CXPLXMLElementParser* GetMainEntrySchema();
    CXPLXMLElementParser* GetSecuritySchema();
    CXPLXMLElementParser* GetSignatureSchema();
    CXPLXMLElementParser* GetDocumentSchema();
    CXPLXMLElementParser* GetPageSchema();
    CXPLXMLElementParser* GetResourceSchema();
    CXPLXMLElementParser* GetFormsSchema();
    CXPLXMLElementParser* GetStructureSchema();
    CXPLXMLElementParser* GetStyleTableSchema();
    CXPLXMLElementParser* GetStorySchema();

    // The getter machinery: under the set's lock, the tree in the slot, or
    // the builder's tree when the slot is empty. When the builder throws,
    // the slot and every shared slot that the build filled are released and
    // emptied, and null is answered.
    CXPLXMLElementParser* GetOrBuild(XPLSchemaSlot slot, XPLSchemaBuilder builder);

    // The node in a slot (no lock: for builders, which run under it).
    CXPLXMLElementParser*& Slot(XPLSchemaSlot slot);

    const int32_t Version;
    const uint32_t Subset;

    CXPLXMLElementParser* MainEntry = nullptr;
    CXPLXMLElementParser* Security = nullptr;
    CXPLXMLElementParser* Signature = nullptr;
    CXPLXMLElementParser* Document = nullptr;
    CXPLXMLElementParser* Page = nullptr;
    CXPLXMLElementParser* Resource = nullptr;
    CXPLXMLElementParser* Forms = nullptr;
    CXPLXMLElementParser* Structure = nullptr;
    CXPLXMLElementParser* StyleTable = nullptr;
    CXPLXMLElementParser* Story = nullptr;
    // The shared elements of the set's trees.
    CXPLXMLElementParser* SharedAction = nullptr;
    CXPLXMLElementParser* SharedLayer = nullptr;
    CXPLXMLElementParser* SharedFragment = nullptr;
    CXPLXMLElementParser* SharedTable = nullptr;      // the resource part's grid table
    CXPLXMLElementParser* SharedFlowTable = nullptr;  // the flow table of paragraphs

private:
    EosRWLockHandle Lock = nullptr;
};

// Releases the reference that a slot holds and empties it; the shared null
// nodes are left alone.
void XPLReleaseSchemaSlot(CXPLXMLElementParser*& slot);

// The process-wide registry of schema sets.
class XPLSchemaRegistry {
public:
    // The registry, constructed on first use: empty map, its lock, the
    // shared null nodes and the probe tree.
    static XPLSchemaRegistry& Instance();

    XPLSchemaRegistry();
    // Destroys the remaining sets and the probe tree, then the lock.
    ~XPLSchemaRegistry();
    XPLSchemaRegistry(const XPLSchemaRegistry&) = delete;
    XPLSchemaRegistry& operator=(const XPLSchemaRegistry&) = delete;

    // The set of the pair, created on first request; never null.
    CXPLSchemaSet* GetSet(int32_t version, uint32_t subset);
    // The probe tree, built when it does not exist (after a shutdown); null
    // when it cannot be built.
    CXPLXMLElementParser* GetProbe();
    // Destroys every set and the probe tree; the registry and its lock
    // remain, and sets and the probe tree are made again on request. No
    // parse may be running.
    void Shutdown();
    // The number of sets (for the kit's diagnostics).
    size_t GetSetCount();

private:
    EosRWLockHandle Lock = nullptr;
    std::map<std::pair<int32_t, uint32_t>, std::unique_ptr<CXPLSchemaSet>> Sets;
    CXPLXMLElementParser* Probe = nullptr;
};

// The set of a pair of format version word and subset value; never null.
CXPLSchemaSet* GetSchemaSet(int32_t version, uint32_t subset);
// The probe tree's root, or null when it could not be built.
CXPLXMLElementParser* GetMainEntryProbeSchema();
