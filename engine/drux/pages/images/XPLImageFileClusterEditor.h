// The editor of an image file cluster: it writes the unit's element and
// carries the cluster's part into another document.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/pages/images/XPLImageFileCluster.h"

// Result codes of the editor's call sites.
enum : int {
    kXPLImageClusterEditorWriteID = 20760061,
    kXPLImageClusterEditorWriteLocation = 20760065,
    // The cluster's part could not be read or written in the target.
    kXPLImageClusterEditorCopyOpen = 20760089,
    kXPLImageClusterEditorCopyWrite = 20760090,
};

class CXPLImageFileClusterEditor : public CXPLBaseUnitEditor {
public:
    explicit CXPLImageFileClusterEditor(CXPLImageFileCluster* cluster) : CXPLBaseUnitEditor(cluster) {}

    CXPLImageFileCluster* GetCluster() const { return static_cast<CXPLImageFileCluster*>(Object); }

    // "ID" (20760061 for a generic failure) and "BaseLoc", the location
    // relative to the writer's base folder (20760065). 5 for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // Moves the cluster into another document: the part is written into the
    // target's package in the record's folder (the loaded bytes, else the
    // source part copied as a stream), then the unit takes the new location
    // and its ID as remapped there. A copy that fails keeps the old location
    // and answers its code (20760089 when the source cannot be opened,
    // 20760090 for a generic failure of the write); the unit moves all the
    // same.
    int AttachContext(CXPLDocContext& context, const XPLAttachRecord& record);
    // The same package folder in the other document.
    void AttachContext(CXPLDocContext& context) override;
};
