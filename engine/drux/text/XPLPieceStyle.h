// A piece style: the display attributes of pieces of reflowed text (text
// colour, alignment, indents and spacing, fonts, and a block with its size
// operators, background, border, margin and container). Styles are kept in
// the style table; a style may name a base style, from which it takes
// every value it does not set itself, along the whole chain of bases.
//
// Readers outside the document (the reflow layout, the kit's clients) see
// a style through its display copy: a detached copy without base that
// follows the style's changes, and whose own changes stay in the copy.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLStyleRecords.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLIDRemapTable;
class CXPLStyleTable;
class IEosXMLSAXWriter;

// Codes of the style's setters, of storing its background image and of its
// editor's writer.
enum : int {
    kXPLStyleSetTextCopy = 21150457,
    kXPLStyleSetMarginCopy = 21150492,
    kXPLStyleSetPaddingCopy = 21150527,
    kXPLStyleSetBackgroundImage = 21150625,
    kXPLStyleSetBackgroundCopy = 21150635,
    kXPLStyleStoreNoContext = 21150650,
    kXPLStyleStoreNoRoadMap = 21150664,
    kXPLStyleStoreNoFolder = 21150675,
    kXPLStyleStoreName = 21150677,
    kXPLStyleStoreWrite = 21150680,
    kXPLStyleSetBlockCopy = 21150703,
    kXPLStyleSetBorderCopy = 21150774,
    kXPLStyleWriteID = 21170134,
    kXPLStyleWriteName = 21170138,
    kXPLStyleWriteType = 21170140,
    kXPLStyleWriteBase = 21170195,
    kXPLStyleWriteText = 21170230,
    kXPLStyleWriteFont = 21170290,
    kXPLStyleWriteBlock = 21170340,
    kXPLStyleWriteBackground = 21170381,
    kXPLStyleWriteBorder = 21170420,
    kXPLStyleWriteMargin = 21170450,
    kXPLStyleWriteContainer = 21170480,
};

// ---- Kit records --------------------------------------------------------------

struct __XEK_PIECESTYLETEXTINFO {
    int32_t Alpha = 255;
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t Align = 0;
    double Indent = 2.0;
    double LineGap = 1.0;
    double ParaSpacing = 0.0;
    DKColorValue Color{};  // used when its kind is not 0, else the four integers
};

struct __XEK_PIECESTYLEFONTINFO {
    const wchar_t* Name = nullptr;      // null when empty
    double Size = 10.0;
    const wchar_t* Encoding = nullptr;  // null when empty
    int32_t Style = 0;                  // 1 italic
    int32_t Weight = 0;                 // 1 bold
};

struct __XEK_EDGEDISTANCEINFO {
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
};

// Each pointer is null when absent. What GetBackground fills is freed by
// FreeBackground.
struct __XEK_PIECESTYLEBACKGROUNDINFO {
    DKColorARGB* ARGB = nullptr;
    DKColorValue* Color = nullptr;
    __XEK_DATABUFFER* Image = nullptr;
};

struct __XEK_STYLEBLOCKINFO {
    __XEK_MINMAXOP WidthOp{};
    __XEK_MINMAXOP HeightOp{};
    int32_t VAlignInline = 0;
    int32_t HAlign = 0;
    int32_t VAlign = 1;
};

struct __XEK_STYLELINEINFO {
    double Width = 1.0;
    int32_t Alpha = 255;
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t DashType = 1;
    DKColorValue Color{};
};

// Border sides of GetBorder and SetBorder; SetBorder also takes the common
// line.
enum : int32_t {
    kXEKBorderLeft = 0,
    kXEKBorderRight = 1,
    kXEKBorderTop = 2,
    kXEKBorderBottom = 3,
    kXEKBorderAll = 4,
};

class IXEKPieceStyle : public IXEKUnknown {
public:
    virtual const wchar_t* GetName() = 0;
    virtual int32_t GetType() = 0;
    virtual int GetText(__XEK_PIECESTYLETEXTINFO* info) = 0;
    virtual uint32_t GetFontCount() = 0;
    virtual int GetFont(uint32_t index, __XEK_PIECESTYLEFONTINFO* info) = 0;
    virtual int GetMargin(__XEK_EDGEDISTANCEINFO* info) = 0;
    virtual int GetPadding(__XEK_EDGEDISTANCEINFO* info) = 0;
    virtual int GetBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info) = 0;
    virtual void FreeBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info) = 0;
    virtual int GetBorder(int32_t side, __XEK_STYLELINEINFO* info) = 0;
    virtual int GetBlock(__XEK_STYLEBLOCKINFO* info) = 0;
    virtual int SetText(const __XEK_PIECESTYLETEXTINFO* info) = 0;
    virtual int SetFont(uint32_t index, const __XEK_PIECESTYLEFONTINFO* info) = 0;
    virtual int AddFont(const __XEK_PIECESTYLEFONTINFO* info) = 0;
    virtual int SetMargin(const __XEK_EDGEDISTANCEINFO* info) = 0;
    virtual int SetPadding(const __XEK_EDGEDISTANCEINFO* info) = 0;
    virtual int SetBackground(const __XEK_PIECESTYLEBACKGROUNDINFO* info) = 0;
    virtual int SetBorder(int32_t side, const __XEK_STYLELINEINFO* info) = 0;
    virtual int SetBlock(const __XEK_STYLEBLOCKINFO* info) = 0;
};

class IXEKPieceStyleEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int SetType(int32_t type) = 0;
};

class CXPLPieceStyle : public CXPLBaseUnit, public IXEKPieceStyle {
public:
    CXPLPieceStyle() = default;
    ~CXPLPieceStyle() override;

    int32_t GetUnitKind() const override { return kXPLUnitPieceStyle; }
    CXPLEditorObject* GetEditor() override;
    // 66 the style's face, 152 its editor's (made when editing is granted),
    // 24 its unit face; others as a unit answers.
    void* QueryInterface(int32_t identifier) override;
    // The block background's image part, when it has a path.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    // The end hook of a style of the table: finds the base style (none when
    // the ID names no style read before, or when its chain would come back
    // here), moves the colour read into the text record, moves a background
    // or margin given directly under the style into the block unless the
    // block has its own, and locates the block's background image against
    // the table's folder. Never fails.
    int CompleteLoad(CXPLStyleTable* table);

    // ---- Values resolved along the base chain ----------------------------------
    // Each value comes from the first style of the chain (the style, its
    // base, the base's base, ...) that sets it, else from its default.
    uint32_t GetTextColor() const;  // 0xAARRGGBB
    __DK_COLOR GetTextColorValue() const;
    int32_t GetTextAlign() const;
    double GetIndent() const;
    double GetLineGap() const;
    double GetParaSpacing() const;
    // The line height the CSS export writes: always 1.5.
    static double GetCSSLineHeight() { return 1.5; }
    // Left, right, top, bottom, each side on its own.
    void GetMarginSides(double sides[4]) const;
    void GetPaddingSides(double sides[4]) const;
    // The fonts of every style of the chain.
    uint32_t CountFonts() const;
    // Entry `index` of the first style of the chain whose own list is longer
    // than the index; null when none is.
    const __XPL_PIECESTYLEFONT* GetTextFont(uint32_t index = 0) const;
    // The background colour and image of the first style that has one;
    // null without.
    const __DK_COLOR* GetBackgroundColor() const;
    CXPLContainerFile* GetBackgroundImage() const;
    // A border side (0 to 3): each style of the chain offers the side's own
    // line when it has one, else its border's common line.
    void GetBorderLine(int32_t side, double& width, __DK_COLOR& color, int32_t& dashType) const;
    void GetBlockValues(__XEK_STYLEBLOCKINFO& info) const;
    const CXPLPieceStyle* GetBaseStyle() const { return BaseStyle; }

    // ---- Display copy -------------------------------------------------------------
    // The kept display copy, made on first request; null for a style that
    // is a display copy itself.
    CXPLPieceStyle* GetDisplayCopy();
    void ReleaseDisplayCopy();
    // A new detached copy: the unit's values, name, type and base ID, and
    // copies of the text, the fonts and the block; no owner, context, base
    // style or background and margin as read.
    CXPLPieceStyle* CreateDisplayCopy() const;
    bool IsDisplayCopy() const { return DisplayCopyFlag; }
    // Makes a copy made by CreateDisplayCopy a regular style of a table
    // (one that sends notices and may have a display copy).
    void MakeRegularStyle() { DisplayCopyFlag = false; }
    // The display copy when one was made, without making one.
    CXPLPieceStyle* GetKeptDisplayCopy() const { return DisplayCopy; }
    // The style whose text values (colour, alignment, indent, line gap and
    // paragraph spacing) the reflow layout reads: the kept display copy,
    // where the reader's settings override the book's, else the style
    // itself. Fonts and blocks are always read from the style.
    const CXPLPieceStyle* GetLayoutTextStyle() const { return DisplayCopy != nullptr ? DisplayCopy : this; }

    // No base, nothing set, one font entry of the defaults.
    void Reset();
    // The base ID takes its new value from the table, the unit a new ID.
    void RemapIDs(CXPLIDRemapTable& table);
    // Stores the image bytes as a new part of the package ("Image_" + ID +
    // "_" + hint + "." + type in the folder of the style table's part) into
    // the file of the slot (made when empty); the part the file named
    // before is dropped only once the new one is written, so a failure
    // keeps the old image. 0 or a code.
    int StoreBackgroundImage(CXPLContainerFile*& file, const __XEK_DATABUFFER& image, const wchar_t* hint);
    // Sends the change notice through the editor (a display copy sends
    // none). 0.
    int NotifyStyleChanged();

    // ---- IXEKPieceStyle ---------------------------------------------------------
    const wchar_t* GetName() override;
    int32_t GetType() override { return static_cast<int32_t>(Type); }
    int GetText(__XEK_PIECESTYLETEXTINFO* info) override;
    uint32_t GetFontCount() override { return CountFonts(); }
    int GetFont(uint32_t index, __XEK_PIECESTYLEFONTINFO* info) override;
    int GetMargin(__XEK_EDGEDISTANCEINFO* info) override;
    int GetPadding(__XEK_EDGEDISTANCEINFO* info) override;
    int GetBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info) override;
    void FreeBackground(__XEK_PIECESTYLEBACKGROUNDINFO* info) override;
    int GetBorder(int32_t side, __XEK_STYLELINEINFO* info) override;
    int GetBlock(__XEK_STYLEBLOCKINFO* info) override;
    // Every setter makes the same change in the display copy first.
    int SetText(const __XEK_PIECESTYLETEXTINFO* info) override;
    int SetFont(uint32_t index, const __XEK_PIECESTYLEFONTINFO* info) override;
    int AddFont(const __XEK_PIECESTYLEFONTINFO* info) override;
    int SetMargin(const __XEK_EDGEDISTANCEINFO* info) override;
    int SetPadding(const __XEK_EDGEDISTANCEINFO* info) override;
    // The colour from the record (removed without one); an image with bytes
    // is stored as a part (a display copy keeps the bytes in memory),
    // without one the image is removed.
    int SetBackground(const __XEK_PIECESTYLEBACKGROUNDINFO* info) override;
    int SetBorder(int32_t side, const __XEK_STYLELINEINFO* info) override;
    int SetBlock(const __XEK_STYLEBLOCKINFO* info) override;

    CUnicodeString* Name = nullptr;     // owned; null while not given
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    int64_t BaseID = 0;                 // 0: no base
    CXPLPieceStyle* BaseStyle = nullptr;  // not owned
    __XPL_PIECESTYLETEXT* Text = nullptr;               // owned
    std::vector<__XPL_PIECESTYLEFONT*> Fonts;           // owned
    __XPL_PIECESTYLEBACKGROUND* Background = nullptr;   // owned; as read, before the block
    __XPL_EDGEDISTANCE* Margin = nullptr;               // owned; as read, before the block
    __XPL_STYLEBLOCK* Block = nullptr;                  // owned

private:
    void FreeValues();

    CXPLPieceStyle* DisplayCopy = nullptr;  // owned
    bool DisplayCopyFlag = false;
    // What GetName and GetFont hand out stays valid until the style changes.
    std::wstring NameText;
};

class CXPLPieceStyleEditor : public CXPLBaseUnitEditor, public IXEKPieceStyleEditor {
public:
    explicit CXPLPieceStyleEditor(CXPLPieceStyle* style) : CXPLBaseUnitEditor(style) {}

    CXPLPieceStyle* GetStyle() const { return static_cast<CXPLPieceStyle*>(Object); }
    // 152 this face, 66 the style's face, 112 the unit editor face; others
    // as a unit editor answers.
    void* QueryInterface(int32_t identifier) override;
    // The same on the display copy first. A non-empty name replaces the name
    // and sends the change notice; null or empty removes it without one.
    int SetName(const wchar_t* name) override;
    int SetType(int32_t type) override;
    // The style's attributes and children inside its "PieceStyle" element,
    // as far as the version knows them.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
};
