// The sample DRUX book of the render tests, the render fuzz target and the
// render benchmark: one A4 page (one unit a millimetre) whose content
// places units of the book's public resource part (a path and a text among
// a unit of every kind) at known positions. It is written by druxgen when
// it is needed, never stored.
#pragma once

#include "DruxGen.h"

namespace lectrarender {

// The package paths of the sample's document part and page part.
inline constexpr wchar_t kSampleDocumentPart[] = L"/Doc_1/Document.xml";
inline constexpr wchar_t kSamplePagePart[] = L"/Doc_1/Pages/Page_1.xml";

druxgen::Book SampleBook();

}  // namespace lectrarender
