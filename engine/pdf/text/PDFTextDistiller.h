// CPDFTextDistiller, the receiver of a page's text pass: the interpreter
// opens a run for every shown string and hands it the characters with
// their device origins and advances. The distiller builds lines of text
// from them (a line breaks where a character jumps ahead of the previous
// one), keeps the lines twice, in the order they arrived and in reading
// order, merges the fragments of one visual line when the pass is over,
// and then answers the page's text, the text in a rectangle, point tests,
// selections between two points or inside a rectangle, and searches.
//
// Coordinates are those of the text pass: x grows to the right, y grows
// upwards (a page's top line has the largest y).
#pragma once

#include "pdf/document/DPKPageDistiller.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CDLAnnotation;
class CDLPage;
struct DPKBox;
class CSLState;
class CSLText;

// Writing directions of a line.
inline constexpr double kSLLineLeftToRight = 0;
inline constexpr double kSLLineDownUp = 0.25;  // vertical, y increasing
inline constexpr double kSLLineRightToLeft = 0.5;
inline constexpr double kSLLineUpDown = 0.75;  // vertical, y decreasing

// One line of text: its characters' Unicode values and, per character, the
// boundary it reaches in the writing direction (its end; the start for
// right-to-left lines).
struct SLTextLine {
    double size = 0;  // the run's font size when the line was opened
    double direction = kSLLineLeftToRight;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::vector<int32_t> codes;
    std::vector<double> bounds;
    uint8_t rtl = 0;  // the last character added went right to left

    void Init(double lineSize);
    int32_t Count() const { return static_cast<int32_t>(codes.size()); }
    bool IsVertical() const;
    // Adds a character at (x, y) with the device advance (dx, dy);
    // rotation is the page's rotation (0, 90, 180, 270).
    void AddChar(int32_t code, double x, double y, double dx, double dy, int32_t rotation);
};

// One selected run, one line's part of a selection or of a search match.
struct CPDFSelectedText {
    double direction = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t nextLine = 0, nextChar = 0;   // search: where the next search starts
    int32_t matchStart = 0, matchEnd = 0;  // search: the match in the context text
    std::wstring text;                     // search: the context, on the last run only

    void GetRect(double* outX0, double* outY0, double* outX1, double* outY1) const;
};

class CPDFSelTextArray {
public:
    int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
    const CPDFSelectedText* GetAt(int32_t index) const;
    void Append(CPDFSelectedText item) { m_items.push_back(std::move(item)); }

private:
    std::vector<CPDFSelectedText> m_items;
};

class CPDFTextDistiller : public IDPKPageDistiller {
public:
    explicit CPDFTextDistiller(CDLPage* page = nullptr);
    ~CPDFTextDistiller() override;
    CPDFTextDistiller(const CPDFTextDistiller&) = delete;
    CPDFTextDistiller& operator=(const CPDFTextDistiller&) = delete;

    // IDPKPageDistiller.
    void* QueryInterface(int32_t identifier) override;
    int32_t IsNearText(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    double GetSelectionDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    int32_t IsPointInText(int32_t x, int32_t y) override;
    int32_t IsImageAt(int32_t x, int32_t y) override;
    int32_t GetImageAt(int32_t x, int32_t y, DPKImageCopy* record) override;
    int32_t GetLinkAt(int32_t x, int32_t y, DPKLinkRecord* record) override;
    int32_t GetLinkDestinationAt(int32_t x, int32_t y, int32_t unused, void* destination) override;

    // Frees every line and the selection.
    void Reset();
    // Merges the fragments of each visual line, in both orders.
    void Finish();

    // Called by the interpreter's text pass, once per shown string.
    void BeginRun(const CSLState* state, const CSLText* text);
    // Opens a run of the given font size (what BeginRun does once it has
    // measured the text object).
    void BeginRunSized(double size);
    // One decoded code: its Unicode values (UTF-16 surrogate pairs are
    // joined into one character), its device origin and its device advance,
    // shared evenly by the characters.
    void AddChars(const CSLState* state, const int32_t* unicode, int32_t count, double x, double y, double dx,
                  double dy);
    void EndRun();

    // The page's text in arrival order; with line breaks, "\n" between
    // lines that do not share a visual line (horizontal text only).
    void GetPageText(bool addLineBreaks, std::wstring* text) const;
    // The text whose characters lie inside the rectangle, in reading order:
    // fragments of one line apart by four spaces, lines by "\n".
    void GetTextInRect(std::wstring* text, double left, double bottom, double right, double top) const;

    // Mode 1: the text between two points (a drag); any other mode: the
    // text inside the rectangle the points span. The array belongs to the
    // distiller and lives until the next selection, search or Reset.
    const CPDFSelTextArray* SelectText(int32_t mode, double x1, double y1, double x2, double y2);
    // The next match of query at or after (startLine, startChar) of the
    // arrival order, one run per line it touches; an empty array when there
    // is none, null for an empty query.
    const CPDFSelTextArray* Search(const std::wstring& query, int32_t length, uint8_t matchCase, uint8_t wholeWord,
                                   uint8_t splitWords, int32_t startLine, int32_t startChar, int32_t context);

    const std::list<SLTextLine>& GetArrivalLines() const { return m_arrival; }
    const std::list<SLTextLine>& GetOrderedLines() const { return m_ordered; }
    const CPDFSelTextArray* GetSelection() const { return m_selection.get(); }

private:
    using LineIter = std::list<SLTextLine>::const_iterator;

    void OpenLine();
    // The first annotation of the page whose rectangle, widened by 3, holds
    // the point; its rectangle in *box.
    CDLAnnotation* FindAnnotationAt(int32_t x, int32_t y, DPKBox* box) const;
    bool IsDuplicate(int32_t value, double x) const;
    void InsertOrdered(SLTextLine line);
    void SelectBetween(double x1, double y1, double x2, double y2);
    void SelectInRect(double x1, double y1, double x2, double y2);
    void BuildSelection(LineIter startLine, int32_t startIndex, LineIter endLine, int32_t endIndex);
    bool FindMatch(const std::vector<int32_t>& query, bool matchCase, bool wholeWord, int32_t startLine,
                   int32_t startChar, int32_t context, CPDFSelTextArray* out) const;

    CDLPage* m_page = nullptr;
    std::unique_ptr<SLTextLine> m_current;
    const CSLText* m_textObject = nullptr;
    double m_refSize = 0;
    std::list<SLTextLine> m_ordered;
    std::list<SLTextLine> m_arrival;
    std::list<SLTextLine>::iterator m_lastInserted;
    bool m_hasLastInserted = false;
    int32_t m_depth = 0;
    int32_t m_rotation = 0;
    std::unique_ptr<CPDFSelTextArray> m_selection;
};
