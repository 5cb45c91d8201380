// The editor of an embedded font cluster: it writes the unit's element,
// renames codes of its entries, writes the whole cluster back as its part,
// and moves the cluster into another document.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"

#include <cstdint>

// Result codes of the editor's call sites.
enum : int {
    kXPLClusterEditorWriteID = 20510067,
    kXPLClusterEditorWriteLocation = 20510071,
    kXPLClusterEditorNoEntry = 20510082,
    kXPLClusterEditorReplace = 20510085,
    kXPLClusterEditorNotLoaded = 20510101,
    kXPLClusterEditorStream = 20510106,
    kXPLClusterEditorSave = 20510107,
    kXPLClusterEditorWritePart = 20510115,
    kXPLClusterEditorAttachLoad = 20510131,
    kXPLClusterEditorAttachStream = 20510136,
    kXPLClusterEditorAttachSave = 20510137,
    kXPLClusterEditorAttachWrite = 20510141,
};

class CXPLEmbeddedFontClusterEditor : public CXPLBaseUnitEditor {
public:
    explicit CXPLEmbeddedFontClusterEditor(CXPLEmbeddedFontCluster* cluster)
        : CXPLBaseUnitEditor(cluster)
    {
    }

    CXPLEmbeddedFontCluster* GetCluster() const { return static_cast<CXPLEmbeddedFontCluster*>(Object); }

    // "ID" (20510067 on failure) and "BaseLoc", the location relative to the
    // writer's base folder (20510071).
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // Moves the cluster into another document: its part is written into the
    // target package in the target folder, then the unit takes the new
    // location and its ID as remapped there. When the part cannot be read
    // (the load's code, 20510131 for a generic failure) or written there
    // (20510136, 20510137, 20510141, or the write's code) the location stays
    // the old one and the code is answered; the unit moves all the same.
    int AttachContext(CXPLDocContext& context, const XPLAttachRecord& record);
    // The same package folder in the other document.
    void AttachContext(CXPLDocContext& context) override;
    // Renames a code of an entry: 20510082 without the entry, 0 without
    // change for equal codes, 20510085 when the old code has no record;
    // a renamed code marks the cluster modified.
    int ReplaceCode(int32_t number, uint32_t oldCode, uint32_t newCode);
    // Writes the whole cluster as its part: 20510101 when it could not be
    // loaded, 0 without writing when it has no fonts, 20510106, 20510107 or
    // 20510115 (or the callee's code) when making, filling or writing the
    // stream fails.
    int SavePart();
};
