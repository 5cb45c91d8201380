// CMKEPubSelectPage: turns touches on a laid-out EPUB page into text
// selections (the word under a finger, the whole page, the text between two
// points), one object per request over the open book and one chapter.
//
// Every method takes the page number within the chapter, the page
// rectangle R (the page's box in millimetres, y downwards) and the view
// rectangle V of the page in view points; s = min(R.width ÷ V.width,
// R.height ÷ V.height) millimetres a view point. A view point (x, y) is the
// page point (x·s + R.x, y·s + R.y), and back. Answers hold the selected
// rectangles in view points (textRectArray) and the selected text; nil when
// nothing is selected. The start and end outputs get the view positions of
// the selection's ends, where the handles go; they may be written while the
// answer is nil.
//
// No lock of its own: the caller holds the SDK's EPUB lock around a request
// (the kit locks the book inside its calls).
#pragma once

#include <cstdint>
#include <memory>

#include "annotations/CMKPageObject.h"
#include "core/Geometry.h"
#include "core/Value.h"

class IEPKBook;
class IEPKPage;

class CMKEPubSelectPage {
public:
    // initWithBook:withChapter: the book is not owned; chapters count from 1.
    CMKEPubSelectPage(IEPKBook* book, int64_t chapter) : erkBook_(book), nChapter_(chapter) {}

    // The word under the view point: nil on a blank or off the text; a
    // punctuation mark alone; else the run of letters and digits, or of
    // other letters (narrowed by the word segmenter), around it.
    std::shared_ptr<CMKPageTextObject> getWordByPointFixed(int64_t page, plat::Rect pageRect, plat::Rect viewRect,
                                                           plat::Point point, plat::Point* start, plat::Point* end);
    // The page's text from its first character to its last.
    std::shared_ptr<CMKPageTextObject> getSelectAll(int64_t page, plat::Rect pageRect, plat::Rect viewRect,
                                                    plat::Point* start, plat::Point* end);
    // The text between two view points.
    std::shared_ptr<CMKPageTextObject> hitTestByLine(int64_t page, plat::Rect pageRect, plat::Rect viewRect,
                                                     plat::Point from, plat::Point to, plat::Point* start,
                                                     plat::Point* end);

    // A link of the page: a link into the book names a chapter of the spine
    // and the fragment after "#" in it (empty for the chapter's start), a
    // link that leaves the book its address.
    struct Link {
        enum Kind { kNone, kInBook, kOutside } kind = kNone;
        int64_t chapter = 0;
        plat::Str anchor;
        plat::Str address;
    };
    // The link of the item under the view point (a link into the book before
    // one out of it, where items overlap); kNone off the links.
    Link getLinkPageRectCurrentViewRectAtPoint(int64_t page, plat::Rect pageRect, plat::Rect viewRect,
                                               plat::Point point);

    // The page's text between two page points as a text object: nil when
    // the page refuses or selects nothing.
    static std::shared_ptr<CMKPageTextObject> getTextInfo(IEPKPage* page, plat::Rect pageRect, double scale,
                                                          plat::Point start, plat::Point end);

private:
    IEPKBook* erkBook_;
    int64_t nChapter_;
};
