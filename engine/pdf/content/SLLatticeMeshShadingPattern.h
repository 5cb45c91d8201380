// CSLLatticeFormTriangleMeshesShadingPattern, a lattice-form triangle mesh
// (ShadingType 5): a stream of packed vertices without flags, two
// coordinates and a colour each, laid in rows of VerticesPerRow. Each cell
// of two neighbouring rows and columns is painted as two triangles, row by
// row, with colours interpolated between the corners.
//
// The mesh is read completely when the object is made (at most
// kMaxVertices, whole rows only) and drawn through the mesh canvas
// (SLMeshShading.h).
#pragma once

#include "pdf/content/SLShadingPattern.h"

#include <cstddef>
#include <vector>

class CSLLatticeFormTriangleMeshesShadingPattern : public CSLShadingPattern {
public:
    // The vertices one mesh keeps at most; the data beyond are not read.
    static constexpr size_t kMaxVertices = size_t(1) << 18;
    // How far beyond its edges a triangle paints, in device pixels: a pixel
    // centre on the edge two triangles share is painted whatever the
    // rounding.
    static constexpr double kEdgeMargin = 1.0 / 64;

    struct Vertex {
        double x = 0;
        double y = 0;
        double rgb[3] = {0, 0, 0};
    };

    // The mesh of the shading stream in the colour space; null without
    // stream data, without VerticesPerRow of at least 2, or when a function
    // cannot be made.
    static CSLLatticeFormTriangleMeshesShadingPattern* Create(const CDPKObjectHandle& shading,
                                                              const CSLColorSpace* space);

    const std::vector<Vertex>& GetVertices() const { return m_vertices; }
    int32_t GetVerticesPerRow() const { return m_perRow; }

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    std::vector<Vertex> m_vertices;
    int32_t m_perRow = 2;
};
