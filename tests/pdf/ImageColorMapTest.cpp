// Image colour maps: interning, decode arrays, palette and tint tables, the
// refusals, and the release of the kit-wide set.
#include "ColorTestSupport.h"

#include "support/LiveHeap.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLImageColorMap.h"
#include "pdf/content/SLKitServices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using colortest::Book;

// Takes a space into the test's hands (one reference) and gives it back.
class Held {
public:
    explicit Held(CSLColorSpace* space) : m_space(space)
    {
        if (m_space)
            m_space->AddRef();
    }
    ~Held()
    {
        if (m_space)
            m_space->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    CSLColorSpace* get() const { return m_space; }

private:
    CSLColorSpace* m_space;
};

class ColorMapHolder {
public:
    explicit ColorMapHolder(CSLImageColorMap* map) : m_map(map) {}
    ~ColorMapHolder()
    {
        if (m_map)
            m_map->Release();
    }
    ColorMapHolder(const ColorMapHolder&) = delete;
    ColorMapHolder& operator=(const ColorMapHolder&) = delete;
    CSLImageColorMap* operator->() const { return m_map; }
    CSLImageColorMap* get() const { return m_map; }
    explicit operator bool() const { return m_map != nullptr; }

private:
    CSLImageColorMap* m_map;
};

double Red(CSLImageColorMap* map, std::vector<uint8_t> samples)
{
    double rgb[3] = {-1, -1, -1};
    map->GetRGB(samples.data(), rgb, true);
    return rgb[0];
}

// The tests stand in for a render: they hold the render lock while they
// make and use maps, and give it back before the set is released.
class ImageColorMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Images drawn earlier in the process leave their maps in the set.
        SLReleaseColorCaches();
        EosMutexLock(SLGetRenderMutex());
    }
    void TearDown() override
    {
        EosMutexUnlock(SLGetRenderMutex());
        SLReleaseColorCaches();
        EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 0);
    }
    Book m_book;
};

TEST_F(ImageColorMap, MapsAreInternedPerColorSpaceObject)
{
    Held gray(CSLColorSpace::Create(m_book.Parse("/DeviceGray")));
    Held otherGray(CSLColorSpace::Create(m_book.Parse("/DeviceGray")));
    const CDPKObjectHandle invert = m_book.Parse("[1 0]");
    ColorMapHolder a(CSLImageColorMap::Create(8, invert, gray.get()));
    ColorMapHolder b(CSLImageColorMap::Create(8, m_book.Parse("[1.0 0]"), gray.get()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->GetRefCount(), 3);  // the set's and two callers'
    EXPECT_TRUE(a->IsOk());
    EXPECT_EQ(gray.get()->GetRefCount(), 2);

    ColorMapHolder c(CSLImageColorMap::Create(8, invert, otherGray.get()));
    ColorMapHolder d(CSLImageColorMap::Create(4, invert, gray.get()));
    ColorMapHolder e(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), gray.get()));
    ColorMapHolder f(CSLImageColorMap::Create(8, CDPKObjectHandle::Null(), gray.get()));
    EXPECT_NE(c.get(), a.get());
    EXPECT_NE(d.get(), a.get());
    EXPECT_NE(e.get(), a.get());
    EXPECT_EQ(e.get(), f.get());
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 4);
}

// Pages drawn one after another, each with a colour space of its own that
// goes with the page: the map of a gone space is freed when the next map is
// made, while an unused map over a space still held stays for its next
// request.
TEST_F(ImageColorMap, AMapNoOneCanAskForAgainGoesWhenTheNextIsMade)
{
    Held kept(CSLColorSpace::Create(m_book.Parse("/DeviceGray")));
    CSLImageColorMap* idle = CSLImageColorMap::Create(8, CDPKObjectHandle::None(), kept.get());
    ASSERT_TRUE(idle);
    idle->Release();
    for (int page = 0; page < 5; ++page) {
        Held own(CSLColorSpace::Create(m_book.Parse("/DeviceRGB")));
        ColorMapHolder map(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), own.get()));
        ASSERT_TRUE(map);
        EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 2) << page;
    }
    ColorMapHolder again(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), kept.get()));
    EXPECT_EQ(again.get(), idle);
}

TEST_F(ImageColorMap, DecodeArraysMapSamples)
{
    Held gray(CSLColorSpace::Create(m_book.Parse("/DeviceGray")));
    ColorMapHolder inverted(CSLImageColorMap::Create(8, m_book.Parse("[1 0]"), gray.get()));
    ASSERT_TRUE(inverted);
    EXPECT_EQ(Red(inverted.get(), {0}), 1.0);
    EXPECT_EQ(Red(inverted.get(), {255}), 0.0);
    EXPECT_DOUBLE_EQ(Red(inverted.get(), {51}), 0.8);
    EXPECT_DOUBLE_EQ(Red(inverted.get(), {51}), 0.8);  // the second time from the cache
    EXPECT_EQ(inverted->GetDecodeLow(0), 1.0);
    EXPECT_EQ(inverted->GetDecodeSpan(0), -1.0);

    // 2 bits: samples above 3 are clamped to the last one.
    ColorMapHolder twoBits(CSLImageColorMap::Create(2, CDPKObjectHandle::None(), gray.get()));
    EXPECT_DOUBLE_EQ(Red(twoBits.get(), {1}), 1.0 / 3);
    EXPECT_EQ(Red(twoBits.get(), {200}), 1.0);
    // 16 bits hand over their high byte.
    ColorMapHolder wide(CSLImageColorMap::Create(16, CDPKObjectHandle::None(), gray.get()));
    ASSERT_TRUE(wide);
    EXPECT_EQ(Red(wide.get(), {255}), 1.0);
    EXPECT_DOUBLE_EQ(Red(wide.get(), {51}), 0.2);

    Held rgb(CSLColorSpace::Create(m_book.Parse("/DeviceRGB")));
    ColorMapHolder colour(CSLImageColorMap::Create(8, m_book.Parse("[0 1 0 0.5 1 0]"), rgb.get()));
    ASSERT_TRUE(colour);
    double out[3];
    const uint8_t pixel[3] = {255, 255, 255};
    colour->GetRGB(pixel, out, false);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.5);
    EXPECT_EQ(out[2], 0.0);

    Held lab(CSLColorSpace::Create(m_book.Parse("[/Lab << >>]")));
    ColorMapHolder labMap(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), lab.get()));
    ASSERT_TRUE(labMap);
    EXPECT_EQ(labMap->GetDecodeSpan(0), 100);
    EXPECT_EQ(labMap->GetDecodeLow(1), -100);
    const uint8_t white[3] = {255, 128, 128};
    labMap->GetRGB(white, out, false);
    EXPECT_NEAR(out[0], 1.0, 0.01);
}

TEST_F(ImageColorMap, IndexedSamplesSelectPaletteEntries)
{
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += char(i), palette += char(255 - i), palette += char(0);
    m_book.Define(1, m_book.Stream("<< >>", palette));
    Held indexed(CSLColorSpace::Create(m_book.Parse("[/Indexed /DeviceRGB 255 1 0 R]")));
    ASSERT_TRUE(indexed.get());
    // The decode values do not alter the index.
    ColorMapHolder map(CSLImageColorMap::Create(8, m_book.Parse("[0 255]"), indexed.get()));
    ASSERT_TRUE(map);
    EXPECT_DOUBLE_EQ(Red(map.get(), {7}), 7 / 255.0);
    ColorMapHolder reversed(CSLImageColorMap::Create(8, m_book.Parse("[255 0]"), indexed.get()));
    EXPECT_DOUBLE_EQ(Red(reversed.get(), {7}), 7 / 255.0);

    // Samples above hival use entry hival.
    Held small(CSLColorSpace::Create(m_book.Parse("[/I /DeviceGray 3 <00 40 80 FF>]")));
    ColorMapHolder clamped(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), small.get()));
    EXPECT_DOUBLE_EQ(Red(clamped.get(), {2}), 0x80 / 255.0);
    EXPECT_EQ(Red(clamped.get(), {200}), 1.0);
}

TEST_F(ImageColorMap, SeparationTintIsEvaluatedAtTheTwoOneBitPoints)
{
    // A tint of t² into gray: 1 bit with Decode [0.25 0.75] reads t at
    // 0.25 and 0.75 only.
    Held spot(CSLColorSpace::Create(m_book.Parse(
        "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>]")));
    ColorMapHolder map(CSLImageColorMap::Create(1, m_book.Parse("[0.25 0.75]"), spot.get()));
    ASSERT_TRUE(map);
    EXPECT_DOUBLE_EQ(Red(map.get(), {0}), 0.0625);
    EXPECT_DOUBLE_EQ(Red(map.get(), {1}), 0.5625);
    EXPECT_DOUBLE_EQ(Red(map.get(), {9}), 0.5625);

    Held n(CSLColorSpace::Create(m_book.Parse("[/DeviceN [/a /b /c] /DeviceRGB /Identity]")));
    ColorMapHolder three(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), n.get()));
    ASSERT_TRUE(three);
    EXPECT_DOUBLE_EQ(Red(three.get(), {51, 0, 0}), 0.2);
}

TEST_F(ImageColorMap, Refusals)
{
    Held rgb(CSLColorSpace::Create(m_book.Parse("/DeviceRGB")));
    for (const char* decode : {"[0 1 0 1]", "[0 1 0 1 0 (x)]", "<< >>", "5", "/Decode"})
        EXPECT_FALSE(ColorMapHolder(CSLImageColorMap::Create(8, m_book.Parse(decode), rgb.get()))) << decode;
    for (int bits : {0, -1, 17, 32})
        EXPECT_FALSE(ColorMapHolder(CSLImageColorMap::Create(bits, CDPKObjectHandle::None(), rgb.get()))) << bits;
    EXPECT_FALSE(ColorMapHolder(CSLImageColorMap::Create(8, CDPKObjectHandle::None(), nullptr)));
    // A refused map gives its reference on the space back.
    EXPECT_EQ(rgb.get()->GetRefCount(), 1);
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 0);
}

TEST_F(ImageColorMap, ReleasingTheSetFreesEveryMapAndSpaceNotHeld)
{
    const CDPKObjectHandle description = m_book.Parse(
        "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>]");
    const CDPKObjectHandle decode = m_book.Parse("[1 0]");
    // Start and end with no shared colour state, so the mark does not depend
    // on whether an earlier step of this process already made a converter:
    // the conversion after the release below makes one again, as it should.
    EosMutexUnlock(SLGetRenderMutex());
    SLReleaseColorCaches();
    EosMutexLock(SLGetRenderMutex());
    LiveHeapMark mark;
    CSLColorSpace* spot = CSLColorSpace::Create(description);
    spot->AddRef();
    CSLImageColorMap* kept = CSLImageColorMap::Create(8, decode, spot);
    CSLImageColorMap* dropped = CSLImageColorMap::Create(4, decode, spot);
    dropped->Release();  // the set still holds it
    spot->Release();     // the maps hold the space
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 2);

    EosMutexUnlock(SLGetRenderMutex());
    SLReleaseColorCaches();
    EosMutexLock(SLGetRenderMutex());
    EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 0);
    // The map an image still holds works until it is released.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(Red(kept, {255}), 1.0);
    kept->Release();
    EosMutexUnlock(SLGetRenderMutex());
    SLReleaseColorCaches();
    EosMutexLock(SLGetRenderMutex());
    EXPECT_EQ(mark.Change(), 0);
}

TEST(ImageColorMapThreads, MapsMadeAndUsedUnderTheRenderLock)
{
    Book book;
    Held gray(CSLColorSpace::Create(book.Parse("/DeviceGray")));
    std::vector<CDPKObjectHandle> decodes;
    for (int i = 0; i < 8; ++i)
        decodes.push_back(book.Parse("[0 " + std::to_string(i + 1) + "]"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 200; ++round) {
                CSLRenderLock lock;
                CSLImageColorMap* map = CSLImageColorMap::Create(8, decodes[size_t(round % 8)], gray.get());
                double rgb[3];
                const uint8_t sample = uint8_t(round);
                map->GetRGB(&sample, rgb, true);
                map->Release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    {
        CSLRenderLock lock;
        EXPECT_EQ(CSLImageColorMap::GetMapSetSize(), 8);
    }
    // It takes the render lock itself.
    SLReleaseColorCaches();
}

}  // namespace
