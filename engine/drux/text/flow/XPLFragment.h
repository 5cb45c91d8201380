// The components of a paragraph's fragments: pieces (runs of content that
// point into a fixed page), markers (spaces, tabs and breaks), ruby groups
// and quote annotations, held in one list per fragment in document order.
#pragma once

#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/XPLRuby.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// Object kinds (GetObjectKind) of the logical structure's classes.
constexpr int32_t kXPLObjectPiece = 50;
constexpr int32_t kXPLObjectMarker = 51;
constexpr int32_t kXPLObjectRubyGroup = 53;
constexpr int32_t kXPLObjectQuoteAnnot = 63;
constexpr int32_t kXPLObjectFragment = 64;
constexpr int32_t kXPLObjectParagraph = 65;
constexpr int32_t kXPLObjectSection = 66;
constexpr int32_t kXPLObjectStory = 67;
constexpr int32_t kXPLObjectStyleTable = 68;

// Parse diagnostics of the components' checks.
constexpr int kXPLPieceNoReference = 1190;
constexpr int kXPLMarkerBadValue = 1192;
constexpr int kXPLPieceBadLineCount = 1193;
constexpr int kXPLQuoteAnnotNoAnnot = 1194;

// Marker types.
constexpr int32_t kXPLMarkerSpace = 1;
constexpr int32_t kXPLMarkerTab = 2;
constexpr int32_t kXPLMarkerNewLine = 3;
constexpr int32_t kXPLMarkerNewParagraph = 4;
constexpr int32_t kXPLMarkerNewPage = 5;

// Piece types the reflow treats apart.
constexpr int32_t kXPLPieceSuperscript = 14;
constexpr int32_t kXPLPieceSubscript = 15;
constexpr int32_t kXPLPieceRuby = 17;

struct XPL_PIECECOMBINELINES {
    unsigned int LineCount = 2;
};

struct XPL_PIECEHORZINVERT {
    bool FitLine = false;
};

// The layout attributes of a piece.
struct XPL_PIECEADVATTR {
    XPL_PIECEADVATTR() = default;
    XPL_PIECEADVATTR(const XPL_PIECEADVATTR&) = delete;
    XPL_PIECEADVATTR& operator=(const XPL_PIECEADVATTR&) = delete;
    ~XPL_PIECEADVATTR();

    XEK_PIECEWRAP_TYPE Wrapping = XEK_PIECEWRAP_TYPE(1);
    int Ascent = 1000;  // per mille
    XPL_PIECECOMBINELINES* CombineLines = nullptr;      // owned
    XPL_PIECEHORZINVERT* HorizontalInVertical = nullptr;  // owned
};

// A piece: a run of content of one type and style. Its page blocks
// (ReferenceBlockList) are the component's page-block IDs.
class CXPLPiece : public CXPLFragmentComponent {
public:
    CXPLPiece() = default;
    ~CXPLPiece() override;

    int32_t GetObjectKind() const override { return kXPLObjectPiece; }

    // The piece must refer to blocks or objects (1190); a CombineLines of
    // another line count than 2 or 3 is dropped (1193), the piece kept.
    int CompleteLoad();

    CUnicodeString* Name = nullptr;  // owned
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    long StyleID = 0;
    bool Visible = true;
    XEK_PIECEALIGN_TYPE Align = XEK_PIECEALIGN_TYPE(0);
    long Alternative = 0;
    CUnicodeString* AlternativeText = nullptr;        // owned
    XPL_PIECEADVATTR* AdvAttr = nullptr;              // owned
    CXPLReferenceObjList* ReferenceObjList = nullptr;  // owned
};

// A space, tab or break.
class CXPLMarker : public CXPLFragmentComponent {
public:
    CXPLMarker() = default;

    int32_t GetObjectKind() const override { return kXPLObjectMarker; }

    // Spaces and tabs take a count that is not negative, breaks 0 or 1
    // (1192); another type fails with 1.
    int CompleteLoad();

    XEK_MARKER_TYPE Type = XEK_MARKER_TYPE(0);
    int Value = 0;
};

// Rubies that annotate a run of base text.
class CXPLRubyGroup : public CXPLFragmentComponent {
public:
    CXPLRubyGroup() = default;
    ~CXPLRubyGroup() override;

    int32_t GetObjectKind() const override { return kXPLObjectRubyGroup; }

    XEK_RUBYGROUP_ALIGN Align = XEK_RUBYGROUP_ALIGN(0);
    XEK_RUBYGROUP_POSITION Position = XEK_RUBYGROUP_POSITION(0);
    std::vector<XPL_RUBY*> Rubies;  // owned
};

// An annotation and the quoted objects it belongs to.
class CXPLQuoteAnnot : public CXPLFragmentComponent {
public:
    CXPLQuoteAnnot() = default;
    ~CXPLQuoteAnnot() override;

    int32_t GetObjectKind() const override { return kXPLObjectQuoteAnnot; }

    // The annotation must name at least one object (1194).
    int CompleteLoad();

    CXPLReferenceObjList* Annot = nullptr;  // owned
    std::vector<XPL_REFPAGEOBJ*> Quotes;    // owned
};

// A run of a paragraph's content that lies on one fixed page.
class CXPLFragment : public CXPLObject {
public:
    CXPLFragment() = default;
    ~CXPLFragment() override;

    int32_t GetObjectKind() const override { return kXPLObjectFragment; }

    CUnicodeString* Name = nullptr;  // owned
    long PageID = 0;
    std::vector<CXPLFragmentComponent*> Components;  // owned, in document order
};

