// The editor of a font resource: it changes the font's names, style,
// encoding and font program, marks it for embedding, renames a code of its
// cluster entry and width table, writes the "Font" element back and moves
// the font into another document.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/text/fonts/XEKFont.h"
#include "drux/text/fonts/XPLFont.h"

#include <cstdint>

// Result codes of the editor's call sites.
enum : int {
    kXPLFontEditorClusterData = 20560083,
    kXPLFontEditorSetData = 20560084,
    kXPLFontEditorNotInCluster = 20560125,
    kXPLFontEditorNoClusterEditor = 20560130,
    kXPLFontEditorReplace = 20560131,
    kXPLFontEditorWriteID = 20560151,
    kXPLFontEditorWriteName = 20560155,
    kXPLFontEditorWriteFamily = 20560158,
    kXPLFontEditorWriteItalic = 20560161,
    kXPLFontEditorWriteWeight = 20560164,
    kXPLFontEditorWriteUnicode = 20560167,
    kXPLFontEditorWriteEncoding = 20560178,
    kXPLFontEditorNoEmbeddedFont = 20560198,
    kXPLFontEditorWriteEmbedded = 20560204,
    kXPLFontEditorWriteBase = 20560211,
    kXPLFontEditorWriteFileEx = 20560229,
    kXPLFontEditorNoFontFile = 20560239,
    kXPLFontEditorWriteFontFile = 20560243,
    kXPLFontEditorWriteWidthTable = 20560248,
    kXPLFontEditorWriteDescriptor = 20560266,
    kXPLFontEditorAttachOpen = 20560291,
    kXPLFontEditorAttachWrite = 20560294,
};

class CXPLFontEditor : public CXPLBaseUnitEditor, public IXEKFontEditor {
public:
    explicit CXPLFontEditor(CXPLFont* font) : CXPLBaseUnitEditor(font) {}

    CXPLFont* GetFont() const { return static_cast<CXPLFont*>(Object); }

    // 45 the font's face, 112 and 132 this editor's faces, others as the
    // base-unit editor answers.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKFontEditor -------------------------------------------------------
    // Each setter stores the value and reports the change: 0.
    int SetFontName(const wchar_t* name) override;
    int SetFamilyName(const wchar_t* name) override;
    int SetItalic(int32_t italic) override;
    int SetWeight(int32_t weight) override;
    int SetEncoding(int32_t encoding) override;
    // Gives the font a program of its own (making its embedded font record
    // when it has none): 5 for missing data, 20560083 for a font in a
    // cluster (its program cannot be replaced), 20560084 for a generic
    // failure of storing it.
    int SetFontData(const XPL_FONTDATA* data) override;
    // Marks a font without an embedded font record for embedding at the
    // next save (and the document for a save that embeds); a font with a
    // record does not change. 1.
    int SetEmbed(bool embed) override;
    // Renames a code in the font's cluster entry and width table: 20560125
    // for a font not in a cluster, 20560130 when the cluster grants no
    // editor, 20560131 for a generic failure of the cluster's rename.
    int ReplaceCode(uint32_t oldCode, uint32_t newCode) override;

    // The element's attributes and children for a subset type and format
    // version: 5 for a null writer, 1054 for an empty font name, 20560198
    // when the subset type 1 meets a font without embedded font record,
    // 20560239 for a record that names neither a cluster entry nor a font
    // part, or the failing call's code.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // Moves the font into another document: the record's cluster reference
    // takes the ID remapped there, and its font part is copied into the
    // target package in the target folder. When the part cannot be read
    // (20560291) or written there (20560294, or the write's code) the
    // record keeps its old name and the code is answered. The font then
    // takes the new context, leaves the old font engine and joins the new.
    int AttachContext(CXPLDocContext& context, const XPLAttachRecord& record);
    // The same package folder in the other document.
    void AttachContext(CXPLDocContext& context) override;

    // The font's embedded font record, made when it has none: its base font
    // name is the font's name and its owner the font.
    __XPL_EMBEDDEDFONTINFO* EnsureEmbeddedInfo();
};
