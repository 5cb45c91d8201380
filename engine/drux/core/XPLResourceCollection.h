// The resource parts of a document (its public resources) or of a page (its
// page resources), in the order the document or page lists them. A unit is
// looked up in the parts in order, then up the chain from the collection's
// parent.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XPLResource.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLSingleResource;

class CXPLResourceCollection : public CXPLResource, public IXEKResourceCollection {
public:
    // Takes the owner (and its document context), the folder of its parts
    // and the parent resource.
    CXPLResourceCollection(CXPLObject* owner, const CUnicodeString& baseFolder, CXPLResource* parent);
    // Destroys the parts while it owns them.
    ~CXPLResourceCollection() override;

    // 73 its IXEKResourceCollection, then the resource's answers.
    void* QueryInterface(int32_t identifier) override;
    // The collection's editor, made once the owner chain grants editing.
    CXPLEditorObject* GetEditor() override;

    // ---- CXPLResource ----------------------------------------------------------
    // Only in a protected document: passed to every part listed in no
    // security segment.
    void SetSaveSegmentID(int64_t segmentID) override;
    // After a save stored the parts under the keys of a new descriptor: the
    // collection and its parts take the segments they are read under now,
    // as a new load would give them (the page's segment, or the segment
    // whose components name the part).
    void RebindSegments(int64_t pageSegmentID);
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;
    CXPLResource* FindResourceOfUnit(int64_t id, int32_t kind) override;
    CXPLBaseUnit* LookupUnit(int64_t id, int32_t kind) const override;
    CXPLBaseUnit* LookupFunctionByName(const wchar_t* name) const override;
    void AppendFontDescs(std::vector<XPL_FONTSPEC>& descs) const override;
    uint32_t GetCount() const override { return static_cast<uint32_t>(Resources.size()); }
    CXPLObject* GetItem(uint32_t index) const override;

    // The sum of the parts' unit counts, and the unit at an index counting
    // through the parts in order (null out of range).
    uint32_t GetUnitCount() const override;
    CXPLBaseUnit* GetUnitAt(uint32_t index) const override;

    // ---- IXEKResourceCollection -------------------------------------------------
    uint32_t GetResourceCount() const override { return GetCount(); }
    IXEKResource* GetResourceAt(uint32_t index) const override;

    // Loads each path (made absolute by the caller) as a new part owned by
    // this collection, with it as parent and with its page. In a protected
    // document a part listed in no segment takes the collection's read
    // segment. A part that fails to load joins all the same, so that the
    // indexes of later parts stay. 5 for a null list, else 0.
    int LoadParts(const std::vector<CUnicodeString>* paths);
    // Appends each part's path, in order.
    void AppendPartPaths(std::vector<CUnicodeString>& paths) const;

    // One kit record per font of the parts, in order (a new[] array that
    // FreeFontInfos gives back; null and 0 without fonts): its name, the
    // file the document's font engine finds for a font that is not
    // embedded, whether it is embedded, and the charset of its encoding.
    // 0.
    int GetFontInfos(__XEK_FONTINFO** records, uint32_t* count) const;
    // Frees each record's texts, then the array; nothing for null or 0.
    static void FreeFontInfos(__XEK_FONTINFO* records, uint32_t count);

    CUnicodeString BaseFolder;
    std::vector<CXPLSingleResource*> Resources;
    bool OwnsResources = true;
};
