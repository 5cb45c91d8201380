// CDLPageAttributes, the attributes of one node of a PDF page tree (a
// "Pages" node or a page), built from its parent's record and its own
// dictionary: the media box, crop box, rotation and resources are
// inherited; the bleed, trim and art boxes default to the crop box; the
// user unit and the other handles belong to the node alone.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"
#include "render/DPKBox.h"

#include <cstdint>

class COLDict;

class CDLPageAttributes {
public:
    // The box of a page without any media box.
    static constexpr double kDefaultWidth = 612;
    static constexpr double kDefaultHeight = 792;

    CDLPageAttributes();
    virtual ~CDLPageAttributes() = default;

    // Starts from the parent's inherited values (or the defaults) and reads
    // the node's own dictionary when the handle holds one.
    void Init(const CDLPageAttributes* parent, const CDPKObjectHandle& node);
    // Reads an array of exactly four finite numbers spanning an area into
    // the box, ordered so that left < right and bottom < top; 0 and the box
    // untouched otherwise.
    static int32_t ReadBox(const COLDict* dict, const char* key, DPKBox* box);

    const DPKBox& GetMediaBox() const { return m_mediaBox; }
    const DPKBox& GetCropBox() const { return m_cropBox; }
    bool HasCropBox() const { return m_hasCropBox != 0; }
    // The crop box when there is one, else the media box.
    const DPKBox& GetVisibleBox() const { return m_hasCropBox ? m_cropBox : m_mediaBox; }
    const DPKBox& GetBleedBox() const { return m_bleedBox; }
    const DPKBox& GetTrimBox() const { return m_trimBox; }
    const DPKBox& GetArtBox() const { return m_artBox; }
    // 0 to 359 degrees (values that are not multiples of 90 are kept).
    int32_t GetRotation() const { return m_rotation; }
    bool UsesBlending() const { return m_usesBlending != 0; }
    const CDPKObjectHandle& GetResources() const { return m_resources; }
    double GetUserUnit() const { return m_userUnit; }
    const CDPKObjectHandle& GetGroup() const { return m_group; }
    const CDPKObjectHandle& GetMetadata() const { return m_metadata; }

private:
    void ReadNode(const COLDict* dict);

    DPKBox m_mediaBox;
    DPKBox m_cropBox;
    uint8_t m_hasCropBox = 0;
    DPKBox m_bleedBox;
    DPKBox m_trimBox;
    DPKBox m_artBox;
    int32_t m_rotation = 0;
    uint8_t m_usesBlending = 0;
    CDPKObjectHandle m_lastModified;
    CDPKObjectHandle m_boxColorInfo;
    CDPKObjectHandle m_group;
    CDPKObjectHandle m_metadata;
    CDPKObjectHandle m_pieceInfo;
    CDPKObjectHandle m_separationInfo;
    CDPKObjectHandle m_resources;
    double m_userUnit = 1.0;
};
