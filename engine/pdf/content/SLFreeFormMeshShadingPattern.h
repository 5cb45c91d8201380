// CSLFreeFormTriangleMeshesShadingPattern, a free-form triangle mesh
// (ShadingType 4): a stream of packed vertices, each an edge flag, two
// coordinates and a colour, read completely when the object is made and
// kept as shading-space points with their RGB colours. Flag 0 starts a
// triangle with the next two vertices; flags 1 and 2 make a triangle of a
// vertex with two of the previous triangle (a vertex with flag 1 or 2
// before any triangle starts one, as flag 0 does).
//
// Drawing rasterises the triangles through the mesh canvas
// (SLMeshShading.h): without anti-aliasing, into one image that covers only
// the part of the mesh inside the device clip, with a bounded amount of
// work.
#pragma once

#include "pdf/content/SLShadingPattern.h"

#include <cstddef>
#include <vector>

class CSLFreeFormTriangleMeshesShadingPattern : public CSLShadingPattern {
public:
    // The vertices one mesh keeps at most; the data beyond are not read.
    static constexpr size_t kMaxVertices = size_t(1) << 18;

    struct Vertex {
        int32_t flag = 0;
        double x = 0;
        double y = 0;
        double rgb[3] = {0, 0, 0};
    };

    // The mesh of the shading stream in the colour space; null without
    // stream data or when a function cannot be made.
    static CSLFreeFormTriangleMeshesShadingPattern* Create(const CDPKObjectHandle& shading, const CSLColorSpace* space);

    const std::vector<Vertex>& GetVertices() const { return m_vertices; }

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    std::vector<Vertex> m_vertices;
};
