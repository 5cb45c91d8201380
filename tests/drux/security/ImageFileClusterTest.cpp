// The "!IFC" image cluster: clusters written by druxgen's writer (an
// independent implementation of the format) are read back image by image,
// and damaged byte images get their codes instead of reads outside the
// buffer.
#include <gtest/gtest.h>

#include "ImageCluster.h"
#include "drux/security/XSLImageFileCluster.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

using druxgen::ClusterGroup;
using druxgen::ClusterImage;
using druxgen::ImageClusterFile;
using Bytes = std::vector<uint8_t>;

// Makes repeatable bytes that differ from image to image, so a mix-up of images shows. The seed
// shifts the values: Pattern(21, 1) starts with 7 and 38. The XOR with i >> 5 keeps the sequence
// from simply repeating after 256 bytes.
Bytes Pattern(size_t length, uint32_t seed)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 31 + seed * 7) ^ (i >> 5));
    return bytes;
}

// A cluster of `count` images in groups of `perGroup`, image n holding
// Pattern(20 + n, n) and measuring n x 2n.
ImageClusterFile MakeCluster(uint32_t version, uint8_t mode, uint8_t method, uint32_t count, uint16_t perGroup)
{
    ImageClusterFile cluster;
    cluster.Version = version;
    cluster.Mode = mode;
    cluster.Method = method;
    cluster.ImagesPerGroup = perGroup;
    // A recognisable value, looked for again when the directory is rewritten for version 1.
    cluster.KeptByte = 0x5A;
    for (uint32_t n = 1; n <= count; ++n) {
        // Opens a group at each multiple of perGroup, which must not be 0. With 20 images in
        // groups of 16 that happens at n = 1 and n = 17, so the second group holds four.
        if ((n - 1) % perGroup == 0) {
            cluster.Groups.emplace_back();
            // Read after emplace_back, so the first group gets type 1 and the second type 2.
            cluster.Groups.back().ImageType = static_cast<uint8_t>(cluster.Groups.size());
            cluster.Groups.back().DepthKind = 3;
        }
        ClusterImage image;
        image.Data = Pattern(20 + n, n);
        image.Width = static_cast<uint16_t>(n);
        image.Height = static_cast<uint16_t>(2 * n);
        cluster.Groups.back().Images.push_back(image);
    }
    return cluster;
}

// Checks images 1 to count against what MakeCluster put in. Pass typed as false for version 1
// clusters, whose images report 256 for type and depth, a number that no byte-sized field can
// hold.
void ExpectImages(CXSLImageFileCluster& cluster, uint32_t count, bool typed)
{
    for (uint32_t n = 1; n <= count; ++n) {
        int code = -1;
        const XSLImageFileEntry* entry = cluster.GetImage(n, &code);
        ASSERT_NE(entry, nullptr) << n << " code " << code;
        const Bytes expected = Pattern(20 + n, n);
        ASSERT_EQ(entry->DataLength, expected.size()) << n;
        EXPECT_EQ(std::memcmp(entry->Data, expected.data(), expected.size()), 0) << n;
        // The bytes just compared are already inflated, so no method may be left pending.
        EXPECT_EQ(entry->PendingMethod, 0u);
        EXPECT_EQ(entry->Width, n);
        EXPECT_EQ(entry->Height, 2 * n);
        // Repeats MakeCluster's numbering: with 16 images to a group, image 16 gives 15 / 16 + 1 =
        // 1 and image 17 gives 16 / 16 + 1 = 2.
        EXPECT_EQ(entry->ImageType, typed ? (n - 1) / cluster.GetImagesPerGroup() + 1 : 256u) << n;
        EXPECT_EQ(entry->DepthKind, typed ? 3u : 256u);
    }
}

// Groups are read when an image is asked for, not here, so the tests keep the vector alive while
// they use the cluster.
int Load(CXSLImageFileCluster& cluster, const Bytes& bytes)
{
    return cluster.LoadFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void PutU32(Bytes& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const Bytes& bytes, size_t at)
{
    // The top byte is cast before the shift because a uint8_t is promoted to int, and a value of
    // 0x80 or more shifted by 24 doesn't fit a 32-bit int. The smaller shifts do fit.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

TEST(ImageFileCluster, EveryVersionAndCompressionModeReadsTheSameImages)
{
    for (uint32_t version : {1u, 2u, 4u}) {
        // Mode 1 deflates a group as a whole, mode 2 each image by itself. A mode other than 0 is
        // paired with method 1, as method 0 would switch compression off.
        for (uint8_t mode : {0, 1, 2}) {
            // The cast makes the mode print as a number; a uint8_t would be streamed as a
            // character.
            SCOPED_TRACE(testing::Message() << "version " << version << " mode " << int(mode));
            const Bytes bytes = druxgen::WriteImageCluster(MakeCluster(version, mode, mode ? 1 : 0, 20, 16));
            CXSLImageFileCluster cluster;
            ASSERT_EQ(Load(cluster, bytes), 0);
            EXPECT_EQ(cluster.GetVersion(), version);
            EXPECT_EQ(cluster.GetGroupCount(), 2u);
            ExpectImages(cluster, 20, version >= 2);
        }
    }
}

// A method of 0 turns any mode into "none"; the data is read as it stands.
TEST(ImageFileCluster, ModeWithoutMethodLoadsUncompressed)
{
    Bytes bytes = druxgen::WriteImageCluster(MakeCluster(2, 0, 0, 3, 4));
    // Byte 8 is the mode and byte 9 the method, which stays 0 here. The mode is changed after
    // writing, so the data itself is plain.
    bytes[8] = 1;
    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, bytes), 0);
    EXPECT_EQ(cluster.GetCompressionMode(), 0u);
    ExpectImages(cluster, 3, true);
}

TEST(ImageFileCluster, NumbersFindTheirGroupWhichIsReadOnce)
{
    const Bytes bytes = druxgen::WriteImageCluster(MakeCluster(2, 1, 1, 20, 16));
    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, bytes), 0);
    int code = 0;
    EXPECT_EQ(cluster.GetImage(0, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterBadNumber);
    // Two groups of 16 cover the numbers 1 to 32 even though there are only 20 images, so 33 is
    // the first one refused as a bad number.
    EXPECT_EQ(cluster.GetImage(33, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterBadNumber);

    const XSLImageFileEntry* seventeen = cluster.GetImage(17);
    ASSERT_NE(seventeen, nullptr);
    EXPECT_EQ(seventeen->ImageType, 2u);  // the second group's
    EXPECT_EQ(seventeen->Width, 17u);
    // One group loaded, although image 17 is in the second: the first group was not read on the
    // way.
    EXPECT_EQ(cluster.GetLoadedGroupCount(), 1u);
    // Asking again returns the same entry, not a new copy.
    EXPECT_EQ(cluster.GetImage(17), seventeen);
    EXPECT_EQ(cluster.GetImage(18)->Width, 18u);
    // The second group holds four images: 21 to 32 are numbers of it that
    // it does not hold, and it is not read again for them.
    EXPECT_EQ(cluster.GetImage(25, &code), nullptr);
    // The code still held the bad-number answer from above, so the 0 was written by this call. A
    // null entry with code 0 means the group is sound but has no such image; callers therefore
    // have to test the pointer, not just the code.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cluster.GetLoadedGroupCount(), 1u);
    EXPECT_NE(cluster.GetImage(1), nullptr);
    EXPECT_EQ(cluster.GetLoadedGroupCount(), 2u);
}

TEST(ImageFileCluster, InflatedGroupsAndImagesAboveOneChunkLoadWhole)
{
    // Mode 1 inflates the 90000 bytes in one go, mode 2 inflates three times 30000.
    for (uint8_t mode : {1, 2}) {
        ImageClusterFile file;
        file.Version = 2;
        file.Mode = mode;
        file.Method = 1;
        file.ImagesPerGroup = 4;
        file.Groups.emplace_back();
        // Three images of 30000 bytes: the group inflates to 90000 bytes.
        for (uint32_t i = 0; i < 3; ++i)
            file.Groups[0].Images.push_back({Pattern(30000, i), 100, 100, 0, 0});
        const Bytes bytes = druxgen::WriteImageCluster(file);
        CXSLImageFileCluster cluster;
        ASSERT_EQ(Load(cluster, bytes), 0);
        for (uint32_t i = 0; i < 3; ++i) {
            const XSLImageFileEntry* entry = cluster.GetImage(i + 1);
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(entry->DataLength, 30000u);
            EXPECT_EQ(std::memcmp(entry->Data, Pattern(30000, i).data(), 30000), 0);
        }
    }
    // The zlib routine itself hands back outputs of several chunks whole,
    // with a zero byte behind them.
    const Bytes big = Pattern(200000, 9);
    // CodeZlib allocates its outputs and hands them over through these pointers. Its first
    // argument chooses the direction: true deflates, false inflates.
    std::unique_ptr<uint8_t[]> deflated;
    uint64_t deflatedLength = 0;
    std::unique_ptr<uint8_t[]> inflated;
    uint64_t inflatedLength = 0;
    ASSERT_EQ(CXSLImageFileCluster::CodeZlib(true, big.data(), static_cast<uint32_t>(big.size()), &deflated,
                                             &deflatedLength),
              0);
    ASSERT_EQ(CXSLImageFileCluster::CodeZlib(false, deflated.get(), static_cast<uint32_t>(deflatedLength),
                                             &inflated, &inflatedLength),
              0);
    ASSERT_EQ(inflatedLength, big.size());
    // The extra zero byte lies one past the reported length and isn't counted in it.
    EXPECT_EQ(inflated[big.size()], 0);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), inflated.get()));
}

TEST(ImageFileCluster, VersionFourExtrasComeWithTheirImages)
{
    ImageClusterFile file;
    file.Version = 4;
    // Two images to a group put numbers 1 and 2 in the colour group and 3 and 4 in the keyed one.
    file.ImagesPerGroup = 2;
    ClusterGroup colour;
    colour.ExtrasKind = 1;
    colour.ColorKind = 4;
    colour.Palette = {1, 2, 3, 4, 5, 6};
    colour.ProfileKind = 2;
    colour.Profile = {9, 8, 7};
    colour.Images.push_back({Pattern(12, 1), 3, 4, 7, 0xBEEF});
    colour.Images.push_back({Pattern(13, 2), 5, 6, 8, 0x1234});
    ClusterGroup keyed;
    keyed.ExtrasKind = 2;
    keyed.Images.push_back({Pattern(14, 3), 1, 1, 9, 0xDEADBEEF});
    keyed.Images.push_back({Pattern(15, 4), 2, 2, 10, 0x01020304});
    file.Groups = {colour, keyed};
    const Bytes bytes = druxgen::WriteImageCluster(file);

    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, bytes), 0);
    // The second image is asked for, not the first, to show that the palette and profile stored
    // once for the group come with its other images as well.
    const XSLImageFileEntry* second = cluster.GetImage(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ExtrasKind, 1u);
    EXPECT_EQ(second->ColorKind, 4u);
    ASSERT_EQ(second->PaletteLength, 6u);
    EXPECT_EQ(Bytes(second->Palette, second->Palette + 6), colour.Palette);
    EXPECT_EQ(second->ProfileKind, 2u);
    ASSERT_EQ(second->ProfileLength, 3u);
    EXPECT_EQ(Bytes(second->Profile, second->Profile + 3), colour.Profile);
    EXPECT_EQ(second->InfoByte, 8u);
    EXPECT_EQ(second->InfoValue, 0x1234u);
    EXPECT_EQ(Bytes(second->Data, second->Data + second->DataLength), Pattern(13, 2));
    // Kind 2 records are 15 bytes apart: the second one reads right.
    const XSLImageFileEntry* fourth = cluster.GetImage(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->ExtrasKind, 2u);
    EXPECT_EQ(fourth->InfoByte, 10u);
    EXPECT_EQ(fourth->InfoValue, 0x01020304u);
    EXPECT_EQ(Bytes(fourth->Data, fourth->Data + fourth->DataLength), Pattern(15, 4));
}

TEST(ImageFileCluster, VersionTwoRewrittenAsVersionOne)
{
    const Bytes bytes = druxgen::WriteImageCluster(MakeCluster(2, 1, 1, 20, 16));
    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, bytes), 0);
    // The last four bytes of a cluster hold the offset of its directory.
    const uint32_t directory = GetU32(bytes, bytes.size() - 4);
    uint32_t size = 0;
    // A null output only asks for the size, and also settles the version that the next call may
    // write.
    ASSERT_EQ(cluster.WriteAsVersion(1, nullptr, &size), 0);
    // A version 1 directory has 7 bytes of head, 6 for each group and the closing 4-byte offset,
    // hence 6 * 2 + 11. Version 2 uses 12 bytes for each group, so this output is 12 bytes shorter
    // than the input.
    EXPECT_EQ(size, directory + 6 * 2 + 11);
    Bytes out(size);
    ASSERT_EQ(cluster.WriteAsVersion(1, out.data(), &size), 0);
    EXPECT_EQ(GetU32(out, 4), 1u);
    // From the mode byte up to the directory the file is copied unchanged: the deflated groups are
    // not coded again, and so the directory keeps its offset.
    EXPECT_TRUE(std::equal(bytes.begin() + 8, bytes.begin() + directory, out.begin() + 8));
    EXPECT_EQ(GetU32(out, size - 4), directory);
    // The head is a 4-byte group count, 2 bytes of images per group and then this byte.
    EXPECT_EQ(out[directory + 6], 0x5A);  // the kept byte

    CXSLImageFileCluster older;
    ASSERT_EQ(Load(older, out), 0);
    ExpectImages(older, 20, false);

    // The same version copies the directory as it is; a short buffer or a
    // target the last query did not fix is refused.
    ASSERT_EQ(cluster.WriteAsVersion(2, nullptr, &size), 0);
    Bytes same(size);
    // There is room enough, since version 1 needs fewer bytes than the version 2 size asked for.
    // It is refused because the last query was for version 2.
    EXPECT_EQ(cluster.WriteAsVersion(1, same.data(), &size), kXSLImageClusterShortOutput);
    size = static_cast<uint32_t>(same.size() - 1);
    EXPECT_EQ(cluster.WriteAsVersion(2, same.data(), &size), kXSLImageClusterShortOutput);
    // The size goes in as the buffer's capacity, so it is set back to the full length before the
    // call that should succeed.
    size = static_cast<uint32_t>(same.size());
    ASSERT_EQ(cluster.WriteAsVersion(2, same.data(), &size), 0);
    EXPECT_EQ(same, bytes);

    // Up is refused at the query, and a loaded v1 cannot be written as v2.
    EXPECT_EQ(older.WriteAsVersion(2, nullptr, &size), kXSLImageClusterTargetTooHigh);
    CXSLImageFileCluster empty;
    EXPECT_EQ(empty.WriteAsVersion(1, nullptr, &size), kXSLImageClusterNotLoaded);
}

TEST(ImageFileCluster, DamagedHeadersGiveTheirCodes)
{
    const Bytes good = druxgen::WriteImageCluster(MakeCluster(2, 0, 0, 3, 4));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        int code;
    };
    const Case cases[] = {
        {"magic", 1, 'X', kXSLImageClusterBadMagic},
        {"version 5", 4, 5, kXSLImageClusterDamaged},
        {"version 0", 4, 0, kXSLImageClusterVersionZero},
        {"mode 3", 8, 3, kXSLImageClusterBadMode},
        {"method 2", 9, 2, kXSLImageClusterBadCompression},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes[c.at] = c.value;
        CXSLImageFileCluster cluster;
        EXPECT_EQ(Load(cluster, bytes), c.code) << c.what;
        // After a failed load no image can be had, so a caller that missed the code gets null.
        EXPECT_EQ(cluster.GetImage(1), nullptr) << c.what;
    }
    CXSLImageFileCluster cluster;
    EXPECT_EQ(cluster.LoadFromBuffer(nullptr, 100), kXSLImageClusterBadArgument);
    Bytes twenty(good.begin(), good.begin() + 20);
    EXPECT_EQ(Load(cluster, twenty), kXSLImageClusterTooShort);

    const uint32_t directory = GetU32(good, good.size() - 4);
    Bytes farDirectory = good;
    // This offset leaves 10 bytes to the end of the file, while the directory's head and the
    // closing offset alone take 7 + 4 = 11.
    PutU32(farDirectory, farDirectory.size() - 4, static_cast<uint32_t>(good.size() - 10));
    EXPECT_EQ(Load(cluster, farDirectory), kXSLImageClusterDamaged);
    Bytes manyGroups = good;
    // A count of 65536 is refused by the load itself, unlike the 1000 groups tried in the next
    // test, which load and fail later.
    PutU32(manyGroups, directory, 65536);
    EXPECT_EQ(Load(cluster, manyGroups), kXSLImageClusterDamaged);
}

// Crafted records that point outside the buffer or the group's data get
// codes; a broken group leaves the others readable.
TEST(ImageFileCluster, DamagedGroupsFailAloneWithoutReadingOutside)
{
    // Eight images in groups of four: the second group, which gets the damage, holds 5 to 8, and
    // the first stays whole for comparison.
    const Bytes good = druxgen::WriteImageCluster(MakeCluster(2, 0, 0, 8, 4));
    const uint32_t directory = GetU32(good, good.size() - 4);
    // Skips the 7-byte directory head and the first group's 12-byte record. A record starts with
    // the offset of the group's header, has the group's length at 4 and its image count at 10.
    const size_t secondRecord = directory + 7 + 12;
    const uint32_t secondHeader = GetU32(good, secondRecord);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int code;
    };
    // A group header starts with its data offset, followed by image records of 10 bytes. In the
    // last case the record of image 8 is changed: the group's images of 25, 26, 27 and 28 bytes
    // make 106, and from 80 the last one would end at 108. Image 6 is refused too, so one bad
    // record fails the whole group.
    const Case cases[] = {
        {"header offset beyond", secondRecord, static_cast<uint32_t>(good.size()), kXSLImageClusterDamaged},
        {"group length beyond", secondRecord + 4, static_cast<uint32_t>(good.size()), kXSLImageClusterDamaged},
        {"data offset beyond", secondHeader, static_cast<uint32_t>(good.size() + 1), kXSLImageClusterDamaged},
        {"data after header", secondHeader, secondHeader + 1, kXSLImageClusterDataAfterHeader},
        // The first record's offset runs the image past the group's data.
        {"image past its group", secondHeader + 4 + 3 * 10, 80, kXSLImageClusterDataOutsideGroup},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutU32(bytes, c.at, c.value);
        CXSLImageFileCluster cluster;
        // The load succeeds in each case because a group is checked when one of its images is
        // first asked for.
        ASSERT_EQ(Load(cluster, bytes), 0) << c.what;
        int code = 0;
        EXPECT_EQ(cluster.GetImage(6, &code), nullptr) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_NE(cluster.GetImage(2), nullptr) << c.what;
    }
    // More images than a group may hold, and records running past the end.
    Bytes crowded = good;
    // The count becomes 5 in a cluster that allows four images to a group.
    crowded[secondRecord + 10] = 5;
    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, crowded), 0);
    int code = 0;
    EXPECT_EQ(cluster.GetImage(5, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterDamaged);
    Bytes shortRecords = good;
    PutU32(shortRecords, secondRecord, static_cast<uint32_t>(good.size() - 20));
    // Builds a group header 20 bytes before the end, with a data offset of 10. That leaves 16
    // bytes for four records of 10. The four bytes written here fall on the end of the first
    // group's record, just before the second one, so only the first group is harmed by them.
    PutU32(shortRecords, good.size() - 20, 10);
    ASSERT_EQ(Load(cluster, shortRecords), 0);
    EXPECT_EQ(cluster.GetImage(5, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterShortRecords);
    // Group records beyond the directory's end.
    Bytes manyGroups = good;
    PutU32(manyGroups, directory, 1000);
    ASSERT_EQ(Load(cluster, manyGroups), 0);
    // 4 * 999 + 1 = 3997 is the first image of group 1000, whose record would lie far behind the
    // end of the file.
    EXPECT_EQ(cluster.GetImage(4 * 999 + 1, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterDamaged);
    uint32_t size = 0;
    // The query succeeds because it needs no group records; writing has to convert them and finds
    // them missing.
    ASSERT_EQ(cluster.WriteAsVersion(1, nullptr, &size), 0);
    Bytes out(size);
    EXPECT_EQ(cluster.WriteAsVersion(1, out.data(), &size), kXSLImageClusterDamaged);
}

// A zlib stream of `length` zero bytes, made a megabyte at a time.
Bytes ZeroBomb(uint64_t length)
{
    // Zeroing the structure leaves the allocator fields null, which makes zlib use its own
    // allocation functions.
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    uint8_t chunk[4096];
    // Runs until no input is left to hand over and the last piece has been consumed. New input is
    // set only once the former piece is used up, and the last piece may be shorter than the
    // buffer.
    for (uint64_t left = length; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const uint64_t piece = std::min<uint64_t>(left, zeros.size());
            // next_in is not a pointer to const, hence the cast; deflate only reads from it, so
            // the same zeros can be fed again and again.
            z.next_in = const_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(piece);
            left -= piece;
        }
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        deflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    int rc = Z_OK;
    // Z_FINISH may need several rounds, as each call stops when the 4096-byte chunk is full. The
    // stream is complete only at Z_STREAM_END.
    while (rc != Z_STREAM_END) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = deflate(&z, Z_FINISH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    }
    deflateEnd(&z);
    return out;
}

TEST(ImageFileCluster, BadDeflatedDataAndBombsAreRefused)
{
    // Corrupt group data.
    Bytes bytes = druxgen::WriteImageCluster(MakeCluster(2, 1, 1, 3, 4));
    // Bytes 0 to 9 hold the magic, version, mode and method. Damage behind them goes unnoticed by
    // the load and comes to light when the group is inflated.
    bytes[12] ^= 0xFF;
    bytes[13] ^= 0xFF;
    CXSLImageFileCluster cluster;
    ASSERT_EQ(Load(cluster, bytes), 0);
    int code = 0;
    EXPECT_EQ(cluster.GetImage(1, &code), nullptr);
    EXPECT_EQ(code, kXSLImageClusterZlibError);

    // An image whose data inflates beyond the cap.
    const Bytes bomb = ZeroBomb(kXSLImageClusterMaxInflated + 1);
    ImageClusterFile file;
    file.Version = 2;
    file.Mode = 2;
    file.Method = 0;  // stored as given: the test puts deflated bytes in
    file.ImagesPerGroup = 2;
    file.Groups.emplace_back();
    // Makes sure the deflated length still fits in 16 bits before it is stored as an image.
    ASSERT_LE(bomb.size(), 65535u);
    file.Groups[0].Images.push_back({bomb, 1, 1, 0, 0});
    Bytes withBomb = druxgen::WriteImageCluster(file);
    // Had the writer been given method 1, it would have deflated the bomb a second time. Left at
    // method 0, the file would load as uncompressed.
    withBomb[9] = 1;  // now each image is deflated
    ASSERT_EQ(Load(cluster, withBomb), 0);
    EXPECT_EQ(cluster.GetImage(1, &code), nullptr);
    // Going over the cap gives the same code as corrupt data, so callers can't tell the two apart.
    EXPECT_EQ(code, kXSLImageClusterZlibError);
}

}  // namespace
