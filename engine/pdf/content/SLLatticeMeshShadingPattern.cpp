/*
 * Decodes a packed grid of coloured vertices once, at creation, and later paints it as pairs of
 * triangles. Colours are turned into RGB while reading, so drawing needs neither the functions nor
 * the colour space. Drawing transforms every vertex first, because the canvas is sized from the
 * box of them all, then fills the cells and puts the finished image on the page.
 */
#include "pdf/content/SLLatticeMeshShadingPattern.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLMeshShading.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFStreamBytes.h"

#include <algorithm>
#include <cmath>
#include <memory>

CSLLatticeFormTriangleMeshesShadingPattern* CSLLatticeFormTriangleMeshesShadingPattern::Create(
    const CDPKObjectHandle& shading, const CSLColorSpace* space)
{
    const COLDict* dict = SLDictOf(shading);
    if (!dict || !space)
        return nullptr;
    const CDPKObjectHandle perRow = dict->Get("VerticesPerRow");
    // The upper bound, 131072 per row, leaves room for at least two rows within kMaxVertices.
    if (!perRow.IsInteger() || perRow.GetInteger() < 2 || size_t(perRow.GetInteger()) > kMaxVertices / 2)
        return nullptr;
    auto mesh = std::make_unique<CSLLatticeFormTriangleMeshesShadingPattern>();
    mesh->m_perRow = perRow.GetInteger();
    const bool withFunctions = dict->Get("Function").HasValue();
    if (withFunctions && !mesh->ReadFunctions(dict))
        return nullptr;
    // With functions a vertex carries one parameter instead of a full set of colour components.
    const SLMeshFormat format =
        SLMeshFormat::Read(dict, withFunctions ? 1 : space->GetNComps(), SLMeshFormat::kMappingExact);
    const uint64_t bitsPerVertex = format.PointBits() + format.ColourBits();
    // Whole rows up to the bound; the data beyond are not even decoded.
    const size_t kept = kMaxVertices / size_t(mesh->m_perRow) * size_t(mesh->m_perRow);
    std::vector<uint8_t> bytes;
    // Bits are rounded up to whole bytes: two 8-bit coordinates and three 8-bit components make 40
    // bits, so 262144 vertices ask for at most 1310720 bytes.
    if (!PDFReadDecodedBytes(shading, size_t((bitsPerVertex * kept + 7) / 8), &bytes))
        return nullptr;

    SLMeshBitReader bits(bytes);
    // Reserves no more than the decoded bytes can fill, so a short stream does not claim memory
    // for the full bound.
    mesh->m_vertices.reserve(std::min<size_t>(kept, bytes.size() * 8 / std::max<uint64_t>(bitsPerVertex, 1)));
    while (mesh->m_vertices.size() < kept) {
        Vertex vertex;
        double values[kMaxComps] = {};
        if (!format.ReadPoint(bits, &vertex.x, &vertex.y) || !format.ReadColour(bits, values))
            break;
        // Needs the functions read above, which is why the mesh itself is passed.
        SLMeshColourToRGB(*mesh, space, withFunctions, values, vertex.rgb);
        mesh->m_vertices.push_back(vertex);
    }
    // A row the data end inside is dropped.
    mesh->m_vertices.resize(mesh->m_vertices.size() / size_t(mesh->m_perRow) * size_t(mesh->m_perRow));
    return mesh.release();
}

void CSLLatticeFormTriangleMeshesShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    const size_t columns = size_t(m_perRow);
    const size_t rows = m_vertices.size() / columns;
    // A mesh with fewer than two rows, even an empty one, is still a valid object; it just paints
    // nothing.
    if (!context.output || rows < 2)
        return;
    std::vector<SLMeshCorner> corners(m_vertices.size());
    SLMeshBox box;
    for (size_t k = 0; k < m_vertices.size(); ++k) {
        SLMatrixTransformPoint(&corners[k].x, &corners[k].y, m, m_vertices[k].x, m_vertices[k].y);
        std::copy(m_vertices[k].rgb, m_vertices[k].rgb + 3, corners[k].rgb);
        box.Add(corners[k].x, corners[k].y);
    }
    CSLMeshCanvas canvas(context, box);
    if (!canvas.Ready())
        return;
    // Cell (r, c) is the triangles P(r,c) P(r,c+1) P(r+1,c) and
    // P(r,c+1) P(r+1,c+1) P(r+1,c).
    for (size_t r = 0; r + 1 < rows; ++r) {
        for (size_t c = 0; c + 1 < columns; ++c) {
            // With 3 columns, r 0 and c 1 give a, b, d, e = 1, 2, 4, 5, hence the triangles 1 2 4
            // and 2 5 4.
            const SLMeshCorner& a = corners[r * columns + c];
            const SLMeshCorner& b = corners[r * columns + c + 1];
            const SLMeshCorner& d = corners[(r + 1) * columns + c];
            const SLMeshCorner& e = corners[(r + 1) * columns + c + 1];
            canvas.FillExact(a, b, d, kEdgeMargin);
            canvas.FillExact(b, e, d, kEdgeMargin);
        }
    }
    // The fills write only into the canvas image; without this call nothing reaches the page.
    canvas.Finish();
}
