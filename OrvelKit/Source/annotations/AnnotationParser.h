// AnnotationParser: the annotation document "ReadingData" in which a DRUX
// book keeps the reader's marks, written from a set of annotation objects
// and read back into a new set, and the text forms of colours, points,
// point lists and line styles that the document and the working table
// share. Class methods only, no state; safe from any thread.
//
// The document is
//   <?xml version="1.0" encoding="UTF-8"?>
//   <ReadingData Version="1"><Highlight .../>...</ReadingData>
// with one element per annotation in the set's order ("Note", "Bookmark",
// "Highlight", "UnderLine", "DeleteLine", "Freehand"; "FreeLine" is read as
// "Freehand"), serialised without indentation. Objects of other kinds are
// not written; elements of other names are skipped on reading.
//
// The document comes from book files, so reading is guarded: at most
// kReadingDataMaxBytes of input and kReadingDataMaxAnnotations annotations,
// no network, no entity expansion, and a document with a document type
// declaration (where entities would be declared) is refused; libxml2's own
// limits refuse nesting deeper than 256 elements. Every refusal, like data
// that does not parse, answers null. Characters that XML 1.0 cannot carry
// (control characters other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) are written as U+FFFD, so that a written
// document always reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "annotations/CMKAnnotationObject.h"
#include "annotations/CMKPageObject.h"
#include "core/Value.h"
#include "ui/Draw.h"

// The XML nodes of the methods that read and write single elements are
// libxml2's; callers outside this class need none of them.
struct _xmlNode;

class AnnotationParser {
public:
    // 16 MiB: far beyond the marks of any book, small enough that a hostile
    // part cannot make the document tree exhaust memory.
    static constexpr size_t kReadingDataMaxBytes = size_t(16) << 20;
    // Annotation elements under the "ReadingData" element that is read; a
    // document with more is refused whole rather than read in part, so that
    // a later save cannot drop the rest.
    static constexpr size_t kReadingDataMaxAnnotations = 100000;

    AnnotationParser() = delete;

    // The serialised document (never null); a missing or empty set gives
    // the root alone.
    static std::shared_ptr<const plat::Bytes> saveAnnotation(const std::shared_ptr<CMKAnnotationObjects>& annotations);
    // A new set read from the document: the annotations of the last
    // "ReadingData" element at any depth (an empty set when it has none).
    // Null for no data, data that does not parse or is refused, and a
    // document without a "ReadingData" element.
    static std::shared_ptr<CMKAnnotationObjects> loadAnnotation(const std::shared_ptr<const plat::Bytes>& data);

    // Reads one annotation element into a new object of its kind and
    // appends it (boxed) to `objects`; other nodes are ignored.
    static void getAnnotationsObjects(const _xmlNode* node, plat::Array& objects);

    // The readers of each kind fill a fresh object from its element; an
    // attribute or child that is missing leaves the value that the Part's
    // defaults give (no text, 0, no colour, no range).
    static void getNotefromElementObject(const _xmlNode* element, const std::shared_ptr<CMKAnnNoteObject>& object);
    static void getBookmarkfromElementObject(const _xmlNode* element,
                                             const std::shared_ptr<CMKAnnBookmarkObject>& object);
    static void getHightlightfromXMLElementObject(const _xmlNode* element,
                                                  const std::shared_ptr<CMKAnnHighlightObject>& object);
    static void getUnderlinefromXMLElementObject(const _xmlNode* element,
                                                 const std::shared_ptr<CMKAnnUnderlineObject>& object);
    static void getDeletelinefromXMLElementObject(const _xmlNode* element,
                                                  const std::shared_ptr<CMKAnnCrosslineObject>& object);
    static void getfreelinefromXMLElementObject(const _xmlNode* element,
                                                const std::shared_ptr<CMKAnnPencilObject>& object);

    // The writers of each kind append the kind's element to `parent`;
    // without a parent or an object they do nothing.
    static void saveNote2XMLElementObject(_xmlNode* parent, const std::shared_ptr<CMKAnnNoteObject>& object);
    static void saveBookmark2XMLElementObject(_xmlNode* parent, const std::shared_ptr<CMKAnnBookmarkObject>& object);
    static void saveHightlight2XMLElementObject(_xmlNode* parent,
                                                const std::shared_ptr<CMKAnnHighlightObject>& object);
    static void saveUnderline2XMLElementObject(_xmlNode* parent,
                                               const std::shared_ptr<CMKAnnUnderlineObject>& object);
    static void saveDeleteline2XMLElementObject(_xmlNode* parent,
                                                const std::shared_ptr<CMKAnnCrosslineObject>& object);
    static void saveFreeline2XMLElementObject(_xmlNode* parent, const std::shared_ptr<CMKAnnPencilObject>& object);

    // "CreateTime" and "Author", the attributes every kind carries, on the
    // element; reading them also takes "Color".
    static void saveBaseData2XMLElementObject(_xmlNode* element, const std::shared_ptr<CMKAnnotationObject>& object);
    static void getBaseDatafromXMLElementObject(const _xmlNode* element,
                                                const std::shared_ptr<CMKAnnotationObject>& object);
    // What notes and bookmarks share: the page, paragraph and element, and
    // the text of the element's only child.
    static void getSimpleTextfromElementObject(const _xmlNode* element,
                                               const std::shared_ptr<CMKAnnSimpleTextObject>& object);
    // The text range: "RefContent" holding "SegmentReference" holding
    // "Start" and "End"; a missing range or position writes zeros. Reading
    // checks the shape, not the names.
    static void saveRefContentObject2XMLElementObject(_xmlNode* element,
                                                      const std::shared_ptr<CMKRefContentObject>& object);
    static void saveRefContentPos2XMLElementObject(_xmlNode* element, const std::shared_ptr<CMKRefPosObject>& object);
    static void getRefContentObjfromXMLElementObject(const _xmlNode* element,
                                                     const std::shared_ptr<CMKRefContentObject>& object);

    // Colour: "%d %d %d", red, green and blue times 255 cut toward zero
    // (alpha not written); no text without a colour. Read: three or more
    // pieces split at single blanks, integers over 255, alpha 1; otherwise
    // no colour.
    static std::optional<plat::Str> fromColor2NSString(const std::optional<plat::Color>& color);
    static std::optional<plat::Color> fromNSString2Color(const std::optional<plat::Str>& text);
    // Point: "%0.2f %0.2f". Read: x before the first blank, y after it,
    // each as a 32-bit float; (0, 0) without a blank.
    static plat::Str fromPoint2NSString(const plat::Point& point);
    static plat::Point fromNSString2Point(const std::optional<plat::Str>& text);
    // Point list: every x and y "%0.2f", separated by single blanks; no text
    // for an empty or missing list. Read: an even count of pieces split at
    // single blanks, in pairs; otherwise no list.
    static std::optional<plat::Str> fromPoints2NSString(const std::shared_ptr<plat::Array>& points);
    static std::shared_ptr<plat::Array> fromNSString2Points(const std::optional<plat::Str>& text);
    // Line style: 1 "Solid", 2 "Dash", 3 "Dot", 4 "DotDash"; no text for
    // other codes. Read: "Dash" 2, "Dot" 3, "DotDash" 4, anything else 1.
    static std::optional<plat::Str> fromLineStyle2NSString(int32_t style);
    static int32_t fromNSString2LineStyle(const std::optional<plat::Str>& text);
};
