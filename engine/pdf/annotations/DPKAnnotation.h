// The PDF kit's annotation interfaces: the interface numbers of the
// annotation, list and editor interfaces, the subtype codes, IDPKAnnotation
// (the fields every annotation has), IDPKAnnotList (a page's annotations in
// "Annots" order) and the interfaces of the annotation kinds, whose own
// getters come with the kinds' keys.
//
// Interface pointers handed out by a list and its annotations are borrowed:
// they stay valid while the annotation is in its list and the page keeps
// the list. Strings and arrays they answer belong to the annotation.
#pragma once

#include "pdf/document/DPKUnknown.h"
#include "render/DPKBox.h"

#include <cstddef>
#include <cstdint>

// Interface numbers of QueryInterface.
enum : int32_t {
    kDPKInterfaceAnnotation = 9,
    kDPKInterfaceAnnotList = 10,
    kDPKInterfaceMarkupAnnot = 11,
    kDPKInterfacePopupAnnot = 12,
    kDPKInterfaceTextAnnot = 13,
    kDPKInterfaceLinkAnnot = 14,
    kDPKInterfaceFreeTextAnnot = 15,
    kDPKInterfaceTextMarkupAnnot = 16,
    kDPKInterfaceCaretAnnot = 17,
    kDPKInterfaceStampAnnot = 18,
    kDPKInterfaceInkAnnot = 19,
    kDPKInterfaceFileAttAnnot = 20,
    kDPKInterfaceSoundAnnot = 21,
    kDPKInterfaceMovieAnnot = 22,
    kDPKInterfaceScreenAnnot = 23,
    kDPKInterfaceWatermarkAnnot = 24,
    kDPKInterfacePolyAnnot = 25,
    kDPKInterfaceRectAnnot = 26,
    kDPKInterfaceLineAnnot = 27,
    kDPKInterfaceAnnotationEditor = 28,
    kDPKInterfaceAnnotListEditor = 29,
    kDPKInterfaceMarkupAnnotEditor = 30,
    kDPKInterfacePopupAnnotEditor = 31,
    kDPKInterfaceTextAnnotEditor = 32,
    kDPKInterfaceLinkAnnotEditor = 33,
    kDPKInterfaceFreeTextAnnotEditor = 34,
    kDPKInterfaceTextMarkupAnnotEditor = 35,
    kDPKInterfaceCaretAnnotEditor = 36,
    kDPKInterfaceStampAnnotEditor = 37,
    kDPKInterfaceInkAnnotEditor = 38,
    kDPKInterfaceWatermarkAnnotEditor = 41,
    kDPKInterfacePolyAnnotEditor = 42,
    kDPKInterfaceRectAnnotEditor = 43,
    kDPKInterfaceLineAnnotEditor = 44,
};

// Subtype codes: the kind an annotation's Subtype names (0 any other name).
enum : int32_t {
    kDLAnnotUnknown = 0,
    kDLAnnotText = 1,
    kDLAnnotPopup = 2,
    kDLAnnotLink = 3,
    kDLAnnotFreeText = 4,
    kDLAnnotHighlight = 5,
    kDLAnnotUnderline = 6,
    kDLAnnotSquiggly = 7,
    kDLAnnotStrikeOut = 8,
    kDLAnnotCaret = 9,
    kDLAnnotStamp = 10,
    kDLAnnotInk = 11,
    kDLAnnotLine = 12,
    kDLAnnotFileAttachment = 13,
    kDLAnnotSound = 14,
    kDLAnnotMovie = 15,
    kDLAnnotScreen = 16,
    kDLAnnotWatermark = 17,
    kDLAnnotPolygon = 18,
    kDLAnnotPolyLine = 19,
    kDLAnnotSquare = 20,
    kDLAnnotCircle = 21,
    kDLAnnotSubtypeCount = 22,
};

class IDPKAnnotation : public IDPKUnknown {
public:
    virtual int32_t GetSubtype() = 0;
    // F.
    virtual int32_t GetFlags() = 0;
    // NM and Contents, null when absent.
    virtual const wchar_t* GetName() = 0;
    virtual const wchar_t* GetContents() = 0;
    // Rect as left, top, right, bottom, in the order the file gave it.
    virtual void GetRect(DPKBox* box) = 0;
    virtual double GetBorderWidth() = 0;
    // The dash count; *dashes null when there is no dash pattern (an empty
    // pattern answers 0 with an array).
    virtual int32_t GetBorderDash(const double** dashes) = 0;
    // The colour's component count (0, 1, 3 or 4) and its components.
    virtual int32_t GetColor(const double** components) = 0;
    // M as text, null when absent.
    virtual const wchar_t* GetModificationDate() = 0;
    // 1 shows the annotation's appearance, 0 hides it; the page takes it the
    // next time it draws. Never written to the file.
    virtual void SetVisible(uint8_t visible) = 0;
};

class IDPKAnnotList : public IDPKUnknown {
public:
    virtual int32_t GetCount() = 0;
    // The annotation at the index (from 0), null out of range.
    virtual IDPKAnnotation* GetAt(int32_t index) = 0;
    // The index of the annotation, or -1.
    virtual int32_t IndexOf(IDPKAnnotation* annotation) = 0;
};

// ---- The interfaces of the kinds ----

// The kinds that carry an author, dates, an opacity, a popup and a reply
// relation.
class IDPKMarkupAnnot : public IDPKUnknown {
public:
    // The popup annotation of the same page, or null.
    virtual IDPKAnnotation* GetPopup() = 0;
    // T (the author), null when absent.
    virtual const wchar_t* GetTitle() = 0;
    // CA, as read (not clamped).
    virtual double GetOpacity() = 0;
    // CreationDate as text, null when absent.
    virtual const wchar_t* GetCreationDate() = 0;
    // The annotation of the same page this one replies to (IRT), or null.
    virtual IDPKAnnotation* GetInReplyTo() = 0;
    // RT: 0 a reply, 1 a group.
    virtual int32_t GetReplyType() = 0;
    // IT as text, null when absent.
    virtual const wchar_t* GetIntent() = 0;
};

class IDPKPopupAnnot : public IDPKUnknown {
public:
    // The annotation Parent names (of the same page), or null.
    virtual IDPKAnnotation* GetParent() = 0;
    virtual uint8_t GetOpen() = 0;
};

// Icons of notes (Name).
enum : int32_t {
    kDLIconNote = 0,
    kDLIconKey = 1,
    kDLIconComment = 2,
    kDLIconHelp = 3,
    kDLIconNewParagraph = 4,
    kDLIconParagraph = 5,
    kDLIconInsert = 6,
    kDLIconCount = 7,
};

// States of notes (State) and their models (StateModel): 0 none; 1 to 5
// the review states None, Accepted, Rejected, Cancelled, Completed (model
// 1, "Review"); 6 Unmarked and 7 Marked (model 2, "Marked").
enum : int32_t {
    kDLStateNone = 0,
    kDLStateReviewNone = 1,
    kDLStateAccepted = 2,
    kDLStateRejected = 3,
    kDLStateCancelled = 4,
    kDLStateCompleted = 5,
    kDLStateUnmarked = 6,
    kDLStateMarked = 7,
    kDLStateCount = 8,
    kDLStateModelReview = 1,
    kDLStateModelMarked = 2,
};

// A sticky note.
class IDPKTextAnnot : public IDPKUnknown {
public:
    virtual uint8_t GetOpen() = 0;
    virtual int32_t GetIcon() = 0;
    virtual int32_t GetState() = 0;
    virtual int32_t GetStateModel() = 0;
};

// Highlight modes of links (H): invert, none, outline, push.
enum : int32_t { kDLHighlightInvert = 0, kDLHighlightNone = 1, kDLHighlightOutline = 2, kDLHighlightPush = 3 };

class IDPKLinkAnnot : public IDPKUnknown {
public:
    virtual int32_t GetHighlightMode() = 0;
    // The quad count; *quads the quads, eight numbers each (null without).
    virtual uint32_t GetQuadPoints(const double** quads) = 0;
};

class IDPKFreeTextAnnot : public IDPKUnknown {
public:
    // DA, the default appearance's operators, null when absent.
    virtual const wchar_t* GetDefaultAppearance() = 0;
    // Q: 0 left, 1 centred, 2 right.
    virtual int32_t GetQuadding() = 0;
    // The callout's point count (0, 2 or 3); *points its points.
    virtual uint32_t GetCallout(const DPKPos** points) = 0;
    // RD as left, top, right, bottom.
    virtual void GetInnerMargins(DPKBox* box) = 0;
    virtual uint8_t GetBorderEffectStyle() = 0;
    virtual double GetBorderEffectIntensity() = 0;
    // The start's line ending when which is not 0, else the end's.
    virtual int32_t GetLineEnding(int32_t which) = 0;
};

// Highlight, underline, squiggly and strike-out.
class IDPKTextMarkupAnnot : public IDPKUnknown {
public:
    // The quad count; *quads the quads (upper left, upper right, lower left,
    // lower right), null without.
    virtual uint32_t GetQuadPoints(const double** quads) = 0;
};

class IDPKCaretAnnot : public IDPKUnknown {
public:
    // Sy: 0 none, 1 the paragraph symbol.
    virtual int32_t GetSymbol() = 0;
    // RD: the caret's distances from the rectangle, left, top, right, bottom.
    virtual void GetInsets(DPKBox* box) = 0;
};

// Freehand strokes.
class IDPKInkAnnot : public IDPKUnknown {
public:
    virtual uint32_t GetPathCount() = 0;
    // The path's point count and *points its points; 0 and null for an
    // index at or beyond the count.
    virtual uint32_t GetPath(uint32_t index, const DPKPos** points) = 0;
};

// The standard stamps (Name); code 0, Draft, is the default.
enum : int32_t {
    kDLStampDraft = 0,
    kDLStampApproved = 1,
    kDLStampExperimental = 2,
    kDLStampNotApproved = 3,
    kDLStampAsIs = 4,
    kDLStampExpired = 5,
    kDLStampNotForPublicRelease = 6,
    kDLStampConfidential = 7,
    kDLStampFinal = 8,
    kDLStampSold = 9,
    kDLStampDepartmental = 10,
    kDLStampForComment = 11,
    kDLStampTopSecret = 12,
    kDLStampForPublicRelease = 13,
    kDLStampCount = 14,
};

class IDPKStampAnnot : public IDPKUnknown {
public:
    // The stamp's code; a name outside the table reads as Draft (0).
    virtual int32_t GetIcon() = 0;
};

// Content printed at a fixed size and place (FixedPrint).
class IDPKWatermarkAnnot : public IDPKUnknown {
public:
    // The six numbers a b c d e f of Matrix, or null without one.
    virtual const double* GetMatrix() = 0;
    // H and V: fractions of the page's width and height, as read.
    virtual double GetHorizontalOffset() = 0;
    virtual double GetVerticalOffset() = 0;
};

// Squares and circles.
class IDPKRectAnnot : public IDPKUnknown {
public:
    // IC: the component count (0, 1, 3 or 4; 2 when an editor set two) and
    // *components, null without.
    virtual int32_t GetInteriorColor(const double** components) = 0;
    virtual int32_t GetBorderEffectStyle() = 0;
    virtual double GetBorderEffectIntensity() = 0;
    // RD as left, top, right, bottom.
    virtual void GetInsets(DPKBox* box) = 0;
};

// Polygons and polylines.
class IDPKPolyAnnot : public IDPKUnknown {
public:
    // The vertex count and *points the vertices, null without.
    virtual uint32_t GetVertices(const DPKPos** points) = 0;
    virtual int32_t GetInteriorColor(const double** components) = 0;
    virtual int32_t GetBorderEffectStyle() = 0;
    virtual double GetBorderEffectIntensity() = 0;
    // The start's line ending when start is not 0, else the end's.
    virtual int32_t GetLineEnding(int32_t start) = 0;
};

class IDPKLineAnnot : public IDPKUnknown {
public:
    // The two points, start and end, or null without a line.
    virtual const DPKPos* GetLine() = 0;
    virtual int32_t GetInteriorColor(const double** components) = 0;
    virtual int32_t GetLineEnding(int32_t start) = 0;
};

// The embedded bytes GetFileData hands out; they belong to the annotation.
struct DPKFileData {
    size_t length = 0;
    const uint8_t* data = nullptr;
};

// The file of a file reference: names, the embedded file's type,
// dates, digest and bytes. Strings are null when absent.
class IDPKFileSpecData : public IDPKUnknown {
public:
    // F and UF.
    virtual const wchar_t* GetFileName() = 0;
    virtual const wchar_t* GetUnicodeFileName() = 0;
    // The reference has an embedded file stream (EF /F).
    virtual bool HasEmbeddedFile() = 0;
    // The embedded file's Subtype.
    virtual const wchar_t* GetMimeType() = 0;
    // Params /Size as the file declares it (0 without), not the bytes there
    // are.
    virtual size_t GetSize() = 0;
    // Params /CreationDate and /ModDate.
    virtual const wchar_t* GetFileCreationDate() = 0;
    virtual const wchar_t* GetFileModDate() = 0;
    // Params /CheckSum: 16 and *bytes the digest, or 0 and null when the file
    // has none of that length.
    virtual size_t GetCheckSum(const uint8_t** bytes) = 0;
    // The embedded file's decoded bytes, read on the first call: true and
    // the bytes; false, length 0 and null without an embedded file, when it
    // cannot be decoded or when it is larger than the kit hands out.
    virtual bool GetFileData(DPKFileData* out) = 0;
};

class IDPKFileAttAnnot : public IDPKFileSpecData {
public:
    // Name: 0 PushPin, 1 Graph, 2 Paperclip, 3 Tag.
    virtual int32_t GetIcon() = 0;
};

class IDPKSoundAnnot : public IDPKUnknown {
public:
    // Name: 0 Speaker, 1 Mic.
    virtual int32_t GetIcon() = 0;
    // The sound stream's R, C, B and E (0 Raw, 1 Signed, 2 muLaw, 3 ALaw).
    virtual double GetSamplingRate() = 0;
    virtual int32_t GetChannels() = 0;
    virtual int32_t GetBitsPerSample() = 0;
    virtual int32_t GetEncoding() = 0;
};

// A poster image of a movie: the kit provides none.
struct DPKMoviePoster {
    const uint8_t* image = nullptr;
};

class IDPKMovieAnnot : public IDPKFileSpecData {
public:
    // T, null when absent.
    virtual const wchar_t* GetTitle() = 0;
    // Aspect: 2 and *values the width and height, or 0 and null.
    virtual size_t GetAspect(const int32_t** values) = 0;
    virtual int32_t GetRotation() = 0;
    // Poster as a flag; the record's image is always set to null.
    virtual bool GetPoster(DPKMoviePoster* poster) = 0;
};

class IDPKScreenAnnot : public IDPKFileSpecData {};
