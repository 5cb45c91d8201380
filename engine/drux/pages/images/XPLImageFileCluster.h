// An image file cluster: one package part that holds many small pictures,
// which tiny images name by the cluster's ID and a 1-based index. The unit
// reads its part once, on first use (or at once while the document is
// validated), parses it as an "!IFC" cluster, hands out entries with their
// pieces built for reassembly, and gives the part back in the cluster's
// first format version for saving.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/pages/images/XPLImageClusterEntry.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CXPLBaseUnitCollection;
class CXSLImageFileCluster;

// Results and parse-log entries of the cluster's call sites.
enum : int {
    kXPLImageClusterBadFile = 1120,
    kXPLImageClusterParseError = 1121,
    kXPLImageClusterNoResource = 20750062,
    kXPLImageClusterRead = 20750074,
    kXPLImageClusterNoPath = 20750093,
    kXPLImageClusterParse = 20750103,
    kXPLImageClusterNotParsed = 20750126,
    kXPLImageClusterNoEntry = 20750129,
    kXPLImageClusterDataNotParsed = 20750284,
    kXPLImageClusterNoData = 20750285,
    kXPLImageClusterSizeQuery = 20750299,
    kXPLImageClusterRewrite = 20750304,
    kXPLImageClusterBadVersion = 20750309,
};

class CXPLImageFileCluster : public CXPLBaseUnit {
public:
    CXPLImageFileCluster();
    // Frees the parsed cluster and the data.
    ~CXPLImageFileCluster() override;

    int32_t GetUnitKind() const override { return kXPLUnitImageFileCluster; }
    CXPLEditorObject* GetEditor() override;
    // The cluster part, when the location is not empty.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // The end of an "ImageFileCluster" element: 5 without a collection,
    // 20750062 without its resource part; an empty location is logged as
    // warning 1120 and kept; the location becomes absolute against the
    // part's base location. While the document is validated the cluster is
    // loaded at once: a part that cannot be read (1120) or parsed (1121)
    // fails the element, and so does an empty one (8). Then the unit is
    // registered (its result is not answered).
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    // Reads and parses the part, once: every later call answers 0 and keeps
    // what the first one left. 20750093 for an empty location; 1120 (logged)
    // when the part cannot be read; 8 when it is empty; 1121 (logged) when
    // it does not parse. Nothing but a parsed cluster is kept.
    int Load();
    // The picture of the 1-based index with its pieces built (see
    // XPLBuildImagePieces), loading the part first when that has not been
    // tried: 20750126 without a parsed cluster, 20750129 without the entry
    // (or when its deflated bytes cannot be inflated), 20750130 when its
    // stored tables do not fit, or the piece building's code.
    int GetEntry(int32_t index, XPLImagePieceOutputs* out, std::unique_ptr<XPLJpegPiece>* jpeg,
                 std::unique_ptr<XPLPngPiece>* png);
    // The cluster as bytes of format version 1 in a new[] buffer that the
    // caller frees: a version 1 cluster as read, a version 2 one rewritten.
    // 20750284 without a parsed cluster, 20750285 without data, 20750299 or
    // 20750304 when the rewrite fails, 20750309 for versions 3 and 4.
    int ReadData(uint8_t** buffer, uint32_t* length);

    // The parsed cluster; null until a load succeeded.
    CXSLImageFileCluster* GetCluster() const { return m_cluster.get(); }
    bool IsLoaded() const { return m_loaded; }
    uint32_t GetLength() const { return m_length; }
    const uint8_t* GetData() const { return m_data.get(); }

    CUnicodeString BaseLoc;

private:
    void Free();

    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_length = 0;
    std::unique_ptr<CXSLImageFileCluster> m_cluster;
    bool m_loaded = false;
    // Entries that the cluster hands out still deflated, inflated once.
    std::map<int32_t, std::pair<std::unique_ptr<uint8_t[]>, uint32_t>> m_inflated;
};
