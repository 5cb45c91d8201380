/*
 * Unpacks a bit-packed vertex stream into points with RGB colours, then rebuilds and fills the
 * triangles at each drawing. Create parses and converts the colours once and hands back an object
 * that the caller owns. DrawWith leaves m_vertices as they are and maps them through the matrix it
 * is given, so one mesh can be drawn under different matrices. The edge flags are resolved only
 * there, by a small state machine that takes the vertices in stream order.
 */
#include "pdf/content/SLFreeFormMeshShadingPattern.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLMeshShading.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/PDFStreamBytes.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

CSLFreeFormTriangleMeshesShadingPattern* CSLFreeFormTriangleMeshesShadingPattern::Create(
    const CDPKObjectHandle& shading, const CSLColorSpace* space)
{
    const COLDict* dict = SLDictOf(shading);
    if (!dict || !space)
        return nullptr;
    auto mesh = std::make_unique<CSLFreeFormTriangleMeshesShadingPattern>();
    const bool withFunctions = dict->Get("Function").HasValue();
    if (withFunctions && !mesh->ReadFunctions(dict))
        return nullptr;
    // Decode: x, y, then one range per colour value; integers truncated
    // toward zero, each value divided by 2^n.
    const SLMeshFormat format = SLMeshFormat::Read(dict, withFunctions ? 1 : space->GetNComps(),
                                                   SLMeshFormat::kMappingWholeRanges);
    const uint64_t bitsPerVertex = uint64_t(format.bitsPerFlag) + format.PointBits() + format.ColourBits();
    // Data for the vertices kept at most: the rest is not even decoded.
    std::vector<uint8_t> bytes;
    // The + 7 rounds up to whole bytes, so the last vertex is not cut off. At 64 bits a vertex the
    // limit is 2^18 * 64 / 8 = 2097152 bytes.
    if (!PDFReadDecodedBytes(shading, size_t((bitsPerVertex * kMaxVertices + 7) / 8), &bytes))
        return nullptr;

    SLMeshBitReader bits(bytes);
    // The byte count bounds the reservation, so a short stream does not reserve room for
    // kMaxVertices; the lower bound of 1 avoids a division by zero.
    mesh->m_vertices.reserve(std::min<size_t>(kMaxVertices, bytes.size() * 8 / std::max<uint64_t>(bitsPerVertex, 1)));
    while (mesh->m_vertices.size() < kMaxVertices) {
        uint32_t flag = 0;
        Vertex vertex;
        double values[kMaxComps] = {};
        // A vertex cut short by the end of the data is dropped whole; those before it stay.
        if (!bits.Read(format.bitsPerFlag, &flag) || !format.ReadPoint(bits, &vertex.x, &vertex.y) ||
            !format.ReadColour(bits, values))
            break;
        // Only the low two bits count: a flag of 5 acts as 1. A 3 is stored too, but DrawWith
        // passes over such a vertex when it is in mode 0.
        vertex.flag = int32_t(flag % 4);
        SLMeshColourToRGB(*mesh, space, withFunctions, values, vertex.rgb);
        mesh->m_vertices.push_back(vertex);
    }
    return mesh.release();
}

void CSLFreeFormTriangleMeshesShadingPattern::DrawWith(const SLDrawContext& context, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    if (!output || m_vertices.empty())
        return;
    std::vector<SLMeshCorner> corners(m_vertices.size());
    SLMeshBox box;
    for (size_t k = 0; k < m_vertices.size(); ++k) {
        SLMatrixTransformPoint(&corners[k].x, &corners[k].y, m, m_vertices[k].x, m_vertices[k].y);
        std::copy(m_vertices[k].rgb, m_vertices[k].rgb + 3, corners[k].rgb);
        box.Add(corners[k].x, corners[k].y);
    }
    // The canvas takes the box of all mapped vertices, so every vertex is transformed before the
    // first Fill.
    CSLMeshCanvas canvas(context, box);
    if (!canvas.Ready())
        return;

    // The previous triangle's corners; mode 0 waits for a triangle's start,
    // 1 and 2 for its second and third corners.
    SLMeshCorner va, vb, vc;
    int32_t mode = 0;
    bool started = false;
    for (size_t k = 0; k < m_vertices.size(); ++k) {
        const SLMeshCorner& v = corners[k];
        const int32_t flag = m_vertices[k].flag;
        if (mode == 0) {
            // With vertices A to E and flags 0, 0, 0, 1, 2, the first three fill ABC, D fills BCD
            // and E fills BDE: flag 1 continues from the edge vb-vc, flag 2 from va-vc.
            if (flag == 0 || ((flag == 1 || flag == 2) && !started)) {
                va = v;
                mode = 1;
            } else if (flag == 1) {
                canvas.Fill(vb, vc, v);
                va = vb;
                vb = vc;
                vc = v;
            } else if (flag == 2) {
                canvas.Fill(va, vc, v);
                vb = vc;
                vc = v;
            }
        } else if (mode == 1) {
            // The flags of a triangle's second and third vertices are not looked at.
            vb = v;
            mode = 2;
        } else {
            vc = v;
            canvas.Fill(va, vb, vc);
            started = true;
            mode = 0;
        }
    }
    canvas.Finish();
}
