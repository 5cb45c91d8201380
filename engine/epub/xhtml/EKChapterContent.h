// EKChapterContent, what the XHTML chapter parser makes of one chapter: the
// chapter's title, the flat list of content elements that the layout walks
// (text runs, images, SVG drawings and the start and end markers of blocks,
// lists, tables, ruby and floats), and the anchors that map an element
// identifier to a position in that list. With it, the records the content
// elements carry as their data.
//
// Parsed content owns its elements and their data; styles and resources are
// the package context's and are only pointed to.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "epub/css/StyleValues.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "foundation/UnicodeString.h"

struct EKStyle;
struct EKResource;
struct EKHyperlink;

// Kinds of content element. 0 is the kind of a current element not used yet;
// 13 and 15 are never added.
enum : uint32_t {
    kEKContentUnused = 0,
    kEKContentText = 1,
    kEKContentImage = 2,
    kEKContentSVG = 3,
    kEKContentEmpty = 4,        // br, hr
    kEKContentBody = 5,
    kEKContentBlockStart = 6,
    kEKContentBlockEnd = 7,
    kEKContentListStart = 8,
    kEKContentListEnd = 9,
    kEKContentItemStart = 10,
    kEKContentItemEnd = 11,
    kEKContentFrameset = 12,
    kEKContentFrame = 14,
    kEKContentTableStart = 16,
    kEKContentTableEnd = 17,
    kEKContentTablePartStart = 18,
    kEKContentTablePartEnd = 19,
    kEKContentRubyStart = 20,
    kEKContentRubyEnd = 21,
    kEKContentRubyPartStart = 22,
    kEKContentRubyPartEnd = 23,
    kEKContentFloatStart = 24,
    kEKContentFloatEnd = 25,
};

// Flag bits of open elements and content elements.
enum : uint32_t {
    kEKFlagText = 0x1,
    kEKFlagImage = 0x4,         // an image run, or inside img
    kEKFlagLink = 0x8,          // the run carries a hyperlink
    kEKFlagSup = 0x10,
    kEKFlagSub = 0x20,
    kEKFlagTable = 0x40,
    kEKFlagOrderedList = 0x100,
    kEKFlagUnorderedList = 0x200,
    kEKFlagDefinitionList = 0x400,
    kEKFlagHeading = 0x800,
    // Inside a list or a table: blocks there start no paragraph of their own.
    kEKFlagListOrTable = 0x740,
};

// An image of a chapter or of an SVG drawing.
struct EKImageRef {
    CUnicodeString path;             // resolved path inside the container
    EKResource* resource = nullptr;  // not owned
    void* reserved = nullptr;
    int64_t imageId = 0;
    EKLength width;                  // unset for img and object
    EKLength height;
};

// A text run, or the run of an image (image set). link is a copy owned here.
struct EKTextRun {
    EKTextRun();
    ~EKTextRun();
    EKTextRun(const EKTextRun&) = delete;
    EKTextRun& operator=(const EKTextRun&) = delete;

    CUnicodeString text;
    // The text as the style's text transform shows it, made by the layout
    // when the transform changes a character; empty otherwise.
    CUnicodeString transformed;
    // The same for the element's first-line style (pages point into it).
    CUnicodeString firstLineTransformed;
    std::unique_ptr<EKImageRef> image;
    std::unique_ptr<EKHyperlink> link;
    void* reserved = nullptr;
};

// Break value of a br element (kind 4).
enum : int32_t {
    kEKClearNone = 0,
    kEKClearLeft = 1,
    kEKClearRight = 2,
    kEKClearAll = 3,
};

// Data of a table start (kind 16).
struct EKTableDesc {
    EKLength border;
    EKLength cellPadding;
    EKLength cellSpacing;
    CUnicodeString direction;
    int32_t frame = 0;  // 1 void, 2 above, 3 below, 4 hsides, 5 lhs, 6 rhs, 7 vsides, 8 box, 9 border
    int32_t rules = 0;  // 1 none, 2 groups, 3 rows, 4 cols, 5 all
};

// Data of the start of tr, td, th, thead and tbody (kind 18).
struct EKCellDesc {
    bool reserved = false;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
};

// Data of a frameset (kind 12).
struct EKFramesetDesc {
    std::vector<EKLength> columns;
    std::vector<EKLength> rows;
};

struct EKChapterRecord;

// Data of a frame (kind 14).
struct EKFrameDesc {
    bool frameBorder = false;
    int32_t marginHeight = 0;
    int32_t marginWidth = 0;
    CUnicodeString name;
    bool noResize = false;
    int32_t scrolling = 0;                // 1 auto, 2 no, 3 yes
    EKChapterRecord* document = nullptr;  // the frame's document; not owned
};

// One content element. data holds, by kind: an EKTextRun (1, 2, 10), an
// EKSVGGroup (3), an int32_t clear value (4, br only), an EKFramesetDesc
// (12), an EKFrameDesc (14), an EKTableDesc (16) or an EKCellDesc (18).
struct EKContentElement {
    EKContentElement() = default;
    ~EKContentElement();
    EKContentElement(const EKContentElement&) = delete;
    EKContentElement& operator=(const EKContentElement&) = delete;

    // Frees the data as its kind says, leaving none.
    void FreeData();
    EKTextRun* Run() const;  // the run of kinds 1, 2 and 10, else null
    template <typename T>
    T* Data() const { return static_cast<T*>(data); }

    const EKStyle* style = nullptr;  // the style registry's; not owned
    // The style of the text on its block's first line, when rules of
    // ::first-line name the block; the registry's, not owned.
    const EKStyle* firstLineStyle = nullptr;
    uint32_t index = 0;
    uint32_t kind = kEKContentUnused;
    int32_t code = 0;
    uint32_t flags = 0;
    uint32_t paragraph = 0;
    void* data = nullptr;
};

struct EKChapterContent {
    CUnicodeString title;
    std::vector<std::unique_ptr<EKContentElement>> elements;
    // An id to the number of elements that existed when its element started;
    // the first element with an id keeps it.
    std::map<CUnicodeString, int32_t, CUnicodeStringLess> anchors;
    // The background colour the book's rules give the root (html) element:
    // it paints the whole page, and the body's own background then paints
    // only the body's box. Unset when no rule gives the root one.
    EKColor rootBackground;
};
