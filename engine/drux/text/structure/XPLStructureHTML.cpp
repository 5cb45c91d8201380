// The structure root's export: runs of paragraphs written as HTML (those
// that start on a fixed page, those of an outline entry, a range), and
// pictures of single page objects encoded as JPEG images.
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosUTF8.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// ExportHTML hands kRootExportEmpty through each of its three callers unchanged, while
// kRootPageHTMLEmpty belongs to GetPageHTML alone. The two differ: the first means that pieces
// were there but gave no text, the second that the page's paragraphs had no pieces at all.
enum : int {
    kRootPageHTMLFailed = 21451630,
    kRootPageHTMLNoSource = 21451658,
    kRootPageHTMLNoPage = 21451661,
    kRootPageHTMLNoParagraph = 21451671,
    kRootPageHTMLHelper = 21451680,
    kRootPageHTMLExport = 21451685,
    kRootPageHTMLEmpty = 21451686,
    // A page the reader may not view gives no pictures.
    kRootObjectImageRefused = 21451770,
    kRootObjectImageBounds = 21451783,
    kRootObjectImageOutput = 21451807,
    kRootObjectImageBegin = 21451810,
    kRootObjectImageEnd = 21451816,
    kRootObjectImageEncode = 21451820,
    kRootOutlineHTMLFailed = 21451937,
    kRootRangeHTMLFailed = 21451986,
    kRootExportEmpty = 21452219,
    // Text the document does not let a reader take.
    kRootHTMLRefused = 51,
};

// Neither side of an object's picture passes this many pixels.
constexpr double kObjectImageMaxSide = 8192;

// The runs arrive as UTF-8 from XPLWriteHTMLRun while the body is wide text, so each one is
// converted in a temporary string before it is appended.
void AppendUtf8(CUnicodeString& out, const std::string& text)
{
    if (text.empty())
        return;
    CUnicodeString wide;
    wide.SetUTF8(text.c_str());
    out += wide;
}

// Text escaped for an attribute value between double quotes.
void AppendAttribute(CUnicodeString& out, const wchar_t* text)
{
    // One pass over the characters, so the ampersand of an inserted entity is never escaped a
    // second time: a"b becomes a&quot;b. A null text adds nothing.
    for (; text != nullptr && *text != 0; ++text) {
        switch (*text) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&#39;";
            break;
        default: {
            // The string's operator is given zero-terminated text, so a single character is
            // wrapped in a two-element array.
            const wchar_t one[2] = {*text, 0};
            out += one;
        }
        }
    }
}

CUnicodeString ParagraphOpening(int64_t styleID)
{
    // Style ID 0 stands for "no style" and gives a bare tag; ID 12 gives <p class="style12">.
    if (styleID == 0)
        return CUnicodeString(L"<p>");
    return CUnicodeString((L"<p class=\"style" + std::to_wstring(styleID) + L"\">").c_str());
}

// libjpeg reports its errors here: back to the encoder, never exit().
struct JpegError {
    // Must stay the first member: libjpeg keeps a pointer to this manager only, and JpegErrorExit
    // casts that pointer back to the whole JpegError to reach the jump buffer.
    jpeg_error_mgr Manager;
    std::jmp_buf Back;
};

void JpegErrorExit(j_common_ptr info)
{
    // error_exit must not return to libjpeg. The jump lands at the setjmp in EncodeJPEG and runs
    // no destructors on the way, so no object that needs one may live between the two.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->Back, 1);
}

// Takes the place of libjpeg's own handler, which would write warnings to stderr.
void JpegSilence(j_common_ptr, int) {}

// The 32-bit pixels (bytes B, G, R, A) packed in place into RGB and encoded
// as a baseline JPEG of quality 80; false when nothing was written.
bool EncodeJPEG(uint8_t* pixels, int32_t width, int32_t height, uint8_t** data, unsigned long* size)
{
    const size_t count = size_t(width) * size_t(height);
    // Packing in place works only from front to back: pixel i is read at 4i and written at 3i, so
    // a write never reaches a pixel still to be read. Pixel 1, for example, is read from bytes 4
    // to 6 and written to 3 to 5. Afterwards the buffer no longer holds 32-bit pixels.
    for (size_t i = 0; i < count; ++i) {
        // All three bytes are read before the first write, because for pixel 0 the source and the
        // target are the same bytes and blue and red change places. The fourth byte is dropped.
        const uint8_t b = pixels[4 * i];
        const uint8_t g = pixels[4 * i + 1];
        const uint8_t r = pixels[4 * i + 2];
        pixels[3 * i] = r;
        pixels[3 * i + 1] = g;
        pixels[3 * i + 2] = b;
    }
    jpeg_compress_struct compressor;
    JpegError error;
    // The error manager has to be in place before jpeg_create_compress, which can already raise an
    // error. jpeg_std_error fills in every handler, so the two replacements must follow it.
    compressor.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = JpegErrorExit;
    error.Manager.emit_message = JpegSilence;
    *data = nullptr;
    *size = 0;
    // setjmp gives 0 when it is called here; an error inside libjpeg comes back to this point with
    // 1, and the call ends as a failure.
    if (setjmp(error.Back) != 0) {
        jpeg_destroy_compress(&compressor);
        std::free(*data);
        *data = nullptr;
        *size = 0;
        return false;
    }
    jpeg_create_compress(&compressor);
    // With a null buffer and size 0 libjpeg allocates the output itself with malloc and enlarges
    // it as needed. That is why the result is released with std::free and not with delete.
    jpeg_mem_dest(&compressor, data, size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    // The component count and the colour space must be set before jpeg_set_defaults, which chooses
    // the file's colour space from them. The quality comes after it, since the defaults would
    // overwrite it.
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 80, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the row.
    // Rows are 3 * width bytes apart, with no padding, as the packing above left them.
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = pixels + size_t(compressor.next_scanline) * 3 * size_t(width);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final address and length in *data and *size.
    // Destroying the compressor leaves that buffer alone; it now belongs to the caller.
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return *data != nullptr && *size > 0;
}

}  // namespace

// ---- HTML ----------------------------------------------------------------------------------------

int CXPLStructureRoot::ExportHTML(CXPLPageHolder* holder, uint32_t first, uint32_t end, CUnicodeString& out,
                                  IXEKHTMLHelper* helper)
{
    // Writes the paragraphs from first up to, but not including, end. The callers hold the write
    // lock and have checked MayExtractText for the document; here only the single pieces are
    // checked. A null helper means no anchors and no say over the tags.
    out.Empty();
    // Tells a range without any pieces, which is a success with empty text, from one whose pieces
    // all gave nothing, which is kRootExportEmpty.
    bool anyPieces = false;
    XEK_HTMLANCHOR* anchors = nullptr;
    uint32_t anchorCount = 0;
    for (uint32_t j = first; j < end; ++j) {
        if (helper != nullptr) {
            // Frees the anchors of the paragraph before; on the first pass there are none. They
            // can't be freed earlier, because byPiece points into the array while the paragraph is
            // written. The call after the loop frees the last ones.
            helper->ReleaseParagraphInfo(anchors, anchorCount);
            anchors = nullptr;
            anchorCount = 0;
            if (helper->GetParagraphInfo(j, &anchors, &anchorCount) != 0) {
                anchors = nullptr;
                anchorCount = 0;
            }
        }
        // A paragraph that cannot be prepared ends the export, and what was written up to there is
        // kept. A range that reaches past the structure's end is therefore cut short without an
        // error.
        if (Parser == nullptr || Parser->Prepare(j, holder) != 0)
            break;
        IXPLParagraph* paragraph = GetParagraph(holder, j);
        if (paragraph == nullptr || paragraph->GetDispPieces() == nullptr || paragraph->GetDispPieces()->empty())
            continue;
        anyPieces = true;
        const std::vector<CXPLDispPiece*>& pieces = *paragraph->GetDispPieces();
        // Each anchor belongs to the piece that holds its element.
        std::map<size_t, std::vector<const XEK_HTMLANCHOR*>> byPiece;
        // Offsets count characters from the start of the paragraph. With pieces of 5 and 3
        // characters, offset 6 falls into the second piece (5 to 7). Offset 8 falls into none and
        // goes to piece 0, the starting value of owner.
        for (uint32_t a = 0; anchors != nullptr && a < anchorCount; ++a) {
            size_t owner = 0;
            int64_t offset = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                // A null piece counts as empty and a negative count as 0, so the running offset
                // never goes backwards.
                const int64_t count = pieces[i] != nullptr ? std::max(pieces[i]->GetCharCount(), 0) : 0;
                if (anchors[a].Offset >= offset && anchors[a].Offset < offset + count) {
                    owner = i;
                    break;
                }
                offset += count;
            }
            byPiece[owner].push_back(&anchors[a]);
        }
        // The table may be shorter than the list of pieces, which is why each later use checks the
        // index against its size.
        std::vector<XPLHTMLRun> runs = XPLNewHTMLRunTable(pieces, helper);
        // The first piece that was written and has a style. It is set once, and its style ID
        // becomes the class of the paragraph's tags.
        const CXPLDispPiece* currentStyle = nullptr;
        CUnicodeString body;
        std::string written;
        for (size_t i = 0; i < pieces.size(); ++i) {
            CXPLDispPiece* piece = pieces[i];
            if (piece == nullptr)
                continue;
            if (helper != nullptr) {
                auto found = byPiece.find(i);
                // Anchors go in front of their piece and before the check on taking its text, so a
                // link target stays in the output even when the piece's text is left out.
                if (found != byPiece.end()) {
                    for (const XEK_HTMLANCHOR* anchor : found->second) {
                        if (anchor->ID == nullptr)
                            continue;
                        body += L"<a id = \"";
                        AppendAttribute(body, anchor->ID);
                        body += L"\"/>";
                    }
                }
            }
            const int64_t styleID = currentStyle != nullptr ? currentStyle->GetStyleID() : 0;
            if (i < runs.size())
                runs[i].ParagraphStyleID = styleID;
            const bool paragraphEnd = piece->GetType() == kXPLDispText && piece->GetBreakKind() == 1;
            // A break inside the paragraph closes the tag and opens a new one within the body; the
            // outer pair is added at the end. "A", break, "B" with style 3 becomes <p
            // class="style3">A</p><p class="style3">B</p>. A break that is the last piece writes
            // nothing, as the outer closing tag already ends the paragraph.
            if (paragraphEnd && i + 1 < pieces.size()) {
                // A helper that answers 0 declines the tag, and the break is then left out.
                // Otherwise the tag is popped at once, which keeps pushes and pops balanced.
                if (helper != nullptr && helper->PushTag(L"p") == 0)
                    continue;
                if (helper != nullptr)
                    helper->PopTag();
                body += L"</p>";
                body += ParagraphOpening(styleID);
                continue;
            }
            // Text of a page whose text the reader may not take is left out.
            if (paragraphEnd || !MayTakeTextOf(holder, piece))
                continue;
            // Here a result other than 0 means that something was written, unlike the calls that
            // return 0 for success.
            if (XPLWriteHTMLRun(piece, holder, written, helper, i < runs.size() ? &runs[i] : nullptr) != 0) {
                AppendUtf8(body, written);
                if (currentStyle == nullptr && piece->Style != nullptr)
                    currentStyle = piece;
            }
        }
        // A paragraph that gave no output leaves no empty tags and no line end behind.
        if (body.IsEmpty())
            continue;
        const int64_t styleID = currentStyle != nullptr ? currentStyle->GetStyleID() : 0;
        // When the helper declines the outer tag, the body is written bare, followed by the line
        // end only.
        const bool opened = helper == nullptr || helper->PushTag(L"p") != 0;
        if (opened)
            out += ParagraphOpening(styleID);
        out += body;
        if (opened) {
            if (helper != nullptr)
                helper->PopTag();
            out += L"</p>";
        }
        out += L"\n";
    }
    if (helper != nullptr)
        helper->ReleaseParagraphInfo(anchors, anchorCount);
    if (anyPieces && out.IsEmpty())
        return kRootExportEmpty;
    return 0;
}

int CXPLStructureRoot::GetPageHTML(int32_t page, wchar_t** html)
{
    if (html == nullptr)
        return 5;
    *html = nullptr;
    // The write lock is needed although this is a query: Prepare makes the parser read further and
    // build paragraphs.
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    int64_t pageID = 0;
    if (int rc = PageIDOfNumber(page, kRootPageHTMLNoSource, kRootPageHTMLNoPage, pageID); rc != 0)
        return rc;
    if (!MayExtractText())
        return kRootHTMLRefused;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    uint32_t first = 0;
    bool found = false;
    // The search runs from paragraph 0, so every paragraph before the page is prepared too. It
    // ends at the first one starting on the page, or when Prepare fails, as it does at the end of
    // the structure.
    for (uint32_t i = 0; Parser->Prepare(i, holder.get()) == 0; ++i) {
        IXPLParagraph* paragraph = Parser->GetParagraph(i);
        if (paragraph != nullptr && paragraph->StartsOnPage(pageID)) {
            first = i;
            found = true;
            break;
        }
    }
    if (!found)
        return kRootPageHTMLNoParagraph;
    // end is exclusive. If paragraphs 7, 8 and 9 start on the page, the range is 7 to 10. A
    // paragraph that began on an earlier page and runs on into this one is not part of it.
    uint32_t end = first + 1;
    while (Parser->Prepare(end, holder.get()) == 0) {
        IXPLParagraph* paragraph = Parser->GetParagraph(end);
        if (paragraph == nullptr || !paragraph->StartsOnPage(pageID))
            break;
        ++end;
    }
    IXEKHTMLHelper* helper = nullptr;
    if (DruxKitCreateHTMLHelper(Document, &helper) != 0 || helper == nullptr)
        return kRootPageHTMLHelper;
    CUnicodeString out;
    int rc = ExportHTML(holder.get(), first, end, out, helper);
    // Released before the result is looked at, so no return below can leak the helper.
    DruxKitReleaseHTMLHelper(helper);
    if (rc == 1)
        rc = kRootPageHTMLExport;
    if (rc == 0 && out.IsEmpty())
        rc = kRootPageHTMLEmpty;
    if (rc != 0)
        return rc == 1 ? kRootPageHTMLFailed : rc;
    *html = NewWideText(out);
    return 0;
}

int CXPLStructureRoot::GetOutlineEntryHTML(int32_t entry, wchar_t** html)
{
    if (html == nullptr)
        return 5;
    *html = nullptr;
    if (Mode == 1)
        return 1;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser == nullptr || entry < 0)
        return kRootOutlineHTMLFailed;
    if (!MayExtractText())
        return kRootHTMLRefused;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    // The whole structure is read first, since the entry is looked for in one story after another
    // and may belong to the last.
    Parser->PrepareAll(holder.get());
    // left, before and end live outside the loop, so each story's search starts from the values
    // the one before it left.
    uint32_t left = static_cast<uint32_t>(entry);
    uint32_t before = 0;
    uint32_t end = 0;
    bool found = false;
    for (const CXPLStory* story : Stories) {
        if (story->FindParagraphRange(left, before, end)) {
            found = true;
            break;
        }
    }
    if (!found)
        return kRootOutlineHTMLFailed;
    CUnicodeString out;
    const int rc = ExportHTML(holder.get(), before, end, out, nullptr);
    if (rc != 0)
        return rc == 1 ? kRootOutlineHTMLFailed : rc;
    *html = NewWideText(out);
    return 0;
}

int CXPLStructureRoot::GetRangeHTML(const __DK_FLOWPOSITION* start, const __DK_FLOWPOSITION* end, wchar_t** html)
{
    if (html == nullptr || start == nullptr || end == nullptr)
        return 5;
    *html = nullptr;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    if (Parser == nullptr)
        return kRootRangeHTMLFailed;
    if (!MayExtractText())
        return kRootHTMLRefused;
    std::unique_ptr<CXPLPageHolder> holder = MakePageHolder();
    CUnicodeString out;
    // Only the paragraph indexes count, not the elements inside the paragraphs. From paragraph 3,
    // element 10 to paragraph 5, element 4, paragraphs 3 and 4 are written whole and 5 is not.
    const int rc = ExportHTML(holder.get(), start->nParaIndex, end->nParaIndex, out, nullptr);
    if (rc != 0)
        return rc == 1 ? kRootRangeHTMLFailed : rc;
    *html = NewWideText(out);
    return 0;
}

// ---- Pictures of page objects ------------------------------------------------------------------------

void CXPLStructureRoot::ClearObjectImage(XEK_OBJECTIMAGE& image)
{
    // Data was allocated by libjpeg through malloc, so it is freed, not deleted; null is fine. The
    // record can be filled again afterwards.
    std::free(image.Data);
    image.Data = nullptr;
    image.ByteCount = 0;
    image.FileType[0] = 0;
    image.Width = image.Height = 0;
    image.Pixels.clear();
}

int CXPLStructureRoot::DrawObject(CXPLPage* page, int64_t unitID, int64_t blockID, ICPKOutputSystem* output,
                                  int32_t rotation, const __DK_BOX& bounds, double x, double y, double width,
                                  double height)
{
    // The edges may come in either order, hence the absolute values. A side under 1e-4 is refused
    // because the scale below divides by it.
    const double boundsWidth = std::fabs(bounds.x1 - bounds.x0);
    const double boundsHeight = std::fabs(bounds.y1 - bounds.y0);
    if (page == nullptr || output == nullptr || boundsWidth < 1e-4 || boundsHeight < 1e-4)
        return 1;
    // A graphic reference wins; the block is looked up only when no reference was found.
    CXPLGraphicRef* reference = unitID != 0 ? page->FindGraphicRef(unitID) : nullptr;
    CXPLPageBlock* block = reference == nullptr && blockID != 0 ? page->FindPageBlock(blockID, nullptr) : nullptr;
    if (reference == nullptr && block == nullptr)
        return 1;
    // The box's corner is moved to the origin first, so that scaling and turning happen about it,
    // and then it is placed at x, y. For a box from (10, 5) to (30, 15) drawn 200 wide and 50 high
    // without rotation, the scales are 10 and 5, and the far corner lands at (x + 200, y + 50).
    const __DK_MATRIX toOrigin{1, 0, 0, 1, float(-bounds.x0), float(-bounds.y0)};
    __DK_MATRIX placed;
    ComposeDKMatrix(placed, width / boundsWidth, RightAngleToRadians(rotation), 0, height / boundsHeight, x, y);
    __DK_MATRIX matrix;
    MultiplyDKMatrix(toOrigin, placed, matrix);
    CXPLDrawContext context(output, matrix);
    if (reference != nullptr)
        reference->Draw(output, matrix, &context, nullptr, nullptr);
    else
        block->Draw(output, matrix, &context, nullptr, nullptr);
    return 0;
}

int CXPLStructureRoot::DrawPageObject(CXPLPage* page, int64_t unitID, int64_t blockID, const __DK_BOX& box,
                                      ICPKOutputSystem* output, int32_t rotation, double x, double y, double width,
                                      double height)
{
    return DrawObject(page, unitID, blockID, output, rotation, box, x, y, width, height);
}

int CXPLStructureRoot::RenderObjectImageCore(CXPLPage* page, int64_t unitID, int64_t blockID, double unitMM,
                                             double scale, XEK_OBJECTIMAGE& image)
{
    if (page == nullptr)
        return 1;
    CXPLGraphicRef* reference = unitID != 0 ? page->FindGraphicRef(unitID) : nullptr;
    CXPLPageBlock* block = nullptr;
    // Without a block ID the unit ID is tried as one, so a caller holding a single ID can name
    // either kind of object.
    if (reference == nullptr)
        block = page->FindPageBlock(blockID != 0 ? blockID : unitID, nullptr);
    if (reference == nullptr && block == nullptr)
        return 1;
    __DK_BOX bounds{0, 0, 0, 0};
    // A reference without a boundary keeps the zero box and is refused below with
    // kRootObjectImageBounds. A clip can only make the box smaller.
    if (reference != nullptr) {
        if (const __DK_BOX* boundary = reference->GetRefBoundary())
            bounds = *boundary;
        if (reference->GetClipCount() > 0)
            bounds = IntersectDKBox(bounds, reference->GetClipBounds());
    } else {
        bounds = block->GetBounds();
    }
    // Cleared only once the object was found: when it is not, the caller's record stays as it was,
    // and after any later failure it is empty.
    ClearObjectImage(image);
    const double boundsWidth = std::fabs(bounds.x1 - bounds.x0);
    const double boundsHeight = std::fabs(bounds.y1 - bounds.y0);
    // Written as negated comparisons so that NaN is refused too.
    if (!(unitMM > 0) || !(scale > 0) || !(boundsWidth > 0) || !(boundsHeight > 0))
        return kRootObjectImageBounds;
    // Pixels per page unit, at 96 pixels to the inch and unitMM millimetres to the unit. At scale
    // 1 and 0.1 mm per unit, a side of 500 units is 50 mm, or 188.98 pixels, and becomes 188.
    double factor = scale * 96 * unitMM / 25.4;
    // The scale is lowered until neither side passes the limit.
    const double longest = std::max(boundsWidth, boundsHeight) * factor;
    // Both sides share one factor, so the picture keeps its proportions: 20000 by 10000 pixels
    // become 8192 by 4096. The negated test also sends NaN this way, and the next check refuses
    // it.
    if (!(longest <= kObjectImageMaxSide))
        factor = kObjectImageMaxSide / std::max(boundsWidth, boundsHeight);
    if (!std::isfinite(factor) || !(factor > 0))
        return kRootObjectImageBounds;
    // A very thin object still gets one pixel. The upper bound catches rounding in the factor.
    const int64_t width = std::clamp<int64_t>(int64_t(std::floor(boundsWidth * factor)), 1, int64_t(kObjectImageMaxSide));
    const int64_t height =
        std::clamp<int64_t>(int64_t(std::floor(boundsHeight * factor)), 1, int64_t(kObjectImageMaxSide));
    // Starts out white, so parts the object doesn't cover are white in the JPEG. At the largest
    // size the buffer takes 8192 * 8192 * 4 bytes, or 256 MiB.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = width;
    device.lHeight = height;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = width * 4;
    device.pbyBuffer = pixels.data();
    {
        // The inner block ends the output system's life before EncodeJPEG repacks the pixels it
        // draws into. The pointer is taken over before the code is checked, so an output made
        // along with a failure is freed as well.
        ICPKOutputSystem* made = nullptr;
        const int rc = CreateOutputSystem(1, &device, &made);
        std::unique_ptr<ICPKOutputSystem> output(made);
        if (rc != 0 || output == nullptr)
            return rc == 1 || output == nullptr ? kRootObjectImageOutput : rc;
        // BeginDevice and EndDevice report success with 1, not 0.
        if (output->BeginDevice(1, &device, 0, nullptr, nullptr) != 1)
            return kRootObjectImageBegin;
        output->SetRenderFlags(14);
        // Only the ID of the object found above is passed, so DrawObject settles on the same one.
        // block->ID matters when the block was found through the unit ID.
        DrawObject(page, reference != nullptr ? unitID : 0, block != nullptr ? block->ID : 0, output.get(), 0,
                   bounds, 0, 0, double(width), double(height));
        if (output->EndDevice() != 1)
            return kRootObjectImageEnd;
    }
    uint8_t* data = nullptr;
    unsigned long size = 0;
    if (!EncodeJPEG(pixels.data(), int32_t(width), int32_t(height), &data, &size))
        return kRootObjectImageEncode;
    std::wcsncpy(image.FileType, L"jpg", 31);
    image.ByteCount = size;
    // The record now owns the buffer; ClearObjectImage frees it.
    image.Data = data;
    image.Width = int32_t(width);
    image.Height = int32_t(height);
    return 0;
}

int CXPLStructureRoot::RenderObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE* image, double scale)
{
    if (image == nullptr)
        return 5;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (Document == nullptr)
        return 1;
    // Only a page the reader may view gives pictures of its objects.
    const int64_t pageID = page > 0 ? Document->GetPageID(uint32_t(page)) : 0;
    CXPLPageHolder holder(Document);
    if (pageID == 0)
        return 1;
    // Asked before the page is loaded, so a refused page is never read for its pictures.
    if (holder.IsPageAvailable(pageID) == 0)
        return kRootObjectImageRefused;
    CXPLPage* loaded = Document->LoadPage(uint32_t(page));
    if (loaded == nullptr)
        return 1;
    // The page's content is requested before the object is looked up in it.
    loaded->GetContent();
    // Without a context the unit is 0, which the core refuses with kRootObjectImageBounds.
    const double unitMM = Context != nullptr ? Context->Unit : 0;
    const int rc = RenderObjectImageCore(loaded, unitID, 0, unitMM, scale, *image);
    // Pairs with LoadPage; there must be no return between the two.
    Document->ReleasePage(loaded);
    return rc;
}

int CXPLStructureRoot::CreateObjectImage(int32_t page, int64_t unitID, XEK_OBJECTIMAGE** image, double scale)
{
    if (image == nullptr)
        return 5;
    *image = nullptr;
    // The caller gets a record only on success; on failure it is released here and *image stays
    // null. A record handed out goes back through ReleaseObjectImage.
    auto* record = new XEK_OBJECTIMAGE();
    const int rc = RenderObjectImage(page, unitID, record, scale);
    if (rc != 0) {
        ReleaseObjectImage(record);
        return rc;
    }
    *image = record;
    return 0;
}

void CXPLStructureRoot::ReleaseObjectImage(XEK_OBJECTIMAGE* image)
{
    if (image == nullptr)
        return;
    ClearObjectImage(*image);
    delete image;
}

XEK_OBJECTIMAGE* CXPLStructureRoot::RenderObjectImage(CXPLPage* page, int64_t unitID, int64_t blockID, double unitMM,
                                                      double scale)
{
    if (page == nullptr)
        return nullptr;
    if (page->Context != nullptr && Document != nullptr) {
        CXPLPageHolder holder(Document);
        if (holder.IsPageAvailable(page->GetPageID()) == 0)
            return nullptr;
    }
    auto* image = new XEK_OBJECTIMAGE();
    // The reason for a failure is lost here; the caller sees only null. Unlike the overload that
    // takes a page number, this one takes no lock and neither loads nor releases the page, which
    // remains the caller's.
    if (RenderObjectImageCore(page, unitID, blockID, unitMM, scale, *image) != 0) {
        ReleaseObjectImage(image);
        return nullptr;
    }
    return image;
}

void CXPLStructureRoot::FreeObjectImage(XEK_OBJECTIMAGE* image)
{
    ReleaseObjectImage(image);
}
