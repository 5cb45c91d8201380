// CSLImage, a sampled image of a PDF page: an image XObject, an inline
// image or the soft mask of another image. It reads the image dictionary,
// decodes the samples once into a device-independent bitmap (bottom-up
// rows holding the image's first row first, so the bitmap's pixel space
// maps onto the unit square with y growing upwards), keeps its mask, and
// draws itself through the output system under its state's CTM.
//
// Every size read from the file is checked before it sizes a buffer: an
// image of more than kMaxPixels pixels (kMaxKeptPixels for JPEG data kept
// as it is), or whose samples would take more than kMaxSampleBytes, is
// refused.
#pragma once

#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLTransformImage.h"
#include "pdf/parser/DPKObjectHandle.h"
#include "render/DKOutput.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSLColorSpace;
class CSLImageColorMap;
class CSLTilingPattern;
class ICommonStream;

class CSLImage : public ISLGraphics {
public:
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;
    // JPEG data drawn as it is kept (grey or RGB, without a mask) is
    // decoded at the scale it is drawn at, and may have up to this many.
    static constexpr int64_t kMaxKeptPixels = int64_t{1} << 28;
    static constexpr int64_t kMaxSampleBytes = int64_t{1} << 28;

    // Mask kinds.
    enum : int32_t { kMaskNone = 0, kMaskStencil = 1, kMaskSoft = 2, kMaskColorKey = 3, kMaskExplicit = 4 };
    // Load modes: the size only, or the whole image.
    enum : int32_t { kLoadSize = 1, kLoadFull = 2 };

    CSLImage();
    ~CSLImage() override;

    int32_t GetType() const override { return kSLGraphicsImage; }
    void Draw(const SLDrawContext& context, CSLState* state) override;
    // The unit square: left 0, top 1, right 1, bottom 0.
    void GetBBox(double box[4], CSLState* state) override;
    bool HitTest(const double point[2], const SLMatrix& ctm) override;

    // The page-space box of the unit square (left, top, right, bottom) under
    // the matrix the image was last placed with; a given ctm becomes that
    // matrix first.
    void GetPlacedBBox(const SLMatrix* ctm, double box[4]);
    // The box as GetBBox writes it carried into page space by matrix: the
    // bounding box of its four corners (left, top, right, bottom), each
    // edge rounded half away from zero.
    void TransformBBox(double box[4], const SLMatrix& matrix) const;

    // The stream (an XObject or a stream made from inline image data) and
    // the reference it was named by (none for inline images).
    void SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference);
    // Reads the size (kLoadSize) or decodes the image once (other modes);
    // false without an owner or when the image cannot be decoded.
    bool Load(int32_t mode);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetBitsPerComponent() const { return m_bpc; }
    int32_t GetMaskKind() const { return m_maskKind; }
    bool IsStencil() const { return m_stencil; }
    CSLColorSpace* GetColorSpace() const { return m_space; }
    bool IsInverted() const { return m_inverted; }
    bool HasRawSamples() const { return !m_raw.empty(); }
    bool IsRawPending() const { return m_rawPending; }
    const DKBitmapInfoHeader& GetHeader() const { return m_header; }
    const std::vector<uint32_t>& GetPalette() const { return m_palette; }
    const std::vector<uint8_t>& GetRows() const { return m_rows; }
    // One alpha byte per mask sample (soft and explicit masks), its size.
    const std::vector<uint8_t>& GetMaskAlpha() const { return m_maskAlpha; }
    int32_t GetMaskWidth() const { return m_maskWidth; }
    int32_t GetMaskHeight() const { return m_maskHeight; }
    // The image made from SMask (null without one): its bitmap is the soft
    // mask's.
    CSLImage* GetSoftMaskImage() const { return m_softMask; }
    // The colour-key range per component, low then high.
    const std::vector<int32_t>& GetColorKey() const { return m_colorKey; }

    // True while the rows hold the image's encoded JPEG data (the header's
    // compression says so and its image size is the data's length), which
    // the output system decodes when the image is drawn.
    bool IsDeferred() const { return m_deferred; }
    // Decodes kept JPEG data into rows as the image would have had without
    // keeping it; false when the data cannot be read.
    bool DecodeDeferred();
    // An upright copy of the whole decoded image (a bottom-up bitmap: its
    // last row is the image's first), made on the first call and kept;
    // null when the image has no pixels.
    const SLBitmap* GetExportBitmap();

    // Converts the raw samples to 24 bits per pixel (32 with a colour key),
    // picking nearest source pixels onto a target grid when both target
    // sizes are below half the source's.
    void ConvertRaw(int32_t targetWidth, int32_t targetHeight);
    // Converts raw samples still pending at the image's full size, so the
    // bitmap holds every pixel (for hosts that take the image's rows).
    void ConvertPending() { ConvertRaw(m_width, m_height); }
    // The bitmap as 32-bit blue, green, red, straight alpha with the
    // soft or explicit mask applied as alpha; empty when there is no mask.
    bool ComposeMasked(DKBitmapInfoHeader* header, std::vector<uint8_t>* pixels) const;

    // The strict order that makes identical inline images share one object:
    // header and palette first, then the rows.
    static bool ImagesLess(CSLImage* a, CSLImage* b);

private:
    // Draw without the state's soft mask.
    void DrawUnmasked(const SLDrawContext& context, CSLState* state);
    bool Decode();
    bool DecodeStencil(ICommonStream* data, const CDPKObjectHandle& decode);
    bool DecodeSamples(ICommonStream* data);
    // Reads pixels of comps colour components followed by the opacity
    // channels of JPEG 2000 data into the raw samples and, when asked
    // for, the image's own mask.
    void ReadSamplesWithOpacity(ICommonStream* data, int32_t comps);
    // Keeps the encoded data of a JPEG-coded image of grey or RGB samples
    // in the rows instead of decoding them; false when the image does not
    // qualify or the data cannot be read, leaving the image as it was.
    bool KeepEncodedData(ICommonStream* data);
    bool ReadMask(const CDPKObjectHandle& mask);
    void ReadSoftMask(const CDPKObjectHandle& smask);
    CDPKObjectHandle Entry(const char* full, const char* abbreviation) const;
    void WriteHeader(int32_t width, int32_t height, int32_t bpp, int32_t colors);
    // The blue, green, red of pixel x of bitmap row r.
    void PixelAt(int32_t x, int32_t r, uint8_t* bgr) const;
    // Carries the bitmap through the device matrix onto the device grid,
    // only over the part of its device box (left, top, right, bottom) that
    // the clip leaves visible; the result's top-left device pixel goes to
    // at. kNothingVisible when the clip hides the image.
    enum class Placed { kDone, kNothingVisible, kFailed };
    Placed TransformToDevice(const SLBitmap& source, const SLMatrix& device, const __DK_BOX& clip,
                             const int32_t box[4], SLBitmap* out, int32_t at[2]) const;
    // Draws the bitmap (the image's own or its masked composition) placed
    // by the device matrix, visible box (left, top, right, bottom) given.
    void DrawBitmap(const SLDrawContext& context, const SLBitmap& source, const SLMatrix& device,
                    const __DK_BOX& clip, const int32_t box[4], uint32_t fillColor) const;
    // A stencil painted with a pattern: a tiling pattern's tile, or a
    // shading pattern's shading, over the visible device box (left, top,
    // right, bottom), kept where the stencil marks; device, clip and
    // imageBox place the stencil as DrawBitmap places it.
    // The bitmap as DrawBitmap draws it (a stencil in the opaque fill
    // colour), onto a surface over its visible part, composited with the
    // alpha and the state's blend mode; false, drawing nothing, when the
    // surface cannot be made.
    bool DrawFaded(const SLDrawContext& context, const SLBitmap& source, const SLMatrix& device, const __DK_BOX& clip,
                   const int32_t box[4], uint32_t fillColor, double alpha, CSLState* state) const;
    void PaintStencilWithPattern(const SLDrawContext& context, ISLGraphics* pattern, const SLMatrix& device,
                                 const __DK_BOX& clip, const int32_t imageBox[4], const int32_t box[4],
                                 CSLState* state);

    CDPKObjectHandle m_stream;
    CDPKObjectHandle m_reference;
    CSLColorSpace* m_space = nullptr;
    CSLImageColorMap* m_map = nullptr;
    CSLImage* m_softMask = nullptr;
    bool m_loaded = false;
    bool m_decoded = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bpc = 0;
    int32_t m_comps = 0;
    bool m_stencil = false;
    bool m_inverted = false;
    int32_t m_maskKind = kMaskNone;
    std::vector<int32_t> m_colorKey;
    DKBitmapInfoHeader m_header{};
    std::vector<uint32_t> m_palette;  // blue, green, red, 0 bytes, little-endian
    std::vector<uint8_t> m_rows;
    std::vector<uint8_t> m_raw;  // one byte per component, rows of m_comps x m_width
    bool m_rawPending = false;
    bool m_deferred = false;
    // Interpolate: enlarged images are mixed smoothly instead of repeated.
    bool m_interpolate = false;
    // Set while kept JPEG data is decoded: the samples are then read.
    bool m_decodeAll = false;
    std::unique_ptr<SLBitmap> m_export;
    std::vector<uint8_t> m_maskAlpha;
    int32_t m_maskWidth = 0;
    int32_t m_maskHeight = 0;
    // Opacity channels that JPEG 2000 data delivers after the colour.
    int32_t m_extraChannels = 0;
    // The largest sample of JPEG 2000 data shallower than 8 bits (15 for
    // 4 bits), whose decoder gives each sample in a byte; 0 otherwise.
    int32_t m_jpxSampleTop = 0;
    // More pixels than kMaxPixels: drawn only from JPEG data kept as it is.
    bool m_beyondDecoding = false;
    SLMatrix m_imageMatrix = {1, 0, 0, -1, 0, 0};
    // The unit square under m_imageMatrix: left, top, right, bottom.
    double m_unitBox[4] = {0, 0, 0, 0};
};
