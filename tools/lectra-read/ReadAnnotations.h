// The reader's marks of an open book as lectra-read lists them: one line a
// mark, in a stable order (by page, then by the line), each with its kind,
// page, where it lies (a DRUX mark's text range as page:object:character
// at both ends, a PDF mark's rectangles, a note's point, a stroke's point
// count and box, all in the page's own coordinates), its colour as
// #RRGGBB (with the alpha as a fourth pair when it is not opaque), a line's
// width and style, and its text (a note's, a bookmark's title, or the
// text a highlight, underline or cross-line covers). A mark that spans two
// pages of a DRUX book is one line, on its first page.
#pragma once

#include <string>
#include <vector>

class AnnotationViewController;
class CMKDocEngine;

// The lines of every mark and bookmark of the engine's book.
std::vector<std::string> ReadAnnotationLines(CMKDocEngine& engine);

// What the annotation list screen shows, once gathered, one line each: a
// section's title ("section" and its text), its rows ("row", the kind, the
// time and the text the row shows, and whether it has its picture) and the
// footer of a book without marks ("footer" and its text).
std::vector<std::string> ReadAnnotationListLines(AnnotationViewController& screen);
