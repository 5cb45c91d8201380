// The annotation model: CMKAnnotationObject and its kinds (note, bookmark,
// highlight, underline, cross-line, pencil stroke) with their initial
// values, and the container CMKAnnotationObjects. Plain data with a few
// guarded setters: line widths of 0 or less (or not a number) become 1, and
// a missing colour on a highlight, underline or cross-line becomes the
// kind's initial colour. Every annotation reports page-content type 4.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "annotations/CMKPageObject.h"
#include "shared/CMKProperty.h"
#include "ui/Draw.h"

// Annotation kinds (CMKAnnotationObject::nType); 2 is not used, 0 is the
// untyped base objects'.
enum CMKAnnType : int32_t {
    CMKAnnTypeNone = 0,
    CMKAnnTypeNote = 1,
    CMKAnnTypeBookmark = 3,
    CMKAnnTypeHighlight = 4,
    CMKAnnTypeUnderline = 5,
    CMKAnnTypeDeleteline = 6,
    CMKAnnTypePencil = 7,
};

class CMKAnnotationObject : public CMKPageAnnObject {
public:
    // Sets nothing: numbers 0, objects null.
    CMKAnnotationObject();
    ~CMKAnnotationObject() override;

    // The colour, or none. Highlights, underlines and cross-lines replace
    // none by their initial colour.
    const std::optional<plat::Color>& color() const { return color_; }
    virtual void setColor(const std::optional<plat::Color>& color);

    // The row identifier in the working table (0 until stored).
    CMK_PROPERTY(uint64_t, nID, setNID, 0)
    // The index among a PDF page's annotations.
    CMK_PROPERTY(uint64_t, nIndex, setNIndex, 0)
    CMK_PROPERTY(int32_t, nType, setNType, CMKAnnTypeNone)
    // What the annotation's view draws: rectangles for the text kinds,
    // points for a pencil stroke.
    CMK_PROPERTY(std::shared_ptr<plat::Array>, dataArray, setDataArray, nullptr)
    CMK_PROPERTY(plat::Str, createdTime, setCreatedTime, plat::Str())
    CMK_PROPERTY(plat::Str, author, setAuthor, plat::Str())
    CMK_PROPERTY(int64_t, nPageNumber, setNPageNumber, 0)

protected:
    std::optional<plat::Color> color_;
};

// A freehand stroke: its points in the page's logical coordinates, its line
// width and whether it is finished. Opaque red, width 1, at first.
class CMKAnnPencilObject : public CMKAnnotationObject {
public:
    CMKAnnPencilObject();
    float width() const { return width_; }
    void setWidth(float width);

    CMK_PROPERTY(std::shared_ptr<plat::Array>, arrayPoints, setArrayPoints, nullptr)
    CMK_PROPERTY(bool, bDone, setBDone, false)

private:
    float width_ = 1.0f;
};

// An annotation over a range of text: the range and the text's rectangles
// in the page's own coordinates.
class CMKAnnTextBlockObject : public CMKAnnotationObject {
public:
    CMK_PROPERTY(std::shared_ptr<CMKRefContentObject>, refObject, setRefObject, nullptr)
    CMK_PROPERTY(std::shared_ptr<plat::Array>, rectsArray, setRectsArray, nullptr)
};

// Light yellow (1, 239/255, 113/255) at first.
class CMKAnnHighlightObject : public CMKAnnTextBlockObject {
public:
    CMKAnnHighlightObject();
    void setColor(const std::optional<plat::Color>& color) override;
    static plat::Color initialColor();
};

// The line kinds: width and line style (1 solid, 2 dashed, 3 dotted,
// 4 dash-dot); opaque red, width 1, solid at first.
class CMKAnnLineObject : public CMKAnnTextBlockObject {
public:
    float width() const { return width_; }
    void setWidth(float width);
    void setColor(const std::optional<plat::Color>& color) override;
    static plat::Color initialColor();

    CMK_PROPERTY(int32_t, style, setStyle, 1)

protected:
    explicit CMKAnnLineObject(int32_t type);

private:
    float width_ = 1.0f;
};

class CMKAnnUnderlineObject : public CMKAnnLineObject {
public:
    CMKAnnUnderlineObject();
};

// A line struck through the text.
class CMKAnnCrosslineObject : public CMKAnnLineObject {
public:
    CMKAnnCrosslineObject();
};

// An annotation tied to one position of the reflowed text: the note's text
// or the bookmark's title, the paragraph and element, and the time of its
// last change.
class CMKAnnSimpleTextObject : public CMKAnnotationObject {
public:
    CMK_PROPERTY(plat::Str, strContent, setStrContent, plat::Str())
    CMK_PROPERTY(uint64_t, nParaIndex, setNParaIndex, 0)
    CMK_PROPERTY(uint64_t, nElemIndex, setNElemIndex, 0)
    CMK_PROPERTY(plat::Str, lastModeTime, setLastModeTime, plat::Str())
};

// A note: where its icon sits in the page's logical coordinates, whether its
// text view is open, and whether the reader has just made it (not stored
// yet).
class CMKAnnNoteObject : public CMKAnnSimpleTextObject {
public:
    CMKAnnNoteObject();
    CMK_PROPERTY(plat::Point, ptPosition, setPtPosition, plat::Point())
    CMK_PROPERTY(bool, bOpened, setBOpened, false)
    CMK_PROPERTY(bool, bAddedNew, setBAddedNew, true)
};

class CMKAnnBookmarkObject : public CMKAnnSimpleTextObject {
public:
    CMKAnnBookmarkObject();
};

// A list of annotation objects (boxed), empty at first.
class CMKAnnotationObjects : public plat::Object {
public:
    CMKAnnotationObjects();
    // The number of objects; 0 without a list.
    int64_t getAnnotationCount() const;
    CMK_PROPERTY(std::shared_ptr<plat::Array>, annObjects, setAnnObjects, nullptr)
};
