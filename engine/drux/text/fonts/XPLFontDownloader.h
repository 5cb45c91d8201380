// Font embedding on save: while a document is saved, the downloader learns
// which fonts are to go into the book and which character codes its text
// draws with each, and at the end of the save writes, for every resource
// that holds such fonts, one embedded font cluster part ("!EFC") with one
// TrueType subset per font.
//
// A save embeds with a downloader when it writes subset type 1 (every font
// without an embedded font record: the embed-all switch) or when fonts were
// marked for embedding (the marked ones). Before a resource part is
// written, the resource's gather step offers the downloader its fonts: the
// first that qualifies makes the resource's new cluster unit, and each font
// that can be embedded is recorded and given its "FontFileEx" reference, so
// that the part written already names the cluster. The resource's text
// units then report the codes they draw. After the last page EmbedFonts
// builds the subsets and writes the cluster parts.
//
// A font is not embedded (it keeps its element as it was) when the
// document's font engine cannot select it or name a file for it, when its
// licence forbids embedding it as a subset (OS/2 fsType), or when it has no
// TrueType outlines to subset. Text that names glyphs of a recorded font by
// glyph number cannot be embedded (a subset renumbers its glyphs): the save
// then fails with kXPLFontDownloaderGlyphText. Codes the font itself does
// not map are left out of its subset, so that a reader falls back for them
// to its default font, as it did before.
//
// A save that fails, or that writes the document into another package,
// leaves the open document as it was: Undo restores every font the
// downloader changed and takes its clusters out again.
//
// One downloader serves one save on the saving thread; AddFontUse holds
// the document font engine's lock while it selects a font.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/text/XPLTextEditor.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CXPLEmbeddedFontCluster;
class CXPLFont;
class CXPLSingleResource;

// Result codes of the downloader's call sites.
enum : int {
    kXPLFontDownloaderGlyphText = 20550205,
    kXPLFontDownloaderNoPartName = 20550220,
    kXPLFontDownloaderCodeTable = 20550266,
    kXPLFontDownloaderSubset = 20550272,
    kXPLFontDownloaderFontData = 20550274,
    kXPLFontDownloaderEntry = 20550277,
    kXPLFontDownloaderStream = 20550280,
    kXPLFontDownloaderSaveCluster = 20550281,
    kXPLFontDownloaderWritePart = 20550288,
    kXPLFontDownloaderLoadFont = 20550325,
    kXPLFontDownloaderTempFolder = 20550329,
    kXPLFontDownloaderTempName = 20550330,
    kXPLFontDownloaderWriteSubset = 20550336,
    kXPLFontDownloaderOpenSubset = 20550340,
    kXPLFontDownloaderReadSubset = 20550341,
};

class CXPLFontDownloader : public CXPLObject, public IXPLFontUseRecord {
public:
    // A font use: its cluster, entry number, source file and face, and
    // what its text draws.
    struct FontUse {
        int64_t ClusterID = 0;
        int32_t Entry = 0;
        CUnicodeString Path;
        int32_t FaceIndex = 0;
        std::set<uint64_t> Codes;
        std::set<uint64_t> Glyphs;
    };
    // A cluster made for one resource, its fonts in the order they joined.
    struct Cluster {
        CXPLEmbeddedFontCluster* Unit = nullptr;  // the resource's
        CXPLSingleResource* Resource = nullptr;
        int64_t ID = 0;
        int64_t LocationValue = 0;
        CUnicodeString PartName;
        std::vector<FontUse*> Fonts;
        const void* Scope = nullptr;
    };

    // Empty, the embed-all switch on.
    explicit CXPLFontDownloader(CXPLDocContext* context);
    ~CXPLFontDownloader() override;

    int32_t GetObjectKind() const override { return 24; }

    // Whether a font is to be embedded: without an embedded font record,
    // and with the embed-all switch off marked for embedding; never one
    // this save could not embed already.
    bool Qualifies(const CXPLFont* font) const;
    // Makes the resource's new cluster unit (its part named in the
    // resource's folder after its new unit ID) and adds it to the resource:
    // its unit ID, or 0 when none could be made.
    int64_t CreateCluster(CXPLSingleResource* resource);
    // Records the font for the cluster and gives it the cluster's entry;
    // nothing for a font that cannot be embedded (see above), for a font
    // recorded already or an unknown cluster.
    void AddFontUse(int64_t clusterID, CXPLFont* font);
    // Takes a cluster that no font joined out of its resource again, so
    // that the part written names no cluster without a part.
    void DropClusterIfEmpty(int64_t clusterID);
    bool HasFont(int64_t fontID) const { return Fonts.count(fontID) != 0; }
    void AddCode(int64_t fontID, uint64_t code);
    void AddGlyph(int64_t fontID, uint64_t glyph);

    // ---- IXPLFontUseRecord (the text editor's reports) ---------------------
    bool Tracks(int64_t fontID) override { return HasFont(fontID); }
    void AddUsedCode(int64_t fontID, uint32_t code) override { AddCode(fontID, code); }
    void AddUsedGlyph(int64_t fontID, uint32_t glyph) override { AddGlyph(fontID, glyph); }

    // Writes every cluster's part, in ascending cluster ID order: 0, or the
    // first failure (kXPLFontDownloaderGlyphText before anything is written
    // when a recorded font is named by glyph number).
    int EmbedFonts();

    // What the downloader changes from now on belongs to the object (a page
    // the save loaded for the while), null: to the document itself.
    void SetScope(const void* scope) { Scope = scope; }
    // Whether anything the downloader changed belongs to the scope.
    bool HasChangesIn(const void* scope) const;
    // Restores, through their editors, every font the downloader changed
    // (its name, weight and italic, no embedded font record) and takes
    // every cluster it made out of its resource, so that the resources are
    // written again at the next save; with `removeParts` the cluster parts
    // written into the package are removed from it. Every scope that holds
    // changes must still be alive.
    void Undo(bool removeParts);
    // Forgets what it changed: the save keeps it.
    void Keep();

    bool EmbedAll = true;

    const std::map<int64_t, Cluster>& GetClusters() const { return Clusters; }
    const std::map<int64_t, FontUse>& GetFonts() const { return Fonts; }

private:
    // A font as it was before the downloader changed it.
    struct Changed {
        CXPLFont* Font = nullptr;
        CUnicodeString Name;
        int32_t Weight = 0;
        int32_t Italic = 0;
        const void* Scope = nullptr;
    };

    int WriteCluster(Cluster& cluster);
    // The subset of the font's codes that the font maps, and those codes in
    // ascending order: nothing (0) when it maps none.
    int BuildSubset(const FontUse& font, std::vector<uint8_t>& bytes, std::vector<uint32_t>& codes);

    std::map<int64_t, Cluster> Clusters;
    std::map<int64_t, FontUse> Fonts;
    std::vector<Changed> ChangedFonts;
    // Fonts (by unit ID) this save offered and could not embed.
    std::set<int64_t> Refused;
    const void* Scope = nullptr;
};
