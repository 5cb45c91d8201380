// The CMYK-to-RGB lookup table: the resource file's header, the integer
// walk through a grid cell, the cache of recent conversions, the generated
// table of the resource bundle, and the kit-wide converter.
#include "PDFTestSupport.h"
#include "support/TestTempDirectory.h"

#include "pdf/content/C4Dim4BitTable.h"
#include "pdf/content/CMYK2RGBConverter.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLDeviceCMYKColorSpace.h"
#include "pdf/content/SLImageColorMap.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/PdfKit.h"
#include "pdf/parser/DFESystemFileIO.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kGridBytes = C4Dim4BitTable::kGridBytes3;

size_t Point(int c, int m, int y, int k) { return size_t((((c * 17 + m) * 17 + y) * 17 + k) * 3); }

// A grid whose red is 15 × C index, green 15 × M index, blue 15 × Y index.
std::vector<uint8_t> RampGrid()
{
    std::vector<uint8_t> grid(kGridBytes);
    for (int c = 0; c < 17; ++c)
        for (int m = 0; m < 17; ++m)
            for (int y = 0; y < 17; ++y)
                for (int k = 0; k < 17; ++k) {
                    const size_t at = Point(c, m, y, k);
                    grid[at] = uint8_t(std::min(255, 15 * c));
                    grid[at + 1] = uint8_t(std::min(255, 15 * m));
                    grid[at + 2] = uint8_t(std::min(255, 15 * y));
                }
    return grid;
}

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

void Put16(std::string& out, uint32_t v) { out += char(v & 0xff), out += char((v >> 8) & 0xff); }
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// A resource file: the byte-order mark, 42 little-endian, the directory at
// 8 with the entries, then the grid at `at` (0: right behind the directory).
// The value of a tag-273 entry given as 0 becomes the grid's offset.
std::string Resource(const std::vector<uint8_t>& grid, std::vector<Entry> entries,
                     const char* mark = "II", uint32_t at = 0)
{
    std::string out(mark, 2);
    Put16(out, 42);
    Put32(out, 8);
    const uint32_t gridAt = at ? at : uint32_t(8 + 2 + 12 * entries.size() + 4);
    Put16(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        Put16(out, e.tag);
        Put16(out, e.type);
        Put32(out, e.count);
        Put32(out, e.tag == 273 && e.value == 0 ? gridAt : e.value);
    }
    Put32(out, 0);
    out.resize(gridAt, '\0');
    out.append(reinterpret_cast<const char*>(grid.data()), grid.size());
    return out;
}

class CMYKTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"cmyk")).string();
        ASSERT_FALSE(m_folder.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string m_folder;
};

TEST_F(CMYKTable, HeaderVariants)
{
    const std::vector<uint8_t> grid = RampGrid();
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"plain", Resource(grid, {{273, 4, 1, 0}}), true},
        // Read little-endian whatever the byte-order mark says.
        {"mm", Resource(grid, {{273, 4, 1, 0}}, "MM"), true},
        // The first tag-273 entry counts, whatever its type and count.
        {"typed", Resource(grid, {{256, 3, 1, 289}, {273, 3, 7, 0}, {273, 4, 1, 5}}), true},
        {"far", Resource(grid, {{273, 4, 1, 0}}, "II", 4096), true},
        {"no-strip", Resource(grid, {{256, 3, 1, 289}, {279, 4, 1, 0}}), false},
        {"empty-directory", Resource(grid, {}), false},
        {"magic", [&] {
             std::string bytes = Resource(grid, {{273, 4, 1, 0}});
             bytes[2] = 43;
             return bytes;
         }(), false},
        {"short", [&] {
             std::string bytes = Resource(grid, {{273, 4, 1, 0}});
             bytes.pop_back();
             return bytes;
         }(), false},
        {"directory-past-end", [&] {
             std::string bytes = Resource(grid, {{273, 4, 1, 0}});
             bytes[4] = bytes[5] = bytes[6] = '\x7f';
             return bytes;
         }(), false},
        {"strip-past-end", Resource(grid, {{273, 4, 1, 0x7fffff00}}), false},
        {"tiny", std::string("II*\0", 4), false},
    };
    for (const auto& c : cases) {
        CCMYK2RGBConverter converter;
        EXPECT_EQ(converter.LoadFile(Write(c.name, c.bytes).c_str()), c.loads) << c.name;
        EXPECT_EQ(converter.IsLoaded(), c.loads) << c.name;
        if (c.loads) {
            uint8_t r, g, b;
            converter.Convert(32, 64, 255, 0, &r, &g, &b);
            EXPECT_EQ(r, 30) << c.name;
            EXPECT_EQ(g, 60) << c.name;
        }
    }
    CCMYK2RGBConverter missing;
    EXPECT_FALSE(missing.LoadFile((m_folder + "/absent").c_str()));
}

TEST_F(CMYKTable, WorkingFolderOf236CharactersButNot237)
{
    const std::string bytes = Resource(RampGrid(), {{273, 4, 1, 0}});
    for (size_t length : {size_t(236), size_t(237)}) {
        // Pad the folder with a subfolder so that it ends with "/" at exactly `length`.
        std::string folder = m_folder + "/";
        const size_t padding = length - folder.size() - 1;
        ASSERT_LT(padding, 255u);
        folder += std::string(padding, 'd') + "/";
        ASSERT_EQ(folder.size(), length);
        fs::create_directories(folder + "Resource");
        std::ofstream(folder + "Resource/cmyk2rgb.dat", std::ios::binary) << bytes;

        CDFESystemFileIO_Linux io;
        io.SetWorkingDirectory(folder.c_str());
        CCMYK2RGBConverter converter;
        EXPECT_EQ(converter.Load(&io), length == 236) << length;
    }
    CCMYK2RGBConverter converter;
    EXPECT_FALSE(converter.Load(nullptr));
}

TEST(CMYKWalk, FractionsStepTowardTheNextCorner)
{
    std::vector<uint8_t> grid(kGridBytes, 0);
    grid[Point(0, 0, 0, 0)] = 100;
    grid[Point(1, 0, 0, 0)] = 40;
    C4Dim4BitTable table(grid.data(), 3);
    ASSERT_TRUE(table.IsInitialised());
    EXPECT_EQ(table.GetStride(0), 14739);
    EXPECT_EQ(table.GetStride(3), 3);
    auto red = [&](uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
        table.Convert8({&c, &m, &y, &k}, 1);
        return int(c);
    };
    EXPECT_EQ(red(15, 0, 0, 0), 40);  // a full step down lands on the corner
    EXPECT_EQ(red(16, 0, 0, 0), 40);  // a grid point is returned unchanged
    EXPECT_EQ(red(0, 0, 0, 0), 100);
    EXPECT_EQ(red(8, 0, 0, 0), 100 - (60 * 8 + 8) / 15);

    std::swap(grid[Point(0, 0, 0, 0)], grid[Point(1, 0, 0, 0)]);
    EXPECT_EQ(red(15, 0, 0, 0), 99);  // a full step up stops one short

    // Equal fractions walk C, M, Y, K: only that path meets the 120s, every
    // other first step meets 255.
    std::vector<uint8_t> paths(kGridBytes, 255);
    paths[Point(0, 0, 0, 0)] = 0;
    paths[Point(1, 0, 0, 0)] = paths[Point(1, 1, 0, 0)] = 120;
    paths[Point(1, 1, 1, 0)] = paths[Point(1, 1, 1, 1)] = 120;
    C4Dim4BitTable ordered(paths.data(), 3);
    uint8_t c = 8, m = 8, y = 8, k = 8;
    ordered.Convert8({&c, &m, &y, &k}, 1);
    // 0 → 63 → 92 → 106 → 112, each step trunc((R − V) × 8 + 8) / 15 toward 120.
    EXPECT_EQ(c, 112);
    // A larger M fraction goes along M first and meets 255.
    c = 8, m = 9, y = 8, k = 8;
    ordered.Convert8({&c, &m, &y, &k}, 1);
    EXPECT_GT(c, 112);
}

TEST(CMYKWalk, SixteenBitAndFloatLookups)
{
    std::vector<uint8_t> grid(kGridBytes, 0);
    grid[Point(0, 0, 0, 0)] = 100;
    grid[Point(1, 0, 0, 0)] = 40;
    C4Dim4BitTable table(grid.data(), 3);
    uint16_t c = 0x1000, m = 0, y = 0, k = 0;  // grid point (1, 0, 0, 0)
    table.Convert16({&c, &m, &y, &k}, 1);
    EXPECT_EQ(c, 40 * 256);
    c = 0x0800;  // half way: 25600 − floor(15360 × 2048 / 4096)
    table.Convert16({&c, &m, &y, &k}, 1);
    EXPECT_EQ(c, 25600 - 7680);

    float fc = 15 / 255.0f, fm = 0, fy = 0, fk = 0;
    EXPECT_EQ(table.ConvertFloat(&fc, &fm, &fy, &fk), 1);
    EXPECT_FLOAT_EQ(fc, 40 / 255.0f);

    // The base table converts no channel arrays; its generic lookup
    // interpolates a three-input grid.
    const int32_t points[3] = {2, 2, 2};
    std::vector<uint8_t> small(8, 0);
    small[4] = 200;  // input 0 at 1, the others at 0
    CMultiDimTable generic(small.data(), 3, 1, points);
    uint8_t byte = 0;
    EXPECT_EQ(generic.Convert8({&byte, &byte, &byte, &byte}, 1), 0);
    float x = 0.5f, u = 0, v = 0, w = 0;
    EXPECT_EQ(generic.ConvertFloat(&x, &u, &v, &w), 1);
    EXPECT_NEAR(x, 100 / 255.0f, 1e-6);
    const int32_t flat[3] = {1, 2, 2};
    CMultiDimTable refused(small.data(), 3, 1, flat);
    EXPECT_FALSE(refused.IsInitialised());
    EXPECT_EQ(refused.ConvertFloat(&x, &u, &v, &w), 0);
}

TEST_F(CMYKTable, RecentConversionsAreReusedWithinTwoAndReplacedOldestFirst)
{
    CCMYK2RGBConverter converter;
    ASSERT_TRUE(converter.LoadFile(Write("ramp", Resource(RampGrid(), {{273, 4, 1, 0}})).c_str()));
    auto red = [&](int c, int m = 0) {
        uint8_t r, g, b;
        converter.Convert(c, m, 0, 0, &r, &g, &b);
        return int(r);
    };
    // On the ramp the walk gives 15 i + f − 1 for fraction f > 0.
    EXPECT_EQ(red(100), 93);
    EXPECT_EQ(red(102), 93);   // within 2 of the last conversion
    EXPECT_EQ(red(103), 96);   // 3 away: walked
    EXPECT_EQ(red(100, 2), 93);
    EXPECT_EQ(red(200), 187);  // entries now hold 100, 103 and 200
    EXPECT_EQ(red(40), 37);    // replaces the oldest, 100
    EXPECT_EQ(red(101), 96);   // 101 is within 2 of 103, not 100 any more
    EXPECT_EQ(red(99), 92);    // walked: 100 was replaced
}

TEST(CMYKBundleTable, GeneratedGridHoldsTheCornerFormula)
{
    const std::string path = std::string(LECTRA_RESOURCE_BUNDLE) + "/Resource/cmyk2rgb.dat";
    CCMYK2RGBConverter converter;
    ASSERT_TRUE(converter.LoadFile(path.c_str())) << path;
    int worst = 0;
    for (int c = 0; c < 256; c += 17)
        for (int m = 0; m < 256; m += 51)
            for (int y = 0; y < 256; y += 15)
                for (int k = 0; k < 256; k += 85) {
                    uint8_t rgb[3];
                    converter.Convert(c, m, y, k, &rgb[0], &rgb[1], &rgb[2]);
                    const double cmyk[4] = {c / 255.0, m / 255.0, y / 255.0, k / 255.0};
                    double expected[3];
                    SLCMYKToRGBFormula(cmyk, expected);
                    for (int j = 0; j < 3; ++j)
                        worst = std::max(worst, std::abs(rgb[j] - int(std::lround(expected[j] * 255))));
                    // At grid points the table holds the formula itself.
                    if (c % 16 == 0 && m % 16 == 0 && y % 16 == 0 && k % 16 == 0) {
                        for (int j = 0; j < 3; ++j)
                            EXPECT_NEAR(rgb[j], expected[j] * 255, 1.0);
                    }
                }
    // Between grid points the walk stays close to the formula.
    EXPECT_LE(worst, 8);
}

// The generated resource read by libtiff, not by the kit: a 289 × 289 RGB
// image in one uncompressed strip whose bytes are the corner formula at the
// grid points, in the grid's order.
TEST(CMYKBundleTable, GeneratedResourceIsATiffImageOfTheGrid)
{
    const std::string path = std::string(LECTRA_RESOURCE_BUNDLE) + "/Resource/cmyk2rgb.dat";
    TIFF* tiff = TIFFOpen(path.c_str(), "rc");  // no strip chopping: the strip as stored
    ASSERT_TRUE(tiff) << path;
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, bits = 0, compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(width, 289u);
    EXPECT_EQ(height, 289u);
    EXPECT_EQ(samples, 3);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    EXPECT_EQ(TIFFNumberOfStrips(tiff), 1u);
    std::vector<uint8_t> strip(kGridBytes + 1);
    const tmsize_t got = TIFFReadEncodedStrip(tiff, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(tiff);
    ASSERT_EQ(got, kGridBytes);

    int worst = 0;
    for (int c = 0; c < 17; ++c)
        for (int m = 0; m < 17; ++m)
            for (int y = 0; y < 17; ++y)
                for (int k = 0; k < 17; ++k) {
                    const double cmyk[4] = {c / 16.0, m / 16.0, y / 16.0, k / 16.0};
                    double rgb[3];
                    SLCMYKToRGBFormula(cmyk, rgb);
                    for (int j = 0; j < 3; ++j)
                        worst = std::max(worst, std::abs(strip[Point(c, m, y, k) + size_t(j)] -
                                                         int(std::lround(rgb[j] * 255))));
                }
    // Rounding of the last bit between the generator and the engine only.
    EXPECT_LE(worst, 1);
}

TEST(CMYKBundleTable, KitWideConverterLoadsFromTheKitFolderAndIsReleased)
{
    CDFESystemFileIO_Linux io;
    io.SetWorkingDirectory((std::string(LECTRA_RESOURCE_BUNDLE) + "/").c_str());
    SLReleaseColorCaches();
    SLSetKitFileIO(&io);
    CSLDeviceCMYKColorSpace cmyk;
    // Channels (16, 0, 0, 0) are a grid point: the table answers the
    // generator's byte, the formula its own value.
    const double values[4] = {16 / 255.0 + 1e-9, 0, 0, 0};
    double table[3], formula[3], quick[3];
    cmyk.GetRGB(values, table, false);
    cmyk.GetRGB(values, quick, true);
    SLCMYKToRGBFormula(values, formula);
    EXPECT_TRUE(CCMYK2RGBConverter::GetShared()->IsLoaded());
    EXPECT_EQ(table[1] * 255, std::round(table[1] * 255));  // a byte
    EXPECT_EQ(quick[1], formula[1]);
    EXPECT_NE(table[1], formula[1]);

    // DeviceN hands its quick flag on to its alternate; Separation, ICCBased
    // and Indexed convert their alternate or base without it.
    auto convert = [&](const char* text, std::initializer_list<double> in) {
        pdftest::ParserOver p(text);
        CSLColorSpace* space = CSLColorSpace::Create(p.Next());
        EXPECT_TRUE(space) << text;
        double rgb[3] = {};
        if (space) {
            space->AddRef();
            space->GetRGB(std::data(in), rgb, true);
            space->Release();
        }
        return rgb[1];
    };
    const double tint = values[0];
    EXPECT_EQ(convert("[/DeviceN [/a /b /c /d] /DeviceCMYK /Identity]", {tint, 0, 0, 0}), formula[1]);
    EXPECT_EQ(convert("[/Separation /s /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                      "/C1 [1 0 0 0] /N 1 >>]",
                      {tint}),
              table[1]);
    EXPECT_EQ(convert("[/Indexed /DeviceCMYK 0 <10000000>]", {0}), table[1]);

    // Released, and without a kit folder the next need falls back on the formula.
    SLReleaseColorCaches();
    SLSetKitFileIO(nullptr);
    double after[3];
    cmyk.GetRGB(values, after, false);
    EXPECT_FALSE(CCMYK2RGBConverter::GetShared()->IsLoaded());
    EXPECT_EQ(after[1], formula[1]);
    SLReleaseColorCaches();
}


// The kit's start hands its working folder to the colour layer, given
// without its final "/" here; the last stop frees the table and the image
// colour maps, and a conversion made before the start does not keep the
// table from loading.
TEST(CMYKBundleTable, KitStartLoadsTheTableAndItsLastStopReleasesTheColourState)
{
    ASSERT_EQ(PdfKitGetStartCount(), 0);
    CSLDeviceCMYKColorSpace cmyk;
    const double values[4] = {16 / 255.0 + 1e-9, 0, 0, 0};
    double formula[3], rgb[3];
    SLCMYKToRGBFormula(values, formula);
    cmyk.GetRGB(values, rgb, false);
    EXPECT_EQ(rgb[1], formula[1]);  // no kit, no table

    const std::string bundle(LECTRA_RESOURCE_BUNDLE);
    const std::wstring folder(bundle.begin(), bundle.end());
    ASSERT_EQ(PdfKitInitialize(folder.c_str(), nullptr, nullptr), kPdfKitOK);
    ASSERT_EQ(PdfKitInitialize(folder.c_str(), nullptr, nullptr), kPdfKitOK);
    cmyk.GetRGB(values, rgb, false);
    EXPECT_TRUE(CCMYK2RGBConverter::GetShared()->IsLoaded());
    EXPECT_NE(rgb[1], formula[1]);
    {
        CSLRenderLock lock;
        CSLColorSpace* gray = CSLColorSpace::Create(CDPKObjectHandle::None());
        CSLImageColorMap* map = CSLImageColorMap::Create(8, CDPKObjectHandle::None(), gray);
        ASSERT_TRUE(map);
        map->Release();
        EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 1);
    }

    // Only the last stop releases.
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 1);
    EXPECT_EQ(PdfKitTerminate(), kPdfKitOK);
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 0);
    EXPECT_EQ(SLGetKitFileIO(), nullptr);
    cmyk.GetRGB(values, rgb, false);
    EXPECT_EQ(rgb[1], formula[1]);
    SLReleaseColorCaches();
}

}  // namespace
