/*
 * Collects, during one save, the fonts to embed and the codes their text draws, then turns them
 * into cluster parts. Clusters, Fonts and ChangedFonts carry the state between calls:
 * CreateCluster must come before AddFontUse, and AddFontUse before AddCode or AddGlyph, since
 * codes for an unrecorded font are dropped. EmbedFonts runs WriteCluster for each cluster, which
 * gets its fonts' subsets from BuildSubset, gathers them in one memory file and writes that to the
 * package. Undo puts fonts and resources back from the recorded state, while Keep only forgets
 * that state.
 */
#include "drux/text/fonts/XPLFontDownloader.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/fonts/XPLFontEditor.h"
#include "drux/text/truetype/TTFSubsetter.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XSLFontFileCluster.h"

#include <algorithm>
#include <memory>

namespace {

// The growable memory stream the cluster file is saved into.
struct DownloaderStreamRelease {
    void operator()(IEosStream* stream) const
    {
        if (stream != nullptr)
            ReleaseEosStream(&stream);
    }
};
using DownloaderStream = std::unique_ptr<IEosStream, DownloaderStreamRelease>;

}  // namespace

CXPLFontDownloader::CXPLFontDownloader(CXPLDocContext* context)
{
    Context = context;
}

CXPLFontDownloader::~CXPLFontDownloader() = default;

bool CXPLFontDownloader::Qualifies(const CXPLFont* font) const
{
    // A font that AddFontUse recorded carries an embedded font record, and one it turned down is
    // in Refused, so neither is offered twice in one save.
    if (font == nullptr || font->EmbeddedFont != nullptr || Refused.count(font->ID) != 0)
        return false;
    return EmbedAll || font->ShouldEmbed();
}

// The unit reaches the resource only at AddUnit, and Clusters gets its entry only after that. A
// return of 0 therefore means that neither was changed; a unit ID already taken from the context
// simply goes unused.
int64_t CXPLFontDownloader::CreateCluster(CXPLSingleResource* resource)
{
    if (resource == nullptr || Context == nullptr || Context->RoadMap == nullptr)
        return 0;
    auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(resource->GetEditor());
    if (editor == nullptr)
        return 0;
    auto unit = std::make_unique<CXPLEmbeddedFontCluster>();
    unit->SetOwner(this);
    const int64_t id = Context->NextUnitID();
    if (id == 0)
        return 0;
    unit->ID = id;
    CUnicodeString name;
    if (Context->RoadMap->MakeFontClusterFileName(resource->GetBaseLoc(), CUnicodeString(IntegerWideText(id).c_str()),
                                                  name) != 0 ||
        name.IsEmpty())
        return 0;
    unit->Location = name;
    CXPLEmbeddedFontCluster* made = unit.get();
    // AddUnit takes the unit over when it returns 0, so the unique_ptr lets go only afterwards; on
    // failure it still deletes the unit.
    if (editor->AddUnit(unit.get(), false, nullptr) != 0)
        return 0;
    unit.release();
    // The cluster joins the fonts' collection at its end; it goes first, so
    // that the part lists it before the fonts that name it (a reader looks
    // a font's cluster up when the font's element ends, and a collection
    // whose last unit is a cluster keeps its order when it is written).
    if (auto* collection = dynamic_cast<CXPLBaseUnitCollection*>(made->Owner);
        collection != nullptr && collection->Units != nullptr) {
        std::vector<CXPLBaseUnit*>& units = *collection->Units;
        // The rotation moves one element and keeps the order of the others: with units A, B and
        // the new C, the result is C, A, B.
        if (auto at = std::find(units.begin(), units.end(), made); at != units.end())
            std::rotate(units.begin(), at, at + 1);
    }
    Cluster& cluster = Clusters[id];
    cluster.Unit = made;
    cluster.Resource = resource;
    cluster.ID = id;
    cluster.PartName = name;
    // Stamped with the scope in force now, so that HasChangesIn can later tell which object this
    // cluster belongs to.
    cluster.Scope = Scope;
    return id;
}

// A font is ignored, refused (its ID goes into Refused) or recorded. The checks that can refuse it
// run before ChangedFonts gets its entry, so a refused font has nothing to restore.
void CXPLFontDownloader::AddFontUse(int64_t clusterID, CXPLFont* font)
{
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    auto cluster = Clusters.find(clusterID);
    if (font == nullptr || engine == nullptr || Fonts.count(font->ID) != 0 || cluster == Clusters.end())
        return;
    FontUse use;
    use.ClusterID = clusterID;
    // Entries count from 1 in joining order: the third font finds two pointers in the vector and
    // gets 3. WriteCluster adds the fonts in this same order, so the vector must not be reordered.
    use.Entry = static_cast<int32_t>(cluster->second.Fonts.size()) + 1;
    XPL_FONTSPEC fontSpec;
    font->FillFontDesc(&fontSpec);
    // Kept from before the selection, because SelectFont can change the flags in the record; the
    // difference is evaluated below.
    const int32_t noted = fontSpec.StyleFlags;
    bool found = false;
    {
        // One lock covers the selection and the file query, so that no other holder of it can
        // change the engine between them. The font file is probed after the lock is given up.
        CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
        // A font the engine does not have, which a default font stands in
        // for, cannot be selected as itself.
        found = engine->SelectFont(fontSpec) == 0 && !engine->IsMissing(font->ID) &&
                engine->GetFontFile(fontSpec, use.Path, &use.FaceIndex) == 0 && !use.Path.IsEmpty();
    }
    TTFFontProbe probe;
    if (!found || TTFProbeFontFile(use.Path.GetBuffer(), use.FaceIndex, &probe) != 0 ||
        !probe.HasTrueTypeOutlines || !TTFAllowsSubsetEmbedding(probe.EmbeddingFlags)) {
        Refused.insert(font->ID);
        return;
    }
    auto* editor = dynamic_cast<CXPLFontEditor*>(font->GetEditor());
    if (editor == nullptr) {
        Refused.insert(font->ID);
        return;
    }
    // Noted before the first change, because the setters below overwrite these values. Fonts that
    // only gain an embedded font record are noted too, so that Undo finds them.
    ChangedFonts.push_back({font, font->FontName, font->Weight, font->Italic, Scope});
    // A face that carries a style asked for (a bold face for a bold font)
    // names it: the font becomes that face, without the style to simulate.
    const int32_t changed = noted ^ fontSpec.StyleFlags;
    // The XOR keeps the flags in which the request and the selected face differ. A bold italic
    // font has 0x03; if the selection leaves 0x02, changed is 0x01, so the weight becomes 0, the
    // name gains " Bold" and the italic value stays.
    if ((changed & (kXPLFontStyleBold | kXPLFontStyleItalic | kXPLFontStyleHeavy)) != 0) {
        CUnicodeString name = font->FontName;
        if ((changed & (kXPLFontStyleBold | kXPLFontStyleHeavy)) != 0) {
            editor->SetWeight(0);
            name = name + L" Bold";
        }
        if ((changed & kXPLFontStyleItalic) != 0) {
            editor->SetItalic(0);
            name = name + L" Italic";
        }
        editor->SetFontName(name.GetBuffer());
    }
    // The cluster keeps plain pointers into the map. This works because std::map does not move its
    // elements on insertion; the pointers hold until Keep clears both maps.
    FontUse& recorded = Fonts[font->ID] = std::move(use);
    cluster->second.Fonts.push_back(&recorded);
    // Comes after SetFontName, since a new record copies the font's current name as its base name.
    if (__XPL_EMBEDDEDFONTINFO* record = editor->EnsureEmbeddedInfo()) {
        record->FontFileEx.BaseRef = clusterID;
        record->FontFileEx.Index = recorded.Entry;
        // The font editor writes the FontFileEx element only when this pointer is set, so BaseRef
        // and Index alone would not be enough.
        record->Cluster = cluster->second.Unit;
        editor->NotifyChanged();
    }
}

void CXPLFontDownloader::DropClusterIfEmpty(int64_t clusterID)
{
    auto cluster = Clusters.find(clusterID);
    // A cluster that has fonts stays, because their records point to its unit.
    if (cluster == Clusters.end() || !cluster->second.Fonts.empty())
        return;
    if (auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(cluster->second.Resource->GetEditor()))
        editor->RemoveUnit(kXPLUnitEmbeddedFontCluster, clusterID, true, true);
    Clusters.erase(cluster);
}

void CXPLFontDownloader::AddCode(int64_t fontID, uint64_t code)
{
    // Codes of fonts that were not recorded are dropped silently, and the set folds repeated
    // reports of one code into a single entry.
    if (auto found = Fonts.find(fontID); found != Fonts.end())
        found->second.Codes.insert(code);
}

void CXPLFontDownloader::AddGlyph(int64_t fontID, uint64_t glyph)
{
    if (auto found = Fonts.find(fontID); found != Fonts.end())
        found->second.Glyphs.insert(glyph);
}

bool CXPLFontDownloader::HasChangesIn(const void* scope) const
{
    // Clusters and fonts are both asked, since a font is stamped with the scope at its own
    // recording, which can differ from its cluster's.
    for (const auto& [id, cluster] : Clusters) {
        if (cluster.Scope == scope)
            return true;
    }
    for (const Changed& font : ChangedFonts) {
        if (font.Scope == scope)
            return true;
    }
    return false;
}

int CXPLFontDownloader::EmbedFonts()
{
    if (Clusters.empty() || Fonts.empty())
        return 0;
    // A subset renumbers its glyphs: text that names them by number would
    // draw others.
    for (const auto& [id, font] : Fonts) {
        if (!font.Glyphs.empty())
            return kXPLFontDownloaderGlyphText;
    }
    // A failure ends the loop with the parts of earlier clusters already written; Undo with
    // removeParts takes them out of the package.
    for (auto& [id, cluster] : Clusters) {
        if (int rc = WriteCluster(cluster); rc != 0)
            return rc;
    }
    return 0;
}

int CXPLFontDownloader::WriteCluster(Cluster& cluster)
{
    CXSLFontFileCluster file;
    if (cluster.PartName.IsEmpty())
        return kXPLFontDownloaderNoPartName;
    druxns::IEosContainer* package = Context != nullptr ? Context->GetContainer() : nullptr;
    if (cluster.Fonts.empty()) {
        if (package != nullptr && package->GetEntryType(cluster.PartName.GetBuffer()) != 0)
            package->RemoveEntry(cluster.PartName.GetBuffer());
        return 0;
    }
    for (const FontUse* font : cluster.Fonts) {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> codes;
        // A font without usable codes comes back with both vectors empty and is still added:
        // skipping it would shift the later entries away from the Index numbers their fonts
        // already hold.
        if (int rc = BuildSubset(*font, bytes, codes); rc != 0)
            return EosSiteCode(rc, kXPLFontDownloaderSubset);
        // The code at position i has the subset's glyph 3 + i.
        std::vector<XSLCodeRecord> records(codes.size());
        // Glyph numbers follow the position, not the source font's numbering: codes 0x41 and
        // 0x4E00 become glyphs 3 and 4. The order must stay the one BuildSubset gave to the
        // subsetter.
        for (size_t i = 0; i < codes.size(); ++i)
            records[i] = {codes[i], uint32_t(kTTFLeadingGlyphs + i)};
        uint32_t table = 0;
        uint32_t block = 0;
        if (int rc = file.AddTable(records.data(), static_cast<uint32_t>(records.size()), 1, 4, &table); rc != 0)
            return EosSiteCode(rc, kXPLFontDownloaderCodeTable);
        if (int rc = file.AddDataBlock(bytes.data(), static_cast<uint32_t>(bytes.size()), &block); rc != 0)
            return EosSiteCode(rc, kXPLFontDownloaderFontData);
        if (int rc = file.AddFont(block, table, nullptr); rc != 0)
            return EosSiteCode(rc, kXPLFontDownloaderEntry);
    }
    IEosStream* made = nullptr;
    int rc = CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeNone);
    // Wrapped before rc is checked, so that a stream handed out along with a failure is released
    // too.
    DownloaderStream stream(made);
    if (rc != kEosOK || stream == nullptr)
        return EosSiteCode(rc != kEosOK ? rc : kEosFailure, kXPLFontDownloaderStream);
    if ((rc = file.Save(stream.get())) != 0)
        return EosSiteCode(rc, kXPLFontDownloaderSaveCluster);
    // Encrypted as the resource's other parts are.
    const int64_t segment = cluster.LocationValue != 0 ? cluster.LocationValue : cluster.Resource->SaveSegmentID;
    const XPLCryptInfo crypt = Context->GetSavePartCryptInfo(0, cluster.PartName, segment);
    if ((rc = Context->WritePartFromStream(cluster.PartName, stream.get(), crypt, kXPLPartEncoding)) != 0)
        return EosSiteCode(rc, kXPLFontDownloaderWritePart);
    return 0;
}

int CXPLFontDownloader::BuildSubset(const FontUse& font, std::vector<uint8_t>& bytes, std::vector<uint32_t>& codes)
{
    bytes.clear();
    codes.clear();
    if (font.Codes.empty())
        return 0;
    CTTFSubsetter builder;
    builder.SetCollectionIndex(font.FaceIndex);
    if (builder.Load(font.Path.GetBuffer()) != 0)
        return kXPLFontDownloaderLoadFont;
    // Codes the font does not map are left for the reader's fallback.
    std::vector<uint64_t> mapped;
    // The set yields its codes in ascending order, and mapped and codes are filled in step, so
    // both are sorted and equally long. 0x10FFFF is the last Unicode code point, and glyph 0 is
    // the missing glyph of a TrueType font.
    for (uint64_t code : font.Codes) {
        if (code <= 0x10FFFF && builder.FindGlyph(code) != 0) {
            mapped.push_back(code);
            codes.push_back(uint32_t(code));
        }
    }
    if (mapped.empty())
        return 0;
    CXPLFontWorkFolder folder;
    if (!folder.IsReady())
        return kXPLFontDownloaderTempFolder;
    CUnicodeString path;
    if (!folder.NewFile(path))
        return kXPLFontDownloaderTempName;
    builder.SetOutputPath(path);
    builder.AddCodes(mapped.data(), mapped.size());
    if (builder.Write() != 0)
        return kXPLFontDownloaderWriteSubset;
    EosFileStreamParam param = {path.GetBuffer(), 1};
    IEosStream* opened = nullptr;
    int rc = CreateEosStream(&opened, kEosKindFile, &param, kEosModeRead);
    // Declared after folder, so the stream is released before the folder object is destroyed on
    // return.
    DownloaderStream stream(opened);
    if (rc != kEosOK || stream == nullptr)
        return EosSiteCode(rc != kEosOK ? rc : kEosFailure, kXPLFontDownloaderOpenSubset);
    uint8_t* read = nullptr;
    int64_t count = 0;
    if ((rc = ReadEosStreamToBuffer(stream.get(), &read, &count)) != kEosOK)
        return EosSiteCode(rc, kXPLFontDownloaderReadSubset);
    bytes.assign(read, read + count);
    delete[] read;
    return 0;
}

void CXPLFontDownloader::Undo(bool removeParts)
{
    druxns::IEosContainer* package = Context != nullptr ? Context->GetContainer() : nullptr;
    // Goes from the newest change to the oldest, so that a font noted twice would end with its
    // earliest values.
    for (auto it = ChangedFonts.rbegin(); it != ChangedFonts.rend(); ++it) {
        CXPLFont* font = it->Font;
        auto* editor = dynamic_cast<CXPLFontEditor*>(font->GetEditor());
        if (editor == nullptr)
            continue;
        // A font that passed Qualifies had no record, so this one came from AddFontUse. The
        // records go before the clusters below, because they point to the cluster units.
        delete font->EmbeddedFont;
        font->EmbeddedFont = nullptr;
        editor->SetWeight(it->Weight);
        editor->SetItalic(it->Italic);
        editor->SetFontName(it->Name.GetBuffer());
    }
    for (auto& [id, cluster] : Clusters) {
        if (auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(cluster.Resource->GetEditor()))
            editor->RemoveUnit(kXPLUnitEmbeddedFontCluster, id, true, true);
        if (removeParts && package != nullptr && package->GetEntryType(cluster.PartName.GetBuffer()) != 0)
            package->RemoveEntry(cluster.PartName.GetBuffer());
    }
    Keep();
}

// Leaves the fonts and resources themselves alone. Refused is not cleared, so fonts turned down
// earlier still do not qualify afterwards.
void CXPLFontDownloader::Keep()
{
    ChangedFonts.clear();
    Clusters.clear();
    Fonts.clear();
}
