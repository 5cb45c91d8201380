// Adding, changing and deleting the reader's marks on a PDF page through
// the kit's editors, making exactly the calls the reading SDK's annotation
// store makes: a highlight, underline or strike-out over quads, a pencil
// stroke, a note with its popup, a note's new text, and the deletion of a
// note with its popup. Each builds the appearance the store builds. What
// `lectra-pdf annotate` runs, and what the tests check.
#pragma once

#include "pdf/annotations/DPKAnnotation.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lectrapdf {

// The author and date every new mark carries; a date is the caller's text
// in the SDK's form ("D:20260101120000+08'00'").
struct MarkStamp {
    std::wstring author;
    std::wstring date;
};

// A highlight (5), underline (6) or strike-out (8) over the quads (eight
// numbers each, upper left, upper right, lower left, lower right), in the
// colour (three components), with the dash pattern for an underline or
// strike-out (none: solid). The new annotation, or null when the list
// refuses it. The rectangle is the quads' bounds, for an underline or
// strike-out widened by its line's width so that no reader clips the line.
IDPKAnnotation* AddTextMarkup(IDPKAnnotList* list, int32_t subtype, const std::vector<double>& quads,
                              const double color[3], const std::vector<double>& dashes, const MarkStamp& stamp);

// A pencil stroke through the points, of the width and colour; its
// rectangle is the points' bounds widened by half the width.
IDPKAnnotation* AddStroke(IDPKAnnotList* list, const std::vector<DPKPos>& points, double width,
                          const double color[3], const MarkStamp& stamp);

// A note at the point (its 29 by 25 box's lower left corner) with the text,
// and its closed popup over the same box, linked both ways. The note.
IDPKAnnotation* AddNote(IDPKAnnotList* list, double x, double y, const std::wstring& text, const MarkStamp& stamp);

// A note's new text and modification date.
void ChangeNote(IDPKAnnotation* note, const std::wstring& text, const std::wstring& date);

// Deletes the annotation at the index: a note's links with its popup are
// cleared first, then it is removed, then every popup left without a
// parent, from the end of the list. The annotations left, or -1 for an
// index the list does not have.
int32_t DeleteAnnotation(IDPKAnnotList* list, int32_t index);

// What `lectra-pdf annotate` is asked to do on one page.
struct AnnotateRequest {
    // "highlight", "underline", "strikeout", "ink", "note" or "delete".
    std::string operation;
    // Text markup: the rectangle's left, bottom, right and top (one quad).
    double rect[4] = {0, 0, 0, 0};
    bool hasColor = false;
    double color[3] = {0, 0, 0};
    std::vector<double> dashes;
    std::vector<DPKPos> points;
    double width = 1;
    // A note's lower left corner, text and author.
    double at[2] = {0, 0};
    std::wstring text;
    std::wstring author = L"Lectra";
    int32_t index = -1;
};

// Opens the file (the password for an encrypted one, which is then not
// saved), runs the request's sequence on the page (from 1), commits and
// saves the file in place as an incremental update. False with a message
// for the user in *error; *out gets one line saying what was done.
bool AnnotateFile(const std::string& path, const std::string& password, int32_t page,
                  const AnnotateRequest& request, std::ostream& out, std::string* error);

}  // namespace lectrapdf
