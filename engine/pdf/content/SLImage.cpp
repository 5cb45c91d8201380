#include "pdf/content/SLImage.h"

#include "foundation/EosByteOrder.h"
#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLICCBasedColorSpace.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLImageColorMap.h"
#include "pdf/content/SLMaskedDrawing.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLShadingPattern.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLTilingPattern.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFFilterStream.h"
#include "pdf/parser/PDFImageStream.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Bytes of a bitmap row of width pixels at bpp bits, padded to 4.
int64_t RowBytes(int64_t width, int32_t bpp)
{
    return (width * bpp + 31) / 32 * 4;
}

uint32_t PaletteEntry(const double* rgb)
{
    uint8_t pixel[4];
    SLRGBToPixel(rgb, pixel);
    return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
}

int64_t RoundHalfAway(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -4.0e18, 4.0e18);
    return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

// Opens the stream's decoded data, rewound; null when it cannot be read.
ICommonStream* OpenData(const CDPKObjectHandle& stream)
{
    COLStream* object = SLAsStream(stream);
    ICommonStream* data = object ? object->GetDecodedStream() : nullptr;
    if (data && !data->Reset()) {
        data->Release();
        return nullptr;
    }
    return data;
}

// The name of the last filter of the stream dictionary, or "".
const char* LastFilter(const COLDict* dict)
{
    if (!dict)
        return "";
    CDPKObjectHandle filter = dict->Get("Filter");
    if (!filter.HasValue())
        filter = dict->Get("F");
    if (COLArray* array = SLAsArray(filter))
        filter = array->GetCount() > 0 ? array->GetAt(array->GetCount() - 1) : CDPKObjectHandle::Null();
    return filter.IsName() ? filter.GetName() : "";
}

bool IsDCT(const COLDict* dict)
{
    const char* last = LastFilter(dict);
    return std::strcmp(last, "DCTDecode") == 0 || std::strcmp(last, "DCT") == 0;
}

bool IsJPX(const COLDict* dict)
{
    const char* last = LastFilter(dict);
    return std::strcmp(last, "JPXDecode") == 0;
}

// An image thinner than a pixel across an axis (a rule drawn as an image
// of one sample, say) covers the pixel its middle falls in: its rounded
// corners would otherwise meet and clip it away. The corners before the
// middle go to that pixel's start, the others to its end.
void WidenToAPixel(const SLMatrix& device, int64_t corners[8], int32_t box[4])
{
    static const double kUnit[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    double exact[8];
    for (int i = 0; i < 4; ++i)
        SLMatrixTransformPoint(&exact[2 * i], &exact[2 * i + 1], device, kUnit[i][0], kUnit[i][1]);
    for (int axis = 0; axis < 2; ++axis) {
        if (box[axis + 2] != box[axis])
            continue;
        double low = exact[axis], high = exact[axis];
        for (int i = 1; i < 4; ++i) {
            low = std::min(low, exact[2 * i + axis]);
            high = std::max(high, exact[2 * i + axis]);
        }
        const double middle = (low + high) / 2;
        if (!(high > low) || !(std::fabs(middle) < 1e9))
            continue;
        const int64_t start = int64_t(std::floor(middle));
        for (int i = 0; i < 4; ++i)
            corners[2 * i + axis] = exact[2 * i + axis] < middle ? start : start + 1;
        box[axis] = int32_t(start);
        box[axis + 2] = int32_t(start + 1);
    }
}

// A sample of 0..top widened to 0..255; as it is when top is 0.
uint8_t WidenedSample(int32_t sample, int32_t top)
{
    return top > 0 ? uint8_t(std::min(sample, top) * 255 / top) : uint8_t(sample);
}

// Reads big-endian bytes; false at the end of the data.
bool ReadBE(ICommonStream* s, int32_t bytes, uint64_t* out)
{
    uint64_t v = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t c = s->GetChar();
        if (c < 0)
            return false;
        v = v << 8 | uint64_t(c);
    }
    *out = v;
    return true;
}

// The sample precision and component count of JPEG data from its frame
// header; false when no frame header comes before the end of the data.
bool ReadJPEGFrame(const std::vector<uint8_t>& data, int32_t* precision, int32_t* comps)
{
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xFF)
            return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const size_t length = EosGetBE16(data.data() + at + 2);
        if (length < 2)
            return false;
        // Start-of-frame markers, all but the table and arithmetic ones.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8 || at + 2 + length > data.size())
                return false;
            *precision = data[at + 4];
            *comps = data[at + 9];
            return true;
        }
        if (marker == 0xDA || marker == 0xD9)  // scan data before any frame
            return false;
        at += 2 + length;
    }
    return false;
}

// A bitmap header followed by its palette, as the output system takes it.
std::vector<uint8_t> DibHeader(const DKBitmapInfoHeader& header, const std::vector<uint32_t>& palette)
{
    std::vector<uint8_t> dib(sizeof header + 4 * palette.size());
    std::memcpy(dib.data(), &header, sizeof header);
    if (!palette.empty())
        std::memcpy(dib.data() + sizeof header, palette.data(), 4 * palette.size());
    return dib;
}

// True when the image's Decode entry is absent or the default [0 1 ...].
bool DefaultDecode(const CDPKObjectHandle& decode)
{
    if (!decode.HasValue())
        return true;
    const COLArray* array = SLAsArray(decode);
    if (!array)
        return false;
    for (int32_t i = 0; i < array->GetCount(); ++i)
        if (array->GetAt(i).GetNumber() != double(i % 2))
            return false;
    return true;
}

}  // namespace

// ---- JPEG 2000 header ----

// What JPEG 2000 data delivers per pixel: the channels the decoder gives
// (a palette expanded), their bits, and how many of them are opacity.
struct SLJPXLayout {
    int32_t channels = 0;
    int32_t bits = 0;
    int32_t alpha = 0;
};

// Reads the inner boxes of a file's header box after its image header
// (remaining bytes of it): a palette gives the channels and depth its
// columns make of the one component, a channel definition the opacity
// channels. False when a box runs past the header box.
static bool ReadJPXHeaderBoxes(ICommonStream* s, uint64_t remaining, SLJPXLayout* layout)
{
    for (int32_t box = 0; box < 16 && remaining >= 8; ++box) {
        uint64_t length = 0, type = 0;
        if (!ReadBE(s, 4, &length) || !ReadBE(s, 4, &type) || length < 8 || length > remaining)
            return false;
        remaining -= length;
        uint64_t body = length - 8, used = 0;
        if (type == 0x70636C72 && body >= 4) {  // pclr: entries, columns, depth of each column
            uint64_t entries = 0, columns = 0, depth = 0;
            if (!ReadBE(s, 2, &entries) || !ReadBE(s, 1, &columns) || !ReadBE(s, 1, &depth))
                return false;
            used = 4;
            if (columns > 0) {
                layout->channels = int32_t(columns);
                layout->bits = int32_t(depth & 0x7F) + 1;
            }
        } else if (type == 0x63646566 && body >= 2) {  // cdef: channel, type, association
            uint64_t count = 0;
            if (!ReadBE(s, 2, &count))
                return false;
            used = 2;
            layout->alpha = 0;
            for (uint64_t i = 0; i < count && used + 6 <= body; ++i, used += 6) {
                uint64_t channel = 0, kind = 0, association = 0;
                if (!ReadBE(s, 2, &channel) || !ReadBE(s, 2, &kind) || !ReadBE(s, 2, &association))
                    return false;
                if (kind == 1 || kind == 2)
                    ++layout->alpha;
            }
        }
        for (; used < body; ++used)
            if (s->GetChar() < 0)
                return false;
    }
    return true;
}

// The layout of JPEG 2000 data: a raw codestream's size marker gives its
// component count and the first component's depth; a file's image header
// box gives its own, changed by a palette and a channel definition in the
// same header box. False when the boxes cannot be read.
static bool ReadJPXHeader(ICommonStream* s, SLJPXLayout* layout)
{
    if (!s || !s->Reset())
        return false;
    if (s->PeekChar() == 0xFF) {
        s->GetChar();
        uint64_t marker = 0, count = 0, depth = 0;
        if (s->GetChar() != 0x4F || !ReadBE(s, 2, &marker) || marker != 0xFF51)
            return false;
        // Lsiz, Rsiz, then the eight sizes and offsets of image and tiles.
        for (int32_t i = 0; i < 36; ++i)
            if (s->GetChar() < 0)
                return false;
        if (!ReadBE(s, 2, &count) || !ReadBE(s, 1, &depth) || count == 0)
            return false;
        layout->channels = int32_t(count);
        layout->bits = int32_t(depth & 0x7F) + 1;
        return true;
    }
    // Bounded: a file holds few boxes before its header.
    for (int32_t box = 0; box < 64; ++box) {
        uint64_t length = 0, type = 0;
        if (!ReadBE(s, 4, &length) || !ReadBE(s, 4, &type))
            return false;
        uint64_t header = 8;
        if (length == 1) {
            if (!ReadBE(s, 8, &length) || (length >> 32) != 0)
                return false;
            header = 16;
        }
        if (type == 0x6A703263)  // jp2c before the header box
            return false;
        if (type == 0x6A703268) {  // jp2h: its first box must be ihdr
            uint64_t inner = 0, innerType = 0, skip = 0, count = 0, depth = 0;
            if (!ReadBE(s, 4, &inner) || !ReadBE(s, 4, &innerType) || innerType != 0x69686472)
                return false;
            if (!ReadBE(s, 8, &skip) || !ReadBE(s, 2, &count) || !ReadBE(s, 1, &depth) || inner != 22)
                return false;
            layout->channels = int32_t(count);
            layout->bits = int32_t(depth & 0x7F) + 1;
            // The rest of the image header box, then the boxes after it.
            for (int32_t i = 0; i < 3; ++i)
                if (s->GetChar() < 0)
                    return true;
            if (length > header + inner)
                ReadJPXHeaderBoxes(s, length - header - inner, layout);
            if (layout->alpha >= layout->channels)
                layout->alpha = 0;
            return true;
        }
        if (length == 0 || length < header)
            return false;
        for (uint64_t i = header; i < length; ++i)
            if (s->GetChar() < 0)
                return false;
    }
    return false;
}

CSLImage::CSLImage() = default;

CSLImage::~CSLImage()
{
    if (m_space)
        m_space->Release();
    if (m_map)
        m_map->Release();
    if (m_softMask)
        m_softMask->Release();
}

void CSLImage::SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference)
{
    m_stream = stream;
    m_reference = reference;
}

CDPKObjectHandle CSLImage::Entry(const char* full, const char* abbreviation) const
{
    const COLDict* dict = SLDictOf(m_stream);
    if (!dict)
        return CDPKObjectHandle::None();
    CDPKObjectHandle value = dict->Get(full);
    if (!value.HasValue() && abbreviation)
        value = dict->Get(abbreviation);
    return value;
}

bool CSLImage::Load(int32_t mode)
{
    if (!GetOwner())
        return false;
    if (GetStatus() == 2)
        return m_decoded;
    if (mode == kLoadSize) {
        if (GetStatus() == 1)
            return true;
        const CDPKObjectHandle w = Entry("Width", "W"), h = Entry("Height", "H");
        if (!SLIsNumber(w) || !SLIsNumber(h))
            return false;
        m_width = int32_t(SLClampTo(w.GetNumber(), 0, 2147483647.0));
        m_height = int32_t(SLClampTo(h.GetNumber(), 0, 2147483647.0));
        SetStatus(1);
        return true;
    }
    if (!m_loaded) {
        m_loaded = true;
        m_decoded = Decode();
    }
    m_width = m_header.width;
    m_height = m_header.height;
    m_bpc = m_decoded ? m_bpc : 0;
    SetStatus(2);
    return m_decoded;
}

void CSLImage::WriteHeader(int32_t width, int32_t height, int32_t bpp, int32_t colors)
{
    m_header = {};
    m_header.size = 40;
    m_header.width = width;
    m_header.height = height;
    m_header.planes = 1;
    m_header.bitCount = uint16_t(bpp);
    m_header.colorsUsed = uint32_t(colors);
}

bool CSLImage::Decode()
{
    const CDPKObjectHandle w = Entry("Width", "W"), h = Entry("Height", "H");
    if (!SLIsNumber(w) || !SLIsNumber(h))
        return false;
    const double wd = w.GetNumber(), hd = h.GetNumber();
    if (!(wd >= 1 && hd >= 1 && wd <= double(kMaxPixels) && hd <= double(kMaxPixels)))
        return false;
    const int32_t width = int32_t(wd), height = int32_t(hd);
    // Only JPEG data kept as it is may be larger: it is decoded at the
    // reduced scale it is drawn at.
    m_beyondDecoding = int64_t(width) * height > kMaxPixels;
    if (int64_t(width) * height > (IsDCT(SLDictOf(m_stream)) ? kMaxKeptPixels : kMaxPixels))
        return false;

    const CDPKObjectHandle imageMask = Entry("ImageMask", "IM");
    bool isMask = false;
    if (imageMask.GetValueKind() == kOLKindBoolean)
        isMask = imageMask.GetBoolean();
    else if (imageMask.HasValue())
        return false;

    const CDPKObjectHandle interpolate = Entry("Interpolate", "I");
    m_interpolate = interpolate.GetValueKind() == kOLKindBoolean && interpolate.GetBoolean();

    const COLDict* dict = SLDictOf(m_stream);
    const CDPKObjectHandle bpcEntry = Entry("BitsPerComponent", "BPC");
    int32_t bpc = 8;
    int32_t jpxComps = 0;
    m_extraChannels = 0;
    m_jpxSampleTop = 0;
    bool depthFromData = false;
    if (IsJPX(dict)) {
        // The codestream tells its own depth and, without ColorSpace, its
        // components; opacity channels come after the colour.
        if (ICommonStream* data = OpenData(m_stream)) {
            SLJPXLayout layout;
            ReadJPXHeader(data->GetBaseStream() == data ? data : data->GetBaseStream(), &layout);
            // The data's depth overrides BitsPerComponent, and the decoder
            // gives a byte a sample: deeper samples narrowed to their top 8
            // bits, shallower ones as they are (widened when read, see
            // m_jpxSampleTop).
            depthFromData = layout.bits > 0;
            if (depthFromData)
                bpc = 8;
            m_jpxSampleTop = layout.bits > 0 && layout.bits < 8 ? (1 << layout.bits) - 1 : 0;
            jpxComps = layout.channels - layout.alpha;
            m_extraChannels = layout.alpha;
            data->Release();
        }
    }
    if (SLIsNumber(bpcEntry) && !depthFromData)
        bpc = int32_t(SLClampTo(bpcEntry.GetNumber(), 0, 64));
    else if (isMask)
        bpc = 1;
    // Samples come in 1, 2, 4, 8 or 16 bits.
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
        return false;
    m_stencil = isMask;
    m_width = width;
    m_height = height;
    m_bpc = bpc;

    if (!m_stencil && m_maskKind != kMaskSoft) {
        const CDPKObjectHandle smask = Entry("SMask", nullptr);
        if (SLAsStream(smask))
            ReadSoftMask(smask);
    }

    ICommonStream* data = OpenData(m_stream);
    if (!data)
        return false;
    bool ok = false;
    if (m_stencil) {
        ok = bpc == 1 && !m_beyondDecoding && DecodeStencil(data, Entry("Decode", "D"));
    } else {
        CDPKObjectHandle spaceEntry = dict ? dict->GetDirect("ColorSpace") : CDPKObjectHandle::None();
        if (!spaceEntry.HasValue() && dict)
            spaceEntry = dict->GetDirect("CS");
        CSLResourceScope* owner = GetOwner();
        CSLColorSpace* space = nullptr;
        if (!spaceEntry.HasValue() && jpxComps > 0) {
            const char* name = jpxComps == 1 ? "DeviceGray" : jpxComps == 4 ? "DeviceCMYK" : "DeviceRGB";
            space = owner->GetColorSpace(name);
        } else if (spaceEntry.IsName()) {
            space = owner->GetColorSpace(spaceEntry.GetName());
        } else if (spaceEntry.IsReference()) {
            space = owner->GetCache() ? owner->GetCache()->GetColorSpaceByReference(spaceEntry) : nullptr;
        } else if (SLAsArray(spaceEntry)) {
            space = CSLColorSpace::Create(spaceEntry);
            if (space)
                space->AddRef();
        }
        if (space) {
            m_space = space;
            m_map = CSLImageColorMap::Create(bpc, Entry("Decode", "D"), space);
            if (m_map && m_map->IsOk())
                ok = DecodeSamples(data);
        }
    }
    data->Release();
    return ok;
}

bool CSLImage::DecodeStencil(ICommonStream* data, const CDPKObjectHandle& decode)
{
    if (COLArray* array = SLAsArray(decode))
        m_inverted = array->GetCount() > 0 && array->GetAt(0).GetNumber() == 1;
    else if (decode.HasValue())
        return false;
    m_maskKind = kMaskStencil;
    const int64_t rowBytes = RowBytes(m_width, 1);
    if (rowBytes * m_height > kMaxSampleBytes)
        return false;
    CPDFImageStream rows(data, m_width, 1, 1);
    m_rows.assign(size_t(rowBytes * m_height), 0);
    for (int32_t r = 0; r < m_height; ++r)
        if (!rows.ReadPackedLine(m_rows.data() + size_t(r * rowBytes)))
            break;
    // Painted samples are black, the others white: sample 0 is painted
    // unless Decode starts with 1.
    m_palette = m_inverted ? std::vector<uint32_t>{0xFFFFFF, 0} : std::vector<uint32_t>{0, 0xFFFFFF};
    WriteHeader(m_width, m_height, 1, 2);
    return true;
}

void CSLImage::ReadSoftMask(const CDPKObjectHandle& smask)
{
    auto* mask = new CSLImage();
    mask->Retain();
    mask->SetOwner(GetOwner());
    mask->SetStream(smask, CDPKObjectHandle::None());
    // A soft mask is a grey image: its own soft mask is not read.
    mask->m_maskKind = kMaskSoft;
    if (!mask->Load(kLoadFull) || mask->m_stencil) {
        mask->Release();
        return;
    }
    mask->ConvertRaw(mask->m_width, mask->m_height);
    const int32_t mw = mask->m_width, mh = mask->m_height;
    m_maskAlpha.assign(size_t(mw) * size_t(mh), 0);
    for (int32_t r = 0; r < mh; ++r)
        for (int32_t x = 0; x < mw; ++x) {
            uint8_t bgr[3];
            mask->PixelAt(x, r, bgr);
            m_maskAlpha[size_t(r) * size_t(mw) + size_t(x)] = uint8_t((bgr[0] * 114 + bgr[1] * 587 + bgr[2] * 299 + 500) / 1000);
        }
    m_maskWidth = mw;
    m_maskHeight = mh;
    m_softMask = mask;
    m_maskKind = kMaskSoft;
}

bool CSLImage::ReadMask(const CDPKObjectHandle& mask)
{
    const int32_t comps = m_map->GetNComps();
    if (COLArray* array = SLAsArray(mask)) {
        const int32_t count = std::min({array->GetCount(), 18, 2 * comps});
        if (count < 2 * comps)
            return true;
        const int32_t top = m_bpc >= 8 ? 255 : (1 << m_bpc) - 1;
        m_colorKey.assign(size_t(count), 0);
        for (int32_t i = 0; i < count; ++i) {
            double v = array->GetAt(i).GetNumber();
            // Samples above 8 bits reach the map as their high byte.
            if (m_bpc > 8)
                v = std::floor(v / double(1 << (m_bpc - 8)));
            m_colorKey[size_t(i)] = int32_t(SLClampTo(v, 0, top));
        }
        m_maskKind = kMaskColorKey;
        return true;
    }
    if (!SLAsStream(mask))
        return true;
    const COLDict* dict = SLDictOf(mask);
    CDPKObjectHandle w = dict->Get("Width"), h = dict->Get("Height");
    if (!w.HasValue())
        w = dict->Get("W");
    if (!h.HasValue())
        h = dict->Get("H");
    if (!SLIsNumber(w) || !SLIsNumber(h))
        return true;
    const double wd = w.GetNumber(), hd = h.GetNumber();
    if (!(wd >= 1 && hd >= 1 && wd * hd <= double(kMaxPixels)))
        return true;
    const int32_t mw = int32_t(wd), mh = int32_t(hd);
    CDPKObjectHandle decode = dict->Get("Decode");
    if (!decode.HasValue())
        decode = dict->Get("D");
    bool inverted = false;
    if (COLArray* array = SLAsArray(decode))
        inverted = array->GetCount() > 0 && array->GetAt(0).GetNumber() == 1;
    ICommonStream* data = OpenData(mask);
    if (!data)
        return true;
    CPDFImageStream rows(data, mw, 1, 1);
    m_maskAlpha.assign(size_t(mw) * size_t(mh), 255);
    for (int32_t r = 0; r < mh; ++r) {
        if (!rows.ReadLine())
            break;
        const uint8_t* line = rows.GetLine();
        // A mask sample of 1 (0 with Decode [1 0]) hides the image.
        for (int32_t x = 0; x < mw; ++x)
            m_maskAlpha[size_t(r) * size_t(mw) + size_t(x)] = (line[x] != 0) != inverted ? 0 : 255;
    }
    data->Release();
    m_maskWidth = mw;
    m_maskHeight = mh;
    m_maskKind = kMaskExplicit;
    return true;
}

bool CSLImage::DecodeSamples(ICommonStream* data)
{
    const int32_t comps = m_map->GetNComps();
    if (comps < 1 || comps > CSLImageColorMap::kMaxComps)
        return false;
    m_comps = comps;
    if (m_maskKind != kMaskSoft)
        ReadMask(Entry("Mask", nullptr));

    if (!m_decodeAll && KeepEncodedData(data))
        return true;
    if (m_beyondDecoding)
        return false;

    const int32_t mode = m_space->GetMode();
    const int32_t bpc = m_bpc;
    // Samples of JPEG 2000 data shallower than 8 bits: an index stays
    // itself, a colour component is widened to 8 bits.
    const int32_t widenFrom = mode == kSLColorSpaceIndexed ? 0 : m_jpxSampleTop;
    auto widened = [widenFrom](int32_t sample) { return WidenedSample(sample, widenFrom); };
    const bool paletteForm = (mode == kSLColorSpaceIndexed || (mode == kSLColorSpaceDeviceGray && bpc != 2)) &&
                             m_maskKind != kMaskColorKey && (bpc == 1 || bpc == 4 || bpc == 8) &&
                             m_extraChannels == 0;
    if (paletteForm) {
        const int64_t rowBytes = RowBytes(m_width, bpc);
        if (rowBytes * m_height > kMaxSampleBytes)
            return false;
        const int32_t entries = 1 << bpc;
        m_palette.assign(size_t(entries), 0);
        for (int32_t s = 0; s < entries; ++s) {
            const uint8_t sample = widened(s);
            double rgb[3] = {0, 0, 0};
            m_map->GetRGB(&sample, rgb, false);
            m_palette[size_t(s)] = PaletteEntry(rgb);
        }
        CPDFImageStream rows(data, m_width, 1, bpc);
        m_rows.assign(size_t(rowBytes * m_height), 0);
        for (int32_t r = 0; r < m_height; ++r)
            if (!rows.ReadPackedLine(m_rows.data() + size_t(r * rowBytes)))
                break;
        WriteHeader(m_width, m_height, bpc, entries);
        return true;
    }
    // Raw samples, one byte per component, converted to colour when drawn.
    const int64_t rawBytes = int64_t(m_width) * comps * m_height;
    if (rawBytes > kMaxSampleBytes || RowBytes(m_width, 32) * m_height > kMaxSampleBytes)
        return false;
    m_raw.assign(size_t(rawBytes), 0);
    const size_t line = size_t(m_width) * size_t(comps);
    if (m_extraChannels > 0) {
        ReadSamplesWithOpacity(data, comps);
    } else {
        CPDFImageStream rows(data, m_width, comps, bpc);
        for (int32_t r = 0; r < m_height; ++r)
            if (!rows.GetPixels(m_raw.data() + size_t(r) * line, int32_t(line)))
                break;
    }
    if (widenFrom > 0)
        for (uint8_t& sample : m_raw)
            sample = widened(sample);
    m_rawPending = true;
    WriteHeader(m_width, m_height, 24, 0);
    return true;
}

void CSLImage::ReadSamplesWithOpacity(ICommonStream* data, int32_t comps)
{
    // Each pixel holds the colour, then the opacity channels. The first
    // opacity channel masks the image when the dictionary asks for it
    // (SMaskInData) and no mask of the dictionary's own is set; otherwise
    // the opacity is read past.
    const int32_t channels = comps + m_extraChannels;
    const CDPKObjectHandle inData = Entry("SMaskInData", nullptr);
    const bool useOpacity = SLIsNumber(inData) && inData.GetNumber() != 0 && m_maskKind == kMaskNone;
    if (useOpacity)
        m_maskAlpha.assign(size_t(m_width) * size_t(m_height), 255);
    CPDFImageStream rows(data, m_width, channels, m_bpc);
    std::vector<uint8_t> pixels(size_t(m_width) * size_t(channels));
    for (int32_t r = 0; r < m_height; ++r) {
        if (!rows.GetPixels(pixels.data(), int32_t(pixels.size())))
            break;
        uint8_t* colour = m_raw.data() + size_t(r) * size_t(m_width) * size_t(comps);
        for (int32_t x = 0; x < m_width; ++x) {
            const uint8_t* pixel = pixels.data() + size_t(x) * size_t(channels);
            std::memcpy(colour + size_t(x) * size_t(comps), pixel, size_t(comps));
            if (useOpacity)
                m_maskAlpha[size_t(r) * size_t(m_width) + size_t(x)] = WidenedSample(pixel[comps], m_jpxSampleTop);
        }
    }
    if (useOpacity) {
        m_maskWidth = m_width;
        m_maskHeight = m_height;
        m_maskKind = kMaskSoft;
    }
}

bool CSLImage::KeepEncodedData(ICommonStream* data)
{
    // Only plain grey and RGB samples of 8 bits without a mask: the output
    // system's decoder gives their colours as they are.
    if (m_maskKind != kMaskNone || m_bpc != 8 || data->GetKind() != kCommonStreamDCT ||
        !DefaultDecode(Entry("Decode", "D")))
        return false;
    int32_t mode = m_space->GetMode();
    if (mode == kSLColorSpaceICCBased) {
        const CSLColorSpace* alternate = static_cast<CSLICCBasedColorSpace*>(m_space)->GetAlternate();
        mode = alternate ? alternate->GetMode() : -1;
    }
    const int32_t comps = mode == kSLColorSpaceDeviceGray ? 1 : mode == kSLColorSpaceDeviceRGB ? 3 : 0;
    auto* filter = dynamic_cast<CPDFFilterStream*>(data);
    ICommonStream* source = filter ? filter->GetSource() : nullptr;
    if (comps == 0 || m_comps != comps || !source || !source->Reset())
        return false;
    // The encoded data is bounded like decoded samples, and by the length
    // of the stored data when that is known.
    size_t limit = size_t(kMaxSampleBytes);
    if (source->GetLength() > 0)
        limit = std::min(limit, size_t(source->GetLength()));
    std::vector<uint8_t> encoded;
    int32_t precision = 0, frameComps = 0;
    const bool read = CPDFFilterStream::ReadToEnd(source, limit, &encoded);
    source->Close();
    if (!read || encoded.size() > 0xFFFFFFFFu || !ReadJPEGFrame(encoded, &precision, &frameComps) ||
        precision != 8 || frameComps != comps) {
        // The samples are decoded after all, from the start.
        data->Reset();
        return false;
    }
    if (comps == 1) {
        m_palette.assign(256, 0);
        for (int32_t s = 0; s < 256; ++s)
            m_palette[size_t(s)] = uint32_t(s) * 0x010101u;
    } else {
        m_palette.clear();
    }
    WriteHeader(m_width, m_height, comps == 1 ? 8 : 24, comps == 1 ? 256 : 0);
    m_header.compression = kDKCompressionJPEG;
    m_header.sizeImage = uint32_t(encoded.size());
    m_rows = std::move(encoded);
    m_deferred = true;
    return true;
}

bool CSLImage::DecodeDeferred()
{
    if (!m_deferred)
        return true;
    ICommonStream* data = OpenData(m_stream);
    if (!data)
        return false;
    m_decodeAll = true;
    m_deferred = false;
    std::vector<uint8_t> encoded = std::move(m_rows);
    const DKBitmapInfoHeader header = m_header;
    m_rows.clear();
    const bool ok = DecodeSamples(data);
    data->Release();
    m_decodeAll = false;
    if (!ok) {
        m_rows = std::move(encoded);
        m_header = header;
        m_deferred = true;
        return false;
    }
    return true;
}

const SLBitmap* CSLImage::GetExportBitmap()
{
    if (m_export)
        return m_export.get();
    if (!m_decoded || !DecodeDeferred())
        return nullptr;
    ConvertRaw(m_width, m_height);
    if (m_rows.empty() || m_header.width < 1 || m_header.height < 1)
        return nullptr;
    SLBitmap bitmap;
    bitmap.header = m_header;
    bitmap.palette = m_palette;
    bitmap.pixels = m_rows;
    auto upright = std::make_unique<SLBitmap>();
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const int32_t whole[4] = {0, 0, width - 1, height - 1};
    int32_t general = 0;
    if (!SLTransformImage(bitmap, upright.get(), {1, 0, 0, -1, 0, 0}, 0, 0, width, height, whole, &general, false,
                          1000))
        return nullptr;
    m_export = std::move(upright);
    return m_export.get();
}

void CSLImage::ConvertRaw(int32_t targetWidth, int32_t targetHeight)
{
    if (!m_rawPending || m_raw.empty() || !m_map)
        return;
    int32_t width = m_width, height = m_height;
    const bool resample = targetWidth > 0 && targetHeight > 0 && double(targetWidth) / m_width < 0.5 &&
                          double(targetHeight) / m_height < 0.5;
    if (resample) {
        width = targetWidth;
        height = targetHeight;
    }
    const bool keyed = m_maskKind == kMaskColorKey;
    const int32_t bpp = keyed ? 32 : 24;
    const int64_t rowBytes = RowBytes(width, bpp);
    m_rows.assign(size_t(rowBytes * height), 0);
    const size_t comps = size_t(m_comps);
    for (int32_t r = 0; r < height; ++r) {
        const int64_t sr = resample ? int64_t(r) * m_height / height : r;
        uint8_t* out = m_rows.data() + size_t(r * rowBytes);
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = resample ? int64_t(x) * m_width / width : x;
            const uint8_t* s = m_raw.data() + (size_t(sr) * size_t(m_width) + size_t(sx)) * comps;
            double rgb[3] = {0, 0, 0};
            m_map->GetRGB(s, rgb, false);
            uint8_t pixel[4];
            SLRGBToPixel(rgb, pixel);
            if (keyed) {
                bool inside = true;
                for (size_t c = 0; c < comps && 2 * c + 1 < m_colorKey.size(); ++c)
                    inside = inside && s[c] >= m_colorKey[2 * c] && s[c] <= m_colorKey[2 * c + 1];
                if (inside)
                    std::memset(out + 4 * x, 0, 4);
                else
                    std::memcpy(out + 4 * x, pixel, 4);
            } else {
                std::memcpy(out + 3 * x, pixel, 3);
            }
        }
    }
    WriteHeader(width, height, bpp, 0);
    m_palette.clear();
    if (!resample)
        m_rawPending = false;
}

void CSLImage::PixelAt(int32_t x, int32_t r, uint8_t* bgr) const
{
    const int32_t bpp = m_header.bitCount;
    const int64_t rowBytes = RowBytes(m_header.width, bpp);
    const uint8_t* row = m_rows.data() + size_t(r * rowBytes);
    if (bpp >= 24) {
        std::memcpy(bgr, row + size_t(x) * size_t(bpp / 8), 3);
        return;
    }
    const int32_t bit = x * bpp;
    const int32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
    const uint32_t entry = size_t(index) < m_palette.size() ? m_palette[size_t(index)] : 0;
    bgr[0] = uint8_t(entry);
    bgr[1] = uint8_t(entry >> 8);
    bgr[2] = uint8_t(entry >> 16);
}

bool CSLImage::ComposeMasked(DKBitmapInfoHeader* header, std::vector<uint8_t>* pixels) const
{
    if (m_maskAlpha.empty() || m_rows.empty() || m_maskWidth < 1 || m_maskHeight < 1)
        return false;
    const int32_t imageWidth = m_header.width, imageHeight = std::abs(m_header.height);
    if (imageWidth < 1 || imageHeight < 1)
        return false;
    // The finer of the two grids, so that neither loses detail.
    int32_t width = std::max(imageWidth, m_maskWidth), height = std::max(imageHeight, m_maskHeight);
    if (int64_t(width) * height > kMaxPixels) {
        width = imageWidth;
        height = imageHeight;
    }
    pixels->assign(size_t(width) * size_t(height) * 4, 0);
    bool anyVisible = false;
    for (int32_t r = 0; r < height; ++r) {
        const size_t mr = size_t(int64_t(r) * m_maskHeight / height);
        const int32_t ir = int32_t(int64_t(r) * imageHeight / height);
        for (int32_t x = 0; x < width; ++x) {
            const size_t mx = size_t(int64_t(x) * m_maskWidth / width);
            const uint32_t alpha = m_maskAlpha[mr * size_t(m_maskWidth) + mx];
            uint8_t bgr[3];
            PixelAt(int32_t(int64_t(x) * imageWidth / width), ir, bgr);
            uint8_t* out = pixels->data() + (size_t(r) * size_t(width) + size_t(x)) * 4;
            // The output system takes 32-bit bitmaps with straight alpha.
            std::memcpy(out, bgr, 3);
            out[3] = uint8_t(alpha);
            anyVisible = anyVisible || alpha != 0;
        }
    }
    // A wholly hidden image: a bitmap without any alpha would read as opaque.
    if (!anyVisible)
        pixels->clear();
    *header = m_header;
    header->width = width;
    header->height = height;
    header->bitCount = 32;
    header->colorsUsed = 0;
    return true;
}

void CSLImage::GetBBox(double box[4], CSLState*)
{
    box[0] = 0;
    box[1] = 1;
    box[2] = 1;
    box[3] = 0;
}

void CSLImage::GetPlacedBBox(const SLMatrix* ctm, double box[4])
{
    if (ctm) {
        m_imageMatrix = *ctm;
        const double unit[4] = {0, 0, 1, 1};
        SLMatrixTransformRect(m_imageMatrix, unit, m_unitBox);
    }
    std::memcpy(box, m_unitBox, sizeof m_unitBox);
}

void CSLImage::TransformBBox(double box[4], const SLMatrix& matrix) const
{
    // Every corner counts: a rotated image reaches beyond the box of two
    // opposite corners.
    const double size[4] = {0, 0, std::fabs(box[2] - box[0]), std::fabs(box[1] - box[3])};
    SLMatrixCornersBox(matrix, size, box);
    for (int i = 0; i < 4; ++i)
        box[i] = std::round(box[i]);
}

bool CSLImage::HitTest(const double point[2], const SLMatrix& ctm)
{
    double placed[4];
    GetPlacedBBox(&ctm, placed);
    return placed[0] < point[0] && point[0] < placed[2] && placed[3] < point[1] && point[1] < placed[1];
}

void CSLImage::Draw(const SLDrawContext& context, CSLState* state)
{
    if (!context.output || !state || !m_decoded)
        return;
    // The state's soft mask applies unless the image has its own.
    if (m_maskKind == kMaskSoft) {
        DrawUnmasked(context, state);
        return;
    }
    CSLMaskedDrawing masked(context, state);
    if (!masked.Hidden())
        DrawUnmasked(context, state);
}

void CSLImage::DrawUnmasked(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    // Samples, or a stencil's fill colour, in a space of None colorants
    // make no mark.
    const CSLColorSpace* marking = m_stencil ? state->GetFillColorSpace() : m_space;
    if (marking && marking->MarksNothing() && !(m_stencil && state->GetFillPattern()))
        return;
    const SLMatrix& dm = context.deviceMatrix;
    __DK_BOX clip{0, 0, 0, 0};
    output->GetClipBounds(context.device, &clip);
    if (dm.a != 0 && dm.d != 0) {
        state->m_imageVisibleBox[0] = clip.x0 / std::fabs(dm.a);
        state->m_imageVisibleBox[1] = clip.y0 / std::fabs(dm.d);
        state->m_imageVisibleBox[2] = clip.x1 / std::fabs(dm.a);
        state->m_imageVisibleBox[3] = clip.y1 / std::fabs(dm.d);
    }
    double placed[4];
    GetPlacedBBox(&state->GetCTM(), placed);
    SLMatrix device;
    SLMatrixConcat(m_imageMatrix, dm, device);
    const double values[6] = {device.a, device.b, device.c, device.d, device.e, device.f};
    for (double v : values)
        if (!std::isfinite(v) || std::fabs(v) > 1e9)
            return;

    // The device box of the unit square decides the size raw samples are
    // converted at.
    int64_t corners[8];
    int32_t box[4];
    SLMatrixImageCorners(device, corners, box);
    WidenToAPixel(device, corners, box);
    // An image wholly outside the clip draws nothing.
    if (box[2] < std::min(clip.x0, clip.x1) || box[0] > std::max(clip.x0, clip.x1) ||
        box[3] < std::min(clip.y0, clip.y1) || box[1] > std::max(clip.y0, clip.y1))
        return;
    // Kept JPEG data drawn larger than it is, without Interpolate, is
    // decoded here so that its pixels are repeated, not smoothed.
    if (m_deferred && !m_interpolate &&
        (int64_t(box[2]) - box[0] > m_width || int64_t(box[3]) - box[1] > m_height))
        DecodeDeferred();
    if (m_rawPending) {
        const double w = std::fabs(double(box[2]) - box[0] + 1) * 1.5, h = std::fabs(double(box[3]) - box[1] + 1) * 1.5;
        ConvertRaw(int32_t(std::min<int64_t>(RoundHalfAway(w), m_width)),
                   int32_t(std::min<int64_t>(RoundHalfAway(h), m_height)));
    }
    if (m_rows.empty() || m_header.width < 1 || m_header.height < 1)
        return;

    double fillRgb[3] = {0, 0, 0};
    if (CSLColorSpace* space = state->GetFillColorSpace())
        if (space->GetMode() != kSLColorSpacePattern || state->m_colorGiven)
            space->GetRGB(state->FillColor(), fillRgb, false);
    uint8_t fill[4];
    SLRGBToPixel(fillRgb, fill);
    const uint32_t fillColor = uint32_t(SLClamp01(state->m_fillAlpha) * 255.0) << 24 | uint32_t(fill[2]) << 16 |
                               uint32_t(fill[1]) << 8 | fill[0];

    // Clip to the image's parallelogram.
    const double polygon[8] = {double(corners[0]), double(corners[1]), double(corners[2]), double(corners[3]),
                               double(corners[4]), double(corners[5]), double(corners[6]), double(corners[7])};
    const int32_t count = 4;
    const int saved = output->SaveCanvas(context.device);
    output->ClipPolygons(context.device, polygon, &count, 1, IDPKOutputSystem::kFillWinding);

    ISLGraphics* pattern = state->GetFillPattern();
    if (m_stencil && pattern &&
        (pattern->GetType() == kSLGraphicsTilingPattern || pattern->GetType() == kSLGraphicsShadingPattern)) {
        const int32_t visible[4] = {std::max<int32_t>(box[0], int32_t(std::floor(std::min(clip.x0, clip.x1)))),
                                    std::max<int32_t>(box[1], int32_t(std::floor(std::min(clip.y0, clip.y1)))),
                                    std::min<int32_t>(box[2], int32_t(std::ceil(std::max(clip.x0, clip.x1)))),
                                    std::min<int32_t>(box[3], int32_t(std::ceil(std::max(clip.y0, clip.y1))))};
        PaintStencilWithPattern(context, pattern, device, clip, box, visible, state);
        output->RestoreCanvas(context.device, saved, 0, 0);
        return;
    }
    // The bitmap drawn: the image's own (lent for the drawing, not copied),
    // or the image with its soft or explicit mask as alpha.
    SLBitmap source;
    source.header = m_header;
    source.palette = m_palette;
    bool lent = false;
    if (m_stencil || !ComposeMasked(&source.header, &source.pixels)) {
        source.pixels = std::move(m_rows);
        lent = true;
    }
    // An image (or a stencil's colour) drawn with an alpha below 1 is
    // composited with it from a surface.
    const double alpha = SLClamp01(state->m_fillAlpha);
    if (!source.pixels.empty()) {
        if (alpha > 1 - 0.0001 || !DrawFaded(context, source, device, clip, box, fillColor, alpha, state)) {
            SLApplyBlendMode(state->m_blendMode, output);
            DrawBitmap(context, source, device, clip, box, fillColor);
            SLResetBlendMode(output);
        }
    }
    if (lent)
        m_rows = std::move(source.pixels);
    output->RestoreCanvas(context.device, saved, 0, 0);
}

bool CSLImage::DrawFaded(const SLDrawContext& context, const SLBitmap& source, const SLMatrix& device,
                         const __DK_BOX& clip, const int32_t box[4], uint32_t fillColor, double alpha,
                         CSLState* state) const
{
    IDPKOutputSystem* output = context.output;
    // The surface covers the visible part of the image.
    const int64_t left = std::max<int64_t>(box[0], int64_t(std::floor(std::min(clip.x0, clip.x1))));
    const int64_t top = std::max<int64_t>(box[1], int64_t(std::floor(std::min(clip.y0, clip.y1))));
    const int64_t right = std::min<int64_t>(box[2], int64_t(std::ceil(std::max(clip.x0, clip.x1))));
    const int64_t bottom = std::min<int64_t>(box[3], int64_t(std::ceil(std::max(clip.y0, clip.y1))));
    const int64_t width = right - left + 1, height = bottom - top + 1;
    if (width < 1 || height < 1)
        return true;  // nothing of it shows
    if (width > int64_t(kSLSurfaceSideLimit) || height > int64_t(kSLSurfaceSideLimit) || width * height > kMaxPixels)
        return false;
    IDKOutputImage* faded = output->BeginLayer(int32_t(width), int32_t(height));
    if (!faded)
        return false;
    output->OffsetLayer(context.device, -int32_t(left), -int32_t(top));
    DrawBitmap(context, source, device, clip, box, fillColor | 0xFF000000u);
    output->EndLayer();
    SLApplyBlendMode(state->m_blendMode, output);
    output->DrawImageAlpha(context.device, faded, double(left), double(top), alpha);
    SLResetBlendMode(output);
    delete faded;
    return true;
}

void CSLImage::DrawBitmap(const SLDrawContext& context, const SLBitmap& source, const SLMatrix& device,
                          const __DK_BOX& clip, const int32_t box[4], uint32_t fillColor) const
{
    IDPKOutputSystem* output = context.output;
    const uint32_t rop = m_stencil ? IDPKOutputSystem::kRopStencil : 0xCC0020;
    // Decoded bitmaps are resampled here onto the device grid, over their
    // visible part only; kept JPEG data, and bitmaps that cannot be placed
    // so, go through the output system's own resampling.
    if (!m_deferred) {
        SLBitmap placed;
        int32_t at[2] = {0, 0};
        const Placed result = TransformToDevice(source, device, clip, box, &placed, at);
        if (result == Placed::kNothingVisible)
            return;
        if (result == Placed::kDone) {
            const std::vector<uint8_t> dib = DibHeader(placed.header, placed.palette);
            const auto* info = reinterpret_cast<const DKBitmapInfoHeader*>(dib.data());
            if (m_stencil)
                output->DrawImageMaskAt(context.device, info, placed.pixels.data(), placed.pixels.size(), fillColor,
                                        rop, at[0], at[1]);
            else
                output->DrawImageAt(context.device, info, placed.pixels.data(), placed.pixels.size(), at[0], at[1]);
            return;
        }
    }
    // The bitmap's pixel space onto the unit square, then to the device.
    const double w = source.Width(), h = source.Height();
    const __DK_MATRIX drawn{float(device.a / w), float(device.b / w), float(device.c / h), float(device.d / h),
                            float(device.e), float(device.f)};
    const std::vector<uint8_t> dib = DibHeader(source.header, source.palette);
    // Kept JPEG data decodes with its first row on top.
    output->DrawImageWithMatrix(context.device, &drawn, reinterpret_cast<const DKBitmapInfoHeader*>(dib.data()),
                                source.pixels.data(), source.pixels.size(), fillColor, rop, m_deferred ? 1 : 0);
}

CSLImage::Placed CSLImage::TransformToDevice(const SLBitmap& source, const SLMatrix& device, const __DK_BOX& clip,
                                             const int32_t box[4], SLBitmap* out, int32_t at[2]) const
{
    // A box of less than a pixel either way is left to the output system.
    if (int64_t(box[2]) - box[0] < 1 || int64_t(box[3]) - box[1] < 1)
        return Placed::kFailed;
    const double clipLeft = std::floor(std::min(clip.x0, clip.x1)), clipTop = std::floor(std::min(clip.y0, clip.y1));
    const double clipRight = std::ceil(std::max(clip.x0, clip.x1)), clipBottom = std::ceil(std::max(clip.y0, clip.y1));
    const int64_t left = std::max<int64_t>(box[0], int64_t(std::max(clipLeft, -4.0e9)));
    const int64_t top = std::max<int64_t>(box[1], int64_t(std::max(clipTop, -4.0e9)));
    const int64_t right = std::min<int64_t>(box[2], int64_t(std::min(clipRight, 4.0e9)));
    const int64_t bottom = std::min<int64_t>(box[3], int64_t(std::min(clipBottom, 4.0e9)));
    if (right <= left || bottom <= top)
        return Placed::kNothingVisible;
    const int32_t destination[4] = {box[0], box[1], box[2] - 1, box[3] - 1};
    int32_t general = 0;
    if (!SLTransformImage(source, out, device, int32_t(left - box[0]), int32_t(top - box[1]), int32_t(right - left),
                          int32_t(bottom - top), destination, &general, true, 1000, m_interpolate))
        return Placed::kFailed;
    at[0] = int32_t(left);
    at[1] = int32_t(top);
    return Placed::kDone;
}

void CSLImage::PaintStencilWithPattern(const SLDrawContext& context, ISLGraphics* pattern, const SLMatrix& device,
                                       const __DK_BOX& clip, const int32_t imageBox[4], const int32_t box[4],
                                       CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    CSLTilingPattern* tiling =
        pattern->GetType() == kSLGraphicsTilingPattern ? static_cast<CSLTilingPattern*>(pattern) : nullptr;
    std::unique_ptr<IDKOutputImage> coloured;
    IDKOutputImage* tile = tiling ? tiling->TileFor(*state, false, &coloured) : nullptr;
    const int64_t width = int64_t(box[2]) - box[0], height = int64_t(box[3]) - box[1];
    // Nothing for a tiling pattern without a tile; the surfaces cover only
    // the visible part.
    if ((tiling && !tile) || width < 1 || height < 1 || width * height > kMaxPixels)
        return;
    const __DK_BOX area{double(box[0]), double(box[1]), double(box[2]), double(box[3])};
    // The pattern over the area.
    IDKOutputImage* painted = output->BeginLayer(int32_t(width), int32_t(height));
    if (!painted)
        return;
    output->OffsetLayer(context.device, -box[0], -box[1]);
    if (tiling) {
        const SLMatrix& t = tiling->GetTileMatrix();
        const __DK_MATRIX tileMatrix{float(t.a), float(t.b), float(t.c), float(t.d), float(t.e), float(t.f)};
        if (IDKOutputBrush* brush = output->CreatePatternBrush(tile, 0, &tileMatrix)) {
            output->FillRect(context.device, brush, &area, IDPKOutputSystem::kFillWinding, 0);
            delete brush;
        }
    } else {
        const int saved = output->SaveCanvas(context.device);
        output->ClipRect(context.device, &area, 1);
        static_cast<CSLShadingPattern*>(pattern)->DrawAsPattern(context, state);
        output->RestoreCanvas(context.device, saved, 0, 0);
    }
    output->EndLayer();
    // The stencil's marks, opaque where they paint.
    IDKOutputImage* marks = output->BeginLayer(int32_t(width), int32_t(height));
    if (!marks) {
        delete painted;
        return;
    }
    output->OffsetLayer(context.device, -box[0], -box[1]);
    // Placed as a stencil filled with a colour is placed, so that its
    // pixels keep their edges.
    SLBitmap source;
    source.header = m_header;
    source.palette = m_palette;
    source.pixels = std::move(m_rows);
    DrawBitmap(context, source, device, clip, imageBox, 0xFF000000);
    m_rows = std::move(source.pixels);
    output->EndLayer();
    // The pattern keeps only what the stencil marks.
    const int32_t w = std::min(painted->GetWidth(), marks->GetWidth());
    const int32_t h = std::min(painted->GetHeight(), marks->GetHeight());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t mark[4], pixel[4];
            marks->GetPixel(x, y, mark);
            painted->GetPixel(x, y, pixel);
            for (uint8_t& channel : pixel)
                channel = uint8_t((channel * mark[3] + 127) / 255);
            painted->SetPixel(x, y, pixel);
        }
    delete marks;
    SLApplyBlendMode(state->m_blendMode, output);
    output->DrawImageAlpha(context.device, painted, box[0], box[1], SLClamp01(state->m_fillAlpha));
    SLResetBlendMode(output);
    delete painted;
}

bool CSLImage::ImagesLess(CSLImage* a, CSLImage* b)
{
    a->ConvertRaw(a->m_width, a->m_height);
    b->ConvertRaw(b->m_width, b->m_height);
    const size_t la = sizeof(DKBitmapInfoHeader) + 4 * a->m_palette.size();
    const size_t lb = sizeof(DKBitmapInfoHeader) + 4 * b->m_palette.size();
    if (la != lb)
        return la > lb;
    if (int c = std::memcmp(&a->m_header, &b->m_header, sizeof a->m_header))
        return c < 0;
    if (a->m_palette != b->m_palette)
        return a->m_palette < b->m_palette;
    if (a->m_stencil != b->m_stencil || a->m_maskKind != b->m_maskKind)
        return std::pair(a->m_stencil, a->m_maskKind) < std::pair(b->m_stencil, b->m_maskKind);
    return a->m_rows < b->m_rows;
}
