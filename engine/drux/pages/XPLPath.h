// The path unit of pages: a graphic unit whose outline is given by segment
// records (or by the compact text of its abbreviated data) and that is
// filled, stroked or both. What is held here so far is the data as read,
// with its check at the end of the element, and the fill and stroke flags,
// which also decide how the areas of action regions are hit; the built
// outline and drawing are not part of this class yet.
#pragma once

#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPathData.h"

#include <cstdint>
#include <vector>

struct XMLSAXValue;

// Results of the path's checks.
enum : int {
    kXPLPathNoData = 1060,        // no segment at all
    kXPLPathNoStart = 1061,       // the first segment starts no figure
    kXPLPathBadAbbreviated = 1062,
    kXPLPathBuildFailed = 21091024,
};

class CXPLPath : public CXPLGraphicUnit {
public:
    // A byte string held by a path: the abbreviated data, whose commands and
    // numbers are all ASCII. Null while there is none.
    class AnsiString {
    public:
        AnsiString() = default;
        AnsiString(const AnsiString&) = delete;
        AnsiString& operator=(const AnsiString&) = delete;
        ~AnsiString() { delete[] Text; }

        // Frees the string, then keeps the low 8 bits of each character of
        // a non-empty text; an empty or missing text leaves none.
        void Assign(const wchar_t* text);
        bool IsEmpty() const { return Text == nullptr || Text[0] == 0; }

        char* Text = nullptr;  // owned, zero-terminated
    };

    CXPLPath() = default;
    // Frees the abbreviated data and every segment record.
    ~CXPLPath() override;

    int32_t GetUnitKind() const override { return kXPLUnitPath; }
    // 52 IXEKGraphicUnit, then the graphic unit's answers.
    void* QueryInterface(int32_t identifier) override;
    // No box until the outline is built from the data.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override { return false; }

    // The end of the path's data (the end hook of an action's area). Data
    // given as abbreviated text replaces the segments, which are dropped; an
    // empty abbreviated text is dropped. Otherwise the segments are checked
    // and kept in document order: without any, warning 1060 and 1060; when
    // the first is neither a start, a rectangle nor an ellipse, warning
    // 1061 and 1061. Else 0.
    int CompleteData();

    bool Fill = false;   // the interior is painted
    bool Stroke = true;  // the outline is drawn
    AnsiString* AbbreviatedData = nullptr;  // owned
    std::vector<CXPLPathData*>* Data = nullptr;  // owned, with the segment records
};

// The text form of abbreviated data: the low 8 bits of each character.
int XPLConvertText(CXPLPath::AnsiString* target, const XMLSAXValue& value);
