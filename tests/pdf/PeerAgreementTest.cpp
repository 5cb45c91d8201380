// The fixtures of tests/data/pdf/peers, one class of drawing each (blend
// modes, masks, shadings, clips, colour spaces, fonts, appearances, page
// budgets, encryption, damaged files),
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

#include <cstddef>
#include <cstdint>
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

// Damaged files that not every reference opens (pdftoppm gives up on a
// file cut off inside its cross-reference stream): judged against each
// reference that draws them, and at least one must.
class PeerAgreementWhereOpened : public PeerAgreement {};

TEST_P(PeerAgreementWhereOpened, DrawsAsTheReferencesThatOpenIt)
{
    const std::string name = GetParam();
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string file = std::string(root ? root : "tests/data") + "/pdf/peers/" + name + ".pdf";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    lectrapdf::PageBitmap own;
    std::string error;
    ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", 1, peertest::kPeerDpi, lectrapdf::kDefaultFlags, &own, &error))
        << error;
    int32_t judged = 0;
    for (const peertest::Peer& peer : peertest::kPeers) {
        lectrapdf::PageBitmap reference;
        if (!peertest::DrawWithPeer(peer, file, m_folder, &reference))
            continue;
        const lectrapdf::PeerJudgement j = lectrapdf::JudgeAgainstPeers(own, reference, reference);
        EXPECT_TRUE(j.agrees) << name << ": differs from " << peer.name << " on " << j.first;
        ++judged;
    }
    if (judged == 0)
        GTEST_SKIP() << "no reference renderer draws " << name << " here (poppler-utils, mupdf-tools)";
}

// The judge on small pictures whose judgement is counted by hand: a pixel
// differs when, after the 3 x 3 blur, a channel differs by more than 64, so
// a difference of d spread over k of the nine pixels of a box counts where
// k x d / 9 > 64. The edges repeat, so a column at the edge weighs twice in
// the blur of its own pixels.
struct JudgedPicture {
    const char* name;
    int32_t width, height;  // of the second picture (the first is 20 x 20)
    void (*paint)(lectrapage::PageBitmap& picture);
    double share;           // of the 400 pixels of the common area
};

lectrapage::PageBitmap WhitePicture(int32_t width, int32_t height)
{
    lectrapage::PageBitmap picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * size_t(height) * 4, 0xFF);
    return picture;
}

void PaintGrey(lectrapage::PageBitmap& picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
               uint8_t grey, int channels = 3)
{
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            for (int c = 0; c < channels; ++c)
                picture.pixels[(size_t(y) * size_t(picture.width) + size_t(x)) * 4 + size_t(c)] = grey;
}

TEST(PeerJudge, BlurredDifferencesCountAreasPaintedOtherwiseNotTheirEdges)
{
    const JudgedPicture cases[] = {
        {"same picture", 20, 20, [](lectrapage::PageBitmap&) {}, 0},
        // Antialiasing: a column half as dark differs by 127 / 3 after the blur.
        {"half-dark column", 20, 20, [](lectrapage::PageBitmap& p) { PaintGrey(p, 10, 0, 11, 20, 128); }, 0},
        // A black column differs by 85 on itself and its two neighbours.
        {"black column", 20, 20, [](lectrapage::PageBitmap& p) { PaintGrey(p, 10, 0, 11, 20, 0); }, 60.0 / 400},
        // A 4 x 4 black block: the 24 pixels whose box holds 3 of its pixels or more.
        {"black block", 20, 20, [](lectrapage::PageBitmap& p) { PaintGrey(p, 8, 8, 12, 12, 0); }, 24.0 / 400},
        // Only the blue channel of the block: a channel alone counts.
        {"blue block", 20, 20, [](lectrapage::PageBitmap& p) { PaintGrey(p, 8, 8, 12, 12, 0, 1); }, 24.0 / 400},
        // A column at the left edge 120 darker: 80 on itself (it weighs twice),
        // 40 on its neighbour.
        {"edge column", 20, 20, [](lectrapage::PageBitmap& p) { PaintGrey(p, 0, 0, 1, 20, 135); }, 20.0 / 400},
        // Only the common area is judged, with its own edges: the second
        // picture's black part right of it and below it does not count.
        {"larger second picture", 30, 25,
         [](lectrapage::PageBitmap& p) {
             PaintGrey(p, 20, 0, 30, 25, 0);
             PaintGrey(p, 0, 20, 30, 25, 0);
         },
         0},
    };
    const lectrapage::PageBitmap first = WhitePicture(20, 20);
    for (const JudgedPicture& c : cases) {
        lectrapage::PageBitmap second = WhitePicture(c.width, c.height);
        c.paint(second);
        EXPECT_DOUBLE_EQ(c.share, lectrapdf::BlurredDifference(first, second)) << c.name;
        EXPECT_DOUBLE_EQ(c.share, lectrapdf::BlurredDifference(second, first)) << c.name;
    }
    EXPECT_EQ(1, lectrapdf::BlurredDifference(first, lectrapage::PageBitmap{})) << "an empty picture";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PeerAgreement,
                         ::testing::Values("blend-modes", "groups", "pattern-masks", "soft-masks", "shadings",
                                           "clips", "form-boxes", "tiling-patterns", "pattern-forms", "type3-forms",
                                           "faded-paint", "mask-backdrop", "indexed-bases", "stretched-strokes",
                                           "radial-cones", "state-lines", "hidden-annotations", "none-colorant",
                                           "text-clip", "stray-operands", "calibrated", "broken-xref",
                                           "shifted-objects", "wrong-generations", "untyped-nodes", "lost-lengths",
                                           "invalid-box", "empty-box", "refused-fonts", "custom-encoding",
                                           "jpeg2000", "jpeg2000-deep", "mesh-lattice", "mesh-lattice-function",
                                           "mesh-coons", "mesh-coons-function", "mesh-tensor",
                                           "mesh-tensor-pattern", "truetype-numbered-names", "truetype-all-caps",
                                           "truetype-symbolic", "truetype-nonsymbolic", "truetype-missing-glyphs",
                                           "truetype-failing-instructions", "compact-own-encodings",
                                           "opentype-programs", "cid-truetype-cmaps"),
                         painttest::FixtureTestName);

// The fixtures of tools/peer-fixtures/make_paint_peer_pdfs.py: shadings,
// masks, blend modes and image data.
INSTANTIATE_TEST_SUITE_P(Paint, PeerAgreement,
                         ::testing::Values("axis-shadings", "shading-alpha", "radial-ellipses", "many-colorants",
                                           "jbig2-refinement", "jpx-shallow", "empty-mask-groups", "thin-masks",
                                           "large-jpeg"),
                         painttest::FixtureTestName);

// Pages drawn in full where a reader might give up: appearances clipped to
// their boxes, pages without Contents or Resources, a Length short of its
// data, a letter page past a small page's budget, AES-256 with an empty
// user password, and damaged files the repair scan opens.
INSTANTIATE_TEST_SUITE_P(Pages, PeerAgreement,
                         ::testing::Values("annotation-boxes", "annotations-without-contents", "without-resources",
                                           "short-length", "item-budget", "encrypted-r6", "missing-header",
                                           "shared-lines"),
                         painttest::FixtureTestName);

INSTANTIATE_TEST_SUITE_P(Damaged, PeerAgreementWhereOpened, ::testing::Values("cut-xref-stream"),
                         painttest::FixtureTestName);

}  // namespace
