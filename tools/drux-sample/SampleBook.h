// The sample DRUX book of the main job, the render tests, the render fuzz
// target and the render benchmark: three A4 pages (one unit a millimetre).
// Page 1 places at known positions a clipped filled path and a clipped
// stroked path, a PNG picture and a cluster picture, a text in a font the
// book carries and a Chinese run in the default font of its character set;
// pages 2 and 3 each place a line of text holding the word "lamp".
// sample-book.txt describes it (and says where each thing lies); druxgen
// writes it when it is needed, never stored.
#pragma once

#include "DruxGen.h"

#include <string>

namespace lectrarender {

// The package paths of the sample's document part and page part.
inline constexpr wchar_t kSampleDocumentPart[] = L"/Doc_1/Document.xml";
inline constexpr wchar_t kSamplePagePart[] = L"/Doc_1/Pages/Page_1.xml";

// The description in sample-book.txt, as the build compiled it in.
const char* SampleBookText();

// The book the description gives. It reads the font file it embeds; when
// that (or the description) fails, an empty book, and `error` says why.
druxgen::Book SampleBook(std::string* error = nullptr);

// The sample's page 1 repeated to `pages` pages, each after the first
// drawing what page 1 draws (its own page part, ID 1000 + n); empty when
// the sample is.
druxgen::Book RepeatedSampleBook(int pages);

}  // namespace lectrarender
