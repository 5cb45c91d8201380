// The PDF kit's annotation editors: the only way to change an annotation
// or a page's list of annotations. Setters store into the annotation's
// fields and mark it modified; its dictionary changes when the page is
// committed. Every editor answers QueryInterface as its annotation (or its
// list) does, so all interfaces of an annotation are reachable from each.
// Texts are wide, zero-terminated and copied; null clears a text.
#pragma once

#include "foundation/DKTypes.h"
#include "pdf/annotations/DPKAnnotation.h"
#include "pdf/annotations/DPKAppearanceStream.h"

#include <cstdint>

// The fields every annotation has.
class IDPKAnnotationEditor : public IDPKUnknown {
public:
    virtual void SetFlags(int32_t flags) = 0;
    virtual void SetName(const wchar_t* name) = 0;
    virtual void SetContents(const wchar_t* contents) = 0;
    // Stored as given: left, top, right, bottom.
    virtual void SetRect(const DPKBox* rect) = 0;
    // A negative width is stored as 0.
    virtual void SetBorderWidth(double width) = 0;
    // Null or count 0 removes the dash pattern.
    virtual void SetBorderDash(const double* dashes, int32_t count) = 0;
    // Null or count 0 removes the colour; more than 4 components change
    // nothing (the annotation is marked all the same).
    virtual void SetColor(int32_t count, const double* components) = 0;
    virtual void SetModificationDate(const wchar_t* date) = 0;
    // The writer of the annotation's appearance, or null.
    virtual IDPKAppearanceStream* GetAppearanceStream() = 0;
    // The writer of the appearance, made as a new empty form over the
    // annotation's rectangle when there is none. Marks nothing: the content
    // written into it is saved with the annotation's next change.
    virtual IDPKAppearanceStream* CreateAppearanceStream() = 0;
    // Drops the appearance; one read from the file is recorded as deleted
    // and AP removed.
    virtual void DeleteAppearanceStream() = 0;
};

// Adds and removes the annotations of a page.
class IDPKAnnotListEditor : public IDPKUnknown {
public:
    // A new annotation of the subtype at the end of the list and of Annots
    // (a new dictionary holding only Type /Annot until its commit); null for
    // 0 and 13 to 16 (and codes outside the table).
    virtual IDPKAnnotation* AddAnnotation(int32_t subtype) = 0;
    // Removes the annotation at the index: the annotations left, or -1 for
    // an index out of range or a dictionary that is not in Annots. Links
    // other annotations hold to it are cleared.
    virtual int32_t RemoveAt(int32_t index) = 0;
    virtual void RemoveAll() = 0;
};

class IDPKMarkupAnnotEditor : public IDPKUnknown {
public:
    // The annotation behind the interface (of the same page), or none.
    virtual void SetPopup(IDPKAnnotation* popup) = 0;
    virtual void SetTitle(const wchar_t* title) = 0;
    // Ignored, and nothing marked, outside 0..1.
    virtual void SetOpacity(double opacity) = 0;
    virtual void SetCreationDate(const wchar_t* date) = 0;
    virtual void SetReply(int32_t replyType, IDPKAnnotation* inReplyTo) = 0;
    virtual void SetIntent(const wchar_t* intent) = 0;
};

class IDPKPopupAnnotEditor : public IDPKUnknown {
public:
    virtual void SetParent(IDPKAnnotation* parent) = 0;
    virtual void SetOpen(uint8_t open) = 0;
};

class IDPKTextAnnotEditor : public IDPKUnknown {
public:
    virtual void SetOpen(uint8_t open) = 0;
    virtual void SetIcon(int32_t icon) = 0;
    // Both non-zero: the state, and the model that goes with it; otherwise
    // no state and no model.
    virtual void SetState(int32_t state, int32_t flag) = 0;
};

class IDPKTextMarkupAnnotEditor : public IDPKUnknown {
public:
    // 1 when the quads were taken; 0 when a point lies outside the
    // rectangle (set the rectangle first), leaving the quads as they were
    // and marking nothing. Null or count 0 changes nothing (1).
    virtual int32_t SetQuadPoints(uint32_t count, const double* quads) = 0;
};

class IDPKCaretAnnotEditor : public IDPKUnknown {
public:
    virtual void SetSymbol(int32_t symbol) = 0;
    // 0, changing nothing, for a negative inset or insets wider or higher
    // than the rectangle; else 1.
    virtual int32_t SetInsets(const DPKBox* insets) = 0;
};

class IDPKInkAnnotEditor : public IDPKUnknown {
public:
    virtual void AddPath(const DPKPos* points, uint32_t count) = 0;
    // An index at or beyond the last path's inserts before the last path.
    virtual void InsertPath(uint32_t index, const DPKPos* points, uint32_t count) = 0;
    // An index at or beyond the last path's removes the last path.
    virtual void RemovePath(uint32_t index) = 0;
    // Takes the path at from out and puts it at position to of the paths
    // left; nothing unless both are below the count and differ.
    virtual void MovePath(uint32_t from, uint32_t to) = 0;
};

class IDPKLinkAnnotEditor : public IDPKUnknown {
public:
    virtual void SetHighlightMode(int32_t mode) = 0;
    // As the text-markup setter; null or count 0 removes the quads (1).
    virtual int32_t SetQuadPoints(uint32_t count, const double* quads) = 0;
};

class IDPKFreeTextAnnotEditor : public IDPKUnknown {
public:
    virtual void SetDefaultAppearance(const wchar_t* appearance) = 0;
    virtual void SetQuadding(int32_t quadding) = 0;
    // A copy of the points (2 or 3); null or 0 removes the callout.
    virtual void SetCallout(const DPKPos* points, uint32_t count) = 0;
    // 0, changing nothing, for a negative margin or margins wider or higher
    // than the rectangle; else 1.
    virtual int32_t SetInnerMargins(const DPKBox* margins) = 0;
    // The intensity is clamped to 0..2.
    virtual void SetBorderEffect(uint8_t style, double intensity) = 0;
    // The start's ending when which is not 0, else the end's.
    virtual void SetLineEnding(int32_t code, int32_t which) = 0;
};

class IDPKStampAnnotEditor : public IDPKUnknown {
public:
    // The code is stored as given; one outside the table leaves Name as the
    // file has it when the stamp is saved.
    virtual void SetIcon(int32_t icon) = 0;
};

class IDPKWatermarkAnnotEditor : public IDPKUnknown {
public:
    // A copy of the matrix; null removes it.
    virtual void SetMatrix(const __DK_MATRIX* matrix) = 0;
    // Stored clamped to 0..1.
    virtual void SetHorizontalOffset(double offset) = 0;
    virtual void SetVerticalOffset(double offset) = 0;
};

class IDPKPolyAnnotEditor : public IDPKUnknown {
public:
    // A copy of the points; none leaves no vertices to write (the file's
    // Vertices stay).
    virtual void SetVertices(const DPKPos* points, uint32_t count) = 0;
    // Null or count 0 removes the interior colour; more than 4 components
    // change nothing (the annotation is marked all the same); the rest are
    // kept as given.
    virtual void SetInteriorColor(const double* components, int32_t count) = 0;
    // The intensity is clamped to 0..2.
    virtual void SetBorderEffect(int32_t style, double intensity) = 0;
    // The start's ending when start is not 0, else the end's.
    virtual void SetLineEnding(int32_t code, int32_t start) = 0;
};

class IDPKRectAnnotEditor : public IDPKUnknown {
public:
    virtual void SetInteriorColor(const double* components, int32_t count) = 0;
    virtual void SetBorderEffect(int32_t style, double intensity) = 0;
    // 0, changing nothing, for a negative inset or insets wider or higher
    // than the rectangle; else 1.
    virtual int32_t SetInsets(const DPKBox* insets) = 0;
};

class IDPKLineAnnotEditor : public IDPKUnknown {
public:
    // A copy of the two points, start and end; null does nothing.
    virtual void SetLine(const DPKPos* points) = 0;
    virtual void SetInteriorColor(const double* components, int32_t count) = 0;
    virtual void SetLineEnding(int32_t code, int32_t start) = 0;
};
