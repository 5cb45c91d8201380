// CPDFTextDistiller, the receiver of a page's text pass: the interpreter
// opens a run for every shown string and hands it the characters with
// their device origins and advances. This version records the runs and
// characters as they arrive; line building, reading order, selection and
// search are laid over these records later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSLState;
class CSLText;

class CPDFTextDistiller {
public:
    // One decoded character: its Unicode values, its device origin and its
    // device advance.
    struct Char {
        std::vector<uint32_t> unicode;
        double x = 0, y = 0;
        double dx = 0, dy = 0;
    };
    // The characters of one shown string.
    struct Run {
        double fontSize = 0;  // the font size as drawn on the page
        bool vertical = false;
        std::vector<Char> chars;
    };

    CPDFTextDistiller() = default;
    virtual ~CPDFTextDistiller() = default;
    CPDFTextDistiller(const CPDFTextDistiller&) = delete;
    CPDFTextDistiller& operator=(const CPDFTextDistiller&) = delete;

    // Opens a run for a string shown by the text object under the state.
    void BeginRun(const CSLState* state, const CSLText* text);
    // Adds count Unicode values of one character (at most 8 are kept).
    void AddChars(const CSLState* state, const int32_t* unicode, int32_t count, double x, double y, double dx,
                  double dy);
    // Closes the open run; a run without characters is dropped.
    void EndRun();

    const std::vector<Run>& GetRuns() const { return m_runs; }
    // The text of every run in arrival order, runs one after the other.
    std::wstring GetText() const;
    void Clear();

private:
    std::vector<Run> m_runs;
    bool m_open = false;
};
