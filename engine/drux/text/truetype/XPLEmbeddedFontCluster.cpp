/*
 * Turns one font cluster part into numbered font entries, in two stages. When its element ends,
 * the unit resolves its location and joins the collection. The part itself is read on the first
 * request for an entry, or already at the element's end when the document is being validated.
 * Lookups go through GetEntry, which triggers that read, so callers need no separate load step.
 */
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"

#include <algorithm>
#include <new>

CXPLEmbeddedFontCluster::~CXPLEmbeddedFontCluster()
{
    // The entries point into memory that File owns, so they must go first.
    Entries.clear();
    File.reset();
}

CXPLEditorObject* CXPLEmbeddedFontCluster::GetEditor()
{
    return EnsureEditor<CXPLEmbeddedFontClusterEditor>(this);
}

void CXPLEmbeddedFontCluster::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (!Location.IsEmpty())
        paths.push_back(Location);
}

int CXPLEmbeddedFontCluster::OnElementEnd(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    const CXPLSingleResource* resource = collection->Resource;
    if (resource == nullptr)
        return kXPLClusterNoResource;
    if (Location.IsEmpty() && Context != nullptr)
        Context->ParseLog.AddWarningNumber(kXPLClusterBadLocation, ID);
    // Has to precede Load, which opens the part by Location as it then stands.
    MakeAbsolutePath(Location, resource->GetBaseLoc());
    // When validating, a failed load returns here and the unit never joins the collection.
    if (Context != nullptr && Context->Validating) {
        const int rc = Load();
        if (rc != 0)
            return EosSiteCode(rc, kXPLClusterLoadAtEnd);
    }
    return EosSiteCode(AddToCollection(collection), kXPLClusterAddToCollection);
}

int CXPLEmbeddedFontCluster::Load()
{
    if (Loaded)
        return LoadCode;
    // Set before the read so that a failure is remembered too: later lookups neither reopen the
    // part nor log its warning again.
    Loaded = true;
    LoadCode = ReadPart();
    return LoadCode;
}

int CXPLEmbeddedFontCluster::ReadPart()
{
    IEosStream* stream = nullptr;
    // Starts as a failure, so a missing context or an empty location takes the same exit as a
    // failed open.
    int rc = 1;
    if (Context != nullptr && !Location.IsEmpty()) {
        const XPLCryptInfo crypt = Context->GetPartCryptInfo(0, Location, ReadSegmentID);
        rc = Context->OpenPartStream(Location, crypt, &stream);
    }
    if (rc != 0 || stream == nullptr) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(kXPLClusterBadLocation, ID);
        return kXPLClusterBadLocation;
    }
    try {
        auto file = std::make_unique<CXSLFontFileCluster>();
        rc = file->Load(stream);
        stream->Close();
        if (rc != 0)
            return EosSiteCode(rc, kXPLClusterLoadFile);
        const uint32_t count = file->GetFontCount();
        // All slots start null and font k fills slot k - 1. If font 2 of 3 fails, slot 1 stays
        // null and font 3 is still number 3.
        std::vector<std::unique_ptr<CXPLEmbeddedFontEntry>> entries(count);
        for (uint32_t k = 1; k <= count; ++k) {
            XSLFontRecord record;
            if (file->GetFont(k, &record) == 0 && record.DataLength > 0) {
                entries[k - 1] = std::make_unique<CXPLEmbeddedFontEntry>(
                    record.Entries, record.EntryCount, record.Data, record.DataLength);
            } else if (Context != nullptr) {
                Context->ParseLog.AddWarningNumber(kXPLClusterBadFont, k);
            }
        }
        // Moving the pointer leaves the cluster object where it is, so the data pointers held by
        // the entries stay valid.
        File = std::move(file);
        Entries = std::move(entries);
    } catch (const std::bad_alloc&) {
        Entries.clear();
        File.reset();
        return 8;
    }
    return 0;
}

CXPLEmbeddedFontEntry* CXPLEmbeddedFontCluster::GetEntry(int32_t number)
{
    // The result can be ignored: after a failed load Entries is empty, and the range check answers
    // null.
    Load();
    if (number < 1 || static_cast<uint32_t>(number) > Entries.size())
        return nullptr;
    return Entries[number - 1].get();
}

int CXPLEmbeddedFontCluster::GetCodes(int32_t number, uint32_t* codes, uint32_t* count)
{
    const CXPLEmbeddedFontEntry* entry = GetEntry(number);
    if (entry == nullptr)
        return kXPLClusterNoEntry;
    if (count == nullptr)
        return 5;
    if (codes == nullptr) {
        *count = entry->GetCodeCount();
        return 0;
    }
    // With room for 3 codes and an entry of 5, 3 are copied; with room for 8, 5 are, and count
    // reports it.
    const uint32_t n = std::min(*count, entry->GetCodeCount());
    for (uint32_t i = 0; i < n; ++i)
        codes[i] = entry->GetCode(i);
    *count = n;
    return 0;
}
