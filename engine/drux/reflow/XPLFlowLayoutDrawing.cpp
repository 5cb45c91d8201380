// The flow layout engine on a finished layout: drawing a range of lines
// (text, pictures and tables with their backgrounds and rules), the
// element rectangles of a line, the line of a character and the character
// under a point.
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLFileData.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/XPLFileInfo.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleRecords.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/XPLTextBitmapRenderer.h"
#include "drux/text/XPLTextPathRenderer.h"
#include "drux/text/fonts/XPLMPFontEngine.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The dash and gap of a dashed rule, in rule widths.
constexpr double kFlowDashLength = 3.5;
// The pen's dash style of a dashed rule.
constexpr int kFlowDashStyle = 3;

__DK_POS MapPoint(const __DK_MATRIX& matrix, double x, double y)
{
    __DK_POS point{x, y};
    TransformDKPos(matrix, point);
    return point;
}

// The turn of a glyph or an image, as a matrix.
__DK_MATRIX RotationMatrix(int32_t degrees)
{
    // Only the exact values 90, 180 and 270 turn. Any other value, 0 and 360 included, gives the
    // identity, so a caller with a wider range must reduce it first, as DrawTextGlyph does with
    // its table index.
    switch (degrees) {
    case 90:
        return {0, 1, -1, 0, 0, 0};
    case 180:
        return {-1, 0, 0, -1, 0, 0};
    case 270:
        return {0, -1, 1, 0, 0, 0};
    default:
        return {1, 0, 0, 1, 0, 0};
    }
}

// One side of a table border as drawn: its width in layout units (before
// the scale), its colour and its dash type.
struct FlowRule {
    // The defaults are the rule of a table with no style: one unit wide, opaque black. Dash 2 is
    // drawn dashed and any other value solid; Resolve reads 1 as "not set" and then keeps the
    // enclosing rule's dash.
    double Width = 1.0;
    uint32_t ARGB = 0xFF000000u;
    int32_t Dash = 1;
};

}  // namespace

// The values one Render call hands down through DrawPieces to the text, picture and table drawing.
// DrawTable gives each cell a copy with its own GlyphBase, so the outer numbering is untouched
// when the cell is done.
struct CXPLFlowLayoutEngine::DrawState {
    CXPLPageHolder* Holder = nullptr;
    ICPKOutputSystem* Output = nullptr;
    double Dx = 0;
    double Dy = 0;
    // The glyph of character p is glyphs[p - GlyphBase].
    int32_t GlyphBase = 0;
    double DashPhase = 0;
};

// ---- The text seams ---------------------------------------------------------------------------

int CXPLFlowLayoutEngine::SelectTextFont(const XPLFlowFontChoice& choice)
{
    if (Fonts == nullptr)
        return 0;
    // A font resource wins over a name. Name, slant and weight are passed on only when there is no
    // resource, and a result of 0 means that no font could be selected.
    const int32_t chosen = choice.FontResource != nullptr
                               ? Fonts->SelectFontObject(choice.FontResource, choice.Size)
                               : Fonts->SelectFont(choice.Name, choice.Italic, choice.Weight, choice.Size);
    if (chosen == 0)
        return 0;
    // The drawing takes the font the layout engine chose.
    if (m_renderContext != nullptr) {
        // Only this engine type can report its current spec; with another one the render context
        // keeps the spec it had. The block is skipped while no Render is running, because
        // m_renderContext is set by Render and cleared at its end.
        if (auto* own = dynamic_cast<CXPLMPFontEngine*>(Fonts)) {
            m_renderContext->FontSpec = own->GetCurrentSpec();
            if (own->GetDocumentFontEngine() != nullptr)
                own->GetDocumentFontEngine()->SelectFont(m_renderContext->FontSpec);
        }
    }
    return chosen;
}

// Draws one glyph at a device position with the font last chosen by SelectTextFont. Outside a
// running Render there is no renderer, and the call answers 1 without drawing.
int CXPLFlowLayoutEngine::DrawTextGlyph(int32_t code, int32_t glyphIndex, double x, double y, int32_t rotation,
                                        double hScale)
{
    if (m_renderer == nullptr || m_renderContext == nullptr)
        return 1;
    // The table is static because the render context keeps a pointer to one of its entries after
    // this call returns.
    static const __DK_MATRIX kTurns[4] = {RotationMatrix(0), RotationMatrix(90), RotationMatrix(180),
                                          RotationMatrix(270)};
    m_renderContext->CharDirection = rotation;
    // Dividing by 90 and masking with 3 folds full turns and negative angles into the table: 450
    // gives 5, then 1 (90 degrees), and -90 gives -1, then 3 (270 degrees).
    m_renderContext->DirectionMatrix = &kTurns[(rotation / 90) & 3];
    m_renderContext->HScale = hScale;
    // The glyph matrix has to be updated after the direction and horizontal scale are stored and
    // before the glyph is drawn, or the glyph would still have the previous one's turn and
    // stretch.
    m_renderer->UpdateGlyphMatrix();
    XPL_TEXTCODE::GlyphEntry entry;
    entry.Glyph = glyphIndex;
    return m_renderer->DrawGlyph(static_cast<uint32_t>(code), entry, false, x, y);
}

// ---- Render -------------------------------------------------------------------------------------

int CXPLFlowLayoutEngine::Render(CXPLPageHolder* pageHolder, ICPKOutputSystem* output, int32_t firstLine,
                                 int32_t lastLine, int32_t charBase, double dx, double dy)
{
    // Answers 5 without an output or a font engine. An empty layout, a first line out of range or
    // a reversed range is not an error: nothing is drawn and the answer is 0.
    if (output == nullptr || Fonts == nullptr)
        return 5;
    const auto lineCount = static_cast<int32_t>(Lines.size());
    if (lineCount == 0 || firstLine < 0 || firstLine >= lineCount || Glyphs.empty() || m_pieces == nullptr ||
        m_pieces->empty())
        return 0;
    // A last line past the end is cut to the final line, so a large number draws through to the
    // end of the layout.
    const int32_t last = std::min(lastLine, lineCount - 1);
    if (last < firstLine)
        return 0;

    // The context and the renderer live only for this call, while members point at them so that
    // SelectTextFont and DrawTextGlyph can reach them. Those members must be null again before the
    // function returns.
    CXPLTextRenderContext context;
    context.Context = Context;
    context.Fill = true;
    context.Stroke = false;
    const __DK_MATRIX identity{1, 0, 0, 1, 0, 0};
    IDKOutputPath* path = nullptr;
    std::unique_ptr<CXPLTextRenderer> renderer;
    // Outlines are used when the output prefers them and can supply a path. If CreatePath gives
    // null, renderer stays empty and the bitmap renderer below takes over.
    if (output->PrefersTextOutlines() != 0) {
        path = output->CreatePath(nullptr);
        if (path != nullptr)
            renderer = std::make_unique<CXPLTextPathRenderer>(&context, identity, output, path, true);
    }
    if (renderer == nullptr)
        renderer = std::make_unique<CXPLTextBitmapRenderer>(&context, identity, output);
    m_renderContext = &context;
    m_renderer = renderer.get();
    DrawOutput = output;
    FetchPages(pageHolder, *m_pieces);

    DrawState state;
    state.Holder = pageHolder;
    state.Output = output;
    state.Dx = dx;
    state.Dy = dy;
    state.GlyphBase = charBase;
    // Both bounds are character numbers and both are included. With charBase 100, a first line
    // starting at glyph 20 and a last line starting at 40 with 10 glyphs, the range is 120 to 149.
    // The end is also cut to the last existing glyph, and the sums are 64 bit so they can't
    // overflow before the range check.
    const int64_t begin = int64_t(charBase) + Lines[size_t(firstLine)].First;
    const int64_t end = int64_t(charBase) +
                        std::min<int64_t>(int64_t(Lines[size_t(last)].First) + Lines[size_t(last)].Count - 1,
                                          int64_t(Glyphs.size()) - 1);
    // A single line without glyphs gives an end one below begin and is not drawn. Piece characters
    // are counted from 0 over the whole list, while glyph 0 belongs to character charBase.
    if (begin <= end && begin >= 0 && end <= std::numeric_limits<int32_t>::max())
        DrawPieces(state, *m_pieces, 0, int32_t(begin), int32_t(end), Glyphs, Lines);

    m_renderer = nullptr;
    m_renderContext = nullptr;
    DrawOutput = nullptr;
    // The path renderer was given the path, so it is destroyed before the path is released to the
    // output.
    renderer.reset();
    if (path != nullptr)
        output->ReleaseObject(path);
    return 0;
}

// Walks the pieces with a running character number and draws those that meet begin to end, both
// included. `first` is the number of the first piece's first character. Render calls it for the
// whole list, and DrawTable calls it again for each cell with the cell's own glyphs and lines.
int CXPLFlowLayoutEngine::DrawPieces(DrawState& state, const std::vector<CXPLDispPiece*>& pieces, int32_t first,
                                     int32_t begin, int32_t end, const std::vector<XPL_FLOWGLYPH>& glyphs,
                                     const std::vector<XPL_FLOWLINE>& lines)
{
    // The piece whose characters hold `begin`, counted from `first`.
    int64_t p = first;
    // Afterwards p is the first character of piece k, not begin itself. With counts 5, 3 and 4,
    // first 0 and begin 6, the walk stops at k = 1 with p = 5.
    size_t k = 0;
    for (; k < pieces.size(); ++k) {
        // A null piece or a negative count is taken as no characters, so neither moves the
        // numbering.
        const int32_t count = pieces[k] != nullptr ? std::max(pieces[k]->GetCharCount(), 0) : 0;
        if (begin < p + count)
            break;
        p += count;
    }
    for (; k < pieces.size() && p <= end; ++k) {
        CXPLDispPiece* piece = pieces[k];
        const int32_t count = piece != nullptr ? std::max(piece->GetCharCount(), 0) : 0;
        if (count < 1)
            continue;
        const int64_t pieceEnd = p + count;
        // Gives null for a character whose number falls outside the glyph array, so the caller can
        // pass over it and still count it.
        auto glyphAt = [&](int64_t at) -> const XPL_FLOWGLYPH* {
            const int64_t index = at - state.GlyphBase;
            return index >= 0 && index < int64_t(glyphs.size()) ? &glyphs[size_t(index)] : nullptr;
        };
        switch (piece->GetType()) {
        case kXPLDispText: {
            // The first piece may begin before the range. With p = 5 and begin = 6 the drawing
            // starts at character 6 and skips 1 character of the piece; for later pieces the skip
            // is 0.
            int32_t at = int32_t(std::max<int64_t>(p, begin));
            DrawText(state, *static_cast<CXPLDispTextPiece*>(piece), at, int32_t(at - p), end, glyphs, lines);
            // The numbering moves on by the piece's full count, whatever DrawText did with its own
            // copy, so a piece that stopped early or failed can't shift the ones after it.
            p = pieceEnd;
            break;
        }
        case kXPLDispImage:
            // A picture counts as one character and moves p even when it has no glyph to draw.
            if (const XPL_FLOWGLYPH* glyph = glyphAt(p))
                DrawImage(state, *static_cast<CXPLDispImagePiece*>(piece), *glyph);
            p += 1;
            break;
        case kXPLDispNewLine:
            p += 1;
            break;
        case kXPLDispTable: {
            // A table gets its own first character even when begin lies inside it, because
            // DrawTable works out the start of its rows from that number.
            int32_t at = int32_t(p);
            DrawTable(state, *static_cast<CXPLDispTablePiece*>(piece), at, begin, end);
            p = pieceEnd;
            break;
        }
        default:
            // Groups are flattened before the drawing; nothing else draws.
            break;
        }
    }
    return 0;
}

void CXPLFlowLayoutEngine::DrawGlyphRecord(DrawState& state, const XPL_FLOWGLYPH& glyph)
{
    // Invisible glyphs keep their place in the array, so character numbers and glyph indexes still
    // match, but they put nothing on the output.
    if (glyph.Visible == 0)
        return;
    // The drawing offset is in layout coordinates and is added before the device matrix. Added
    // afterwards, it would not be turned or scaled with the page.
    const __DK_POS origin = MapPoint(DeviceMatrix, glyph.X + state.Dx, glyph.Y + state.Dy);
    DrawTextGlyph(glyph.CharCode, glyph.GlyphIndex, origin.x, origin.y, glyph.GlyphRotation, glyph.HScale);
}

// Draws the piece's characters from number p up to end, leaving out the first `skip` characters,
// which lie before the range. p is moved along with each character. Answers 1 when there is no
// output or font.
int CXPLFlowLayoutEngine::DrawText(DrawState& state, CXPLDispTextPiece& piece, int32_t& p, int32_t skip,
                                   int32_t end, const std::vector<XPL_FLOWGLYPH>& glyphs,
                                   const std::vector<XPL_FLOWLINE>& lines)
{
    if (state.Output == nullptr || Fonts == nullptr)
        return 1;
    CXPLStyleTable* table = XPLContextStyleTable(Context);
    // The piece is drawn in the style the layout measured it with.
    const CXPLPieceStyle* style = piece.Style;
    // Without a style of its own the piece takes the style table's default, or the context's
    // default when there is no table. style can still be null after this, so each later use tests
    // it.
    if (style == nullptr)
        style = table != nullptr ? &table->DefaultStyle : (Context != nullptr ? Context->GetDefaultPieceStyle() : nullptr);

    // The next line with an end glyph, from the line holding p on.
    size_t nextEnd = lines.size();
    // An end glyph is an extra glyph a line shows after its last character, with no character
    // number of its own; code 0 means the line has none. Lines that end at or before `from` are
    // passed over, so a glyph already drawn isn't found again.
    auto findEnd = [&](int64_t from) {
        nextEnd = lines.size();
        for (size_t i = 0; i < lines.size(); ++i) {
            const int64_t lineEnd = int64_t(state.GlyphBase) + lines[i].First + lines[i].Count;
            if (lineEnd <= from || lines[i].EndGlyph.CharCode == 0)
                continue;
            nextEnd = i;
            return;
        }
    };
    // Gives the number just past the line's last character. Without a further end glyph it is -1,
    // which p never equals in the loop below.
    auto endPosition = [&]() -> int64_t {
        return nextEnd < lines.size() ? int64_t(state.GlyphBase) + lines[nextEnd].First + lines[nextEnd].Count : -1;
    };
    findEnd(p);

    // Held until the function returns, so the font selection and the glyphs drawn with it stay
    // under one write lock.
    CEosAutoRWLock hold(FontLock(), CEosAutoRWLock::kWrite);
    // The override flags say which values come from the page's text unit instead of the style: 1
    // font, 2 size, 4 weight, 8 slant, 16 colours and pen. Without a style table every flag is on.
    uint32_t flags = table != nullptr ? table->OverrideFlags : 0xFFFFFFFFu;
    CXPLFont* resolved = nullptr;
    CXPLDrawParam* drawParam = nullptr;
    // When the unit's font can't be found, the size, weight, slant and colour overrides are
    // dropped with it, so the text is drawn wholly from its style and not as a mixture.
    if (flags != 0 && (piece.ResolveFont(state.Holder, &resolved, &drawParam) == 0 || resolved == nullptr))
        flags = 0;
    const __XPL_PIECESTYLEFONT* textFont = style != nullptr ? style->GetTextFont(0) : nullptr;
    XPLFlowFontChoice choice;
    // Weight and slant are 0 when both the font and their own flag come from the unit. Otherwise a
    // style value of 1 becomes 2 and anything else 1. Flags 4 alone therefore still read the
    // style's weight, since the test asks for 4 and 1 together.
    choice.Weight = (flags & 5u) == 5u ? 0 : (textFont != nullptr && int32_t(textFont->Weight) == 1 ? 2 : 1);
    choice.Italic = (flags & 9u) == 9u ? 0 : (textFont != nullptr && int32_t(textFont->Style) == 1 ? 2 : 1);
    // Size comes from the unit, then the style, then 10. The table's maximum is applied before the
    // conversion to layout units, so it is compared in the same unit as the size.
    double size = (flags & 2u) != 0 ? piece.Size : (textFont != nullptr ? textFont->Size : 10.0);
    if (table != nullptr)
        table->ClampToMaximum(size);
    choice.Size = m_provider.PointsToUnits(size);

    __DK_COLOR fill = style != nullptr ? style->GetLayoutTextStyle()->GetTextColorValue() : XPLDefaultStyleColor();
    __DK_COLOR stroke = XPLDefaultStyleColor();
    // Pointers, so that the draw parameter's own colours can stand in below without being copied.
    // The locals they start on live to the end of the function.
    const __DK_COLOR* fillColor = &fill;
    const __DK_COLOR* strokeColor = &stroke;
    const __XPL_DASH* dash = nullptr;
    int32_t join = 0;
    int32_t cap = 0;
    double width = 0;
    double miter = 10;
    float alpha = 1.0f;
    // Pen values and alpha come from the page object only with flag 16 and a draw parameter. In
    // other cases the text is opaque, in the style's colour, with a pen width of 0.
    if ((flags & 16u) != 0 && drawParam != nullptr) {
        fillColor = drawParam->FindFillColor();
        strokeColor = drawParam->FindStrokeColor();
        dash = drawParam->FindDash();
        width = drawParam->GetWidth(false);
        join = drawParam->GetJoin(false);
        cap = drawParam->GetCap(false);
        miter = drawParam->GetMiterLimit(false);
        alpha = piece.Alpha;
    }
    if ((flags & 1u) != 0) {
        // A font resource already fixes the face, so weight and slant go back to 0 whatever was
        // worked out above.
        choice.FontResource = resolved;
        choice.Weight = 0;
        choice.Italic = 0;
    } else {
        // An empty name in the style counts as none, and the font engine's default name is asked
        // for instead. The name can still be null when neither has one.
        const wchar_t* name = textFont != nullptr && !textFont->Name.IsEmpty() ? textFont->Name.GetBuffer() : nullptr;
        if (name == nullptr && Context != nullptr && Context->FontEngine != nullptr)
            name = Context->FontEngine->GetDefaultFontName(134);
        choice.Name = name;
    }
    if (SelectTextFont(choice) == 0) {
        // p moves past the characters left in the piece, as if they had been drawn, so the count
        // stays right for the caller.
        p += std::max(piece.GetCharCount() - skip, 0);
        return 1;
    }
    // Brush and pen are set once for the whole piece. Its end glyphs are drawn in the same loop
    // and so share its colours and font.
    XPLSetBrushPenColor(state.Output->GetBrush(), state.Output->GetPen(), fillColor, strokeColor, join, dash, cap,
                        alpha, Scale, width, miter);

    const int32_t count = piece.GetCharCount();
    for (int32_t i = skip; i < count && p <= end; ++i) {
        const int64_t index = int64_t(p) - state.GlyphBase;
        if (index >= 0 && index < int64_t(glyphs.size()))
            DrawGlyphRecord(state, glyphs[size_t(index)]);
        ++p;
        // The end glyph follows directly after the line's last character. For a line with First 0
        // and Count 10, p becomes 10 after character 9, the end glyph is drawn, and the search
        // from 10 moves on to a later line.
        if (p == endPosition()) {
            DrawGlyphRecord(state, lines[nextEnd].EndGlyph);
            findEnd(p);
        }
    }
    return 0;
}

// Draws a picture into the box of its glyph. The box is shifted by the offset, one of its corners
// becomes the picture's origin according to its turn, and that corner is mapped to the device.
int CXPLFlowLayoutEngine::DrawImage(DrawState& state, CXPLDispImagePiece& piece, const XPL_FLOWGLYPH& glyph)
{
    if (state.Holder == nullptr || state.Output == nullptr)
        return 1;
    if (glyph.Visible == 0)
        return 0;
    const double x0 = glyph.Left + state.Dx;
    const double y0 = glyph.Top + state.Dy;
    const double x1 = glyph.Right + state.Dx;
    const double y1 = glyph.Bottom + state.Dy;
    double width = std::fabs(x1 - x0);
    double height = std::fabs(y1 - y0);
    double ox = x0;
    double oy = y0;
    // The origin is the box corner where the turned picture starts, and the size is that of the
    // picture before the turn, so quarter turns swap width and height. A box from (0, 0) to (100,
    // 50) at 90 degrees gives the origin (100, 0), width 50 and height 100.
    switch (glyph.ObjectRotation) {
    case 90:
        ox = x1;
        std::swap(width, height);
        break;
    case 180:
        ox = x1;
        oy = y1;
        break;
    case 270:
        oy = y1;
        std::swap(width, height);
        break;
    default:
        break;
    }
    const __DK_POS origin = MapPoint(DeviceMatrix, ox, oy);
    piece.DrawImage(state.Holder, state.Output, glyph.GlyphRotation, origin.x, origin.y, width, height);
    return 0;
}

// ---- Tables -------------------------------------------------------------------------------------

namespace {

// A table, row or cell background: an image scaled into the box, else a
// fill colour over it.
int FillFlowBackground(ICPKOutputSystem* output, const CXPLPieceStyle* style, const __DK_BOX& box, double scale,
                       CXPLDocContext* context)
{
    // The negated comparisons refuse empty and reversed boxes, and also boxes with a coordinate
    // that is not a number.
    if (output == nullptr || style == nullptr || !(box.x1 > box.x0) || !(box.y1 > box.y0))
        return kXPLFlowBackgroundNoTarget;
    if (CXPLContainerFile* image = style->GetBackgroundImage()) {
        XPLFileData data;
        const XPLCryptInfo crypt = context != nullptr ? context->GetDocumentCryptInfo() : XPLCryptInfo();
        // An image that can't be read or has no bytes is not an error: control falls through to
        // the background colour.
        if (image->ReadData(crypt, &data) == 0 && !data.IsEmpty()) {
            IEosStream* stream = nullptr;
            // The stream is opened over the bytes held in `data`, which stays in scope until after
            // the stream has been released.
            EosMemoryStreamParam param{data.Data, data.Length, data.Length};
            if (CreateEosStream(&stream, 2, &param, kEosModeNone) != kEosOK || stream == nullptr)
                return kXPLFlowBackgroundNoStream;
            stream->Open(kEosModeRead);
            IDKOutputImage* picture = output->CreateImageFromStream(stream);
            // Released before the picture is tested, so the stream is given back on the failure
            // path as well.
            ReleaseEosStream(&stream);
            if (picture == nullptr)
                return 8;
            // The box is divided by the scale and the matrix multiplies it back, so the image
            // lands on the same box. An edge at 200 with scale 2 becomes 100 in the target and 200
            // again when drawn. The scale must not be 0.
            const __DK_MATRIX scaling{float(scale), 0, 0, float(scale), 0, 0};
            const __DK_BOX target{box.x0 / scale, box.y0 / scale, box.x1 / scale, box.y1 / scale};
            output->DrawImage(picture, &target, &scaling, 1.0);
            output->ReleaseObject(picture);
            return 0;
        }
    }
    const __DK_COLOR* color = style->GetBackgroundColor();
    // A style with neither image nor colour leaves the area as it is and counts as success.
    if (color == nullptr)
        return 0;
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (path == nullptr)
        return 8;
    path->MoveTo(box.x0, box.y0);
    path->LineTo(box.x1, box.y0);
    path->LineTo(box.x1, box.y1);
    path->LineTo(box.x0, box.y1);
    path->CloseFigure();
    if (IDKOutputBrush* brush = output->GetBrush())
        brush->SetColor(color->argb);
    output->FillPath(path);
    output->ReleaseObject(path);
    return 0;
}


// The rules of a drawn table: each side's border resolved from the cell to
// its row to the table, its width converted from document units (a width
// of exactly 1 stays 1), drawn with a pen of that width times the scale,
// dashed with a dash and gap of 3.5 widths whose phase runs on from one
// cell's segment of a rule to the next.
class FlowTableRules {
public:
    // The rows and edges are kept as references, so the object must not outlive the vectors in
    // DrawTable that it is built from.
    FlowTableRules(ICPKOutputSystem* output, CXPLFlowTable& table, const std::vector<CXPLFlowTableRow*>& rows,
                   const std::vector<double>& edges, CXPLStyleTable* styles, double scale, const __DK_MATRIX* matrix,
                   double dx, double dy)
        : m_output(output), m_table(table), m_rows(rows), m_edges(edges), m_styles(styles), m_scale(scale),
          m_matrix(matrix), m_dx(dx), m_dy(dy), m_perUnit(table.PixelsPerUnit())
    {
    }

    // The rule along the top of row a (above = true) or along its bottom.
    void Horizontal(size_t a, bool above)
    {
        const CXPLFlowTableRow& row = *m_rows[a];
        // A table of n rows has n + 1 horizontal rules: rule a lies above row a and rule a + 1
        // below it. A missing entry counts as a width of 1.
        const size_t ruleIndex = above ? a : a + 1;
        const double ruleWidth = ruleIndex < m_table.RowRules.size() ? m_table.RowRules[ruleIndex] : 1.0;
        // This is the middle of the rule, half its width outside the row box. With scale 1 and a
        // rule of 2, a row from 100 to 150 gets its rules at 99 and 151.
        const double y = above ? row.Box.y0 - m_scale * ruleWidth / 2 : row.Box.y1 + m_scale * ruleWidth / 2;
        const int32_t side = above ? kXEKBorderTop : kXEKBorderBottom;
        // The table's first and last rules take the table style alone; row and cell borders are
        // asked only for the rules between rows.
        const bool outer = above ? a == 0 : a + 1 == m_rows.size();
        // Reset once per rule and not per cell, so the dashes run on evenly where one cell's
        // segment meets the next.
        m_phase = 0;
        for (const CXPLFlowTableCell* cell : row.Cells) {
            const FlowRule rule = outer ? TableRule(side) : CellRule(row, *cell, side);
            const size_t start = StartOf(*cell);
            const size_t stop = StopOf(*cell);
            Segment(rule, GridX(start), y, GridX(stop), y);
        }
    }

    // The rules along the left edges of row a's cells, and the right edge
    // of the cell that ends at the last column.
    void Vertical(size_t a)
    {
        // Each cell draws its left edge only, so a border shared by two neighbours is drawn once,
        // with the left border of the cell on its right. The cell reaching the last column also
        // draws its right edge.
        const CXPLFlowTableRow& row = *m_rows[a];
        const size_t columns = m_edges.size() - 1;
        for (const CXPLFlowTableCell* cell : row.Cells) {
            // The last row the cell covers, cut to the table: row 1 with a span of 3 in a table of
            // 3 rows gives min(3, 2) = 2. A span of 0 is read as 1.
            const size_t below = std::min(a + std::max<uint32_t>(cell->LayoutRowSpan, 1) - 1, m_rows.size() - 1);
            const double top = row.Box.y0;
            const double bottom = m_rows[below]->Box.y1;
            m_phase = 0;
            Segment(CellRule(row, *cell, kXEKBorderLeft), GridX(StartOf(*cell)), top, GridX(StartOf(*cell)),
                    bottom);
            if (StopOf(*cell) == columns) {
                m_phase = 0;
                Segment(CellRule(row, *cell, kXEKBorderRight), GridX(columns), top, GridX(columns), bottom);
            }
        }
    }

private:
    const CXPLPieceStyle* StyleOf(int64_t id) const
    {
        // ID 0 means that no style is set, and without a style table nothing is found; the caller
        // then keeps the enclosing rule.
        return m_styles != nullptr && id != 0 ? m_styles->FindStyle(id) : nullptr;
    }
    // Lays one style's border over the enclosing rule. Without a style the enclosing rule passes
    // through unchanged.
    FlowRule Resolve(const CXPLPieceStyle* style, int32_t side, const FlowRule& enclosing, bool keepOne) const
    {
        if (style == nullptr)
            return enclosing;
        double width = 1.0;
        __DK_COLOR color;
        int32_t dash = 1;
        style->GetBorderLine(side, width, color, dash);
        FlowRule rule = enclosing;
        // A width of 1 is read as not set, so the enclosing width stays. With keepOne, which
        // CellRule uses for the row, it really sets 1. Under a table rule of 3, a row with width 1
        // gives 1, while a cell with width 1 keeps whatever its row arrived at.
        if (std::fabs(width - 1.0) < 1e-4) {
            if (keepOne)
                rule.Width = 1.0;
        } else {
            rule.Width = width * m_perUnit;
        }
        if (dash != 1)
            rule.Dash = dash;
        // Unlike width and dash, the colour has no value that means "not set": any style found
        // replaces the enclosing colour.
        rule.ARGB = color.argb;
        return rule;
    }
    FlowRule TableRule(int32_t side) const { return Resolve(StyleOf(m_table.StyleID), side, FlowRule(), false); }
    FlowRule CellRule(const CXPLFlowTableRow& row, const CXPLFlowTableCell& cell, int32_t side) const
    {
        // The order is table, then row, then cell, and each later one overrides what it sets.
        // Changing it would let a table border win over a cell's own.
        const FlowRule rowRule = Resolve(StyleOf(row.StyleID), side, TableRule(side), true);
        return Resolve(StyleOf(cell.StyleID), side, rowRule, false);
    }
    size_t StartOf(const CXPLFlowTableCell& cell) const
    {
        // A negative start column becomes 0 and one past the end becomes the last edge, so the
        // result can always index the edges.
        return std::min<size_t>(size_t(std::max(cell.StartColumn, 0)), m_edges.size() - 1);
    }
    size_t StopOf(const CXPLFlowTableCell& cell) const
    {
        return std::min<size_t>(StartOf(cell) + cell.LayoutColSpan, m_edges.size() - 1);
    }
    // The middle of the grid line left of column k.
    double GridX(size_t k) const
    {
        const double rule = k < m_table.ColumnRules.size() ? m_table.ColumnRules[k] : 1.0;
        // An edge is the near side of its rule, so half the scaled rule width leads to the middle,
        // where the pen is centred.
        return m_edges[k] + m_scale * rule / 2;
    }
    __DK_POS Map(double x, double y) const
    {
        // The offset is added in both writing directions; the device matrix follows only in
        // vertical text, matching mapBox for the backgrounds.
        __DK_POS point{x + m_dx, y + m_dy};
        if (m_matrix != nullptr)
            TransformDKPos(*m_matrix, point);
        return point;
    }
    void Segment(const FlowRule& rule, double x0, double y0, double x1, double y1)
    {
        IDKOutputPen* pen = m_output->GetPen();
        if (pen == nullptr)
            return;
        const double width = rule.Width * m_scale;
        pen->SetWidth(width);
        pen->SetColor(rule.ARGB);
        if (rule.Dash == 2) {
            // Dash and gap are equal. A rule of width 2 at scale 1 has dashes and gaps of 7, and
            // after a segment of length 20 the phase is 20 mod 14 = 6, where the next segment
            // carries on. The length is measured before the points are mapped.
            const double dash = kFlowDashLength * rule.Width * m_scale;
            const double intervals[2] = {dash, dash};
            pen->SetDashPattern(intervals, 2, m_phase);
            pen->SetDashStyle(kFlowDashStyle);
            // A rule of width 0 would make the divisor 0 and the phase not a number, so the phase
            // is left alone.
            if (dash > 0)
                m_phase = std::fmod(m_phase + std::hypot(x1 - x0, y1 - y0), 2 * dash);
        } else {
            // The output's pen is shared by the segments, so a solid rule has to clear the pattern
            // a dashed one may have left on it.
            pen->SetDashPattern(nullptr, 0, 0);
            pen->SetDashStyle(0);
        }
        IDKOutputPath* path = m_output->CreatePath(nullptr);
        if (path == nullptr)
            return;
        const __DK_POS a = Map(x0, y0);
        const __DK_POS b = Map(x1, y1);
        path->MoveTo(a.x, a.y);
        path->LineTo(b.x, b.y);
        m_output->StrokePath(path);
        m_output->ReleaseObject(path);
    }

    ICPKOutputSystem* m_output;
    CXPLFlowTable& m_table;
    const std::vector<CXPLFlowTableRow*>& m_rows;
    const std::vector<double>& m_edges;
    CXPLStyleTable* m_styles;
    double m_scale;
    const __DK_MATRIX* m_matrix;  // the device matrix in vertical text, else null
    double m_dx;
    double m_dy;
    double m_perUnit;
    double m_phase = 0;
};
}  // namespace

// Draws the rows that hold characters from begin to end, where p is the table's first character,
// and leaves p just past the table. Answers 8 when there is no laid-out table or its arrays don't
// fit together.
int CXPLFlowLayoutEngine::DrawTable(DrawState& state, CXPLDispTablePiece& piece, int32_t& p, int32_t begin,
                                    int32_t end)
{
    CXPLFlowTable* table = piece.Paragraph != nullptr ? piece.Paragraph->FlowTable : nullptr;
    if (table == nullptr)
        return 8;
    const std::vector<CXPLFlowTableRow*> rows = table->GetRows();
    // The loops below index one more rule than there are columns and rows. A table whose rule
    // arrays have another length is turned away here, before anything is drawn.
    if (table->ColumnWidths.empty() || table->ColumnRules.size() != table->ColumnWidths.size() + 1 ||
        table->RowRules.size() != rows.size() + 1)
        return 8;
    const double scale = Scale;
    const bool vertical = WritingMode == 1;
    auto mapBox = [&](__DK_BOX box) {
        box.x0 += state.Dx;
        box.x1 += state.Dx;
        box.y0 += state.Dy;
        box.y1 += state.Dy;
        // The matrix can turn the box, so its two corners may come out in another order. They are
        // sorted again because FillFlowBackground refuses a box whose second corner isn't larger.
        if (vertical) {
            const __DK_POS a = MapPoint(DeviceMatrix, box.x0, box.y0);
            const __DK_POS b = MapPoint(DeviceMatrix, box.x1, box.y1);
            box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        }
        return box;
    };
    // Column edges: x of the grid line left of column k.
    std::vector<double> edges(table->ColumnWidths.size() + 1, 0.0);
    // With scale 1, rules of 1 and column widths 50 and 70, the edges are 0, 51 and 122. Rules are
    // multiplied by the scale here and column widths are added as they are.
    for (size_t k = 0; k < table->ColumnWidths.size(); ++k)
        edges[k + 1] = edges[k] + scale * table->ColumnRules[k] + table->ColumnWidths[k];

    // Each row's characters: the glyphs of its cells' merged lines.
    auto cellGlyphCount = [&](const CXPLFlowTableCell& cell) {
        int64_t count = 0;
        for (int32_t index : cell.LineIndexes) {
            if (index >= 0 && size_t(index) < Lines.size())
                count += Lines[size_t(index)].Count;
        }
        return count;
    };
    // A running sum from p: with p = 10 and rows of 5 and 8 characters it holds 10, 15 and 23.
    // Entry a is the first character of row a, and the last entry is the first character after the
    // table.
    std::vector<int64_t> rowStart(rows.size() + 1, p);
    for (size_t a = 0; a < rows.size(); ++a) {
        int64_t count = 0;
        for (const CXPLFlowTableCell* cell : rows[a]->Cells)
            count += cellGlyphCount(*cell);
        rowStart[a + 1] = rowStart[a] + count;
    }
    size_t firstRow = 0;
    // Passes over rows that end at or before begin. With the starts 10, 15 and 23, begin 15 gives
    // row 1 and begin 14 still gives row 0.
    while (firstRow < rows.size() && rowStart[firstRow + 1] <= begin)
        ++firstRow;
    size_t lastRow = firstRow;
    while (lastRow + 1 < rows.size() && rowStart[lastRow + 1] <= end)
        ++lastRow;
    // The range starts after the table's last character, so nothing is drawn and p is only moved
    // past the table.
    if (firstRow >= rows.size()) {
        p = int32_t(rowStart.back());
        return 0;
    }
    CXPLStyleTable* styles = XPLContextStyleTable(Context);
    auto styleOf = [&](int64_t id) -> const CXPLPieceStyle* {
        return styles != nullptr && id != 0 ? styles->FindStyle(id) : nullptr;
    };

    // Backgrounds: the table's over the drawn rows, then each row's and its
    // cells', each cell followed by its characters in range.
    const __DK_BOX area{0, rows[firstRow]->Box.y0, table->LayoutWidth, rows[lastRow]->Box.y1};
    if (const CXPLPieceStyle* style = styleOf(table->StyleID))
        FillFlowBackground(state.Output, style, mapBox(area), scale, Context);
    std::vector<CXPLDispPiece*> cellPieces;
    auto cellBox = [&](size_t a, const CXPLFlowTableCell& cell) {
        // Columns and spans are clamped as in FlowTableRules, so a cell's background ends at the
        // middle of the rules later drawn around it. A cell that spans rows reaches down to the
        // bottom of the last one.
        const size_t start = std::min<size_t>(size_t(std::max(cell.StartColumn, 0)), edges.size() - 1);
        const size_t stop = std::min<size_t>(start + std::max<uint32_t>(cell.LayoutColSpan, 1), edges.size() - 1);
        const size_t below = std::min(a + std::max<uint32_t>(cell.LayoutRowSpan, 1) - 1, rows.size() - 1);
        return __DK_BOX{edges[start] + scale * table->ColumnRules[start] / 2, rows[a]->Box.y0,
                        edges[stop] + scale * table->ColumnRules[stop] / 2, rows[below]->Box.y1};
    };
    // Row and cell backgrounds go down before the text, and the rules only after this loop. In
    // another order a background would cover characters or half of a border.
    for (size_t a = firstRow; a <= lastRow; ++a) {
        CXPLFlowTableRow& row = *rows[a];
        if (const CXPLPieceStyle* style = styleOf(row.StyleID))
            FillFlowBackground(state.Output, style, mapBox(row.Box), scale, Context);
        for (CXPLFlowTableCell* cell : row.Cells) {
            if (const CXPLPieceStyle* style = styleOf(cell->StyleID))
                FillFlowBackground(state.Output, style, mapBox(cellBox(a, *cell)), scale, Context);
            // The cell's glyphs and lines gathered and renumbered from 0; the
            // range keeps those whose characters lie within begin .. end.
            std::vector<XPL_FLOWGLYPH> glyphs;
            std::vector<XPL_FLOWLINE> lines;
            // -1 means that no character of this cell lies in the range. Otherwise the two values
            // are the first and last local glyph in range, both included.
            int32_t localBegin = -1;
            int32_t localEnd = -1;
            for (int32_t index : cell->LineIndexes) {
                if (index < 0 || size_t(index) >= Lines.size())
                    continue;
                // A copy, since First is rewritten to an index in the gathered glyphs. Cell lines
                // at 20 with 3 glyphs and at 30 with 2 become lines at 0 and 3, and glyph 30
                // becomes local glyph 3.
                XPL_FLOWLINE line = Lines[size_t(index)];
                const int32_t from = line.First;
                line.First = int32_t(glyphs.size());
                for (int32_t g = 0; g < Lines[size_t(index)].Count; ++g) {
                    const int64_t at = int64_t(from) + g;
                    if (at < 0 || at >= int64_t(Glyphs.size()))
                        break;
                    const int64_t character = int64_t(state.GlyphBase) + at;
                    if (character >= begin && character <= end) {
                        if (localBegin < 0)
                            localBegin = int32_t(glyphs.size());
                        localEnd = int32_t(glyphs.size());
                    }
                    // Glyphs outside the range are gathered too, because the cell's pieces are
                    // counted from its first character and local indexes have to match that count.
                    glyphs.push_back(Glyphs[size_t(at)]);
                }
                lines.push_back(line);
            }
            // Such a cell has had its background drawn and needs no text.
            if (localBegin < 0)
                continue;
            cell->CollectPieces(cellPieces);
            // With base 0 a local glyph index is also the character number. The output, page
            // holder and offset carry over from the outer state.
            DrawState cellState = state;
            cellState.GlyphBase = 0;
            DrawPieces(cellState, cellPieces, 0, localBegin, localEnd, glyphs, lines);
        }
    }
    // The rules: along the top of each drawn row, the closing one below the
    // last, then the vertical rules of the drawn rows.
    if (state.Output->GetPen() == nullptr)
        return 0;
    // In horizontal text the matrix is null and the rules are only shifted by the offset.
    FlowTableRules rules(state.Output, *table, rows, edges, styles, scale, vertical ? &DeviceMatrix : nullptr, state.Dx,
                         state.Dy);
    for (size_t a = firstRow; a <= lastRow; ++a)
        rules.Horizontal(a, true);
    // When the range stops before the table's last row, this rule lies between two rows and takes
    // the cells' bottom borders, not the table's.
    rules.Horizontal(lastRow, false);
    for (size_t a = firstRow; a <= lastRow; ++a)
        rules.Vertical(a);
    p = int32_t(rowStart.back());
    return 0;
}

// ---- Elements, lines and hits ---------------------------------------------------------------

int CXPLFlowLayoutEngine::FillLineElements(const XPL_FLOWLINE& line, const std::vector<CXPLDispPiece*>& pieces,
                                           const std::vector<XPL_FLOWGLYPH>& glyphs, int32_t charBase,
                                           XPL_FLOWELEMENT* elements, int32_t room, double dx, double dy,
                                           int32_t lineIndex)
{
    // Writes one element for each character of the line, up to `room`, and returns how many it
    // wrote. It counts through the pieces to find those the line covers, and calls itself with a
    // cell's pieces when the line belongs to a table.
    const int64_t first = line.First;
    // The glyph index just past the last one wanted, limited by the line's length, the caller's
    // room and the glyphs that exist.
    const int64_t stop = std::min<int64_t>(first + std::min(line.Count, room), int64_t(glyphs.size()));
    int32_t written = 0;
    auto element = [&](const XPL_FLOWGLYPH& glyph, int32_t kind, int32_t code) -> XPL_FLOWELEMENT& {
        XPL_FLOWELEMENT& out = elements[written++];
        out = XPL_FLOWELEMENT();
        out.Kind = kind;
        out.Visible = glyph.Visible;
        out.Code = code;
        out.X = glyph.X + dx;
        out.Y = glyph.Y + dy;
        out.Box = {glyph.Left + dx, glyph.Top + dy, glyph.Right + dx, glyph.Bottom + dy};
        return out;
    };
    int64_t p = charBase;
    for (CXPLDispPiece* piece : pieces) {
        if (p - charBase >= stop || written >= room)
            break;
        const int32_t count = piece != nullptr ? std::max(piece->GetCharCount(), 0) : 0;
        const int64_t pieceFirst = p - charBase;
        p += count;
        // Leaves out pieces that end before the line, and null pieces, whose count is 0, before
        // the piece is used below.
        if (count == 0 || pieceFirst + count <= first)
            continue;
        switch (piece->GetType()) {
        case kXPLDispNewLine:
            // A new line is reported as a character element with code 10, the line feed.
            element(glyphs[size_t(pieceFirst)], 1, 10);
            break;
        case kXPLDispText:
            // A text piece can run over several lines; only its part between the line's first
            // glyph and stop is written.
            for (int64_t at = std::max(pieceFirst, first); at < pieceFirst + count && at < stop && written < room;
                 ++at)
                element(glyphs[size_t(at)], 1, glyphs[size_t(at)].CharCode);
            break;
        case kXPLDispImage: {
            // A picture is an element of kind 2 with code 0, and it carries the page and unit so
            // the caller can tell which object it shows.
            XPL_FLOWELEMENT& out = element(glyphs[size_t(pieceFirst)], 2, 0);
            const auto* image = static_cast<const CXPLDispImagePiece*>(piece);
            out.PageRef = image->PageRef;
            out.UnitID = image->UnitID;
            break;
        }
        case kXPLDispTable: {
            // The line is one of a cell's: its elements come from that cell's
            // pieces and its gathered glyphs.
            CXPLFlowTable* table = static_cast<CXPLDispTablePiece*>(piece)->Paragraph != nullptr
                                       ? static_cast<CXPLDispTablePiece*>(piece)->Paragraph->FlowTable
                                       : nullptr;
            if (table == nullptr)
                break;
            for (CXPLFlowTableRow* row : table->GetRows()) {
                for (CXPLFlowTableCell* cell : row->Cells) {
                    // The cell is found by the line's number in Lines, so the caller has to pass
                    // that number for a table line to be resolved.
                    const auto found = std::find(cell->LineIndexes.begin(), cell->LineIndexes.end(), lineIndex);
                    if (found == cell->LineIndexes.end())
                        continue;
                    std::vector<XPL_FLOWGLYPH> cellGlyphs;
                    XPL_FLOWLINE local = line;
                    for (int32_t index : cell->LineIndexes) {
                        if (index < 0 || size_t(index) >= Lines.size())
                            continue;
                        const XPL_FLOWLINE& each = Lines[size_t(index)];
                        if (index == lineIndex)
                            local.First = int32_t(cellGlyphs.size());
                        for (int32_t g = 0; g < each.Count && size_t(each.First) + size_t(g) < Glyphs.size(); ++g)
                            cellGlyphs.push_back(Glyphs[size_t(each.First) + size_t(g)]);
                    }
                    std::vector<CXPLDispPiece*> cellPieces;
                    cell->CollectPieces(cellPieces);
                    // The cell's characters count from 0, and the elements continue behind those
                    // already written, with the room that is left.
                    written += FillLineElements(local, cellPieces, cellGlyphs, 0, elements + written, room - written,
                                                dx, dy, -1);
                    return written;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return written;
}

// Fills the caller's array with the elements of one line. On entry *count is the array's room and
// on return the number of the line's characters, without the end glyph. Answers 1 for missing
// arguments, an unknown line or an empty layout.
int CXPLFlowLayoutEngine::GetRangeRects(int32_t line, bool omitEndGlyph, XPL_FLOWELEMENT* elements, int32_t* count,
                                        double dx, double dy)
{
    if (count == nullptr || elements == nullptr || line < 0 || size_t(line) >= Lines.size() || m_pieces == nullptr ||
        m_pieces->empty() || Glyphs.empty())
        return 1;
    const XPL_FLOWLINE& record = Lines[size_t(line)];
    const int32_t room = std::max(*count, 0);
    // The end glyph needs one place beyond the characters. For a line of 10, a room of 11 puts it
    // at elements[10] while *count still says 10; with a room of 10 it is left out.
    const bool omit = omitEndGlyph || (record.EndGlyph.CharCode != 0 && record.Count >= room);
    *count = std::min(record.Count, room);
    // Cleared first, so a character that no piece accounts for is left as an empty element and not
    // as old contents of the array.
    for (int32_t i = 0; i < *count; ++i)
        elements[i] = XPL_FLOWELEMENT();
    FillLineElements(record, *m_pieces, Glyphs, 0, elements, *count, dx, dy, line);
    if (!omit && record.EndGlyph.CharCode != 0) {
        XPL_FLOWELEMENT& end = elements[*count];
        end = XPL_FLOWELEMENT();
        end.Visible = record.EndGlyph.Visible;
        end.Code = record.EndGlyph.CharCode;
        end.X = record.EndGlyph.X + dx;
        end.Y = record.EndGlyph.Y + dy;
        end.Box = {record.EndGlyph.Left + dx, record.EndGlyph.Top + dy, record.EndGlyph.Right + dx,
                   record.EndGlyph.Bottom + dy};
    }
    return 0;
}

int32_t CXPLFlowLayoutEngine::FindLineOfChar(int32_t charIndex, int32_t* band)
{
    int32_t line = 0;
    int32_t bandIndex = 0;
    for (const XPL_FLOWBAND& each : Bands) {
        for (int32_t k = 0; k < each.LineCount && size_t(line) < Lines.size(); ++k, ++line) {
            if (charIndex < Lines[size_t(line)].First + Lines[size_t(line)].Count) {
                if (band != nullptr)
                    *band = bandIndex;
                return line;
            }
        }
        ++bandIndex;
    }
    if (band != nullptr)
        *band = bandIndex;
    return static_cast<int32_t>(Lines.size()) - 1;
}

// Finds the character under a point among lineCount lines from firstLine: it picks a line first,
// then a character in it. Answers 1 and leaves charIndex alone when the range is empty or the
// chosen line has no characters.
int CXPLFlowLayoutEngine::HitTest(const __DK_POS& point, int32_t firstLine, int32_t lineCount, int32_t* charIndex,
                                  double dx, double dy)
{
    if (Lines.empty() || charIndex == nullptr)
        return 1;
    // The point is moved back by the offset into layout coordinates, which is why the elements
    // below are asked for with an offset of 0.
    const __DK_POS q{point.x - dx, point.y - dy};
    const int64_t first = std::max(firstLine, 0);
    const int64_t last = std::min<int64_t>(int64_t(first) + std::max(lineCount, 0), int64_t(Lines.size()));
    if (first >= last)
        return 1;
    int64_t chosen = -1;
    for (int64_t i = first; i < last && chosen < 0; ++i) {
        const XPL_FLOWLINE& line = Lines[size_t(i)];
        // The edges belong to the box, so a point on the border of two touching lines goes to the
        // earlier one.
        if (q.x >= line.Left && q.x <= line.Right && q.y >= line.Top && q.y <= line.Bottom)
            chosen = i;
    }
    if (chosen < 0) {
        // Below every line the last one, above every line the first: a drag
        // past the end of the text reaches its end whatever the x, where the
        // nearest box could be a longer line before a short last one.
        double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
        for (int64_t i = first; i < last; ++i) {
            top = std::min(top, Lines[size_t(i)].Top);
            bottom = std::max(bottom, Lines[size_t(i)].Bottom);
        }
        if (q.y > bottom)
            chosen = last - 1;
        else if (q.y < top)
            chosen = first;
    }
    // Reached by points level with the text but in no line's box, such as in a margin or between
    // two lines. On equal distances the earlier line is kept.
    if (chosen < 0) {
        double nearest = std::numeric_limits<double>::max();
        for (int64_t i = first; i < last; ++i) {
            const XPL_FLOWLINE& line = Lines[size_t(i)];
            const double distance = PointToDKBoxDistance(q, {line.Left, line.Top, line.Right, line.Bottom});
            if (distance < nearest) {
                nearest = distance;
                chosen = i;
            }
        }
    }
    const XPL_FLOWLINE& line = Lines[size_t(chosen)];
    if (line.Count <= 0)
        return 1;
    std::vector<XPL_FLOWELEMENT> elements(size_t(line.Count) + 1);
    int32_t count = line.Count;
    if (GetRangeRects(int32_t(chosen), true, elements.data(), &count, 0, 0) != 0)
        return 1;
    // The hit is the character before the first one that starts to the right of the point. With
    // starts 0, 10 and 20, x = 14 stops at f = 2 and gives the second character, and x = -5 gives
    // f = 0 and the first. If none starts further right, f stays at count and the last character
    // is taken.
    int32_t f = count;
    for (int32_t i = 0; i < count; ++i) {
        // Pictures are compared by the left edge of their box, characters by their drawing origin.
        const double x = elements[size_t(i)].Kind == 2 ? elements[size_t(i)].Box.x0 : elements[size_t(i)].X;
        if (x > q.x) {
            f = i;
            break;
        }
    }
    *charIndex = line.First + (f > 0 ? f - 1 : 0);
    return 0;
}
