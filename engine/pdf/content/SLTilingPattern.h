// CSLTilingPattern, a tiling pattern (PatternType 1, graphics type 5): its
// dictionary, its cell (the items of its content, interpreted once when a
// colour operator first selects it) and the tile its drawing renders at
// device resolution, which paths filled with the pattern repeat.
//
// A tile never exceeds the area being drawn: a cell larger than that is
// drawn cell by cell over the view box instead, and the number of cells is
// bounded. A step of 0 means no repetition: one cell of the BBox's size.
#pragma once

#include "pdf/content/SLGraphics.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>

class CSLGraphicsGroup;
class CSLNestingGuard;
class CSLState;
class IDKOutputImage;

class CSLTilingPattern : public ISLGraphics {
public:
    static constexpr int64_t kMaxCells = 65536;

    CSLTilingPattern();
    ~CSLTilingPattern() override;

    int32_t GetType() const override { return kSLGraphicsTilingPattern; }
    // Renders the tile for the device matrix and view box.
    void Draw(const SLDrawContext& context, CSLState* state) override;

    void SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference);
    // Reads the dictionary; false unless PatternType is the integer 1.
    bool Load();
    // Interprets the pattern's content with the state into the cell; false
    // without a state or a stream, or when the guard refuses the nesting.
    bool BuildCell(CSLState* state, CSLNestingGuard* guard);
    bool HasCell() const { return m_cell != nullptr; }
    const CDPKObjectHandle& GetStream() const { return m_stream; }
    CSLGraphicsGroup* GetCell() const { return m_cell.get(); }

    int32_t GetPaintType() const { return m_paintType; }
    int32_t GetTilingType() const { return m_tilingType; }
    const double* GetBBoxValues() const { return m_bbox; }
    double GetXStep() const { return m_xStep; }
    double GetYStep() const { return m_yStep; }
    const SLMatrix& GetMatrix() const { return m_matrix; }
    // The last tile and the matrix from its pixels to the device.
    IDKOutputImage* GetTileImage() const { return m_tile; }
    // The tile as a use of the pattern paints it: a coloured pattern's own
    // tile; an uncoloured one's marks in the colour the use gives (the
    // state's fill or stroke colour in the pattern space's underlying
    // space), a copy that *coloured then owns. Null without a tile.
    IDKOutputImage* TileFor(const CSLState& state, bool stroke, std::unique_ptr<IDKOutputImage>* coloured) const;
    const SLMatrix& GetTileMatrix() const { return m_tileMatrix; }
    // True when the last drawing drew the cells over the view box directly.
    bool DrewDirectly() const { return m_direct; }

private:
    // tw and th: the tile's size in pixels, signed as the pattern's scales.
    void DrawTile(const SLDrawContext& context, const SLMatrix& p, double tw, double th);
    void DrawCells(const SLDrawContext& context, const SLMatrix& p);
    void DrawCellItems(const SLDrawContext& context, const SLMatrix& m, const double box[4]);

    CDPKObjectHandle m_stream;
    CDPKObjectHandle m_reference;
    int32_t m_paintType = 1;
    int32_t m_tilingType = 1;
    double m_bbox[4] = {0, 0, 1, 1};
    double m_xStep = 1;
    double m_yStep = 1;
    SLMatrix m_matrix = {1, 0, 0, 1, 0, 0};
    IDKOutputImage* m_tile = nullptr;
    SLMatrix m_tileMatrix = {1, 0, 0, 1, 0, 0};
    std::unique_ptr<CSLGraphicsGroup> m_cell;
    bool m_direct = false;
};
