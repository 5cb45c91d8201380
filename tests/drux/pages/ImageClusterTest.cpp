// Tiny images: pictures kept as entries of an "!IFC" cluster written by
// druxgen, read through a resource part, decoded against their colour
// spaces, rebuilt into files and drawn; the cluster unit's loading, entry
// lookup and saving; and the entry values that pick the rebuild.
#include <gtest/gtest.h>

#include "../model/ResourceTestSupport.h"
#include "DrawingTestSupport.h"
#include "ImageCluster.h"
#include "ImageFixtures.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageClusterEntry.h"
#include "drux/pages/images/XPLImageFileCluster.h"
#include "drux/pages/images/XPLImageFileClusterEditor.h"
#include "foundation/EosByteOrder.h"
#include "drux/security/XSLImageFileCluster.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace imagefixtures;
using modeltest::LoadResource;
using modeltest::TestDocument;

constexpr const wchar_t* kClusterPath = L"/Doc_1/Res/Images.dat";

// The rows of a grey picture at 8 bits: value x * 20 + y, bottom row first.
Bytes GreyRows(int width, int height)
{
    const int stride = (width + 3) / 4 * 4;
    Bytes rows(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(x * 20 + y);
    return rows;
}

// DHT tables of a cut file in the stored order DC 0, AC 0, DC 1, AC 1.
Bytes StoredHuffman(const JpegParts& parts)
{
    Bytes out;
    for (int selector : {0x00, 0x10, 0x01, 0x11})
        out.insert(out.end(), parts.huffman.at(selector).begin(), parts.huffman.at(selector).end());
    return out;
}

Bytes StoredQuant(const JpegParts& parts)
{
    Bytes out = parts.quant.at(0);
    out.insert(out.end(), parts.quant.at(1).begin(), parts.quant.at(1).end());
    return out;
}

druxgen::ClusterGroup Group(uint8_t type, uint8_t depth, uint8_t extras, std::vector<druxgen::ClusterImage> images)
{
    druxgen::ClusterGroup group;
    group.ImageType = type;
    group.DepthKind = depth;
    group.ExtrasKind = extras;
    group.Images = std::move(images);
    return group;
}

// The sources of the book's cluster and the cluster itself, two pictures a
// group:
//   1 JPEG with the standard tables        2 JPEG with stored tables and DRI
//   3 RGB PNG with a transparent colour    4 RGB PNG without
//   5 8-bit grey rows                      6 rows one byte short
//   7 1-bit rows                           9 4-bit palette rows
//   11 24-bit rows                         13 a PNG of the JPEG colour type
//   15 a palette PNG
struct Sources {
    Bytes standardJpeg = EncodeJpeg(50, false, 0);
    Bytes storedJpeg = EncodeJpeg(80, true, 1);
    Bytes rgbPng = EncodePng({PNG_COLOR_TYPE_RGB, 8, 2, {}, {}, true});
    Bytes plainPng = EncodePng({PNG_COLOR_TYPE_RGB, 8, 2, {}, {}, false});
    Bytes palettePng = EncodePng({PNG_COLOR_TYPE_PALETTE, 2, 7, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}}, {}, false});
    Bytes greyRows = GreyRows(5, 3);
    Bytes oneBitRows = Bytes{0xA0, 0, 0, 0, 0x50, 0, 0, 0};  // 3 x 2: 101 / 010

    Bytes Cluster(uint32_t version, uint8_t mode) const
    {
        using druxgen::ClusterImage;
        const JpegParts standard = Cut(standardJpeg);
        const JpegParts stored = Cut(storedJpeg);
        druxgen::JpegScan first;
        first.Scan = standard.scan;
        druxgen::JpegScan second;
        second.Scan = stored.scan;
        second.QuantMode = 4;
        second.QuantTables = StoredQuant(stored);
        second.HuffmanTables = StoredHuffman(stored);
        second.RestartInterval = static_cast<uint16_t>(stored.restartInterval);
        Bytes shortRows = greyRows;
        shortRows.pop_back();
        druxgen::ImageClusterFile file;
        file.Version = version;
        file.Mode = mode;
        file.Method = mode != 0 ? 1 : 0;
        file.ImagesPerGroup = 2;
        const uint8_t extras = version == 4 ? 2 : 0;
        file.Groups = {
            Group(3, 0, extras, {druxgen::JpegImage(kJpegWidth, kJpegHeight, first),
                                 druxgen::JpegImage(kJpegWidth, kJpegHeight, second)}),
            Group(0, 0, extras, {druxgen::PngImage(kPngWidth, kPngHeight, StoredChunks(rgbPng), false, 0x0A141E),
                                 druxgen::PngImage(kPngWidth, kPngHeight, StoredChunks(plainPng), false, 0)}),
            Group(1, 1, 0, {druxgen::RowsImage(5, 3, greyRows), druxgen::RowsImage(5, 3, shortRows)}),
            Group(1, 2, 0, {druxgen::RowsImage(3, 2, oneBitRows)}),
            Group(2, 4, 0, {druxgen::RowsImage(2, 2, Bytes(8))}),
            Group(0, 0, 0, {druxgen::RowsImage(1, 1, Bytes(4))}),
            Group(3, 0, extras, {druxgen::PngImage(kPngWidth, kPngHeight, StoredChunks(plainPng), false, 0)}),
            Group(2, 1, extras, {druxgen::PngImage(kPngWidth, kPngHeight, StoredChunks(palettePng), false, 0)}),
        };
        return druxgen::WriteImageCluster(file);
    }
};

// Which colour space each picture of the cluster is read with: 1 RGB, 2
// grey, 3 a 4-entry palette at 2 bits, 4 the same at 1 bit. The image of
// index n has the ID 100 + n; 115 is read a second time as 116.
const std::vector<std::pair<int, int>> kPictures = {{1, 1}, {2, 1}, {3, 1},  {4, 1},  {5, 2},  {6, 2},
                                                    {7, 2}, {9, 3}, {11, 3}, {13, 1}, {15, 3}, {16, 4}};

std::string ResourceXml(const std::string& clusterPath)
{
    std::string images;
    for (const auto& [index, space] : kPictures) {
        images += "<Image ID=\"" + std::to_string(100 + index) + "\" Width=\"4\" Height=\"4\"><Data><ImageFileEx BaseRef=\"9\" Index=\"" +
                  std::to_string(index == 16 ? 15 : index) + "\" ColorSpace=\"" + std::to_string(space) +
                  "\"/></Data></Image>";
    }
    const std::string palette = "><Palette Count=\"4\"><CV>[R #1 #2 #3]</CV><CV>[R #4 #5 #6]</CV><CV>[R #7 #8 #9]</CV>"
                                "<CV>[R #9 #9 #9]</CV></Palette></ColorSpace>";
    return "<Res BaseLoc=\"Res\"><ColorSpaces><ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/>"
           "<ColorSpace ID=\"2\" Type=\"GRAY\" BitsPerComponent=\"8\"/>"
           "<ColorSpace ID=\"3\" Type=\"GRAY\" BitsPerComponent=\"2\"" + palette +
           "<ColorSpace ID=\"4\" Type=\"GRAY\" BitsPerComponent=\"1\"" + palette + "</ColorSpaces>"
           "<Images><ImageFileCluster ID=\"9\" BaseLoc=\"" +
           clusterPath + "\"/>" + images + "</Images></Res>";
}

// A test document whose resource part holds the cluster and its pictures.
struct Book {
    explicit Book(const Bytes& cluster, int32_t version = 0x103, bool validating = false,
                  const std::string& clusterPath = "Images.dat")
        : Test(version)
    {
        Test.Context().Validating = validating;
        if (!cluster.empty())
            Test.Package.Put(kClusterPath, cluster);
        Resource = LoadResource(Test, ResourceXml(clusterPath));
    }
    CXPLImage* Image(int index) { return dynamic_cast<CXPLImage*>(Resource->LookupUnit(100 + index, 0)); }
    CXPLTinyImageData* Tiny(int index)
    {
        CXPLImage* image = Image(index);
        return image != nullptr ? dynamic_cast<CXPLTinyImageData*>(image->Data.Data) : nullptr;
    }
    CXPLImageFileCluster* Cluster() { return dynamic_cast<CXPLImageFileCluster*>(Resource->LookupUnit(9, 0)); }

    TestDocument Test;
    std::unique_ptr<CXPLSingleResource> Resource;
};

// The picture's file as the drawing rebuilds it, or the failing code.
Rebuilt RebuildTiny(CXPLTinyImageData& tiny)
{
    Rebuilt out;
    int32_t kind = 0;
    out.rc = tiny.Decode(&kind);
    if (out.rc != 0)
        return out;
    if (kind == kXPLPieceJpeg) {
        JpegReassemble r(tiny.Jpeg.get(), tiny.EntryBytes);
        return Rebuild(r);
    }
    if (kind == kXPLPiecePng) {
        PngReassemble r(tiny.Png.get(), tiny.EntryBytes);
        return Rebuild(r);
    }
    BmpReassemble r(tiny.Header.get(), tiny.EntryBytes, tiny.EntryLength);
    return Rebuild(r);
}

// Every picture of the cluster, in each layout that keeps its values,
// rebuilds into a file the back end decodes to the source's pixels: JPEG
// scans from the standard tables and from stored tables with a restart
// interval, PNG chunks into the libpng file they came from (tRNS of the
// transparent colour included), BMP rows over the grey ramps.
TEST(TinyImage, ClusterPicturesRebuildIntoTheirSourceFiles)
{
    const Sources sources;
    for (uint8_t mode : {0, 1, 2}) {
        Book book(sources.Cluster(4, mode));
        ASSERT_NE(nullptr, book.Tiny(1)) << int(mode);
        EXPECT_EQ(Decode(sources.standardJpeg), Decode(RebuildTiny(*book.Tiny(1)).bytes)) << int(mode);
        EXPECT_EQ(Decode(sources.storedJpeg), Decode(RebuildTiny(*book.Tiny(2)).bytes)) << int(mode);
        EXPECT_EQ(sources.rgbPng, RebuildTiny(*book.Tiny(3)).bytes) << int(mode);
        EXPECT_EQ(sources.plainPng, RebuildTiny(*book.Tiny(4)).bytes) << int(mode);

        // 8 bits over the 256-level ramp: each pixel is its row byte.
        int width = 0;
        const std::vector<uint32_t> grey = Decode(RebuildTiny(*book.Tiny(5)).bytes.data(),
                                                  RebuildTiny(*book.Tiny(5)).bytes.size(), &width);
        ASSERT_EQ(15u, grey.size());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const uint32_t level = static_cast<uint32_t>(x * 20 + (2 - y));
                EXPECT_EQ(0xFF000000u | level * 0x010101u, grey[y * 5 + x]) << x << "," << y;
            }
        }
        // A palette PNG takes its palette (and opaque alphas) from the
        // colour space: every pixel is one of its colours.
        std::vector<uint32_t> colours;
        auto* space = dynamic_cast<CXPLColorSpace*>(book.Resource->LookupUnit(3, 0));
        ASSERT_NE(nullptr, space);
        for (uint32_t i = 0; i < 4; ++i) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            ASSERT_EQ(0, space->GetPaletteARGB(&a, &r, &g, &b, i));
            colours.push_back((255u << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
        }
        const std::vector<uint32_t> indexed = Decode(RebuildTiny(*book.Tiny(15)).bytes);
        ASSERT_EQ(size_t(kPngWidth * kPngHeight), indexed.size());
        for (uint32_t pixel : indexed)
            EXPECT_NE(colours.end(), std::find(colours.begin(), colours.end(), pixel)) << std::hex << pixel;
        // 1 bit: black and white.
        EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}),
                  Decode(RebuildTiny(*book.Tiny(7)).bytes));
    }
}

// Pictures whose entry and colour space do not fit give their codes and
// no file; the BMP file of an uncompressed picture is the rebuild's.
TEST(TinyImage, DecodingChecksTheEntryAgainstTheColourSpace)
{
    const Sources sources;
    Book book(sources.Cluster(4, 0));
    struct Case {
        int index;
        int code;
    } const cases[] = {
        {6, kXPLBmpReassembleNoData},      // one byte short of its rows
        {9, kXPLTinyImagePaletteSize},     // 4 bits with a 4-entry palette
        {11, kXPLTinyImage24BitPalette},   // 24 bits with a palette
        {13, kXPLTinyImagePngColorKind},   // a PNG of the JPEG colour kind
        {16, kXPLTinyImagePngPalette},     // 4 palette entries at 1 bit
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, book.Tiny(c.index)) << c.index;
        const Rebuilt rebuilt = RebuildTiny(*book.Tiny(c.index));
        EXPECT_EQ(c.code, rebuilt.rc) << c.index;
        EXPECT_TRUE(rebuilt.bytes.empty()) << c.index;
    }

    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    EXPECT_EQ(kXPLTinyImageNoRows, book.Tiny(6)->GetBitmapFile(&bytes, &length));
    EXPECT_EQ(nullptr, bytes);
    EXPECT_EQ(kXPLTinyImageNotBitmap, book.Tiny(1)->GetBitmapFile(&bytes, &length));
    ASSERT_EQ(0, book.Tiny(5)->GetBitmapFile(&bytes, &length));
    const Bytes file(bytes, bytes + length);
    delete[] bytes;
    EXPECT_EQ(RebuildTiny(*book.Tiny(5)).bytes, file);
    // The header, a 256-entry palette and three rows of 8 bytes.
    EXPECT_EQ(54u + 1024u + 8u * 3u, file.size());

    // Through the image: a BMP named "bmp".
    XPLFileData data;
    ASSERT_EQ(0, book.Image(5)->GetImageData(&data));
    EXPECT_EQ(std::wstring(L"bmp"), data.Name);
    EXPECT_EQ(file, Bytes(data.Data, data.Data + data.Length));
    EXPECT_EQ(kXPLImageNoBitmap, book.Image(6)->GetImageData(&data));
}

// Drawing into the recording fake: JPEG and PNG pictures are rebuilt at
// every drawing; an uncompressed one is rebuilt once, then drawn from its
// header and rows; one whose rows are short draws nothing.
TEST(TinyImage, DrawingRebuildsOnlyWhatItMust)
{
    const Sources sources;
    Book book(sources.Cluster(4, 0));
    drawingtest::Output output;
    const __DK_MATRIX m{2, 0, 0, 2, 10, 20};
    for (int index : {1, 3, 5, 6}) {
        for (int pass = 0; pass < 2; ++pass)
            book.Image(index)->Draw(&output, m, nullptr);
    }
    const std::vector<RecordedCall> draws = output.CallsNamed("DrawImage");
    ASSERT_EQ(6u, draws.size()) << output.Transcript();
    for (const RecordedCall& call : draws) {
        EXPECT_EQ((std::vector<double>{0, 0, 1, 1, 1, 2, 0, 0, 2, 10, 20}), call.numbers);
    }
    EXPECT_EQ(draws[4].detail, draws[5].detail);
    EXPECT_NE(nullptr, book.Image(5)->GetBitmapHeader());
    EXPECT_EQ(nullptr, book.Image(5)->GetCachedStream());
    EXPECT_EQ(nullptr, book.Image(6)->GetBitmapHeader());
    EXPECT_EQ(nullptr, book.Image(1)->GetBitmapHeader());
}

// A cluster part that is missing logs 1120 once, however often its
// pictures are drawn, and they draw nothing; one that does not parse logs
// 1121, and while the document is validated either fails the element.
TEST(TinyImage, ClusterPartsThatCannotBeReadAreLoggedOnce)
{
    {
        Book book(Bytes{});
        book.Test.TakeCodes();
        drawingtest::Output output;
        for (int pass = 0; pass < 3; ++pass) {
            book.Image(1)->Draw(&output, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr);
            book.Image(5)->Draw(&output, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr);
        }
        EXPECT_EQ(0u, output.Count("DrawImage"));
        EXPECT_EQ((std::vector<int64_t>{1120}), book.Test.TakeCodes());
        XPLImagePieceOutputs out;
        std::unique_ptr<XPLJpegPiece> jpeg;
        std::unique_ptr<XPLPngPiece> png;
        EXPECT_EQ(kXPLImageClusterNotParsed, book.Cluster()->GetEntry(1, &out, &jpeg, &png));
    }
    {
        Book book(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'u', 's', 't', 'e', 'r', ' ', 'a', 't', ' ', 'a', 'l', 'l', '!', '!'});
        book.Test.TakeCodes();
        EXPECT_EQ(kXPLImageClusterParseError, book.Cluster()->Load());
        EXPECT_EQ(0, book.Cluster()->Load());
        EXPECT_EQ(nullptr, book.Cluster()->GetCluster());
        EXPECT_EQ(nullptr, book.Cluster()->GetData());
        EXPECT_EQ((std::vector<int64_t>{1121}), book.Test.TakeCodes());
    }
    for (const Bytes& part : {Bytes{}, Bytes(30, 'x')}) {
        Book book(part, 0x103, true);
        const std::vector<int64_t> codes = book.Test.TakeCodes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(part.empty() ? 1120 : 1121, codes.front());
        EXPECT_EQ(nullptr, book.Cluster());
    }
    Book valid(Sources().Cluster(4, 0), 0x103, true);
    EXPECT_TRUE(valid.Test.TakeCodes().empty());
    ASSERT_NE(nullptr, valid.Cluster());
    EXPECT_NE(nullptr, valid.Cluster()->GetCluster());
}

// Entries by index, and the cluster's bytes for saving: version 1 as read,
// version 2 rewritten as version 1 (its size the directory offset + 6 per
// group + 11), versions 3 and 4 refused. A second load keeps the bytes.
TEST(TinyImage, ClusterUnitHandsOutEntriesAndVersionOneBytes)
{
    const Sources sources;
    Book book(sources.Cluster(4, 0));
    XPLImagePieceOutputs out;
    std::unique_ptr<XPLJpegPiece> jpeg;
    std::unique_ptr<XPLPngPiece> png;
    EXPECT_EQ(kXPLImageClusterNoEntry, book.Cluster()->GetEntry(0, &out, &jpeg, &png));
    EXPECT_EQ(kXPLImageClusterNoEntry, book.Cluster()->GetEntry(17, &out, &jpeg, &png));
    EXPECT_EQ(kXPLImageClusterNoEntry, book.Cluster()->GetEntry(8, &out, &jpeg, &png));
    ASSERT_EQ(0, book.Cluster()->GetEntry(5, &out, &jpeg, &png));
    EXPECT_EQ(8, out.BitsPerPixel);
    EXPECT_EQ(1, out.ColorKind);
    EXPECT_EQ(5, out.Width);
    EXPECT_EQ(sources.greyRows, Bytes(out.Bytes, out.Bytes + out.Length));

    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        const Bytes cluster = sources.Cluster(version, 0);
        Book saved(cluster);
        CXPLImageFileCluster* unit = saved.Cluster();
        ASSERT_EQ(0, unit->Load());
        ASSERT_EQ(0, unit->Load());
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        const int rc = unit->ReadData(&bytes, &length);
        const Bytes written(bytes, bytes + length);
        delete[] bytes;
        if (version >= 3) {
            EXPECT_EQ(kXPLImageClusterBadVersion, rc) << version;
            continue;
        }
        ASSERT_EQ(0, rc) << version;
        const uint32_t directory = EosGetLE32(cluster.data() + cluster.size() - 4);
        if (version == 1) {
            EXPECT_EQ(cluster, written);
        } else {
            EXPECT_EQ(directory + 6u * 8u + 11u, written.size());
            EXPECT_TRUE(std::equal(cluster.begin() + 8, cluster.begin() + directory, written.begin() + 8));
        }
        CXSLImageFileCluster reread;
        ASSERT_EQ(0, reread.LoadFromBuffer(written.data(), static_cast<uint32_t>(written.size())));
        EXPECT_EQ(1u, reread.GetVersion());
        ASSERT_NE(nullptr, reread.GetImage(5));
        EXPECT_EQ(sources.greyRows.size(), reread.GetImage(5)->DataLength);
    }
}

// The entry values a cluster record gives: the info byte's kinds and
// modes, stored tables before the scan, and the checks of the tables.
TEST(TinyImage, EntryValuesAndTheirTables)
{
    auto record = [](uint32_t type, uint32_t extras, uint32_t info, uint32_t value, const Bytes& data) {
        XSLImageFileEntry entry;
        entry.Width = 4;
        entry.Height = 2;
        entry.ImageType = type;
        entry.DepthKind = 0;
        entry.ExtrasKind = extras;
        entry.InfoByte = info;
        entry.InfoValue = value;
        entry.Data = data.data();
        entry.DataLength = static_cast<uint32_t>(data.size());
        return entry;
    };
    const Bytes scan{1, 2, 3};
    XPLImageClusterEntry entry;
    // No extras: the JPEG type is a standard-table scan, others are rows.
    ASSERT_EQ(0, XPLReadClusterEntry(record(3, 0, 0xFF, 0, scan), &entry));
    EXPECT_EQ(kXPLEntryJpeg, entry.Compression);
    EXPECT_EQ(1, entry.QuantMode);
    EXPECT_EQ(1, entry.HuffmanMode);
    ASSERT_EQ(0, XPLReadClusterEntry(record(0, 0, 0x01, 0, scan), &entry));
    EXPECT_EQ(kXPLEntryUncompressed, entry.Compression);
    // PNG: interlace bit and the transparent colour.
    ASSERT_EQ(0, XPLReadClusterEntry(record(0, 2, 0x06, 0x00102030, scan), &entry));
    EXPECT_EQ(kXPLEntryPng, entry.Compression);
    EXPECT_EQ(1, entry.InterlaceMethod);
    EXPECT_EQ(0x102030u, entry.TransparentColor);
    // JPEG with mode 2 quantisation, the extended frame and a restart interval.
    ASSERT_EQ(0, XPLReadClusterEntry(record(3, 2, 0x01 | (2 << 2) | (1 << 6), 0x10008, scan), &entry));
    EXPECT_EQ(2, entry.QuantMode);
    EXPECT_EQ(1, entry.FrameType);
    EXPECT_EQ(8, entry.RestartInterval);
    EXPECT_EQ(3u, entry.Length);
    // Stored quantisation tables come off the front of the bytes.
    Bytes stored{128, 0};
    stored.resize(130, 7);
    stored.insert(stored.end(), scan.begin(), scan.end());
    ASSERT_EQ(0, XPLReadClusterEntry(record(3, 2, 0x01 | (4 << 2), 0, stored), &entry));
    EXPECT_EQ(128u, entry.QuantLength);
    EXPECT_EQ(scan, Bytes(entry.Bytes, entry.Bytes + entry.Length));
    // A count past the bytes is refused.
    EXPECT_EQ(kXPLImageEntryBadTables, XPLReadClusterEntry(record(3, 2, 0x01 | (4 << 2), 0, Bytes{200, 0, 1}), &entry));
    EXPECT_EQ(kXPLImageEntryBadTables, XPLReadClusterEntry(record(3, 2, 0x21, 0, Bytes{1}), &entry));

    // Piece building: quantisation byte counts and Huffman lengths.
    const Bytes tables(400, 1);
    const Bytes dc = [] {
        Bytes t(16, 0);
        t[0] = 2;  // two symbols of one bit
        t.push_back(0);
        t.push_back(1);
        return t;
    }();
    Bytes fourTables;
    for (int i = 0; i < 4; ++i)
        fourTables.insert(fourTables.end(), dc.begin(), dc.end());
    Bytes runaway(16, 0);
    runaway[0] = 200;  // promises more symbols than follow
    struct Case {
        const char* what;
        int32_t quantMode;
        uint32_t quantLength;
        int32_t huffmanMode;
        Bytes huffman;
        int code;
    } const cases[] = {
        {"100 quantisation bytes", 4, 100, 1, {}, kXPLImageEntryQuantMultiple},
        {"256 quantisation bytes", 4, 256, 1, {}, kXPLImageEntryQuantRange},
        {"no quantisation bytes", 4, 0, 1, {}, kXPLImageEntryQuantRange},
        {"192 quantisation bytes", 4, 192, 1, {}, 0},
        {"four stored tables", 1, 0, 2, fourTables, 0},
        {"a byte too many", 1, 0, 2, [&] { Bytes b = fourTables; b.push_back(0); return b; }(), kXPLImageEntryHuffmanLength},
        {"three tables", 1, 0, 2, Bytes(fourTables.begin(), fourTables.begin() + 54), kXPLImageEntryHuffmanLength},
        {"counts past the end", 1, 0, 2, runaway, kXPLImageEntryHuffmanLength},
        {"half a count list", 1, 0, 2, Bytes(8, 0), kXPLImageEntryHuffmanLength},
    };
    for (const Case& c : cases) {
        XPLImageClusterEntry jpegEntry;
        jpegEntry.Compression = kXPLEntryJpeg;
        jpegEntry.ColorType = 3;
        jpegEntry.BitType = 0;
        jpegEntry.QuantMode = c.quantMode;
        jpegEntry.QuantLength = c.quantLength;
        jpegEntry.QuantTables = tables.data();
        jpegEntry.HuffmanMode = c.huffmanMode;
        jpegEntry.HuffmanLength = static_cast<uint32_t>(c.huffman.size());
        jpegEntry.HuffmanTables = c.huffman.data();
        std::unique_ptr<XPLJpegPiece> jpeg;
        std::unique_ptr<XPLPngPiece> png;
        XPLImagePieceOutputs out;
        EXPECT_EQ(c.code, XPLBuildImagePieces(jpegEntry, &jpeg, &png, &out)) << c.what;
        EXPECT_EQ(c.code == 0, jpeg != nullptr) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(8, out.ColorKind) << c.what;
            EXPECT_EQ(24, out.BitsPerPixel) << c.what;
        }
    }
}

// The editor writes the cluster's location relative to the part written,
// and carries the part into another document; a part that cannot be copied
// is reported and the unit keeps its old location.
TEST(TinyImage, ClusterEditorWritesAndCarriesItsPart)
{
    const Sources sources;
    const Bytes cluster = sources.Cluster(1, 0);
    Book book(cluster);
    CXPLImageFileCluster* unit = book.Cluster();
    auto* editor = dynamic_cast<CXPLImageFileClusterEditor*>(unit->GetEditor());
    ASSERT_NE(nullptr, editor);
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"ImageFileCluster", nullptr);
        const int rc = editor->WriteXML(writer, 16, 0x103);
        writer->EndElement(L"ImageFileCluster", nullptr);
        return rc;
    });
    EXPECT_EQ(0, written.Code);
    EXPECT_EQ("<ImageFileCluster ID=\"9\" BaseLoc=\"Res/Images.dat\"/>", written.Text);

    // Loaded bytes and a part copied as a stream both arrive.
    for (bool loaded : {true, false}) {
        Book source(cluster);
        if (loaded) {
            ASSERT_EQ(0, source.Cluster()->Load());
        }
        TestDocument target(0x103);
        XPLAttachRecord record;
        record.Folder = L"/Doc_2/Res/";
        auto* moving = dynamic_cast<CXPLImageFileClusterEditor*>(source.Cluster()->GetEditor());
        EXPECT_EQ(0, moving->AttachContext(target.Context(), record)) << loaded;
        EXPECT_EQ("/Doc_2/Res/Images.dat", druxtest::Text(source.Cluster()->BaseLoc)) << loaded;
        EXPECT_EQ(std::string(cluster.begin(), cluster.end()), target.Package.Get(L"/Doc_2/Res/Images.dat")) << loaded;
    }
    Book failing(cluster);
    TestDocument target(0x103);
    target.Package.FailWriteCode = 77;
    XPLAttachRecord record;
    record.Folder = L"/Doc_2/Res/";
    auto* moving = dynamic_cast<CXPLImageFileClusterEditor*>(failing.Cluster()->GetEditor());
    EXPECT_EQ(77, moving->AttachContext(target.Context(), record));
    EXPECT_EQ("/Doc_1/Res/Images.dat", druxtest::Text(failing.Cluster()->BaseLoc));
}

// A whole document copied into a package of another version keeps its
// tiny pictures readable there: into 1.2 each becomes the BMP part its
// element names, with the picture's pixels, and the cluster stays behind;
// into 1.1 a later document's cluster is written in the layout of version 1.
TEST(TinyImage, CopiedFilesFollowTheTargetVersion)
{
    const Sources sources;
    const std::wstring bmpPath = L"/Doc_1/Res/Image_105.bmp";
    {
        Book older(sources.Cluster(1, 0), 0x101);
        older.Test.Context().RewriteAll = true;
        auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(older.Resource->GetEditor());
        ASSERT_NE(nullptr, editor);
        ASSERT_NE(nullptr, older.Tiny(5));
        const std::vector<uint32_t> pixels = Decode(RebuildTiny(*older.Tiny(5)).bytes);
        ASSERT_EQ(15u, pixels.size());
        ASSERT_EQ(0, editor->SavePart(kXPLSubsetA, 0x102, nullptr));
        const std::string bmp = older.Test.Package.Get(bmpPath);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(pixels, Decode(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()));

        // Kept at 1.1, the pictures stay in their cluster.
        Book same(sources.Cluster(1, 0), 0x101);
        same.Test.Context().RewriteAll = true;
        auto* sameEditor = dynamic_cast<CXPLSingleResourceEditor*>(same.Resource->GetEditor());
        ASSERT_EQ(0, sameEditor->SavePart(kXPLSubsetA, 0x101, nullptr));
        EXPECT_EQ(0u, same.Test.Package.Entries.count(bmpPath));
    }
    {
        Book newer(sources.Cluster(2, 0), 0x103);
        newer.Test.Context().RewriteAll = true;
        auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(newer.Resource->GetEditor());
        ASSERT_NE(nullptr, editor);
        ASSERT_EQ(0, editor->SavePart(kXPLSubsetA, 0x101, nullptr));
        const std::string written = newer.Test.Package.Get(kClusterPath);
        CXSLImageFileCluster reread;
        ASSERT_EQ(0, reread.LoadFromBuffer(reinterpret_cast<const uint8_t*>(written.data()),
                                           static_cast<uint32_t>(written.size())));
        EXPECT_EQ(1u, reread.GetVersion());
        ASSERT_NE(nullptr, reread.GetImage(5));
        EXPECT_EQ(sources.greyRows.size(), reread.GetImage(5)->DataLength);
    }
}

}  // namespace
