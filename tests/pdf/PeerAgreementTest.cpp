// The fixtures of tests/data/pdf/peers, one class of drawing each (blend
// modes, masks, shadings, clips, colour spaces, fonts, damaged files),
// drawn by the kit as `lectra-pdf render` draws them and judged against
// both independent renderers: after a light blur the kit may differ from
// each no more than they differ from each other, plus a small margin.
#include "PaintFixtureNames.h"
#include "PeerJudge.h"
#include "PeerRenderers.h"
#include "support/TestTempDirectory.h"

#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PeerAgreement : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::path(testsupport::MakePrivateTestFolder(L"peeragree")).string();
        ASSERT_FALSE(m_folder.empty());
        // The render starts the kit with the resource bundle, whose fonts
        // stand in for the standard names; code tables and font resources
        // read by earlier tests from another folder (or none) are read
        // again from the bundle's.
        ReleaseCodeConvert();
        ReleasePDFFontResources();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string m_folder;
};

TEST_P(PeerAgreement, DrawsAsBothReferences)
{
    const std::string name = GetParam();
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string file = std::string(root ? root : "tests/data") + "/pdf/peers/" + name + ".pdf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    lectrapdf::PageBitmap references[2];
    for (int i = 0; i < 2; ++i)
        if (!peertest::DrawWithPeer(peertest::kPeers[i], file, m_folder, &references[i]))
            GTEST_SKIP() << peertest::kPeers[i].name << " is not installed (poppler-utils, mupdf-tools)";
    lectrapdf::PageBitmap own;
    std::string error;
    ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", 1, peertest::kPeerDpi, lectrapdf::kDefaultFlags, &own, &error))
        << error;
    const lectrapdf::PeerJudgement j = lectrapdf::JudgeAgainstPeers(own, references[0], references[1]);
    // Each fixture is one the references draw alike.
    EXPECT_TRUE(j.referencesAgree) << "the references differ on " << j.references << " of the page";
    EXPECT_TRUE(j.agrees) << name << ": differs from pdftoppm on " << j.first << ", from mutool on " << j.second
                          << ", the references from each other on " << j.references;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PeerAgreement,
                         ::testing::Values("blend-modes", "groups", "pattern-masks", "soft-masks", "shadings", "clips",
                                           "form-boxes", "tiling-patterns", "pattern-forms", "type3-forms",
                                           "stretched-strokes", "radial-cones", "state-lines", "hidden-annotations",
                                           "none-colorant", "text-clip", "stray-operands", "calibrated", "broken-xref",
                                           "shifted-objects", "invalid-box", "empty-box", "refused-fonts",
                                           "custom-encoding", "jpeg2000", "mesh-lattice", "mesh-lattice-function",
                                           "mesh-coons", "mesh-coons-function", "mesh-tensor", "mesh-tensor-pattern"),
                         painttest::FixtureTestName);

}  // namespace
