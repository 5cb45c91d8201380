// The paint fixtures of tests/data/pdf/paint (images, inline images, forms
// and transparency groups, soft masks, shadings, JPEG and JPEG 2000 data)
// rendered as `lectra-pdf render` renders them, compared pixel by pixel
// with what the independent renderers installed here (pdftoppm, mutool
// draw) make of the same files: edges and smooth ramps may be shaded a
// little differently, but no area may be painted otherwise.
#include "PaintFixtureNames.h"
#include "PeerRenderers.h"
#include "support/TestTempDirectory.h"

#include "pdf/document/PdfKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using peertest::kPeerDpi;
using peertest::kPeers;
using peertest::Peer;

class PaintPeer : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"paintpeer")).string();
        ASSERT_FALSE(m_folder.empty());
        ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    }
    void TearDown() override
    {
        PdfKitTerminate();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string m_folder;
};

TEST_P(PaintPeer, MatchesTheIndependentRenderers)
{
    const std::string name = GetParam();
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string file = std::string(root ? root : "tests/data") + "/pdf/paint/" + name + ".pdf";
    ASSERT_TRUE(fs::exists(file)) << file;
    lectrapdf::PageBitmap own;
    std::string error;
    ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", 1, kPeerDpi, lectrapdf::kDefaultFlags, &own, &error)) << error;

    int32_t compared = 0;
    for (const Peer& peer : kPeers) {
        SCOPED_TRACE(peer.name);
        const std::string png = m_folder + "/" + peer.name;
        if (lectrapdf::RunProgram(peer.command(file, png)) != 0)
            continue;  // not installed here
        lectrapdf::PageBitmap other;
        ASSERT_TRUE(lectrapdf::ReadPng(peer.written(png), &other, &error)) << error;
        ASSERT_EQ(own.width, other.width);
        ASSERT_EQ(own.height, other.height);
        // Mean difference per channel, and pixels painted otherwise.
        const peertest::PixelDifference d = peertest::ComparePixels(own, other);
        EXPECT_LE(d.meanPerChannel, 4) << name;
        EXPECT_LE(d.pixelsPaintedOtherwise * 1000, d.pixels * 15)
            << name << ": " << d.pixelsPaintedOtherwise << " pixels differ";
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "neither pdftoppm (poppler-utils) nor mutool (mupdf-tools) is installed";
}

// The tiling patterns fixture is left out: the two peers draw its cells
// with different phases and disagree on a pattern without Resources.
INSTANTIATE_TEST_SUITE_P(Fixtures, PaintPeer,
                         ::testing::Values("images", "inline", "forms", "soft-mask", "shadings",
                                           "shading-pattern-fill", "jpeg-jpx"),
                         painttest::FixtureTestName);

}  // namespace
