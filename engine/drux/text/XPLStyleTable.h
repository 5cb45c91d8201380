// The style table of the logical structure: the piece styles that
// paragraphs and pieces name by ID, read from the style table part and
// written back by the table's editor, with a default style, an index by
// ID, the settings the reflow layout reads, and the CSS of its styles for
// the HTML export. Clients read styles through their display copies.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/XPLObject.h"
#include "drux/text/XPLPieceStyle.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <string>
#include <vector>

class IEosStream;
class IEosXMLSAXWriter;

// Codes of the table and its editor.
enum : int {
    kXPLStyleTableNoPath = 1191,
    kXPLStyleTableNoSchema = 21030617,
    kXPLStyleTableNoStyleAt = 21480197,
    kXPLStyleTableParse = 21480393,
    kXPLStyleTableSaveVersion = 22,
    kXPLStyleTableSaveKind = 23,
    kXPLStyleTableEditRemove = 21490061,
    kXPLStyleTableEditRemoveAll = 21490069,
    kXPLStyleTableSaveStream = 21490090,
    kXPLStyleTableSaveWriteXML = 21490092,
    kXPLStyleTableSavePart = 21490095,
    kXPLStyleTableWriteNoWriter = 21490113,
    kXPLStyleTableWriteStart = 21490115,
    kXPLStyleTableWriteOpen = 21490116,
    kXPLStyleTableWriteNoStyles = 21490119,
    kXPLStyleTableWriteNoEditor = 21490123,
    kXPLStyleTableWriteStyleOpen = 21490124,
    kXPLStyleTableWriteStyle = 21490125,
    kXPLStyleTableWriteStyleClose = 21490126,
    kXPLStyleTableWriteClose = 21490129,
    kXPLStyleTableWriteEnd = 21490130,
};

class IXEKStyleTable : public IXEKUnknown {
public:
    virtual uint32_t GetLayoutOptions() = 0;
    virtual void SetLayoutOptions(uint32_t options) = 0;
    virtual int GetMaximumFontSize(double* size) = 0;
    virtual void SetMaximumFontSize(bool enable, double size) = 0;
    virtual int32_t GetHyphenationOption() = 0;
    virtual void SetHyphenationOption(int32_t value) = 0;
    virtual int32_t GetWritingMode() = 0;
    virtual void SetWritingMode(int32_t value) = 0;
    virtual void SetLayoutFlag(bool flag) = 0;
    virtual bool GetLayoutFlag() = 0;
    virtual uint32_t GetStyleCount() = 0;
    virtual IXEKPieceStyle* GetStyle(uint32_t index) = 0;
    virtual int ReleaseStyle(uint32_t index) = 0;
    virtual IXEKPieceStyle* GetDefaultStyle() = 0;
    virtual int ReleaseDefaultStyle() = 0;
    virtual int GetCSS(wchar_t** text) = 0;
    virtual void FreeCSS(wchar_t* text) = 0;
};

class IXEKStyleTableEditor : public IXEKUnknown {
public:
    virtual IXEKPieceStyle* GetStyle(uint32_t index) = 0;
    virtual IXEKPieceStyle* FindStyle(int64_t id) = 0;
    virtual int InsertStyle(uint32_t index, IXEKPieceStyle** style) = 0;
    virtual int NewStyle(IXEKPieceStyle** style) = 0;
    virtual int RemoveStyle(uint32_t index) = 0;
    virtual int RemoveAllStyles() = 0;
};

class CXPLStyleTable : public CXPLObject, public IXEKStyleTable {
public:
    CXPLStyleTable();
    // Made for the owner (whose context it takes) and the part.
    CXPLStyleTable(CXPLObject* owner, const CUnicodeString& partPath);
    ~CXPLStyleTable() override;

    int32_t GetObjectKind() const override;
    CXPLEditorObject* GetEditor() override;
    // 0 the table, 82 its face, 167 its editor's face (made when editing is
    // granted).
    void* QueryInterface(int32_t identifier) override;

    // The style of the ID (the first of the index when several share it),
    // or null; null for ID 0. `position`, when given, gets its place in the
    // index.
    CXPLPieceStyle* FindStyle(int64_t id) const;
    CXPLPieceStyle* FindStyleIndex(int64_t id, size_t* position) const;
    // The style itself at a list position, null past the end.
    CXPLPieceStyle* GetStyleAt(uint32_t index) const;
    // A new empty style with the document's next unit ID, owned by the
    // table, at the position (appended past the end). 0.
    int InsertStyle(uint32_t index, CXPLPieceStyle** style);
    int NewStyle(CXPLPieceStyle** style) { return InsertStyle(GetStyleCount(), style); }
    // Destroys the style at the position; the styles based on it lose their
    // base (they keep their own values and the defaults). 21480197 past the
    // end.
    int RemoveStyle(uint32_t index);
    int RemoveAllStyles();
    void CollectPartPaths(std::vector<CUnicodeString>& paths) const;
    // Lowers the value to the maximum font size when that is enabled.
    void ClampToMaximum(double& value) const;
    // Reads the table's part: 1191 without a path, 21480393 when it fails to
    // parse (the styles read before the failure stay).
    int Load();
    // Reads the style table part (PartPath) into the table. 0 or a code:
    // 5 without a context or path, 21030617 without a tree for the
    // document's version.
    int ReadPart();
    // The CSS rules of every style in list order (empty for no styles).
    std::wstring WriteCSS() const;
    // The index by ID made anew from the list.
    void RebuildIndex() const;

    // ---- IXEKStyleTable ---------------------------------------------------------
    uint32_t GetLayoutOptions() override { return OverrideFlags; }
    void SetLayoutOptions(uint32_t options) override { OverrideFlags = options; }
    // 1 and the size when the limit is enabled, else 0.
    int GetMaximumFontSize(double* size) override;
    // A size not above 0 changes nothing; else `enable` sets and enables the
    // limit, and a false one disables it (the size stays).
    void SetMaximumFontSize(bool enable, double size) override;
    int32_t GetHyphenationOption() override { return Hyphenation; }
    void SetHyphenationOption(int32_t value) override { Hyphenation = value; }
    int32_t GetWritingMode() override { return WritingMode; }
    void SetWritingMode(int32_t value) override { WritingMode = value; }
    void SetLayoutFlag(bool flag) override { LayoutFlag = flag; }
    bool GetLayoutFlag() override { return LayoutFlag; }
    uint32_t GetStyleCount() override { return static_cast<uint32_t>(PieceStyles.size()); }
    // The display copy of the style at the position.
    IXEKPieceStyle* GetStyle(uint32_t index) override;
    int ReleaseStyle(uint32_t index) override;
    IXEKPieceStyle* GetDefaultStyle() override;
    int ReleaseDefaultStyle() override;
    int GetCSS(wchar_t** text) override;
    void FreeCSS(wchar_t* text) override { delete[] text; }

    CUnicodeString PartPath;
    // Which of a text unit's own values reflow keeps over the styles': bit
    // 0 its font, 1 its size, 2 and 3 the font's own weight and slant, 4 its
    // colour.
    uint32_t OverrideFlags = 0xFFFFFFFFu;
    bool MaxFontSizeEnabled = false;
    double MaxFontSize = 10.0;
    int32_t Hyphenation = 0;
    int32_t WritingMode = 0;
    bool LayoutFlag = true;
    CXPLPieceStyle DefaultStyle;
    std::vector<CXPLPieceStyle*> PieceStyles;  // owned

private:
    // Brings the index up to the list: styles appended since the last time
    // (while the part is read) join it in ID order; any other change makes
    // it anew.
    void SyncIndex() const;
    // Every style based on the style loses its base.
    void DropBaseLinksTo(const CXPLPieceStyle* style);

    mutable std::vector<CXPLPieceStyle*> Index;  // the list's styles by ID
    mutable std::vector<CXPLPieceStyle*> Indexed;  // the list as the index knows it
};

class CXPLStyleTableEditor : public CXPLTrackingEditorObject, public IXEKStyleTableEditor {
public:
    explicit CXPLStyleTableEditor(CXPLStyleTable* table) : CXPLTrackingEditorObject(table) {}

    CXPLStyleTable* GetTable() const { return static_cast<CXPLStyleTable*>(Object); }
    // 167 this face, 82 the table's; others as the table answers.
    void* QueryInterface(int32_t identifier) override;

    // The styles themselves, not display copies: changes through them
    // change the document.
    IXEKPieceStyle* GetStyle(uint32_t index) override;
    IXEKPieceStyle* FindStyle(int64_t id) override;
    int InsertStyle(uint32_t index, IXEKPieceStyle** style) override;
    int NewStyle(IXEKPieceStyle** style) override;
    int RemoveStyle(uint32_t index) override;
    int RemoveAllStyles() override;

    // Writes the table's part when it changed (or every part is rewritten):
    // 23 for save kind 1, 22 for versions before 1.1; nothing for a table
    // without styles. The change ends unless the document is saved into
    // another package.
    int Save(uint32_t saveKind, int32_t version);
    // The part's XML into the stream: 21490119 without styles.
    int WriteXML(IEosStream* stream, uint32_t saveKind, int32_t version);
    // Appends copies of the other table's styles with new IDs (without base
    // links until the part is read again). 5 for none or this table.
    int CopyStylesFrom(CXPLStyleTable* other);
};
