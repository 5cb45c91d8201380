// The records of a piece style: text, line styles, borders, edge distances,
// backgrounds, blocks and containers. Every value is held through a pointer
// that stays null while its element or attribute is absent; a record owns
// what its pointers hold and frees it when it is destroyed.
#pragma once

#include "drux/schema/Enumerations.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"

class CXPLContainerFile;

// The colour of a piece style's text: from the element's text and from its
// Value attribute.
struct __XPL_TEXTCOLOR {
    __DK_COLOR* Text = nullptr;
    __DK_COLOR* Value = nullptr;

    __XPL_TEXTCOLOR() = default;
    __XPL_TEXTCOLOR(const __XPL_TEXTCOLOR&) = delete;
    __XPL_TEXTCOLOR& operator=(const __XPL_TEXTCOLOR&) = delete;
    ~__XPL_TEXTCOLOR();
};

// The common shape of the records below: a virtual destructor that frees
// what the record holds; Clear, which forgets every pointer without
// freeing anything (the record then holds nothing); IsEmpty, true when no
// value is set; Assign, a deep copy of every value that replaces what the
// record held (assigning a record to itself does nothing); and for some a
// FillDefaults that sets every value not set to its default.
struct __XPL_STYLELINESTYLE {
    double* LineWidth = nullptr;
    __DK_COLOR* Color = nullptr;
    DK_DASHSTYLE_TYPE* Type = nullptr;

    __XPL_STYLELINESTYLE() = default;
    __XPL_STYLELINESTYLE(const __XPL_STYLELINESTYLE&) = delete;
    __XPL_STYLELINESTYLE& operator=(const __XPL_STYLELINESTYLE&) = delete;
    virtual ~__XPL_STYLELINESTYLE();
    void Clear();
    bool IsEmpty() const;
    void Assign(const __XPL_STYLELINESTYLE& other);
    // Width 1.0, opaque black, a solid line.
    void FillDefaults();
};

// A border: its own line, and the lines of its four sides.
struct __XPL_STYLEBORDER : __XPL_STYLELINESTYLE {
    __XPL_STYLELINESTYLE* Left = nullptr;
    __XPL_STYLELINESTYLE* Right = nullptr;
    __XPL_STYLELINESTYLE* Top = nullptr;
    __XPL_STYLELINESTYLE* Bottom = nullptr;

    __XPL_STYLEBORDER() = default;
    // The four sides, then the line.
    ~__XPL_STYLEBORDER() override;
    void Clear();
    // Empty while its line is empty and it holds no side.
    bool IsEmpty() const;
    void Assign(const __XPL_STYLEBORDER& other);
};

struct __XPL_EDGEDISTANCE {
    double* Left = nullptr;
    double* Right = nullptr;
    double* Top = nullptr;
    double* Bottom = nullptr;

    __XPL_EDGEDISTANCE() = default;
    __XPL_EDGEDISTANCE(const __XPL_EDGEDISTANCE&) = delete;
    __XPL_EDGEDISTANCE& operator=(const __XPL_EDGEDISTANCE&) = delete;
    virtual ~__XPL_EDGEDISTANCE();
    void Clear();
    bool IsEmpty() const;
    void Assign(const __XPL_EDGEDISTANCE& other);
    // Every side not set becomes 0.
    void FillDefaults();
};

struct __XPL_PIECESTYLEBACKGROUND {
    __DK_COLOR* BgColor = nullptr;
    CXPLContainerFile* BgImage = nullptr;

    __XPL_PIECESTYLEBACKGROUND() = default;
    __XPL_PIECESTYLEBACKGROUND(const __XPL_PIECESTYLEBACKGROUND&) = delete;
    __XPL_PIECESTYLEBACKGROUND& operator=(const __XPL_PIECESTYLEBACKGROUND&) = delete;
    virtual ~__XPL_PIECESTYLEBACKGROUND();
    void Clear();
    bool IsEmpty() const;
    // The image becomes a new file of the same path, replacement bytes,
    // owner and document context.
    void Assign(const __XPL_PIECESTYLEBACKGROUND& other);
};

struct __XPL_PIECESTYLETEXT {
    __XPL_TEXTCOLOR* ColorData = nullptr;  // as read
    __DK_COLOR* Color = nullptr;           // moved out of ColorData when the style completes
    XEK_PIECESTYLE_TEXTALIGN* Align = nullptr;
    double* Indent = nullptr;
    double* LineGap = nullptr;
    double* ParaSpacing = nullptr;

    __XPL_PIECESTYLETEXT() = default;
    __XPL_PIECESTYLETEXT(const __XPL_PIECESTYLETEXT&) = delete;
    __XPL_PIECESTYLETEXT& operator=(const __XPL_PIECESTYLETEXT&) = delete;
    virtual ~__XPL_PIECESTYLETEXT();
    void Clear();
    // The colour as read (ColorData) is neither tested nor copied.
    bool IsEmpty() const;
    void Assign(const __XPL_PIECESTYLETEXT& other);
    // Opaque black, left aligned, indent 2.0, line gap 1.0, no paragraph
    // spacing.
    void FillDefaults();
};

struct __XPL_STYLECONTAINER {
    XEK_PIECEALIGN_TYPE* HAlign = nullptr;
    DK_VALIGN_TYPE* VAlign = nullptr;
    __XPL_EDGEDISTANCE* Padding = nullptr;

    __XPL_STYLECONTAINER() = default;
    __XPL_STYLECONTAINER(const __XPL_STYLECONTAINER&) = delete;
    __XPL_STYLECONTAINER& operator=(const __XPL_STYLECONTAINER&) = delete;
    virtual ~__XPL_STYLECONTAINER();
    void Clear();
    bool IsEmpty() const;
    void Assign(const __XPL_STYLECONTAINER& other);
};

struct __XPL_STYLEBLOCK {
    __XEK_MINMAXOP* WidthOp = nullptr;
    __XEK_MINMAXOP* HeightOp = nullptr;
    DK_VALIGN_TYPE* VAlignInline = nullptr;
    __XPL_PIECESTYLEBACKGROUND* Background = nullptr;
    __XPL_STYLEBORDER* Border = nullptr;
    __XPL_EDGEDISTANCE* Margin = nullptr;
    __XPL_STYLECONTAINER* Container = nullptr;

    __XPL_STYLEBLOCK() = default;
    __XPL_STYLEBLOCK(const __XPL_STYLEBLOCK&) = delete;
    __XPL_STYLEBLOCK& operator=(const __XPL_STYLEBLOCK&) = delete;
    virtual ~__XPL_STYLEBLOCK();
    void Clear();
    // Empty while no value is set and every record it holds is empty.
    bool IsEmpty() const;
    void Assign(const __XPL_STYLEBLOCK& other);
};

// Opaque black, the colour a style's text and lines have by default.
__DK_COLOR XPLDefaultStyleColor();

// One font of a piece style. A new entry has an empty name, size 10.0, an
// empty encoding, a normal style and weight.
struct __XPL_PIECESTYLEFONT {
    CUnicodeString Name;
    double Size = 10.0;
    CUnicodeString Encoding;
    XEK_PIECESTYLE_FONTSTYLE Style = XEK_PIECESTYLE_FONTSTYLE(0);    // 1 italic
    XEK_PIECESTYLE_FONTWEIGHT Weight = XEK_PIECESTYLE_FONTWEIGHT(0);  // 1 bold
};
