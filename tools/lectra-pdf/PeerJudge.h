// Judging a page drawing against the two reference renderers' drawings of
// the same page: each picture is softened by a 3 x 3 box blur (edges and
// antialiasing differ between renderers; areas painted otherwise do not),
// then two pictures differ at a pixel where one of its channels differs by
// more than 64. Shared by `lectra-pdf judge`, the peer agreement tests and
// bench/pdf-peers.sh.
#pragma once

#include "PageBitmap.h"

namespace lectrapdf {

// The share (0 to 1) of the pixels of the common area of two pictures that
// differ after the blur; 1 when either is empty.
double BlurredDifference(const lectrapage::PageBitmap& a, const lectrapage::PageBitmap& b);

struct PeerJudgement {
    double references = 1;  // the two references from each other
    double first = 1;       // lectra from the first reference
    double second = 1;      // lectra from the second
    // The references agree when they differ on at most kReferencesAgree of
    // the page; lectra agrees when it differs from each reference by no
    // more than the references differ from each other plus the margin.
    bool referencesAgree = false;
    bool agrees = false;
};

constexpr double kReferencesAgree = 0.05;
constexpr double kAgreementMargin = 0.005;

PeerJudgement JudgeAgainstPeers(const lectrapage::PageBitmap& own, const lectrapage::PageBitmap& first,
                                const lectrapage::PageBitmap& second, double margin = kAgreementMargin);

}  // namespace lectrapdf
