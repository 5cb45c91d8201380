// Pictures drawn smaller than their pixels, for the tests that judge each
// kit's reduction (PDF, EPUB, DRUX) against the reference renderers: a
// photograph, an engraving and line art, 480 pixels square, each drawn at a
// half, a third and an eighth of its size (240, 160 and 60 pixels). The
// references (pdftoppm and mutool) draw the same pictures from a PDF file
// written here from the format's description, placed at those sizes on a
// page at 144 dots per inch. Pictures and drawings are compared after a
// blur of two pixels, which leaves moiré and broken hatching (bands wider
// than the blur) but evens out the differences of antialiasing and of the
// renderers' own reduction filters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PageBitmap.h"
#include "support/ImageFixtures.h"

namespace reducedpictures {

enum class Picture { kPhotograph, kEngraving, kLineArt };

inline constexpr Picture kPictures[] = {Picture::kPhotograph, Picture::kEngraving, Picture::kLineArt};
inline constexpr int kSide = 480;
// The drawn sizes, largest first, and the reductions they stand for.
inline constexpr int kDrawnSides[] = {240, 160, 60};
inline constexpr int kReductions[] = {2, 3, 8};
// Every picture has a grey frame this wide (one block at an eighth), by
// which its drawing is found on a page.
inline constexpr int kFrame = 8;

const char* Name(Picture picture);
// 3 (RGB) for the photograph, 1 (grey) for the others.
int Components(Picture picture);
// Sample c of the pixel (x, y).
uint8_t Sample(Picture picture, int x, int y, int c);

// The picture as the file a book carries: JPEG for the photograph and the
// engraving (as scanned pictures are), PNG for the line art.
rendertest::Bytes FileBytes(Picture picture);
bool IsJpeg(Picture picture);

// A PDF file of one page, 492 x 256 pixels at 144 dots per inch, that draws
// the picture (its JPEG data, or its samples through Flate) at each drawn
// size, side by side 8 pixels from the top and 8 pixels apart.
std::string PdfFile(Picture picture);

// A rectangle of a drawing, in pixels (right and bottom excluded).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The drawn pictures of a page, found by their frames: the rectangles of
// pixels darker than near-white, separated by white. Ordered by position
// (top to bottom, then left to right).
std::vector<Box> FindPictures(const lectrapage::PageBitmap& page);

// Draws page 1 of the PDF file with pdftoppm and with mutool at 144 dots
// per inch into folder; false when either is not installed or draws
// nothing.
bool DrawReferences(const std::string& pdf, const std::string& folder, lectrapage::PageBitmap references[2]);
// The same for the picture's PDF file, written into folder as
// "picture.pdf".
bool DrawReferences(Picture picture, const std::string& folder, lectrapage::PageBitmap references[2]);

// The mean difference per channel (0 to 255) of two drawings of one
// picture after a 5 x 5 box blur of each, over the inside of the drawn
// pictures (two pixels in from their edges, which the blur carries the
// page's white into).
double BlurredMeanDifference(const lectrapage::PageBitmap& a, const Box& boxA, const lectrapage::PageBitmap& b,
                             const Box& boxB);

// A kit's drawing of a picture beside the references'.
struct Judgement {
    double references = 0;  // the references from each other
    double first = 0;       // the kit's drawing from pdftoppm's
    double second = 0;      // from mutool's
    bool agrees = false;
};

// The kit agrees when it differs from each reference by no more than the
// references differ from each other, plus this margin.
inline constexpr double kMargin = 1.0;

Judgement Judge(const lectrapage::PageBitmap& own, const Box& ownBox, const lectrapage::PageBitmap references[2],
                const Box referenceBoxes[2]);

// Finds the three drawn pictures of a kit's drawing and of the references'
// (in the order of their sizes) and judges each: empty when the kit draws
// every one of the expected size and agrees; else what went wrong, a line
// each.
std::string JudgeDrawing(const lectrapage::PageBitmap& own, const lectrapage::PageBitmap references[2]);

}  // namespace reducedpictures
