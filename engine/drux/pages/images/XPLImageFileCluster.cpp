/*
 * Loads a package part holding many small pictures and serves single pictures or the whole part
 * from memory. Load runs at most once, either from CompleteLoad during validation or on the first
 * GetEntry or ReadData. Its result is seen just once, so the other methods go by whether m_cluster
 * is set and not by Load's answer. The raw bytes, the parsed cluster and the inflated entries
 * belong together and are dropped together by Free.
 */
#include "drux/pages/images/XPLImageFileCluster.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/images/XPLImageFileClusterEditor.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "drux/security/XSLImageFileCluster.h"

#include <cstring>
#include <limits>

// Constructor and destructor are defined here because the header only declares
// CXSLImageFileCluster, and the unique_ptr member needs the complete type to delete it.
CXPLImageFileCluster::CXPLImageFileCluster() = default;

CXPLImageFileCluster::~CXPLImageFileCluster()
{
    Free();
    BaseLoc = CUnicodeString();
}

CXPLEditorObject* CXPLImageFileCluster::GetEditor()
{
    return EnsureEditor<CXPLImageFileClusterEditor>(this);
}

void CXPLImageFileCluster::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (!BaseLoc.IsEmpty())
        paths.push_back(BaseLoc);
}

void CXPLImageFileCluster::Free()
{
    // The flag m_loaded is left alone, so freeing does not cause another load. Pointers from
    // GetData, GetCluster or an inflated entry are dead afterwards.
    m_inflated.clear();
    m_cluster.reset();
    m_data.reset();
    m_length = 0;
}

int CXPLImageFileCluster::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    CXPLSingleResource* resource = collection->Resource;
    if (resource == nullptr)
        return kXPLImageClusterNoResource;
    if (BaseLoc.IsEmpty() && Context != nullptr)
        Context->ParseLog.AddWarningNumber(kXPLImageClusterBadFile, ID);
    // The location must be absolute before Load, which reads the part under exactly this path.
    MakeAbsolutePath(BaseLoc, resource->GetBaseLoc());
    if (Context != nullptr && Context->Validating) {
        const int rc = Load();
        if (rc != 0)
            return EosSiteCode(rc, kXPLImageClusterRead);
    }
    // During validation a failed load returns above, so the unit is not registered then; otherwise
    // a bad part goes unnoticed until its first use.
    AddToCollection(collection);
    return 0;
}

int CXPLImageFileCluster::Load()
{
    // A load is tried once; what it left stays, so a later call never
    // empties the data that ReadData hands out.
    if (m_loaded)
        return 0;
    // Set before the attempt, so a failure counts as the one try too.
    m_loaded = true;
    Free();
    if (BaseLoc.IsEmpty())
        return kXPLImageClusterNoPath;
    if (Context == nullptr)
        return kXPLImageClusterBadFile;
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const XPLCryptInfo crypt = Context->GetPartCryptInfo(0, BaseLoc, ReadSegmentID);
    if (Context->ReadPartBytes(BaseLoc, crypt, &bytes, &size, false) != 0) {
        // The reader may have allocated before it failed; delete[] on null does nothing.
        delete[] bytes;
        Context->ParseLog.AddWarningNumber(kXPLImageClusterBadFile, ID);
        return kXPLImageClusterBadFile;
    }
    // Ownership is taken at once, so that each exit below can release the bytes through Free.
    m_data.reset(bytes);
    if (bytes == nullptr || size <= 0) {
        Free();
        return 8;
    }
    auto cluster = std::make_unique<CXSLImageFileCluster>();
    // The result starts as a failure, so a part beyond 32 bits is refused without being parsed:
    // 4294967296 bytes would otherwise be narrowed to 0.
    int rc = 1;
    if (static_cast<uint64_t>(size) <= std::numeric_limits<uint32_t>::max())
        rc = cluster->LoadFromBuffer(bytes, static_cast<uint32_t>(size));
    if (rc != 0) {
        // Whatever the cluster's reason, the part is not a cluster: nothing
        // of it is kept.
        Free();
        Context->ParseLog.AddWarningNumber(kXPLImageClusterParseError, ID);
        return kXPLImageClusterParseError;
    }
    // Length and cluster are set only after a successful parse, so a set m_cluster means that
    // bytes and length are valid as well.
    m_length = static_cast<uint32_t>(size);
    m_cluster = std::move(cluster);
    return 0;
}

int CXPLImageFileCluster::GetEntry(int32_t index, XPLImagePieceOutputs* out, std::unique_ptr<XPLJpegPiece>* jpeg,
                                   std::unique_ptr<XPLPngPiece>* png)
{
    if (!m_loaded)
        Load();
    if (m_cluster == nullptr)
        return kXPLImageClusterNotParsed;
    // Tested before the cast, which would turn -1 into 4294967295.
    if (index <= 0)
        return kXPLImageClusterNoEntry;
    const XSLImageFileEntry* found = m_cluster->GetImage(static_cast<uint32_t>(index));
    if (found == nullptr)
        return kXPLImageClusterNoEntry;
    // A copy, so that pointing it at inflated bytes leaves the cluster's own record deflated and
    // unchanged.
    XSLImageFileEntry record = *found;
    if (record.PendingMethod != 0) {
        // Pictures with extras that were deflated one by one are inflated
        // here, once, and kept as long as the cluster.
        auto kept = m_inflated.find(index);
        if (kept == m_inflated.end()) {
            if (record.PendingMethod != 1 || record.Data == nullptr)
                return kXPLImageClusterNoEntry;
            std::unique_ptr<uint8_t[]> inflated;
            uint64_t length = 0;
            if (CXSLImageFileCluster::CodeZlib(false, record.Data, record.DataLength, &inflated, &length) != 0 ||
                length > std::numeric_limits<uint32_t>::max())
                return kXPLImageClusterNoEntry;
            // The map owns the buffer, and the record only borrows it. Adding other entries does
            // not move it.
            kept = m_inflated.emplace(index, std::make_pair(std::move(inflated), static_cast<uint32_t>(length))).first;
        }
        record.Data = kept->second.first.get();
        record.DataLength = kept->second.second;
        record.PendingMethod = 0;
    }
    XPLImageClusterEntry entry;
    const int rc = XPLReadClusterEntry(record, &entry);
    if (rc != 0)
        return rc;
    return XPLBuildImagePieces(entry, jpeg, png, out);
}

int CXPLImageFileCluster::ReadData(uint8_t** buffer, uint32_t* length)
{
    *buffer = nullptr;
    *length = 0;
    if (!m_loaded)
        Load();
    if (m_cluster == nullptr)
        return kXPLImageClusterDataNotParsed;
    if (m_data == nullptr)
        return kXPLImageClusterNoData;
    switch (m_cluster->GetVersion()) {
    case 1: {
        // The caller gets its own copy, so freeing it does not touch the bytes kept here.
        auto* copy = new uint8_t[m_length];
        std::memcpy(copy, m_data.get(), m_length);
        *buffer = copy;
        *length = m_length;
        return 0;
    }
    case 2: {
        // The first call, without a buffer, asks for the size and the second fills it. A size of 0
        // is a success with a null buffer and length 0.
        uint32_t size = 0;
        int rc = m_cluster->WriteAsVersion(1, nullptr, &size);
        if (rc != 0)
            return EosSiteCode(rc, kXPLImageClusterSizeQuery);
        if (size == 0)
            return 0;
        // Held by a unique_ptr until the rewrite has succeeded, so a failure frees it and leaves
        // the outputs null and 0.
        std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
        rc = m_cluster->WriteAsVersion(1, out.get(), &size);
        if (rc != 0)
            return EosSiteCode(rc, kXPLImageClusterRewrite);
        *buffer = out.release();
        *length = size;
        return 0;
    }
    default:
        return kXPLImageClusterBadVersion;
    }
}
