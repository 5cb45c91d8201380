// The keys of the dictionaries that the document engines, the page
// controller, the scene, the search screen and the application pass each
// other. Their spelling and the kinds of their values are a contract with
// the application, which reads them, so every writer and reader names them
// through these constants.
//
// Value kinds: "int" is a plat::Value integer, "double" a plat::Value
// double, "string" a plat::Str, "bool" a plat::Value boolean.
#pragma once

// ---- The position dictionary: one reading position ---------------------------
// int: the page, from 1 (an EPUB chapter's page; the plain-text engine's page).
inline constexpr const char* kCMKPosPage = "page";
// double: the position as a fraction of the book, 0 to 1.
inline constexpr const char* kCMKPosPercent = "percent";
// string: the title of the table-of-contents entry in force there; absent
// when there is none.
inline constexpr const char* kCMKPosCatalogInfo = "catalogInfo";
// int: the book's page count.
inline constexpr const char* kCMKPosTotalNumber = "totalNumber";
// int: the page's number from 1 in the page-break list of a plain-text book.
inline constexpr const char* kCMKPosCurrentPageNumber = "currentPageNumber";
// double: the reflow strategy's scale, present when the book reflows.
inline constexpr const char* kCMKPosFlowScale = "flowScale";
// int: a reflow position, paragraph and element.
inline constexpr const char* kCMKPosPara = "para";
inline constexpr const char* kCMKPosElem = "elem";
// double: a point on a fixed page, in page units.
inline constexpr const char* kCMKPosXPos = "xpos";
inline constexpr const char* kCMKPosYPos = "ypos";
// int: the chapter of an EPUB book.
inline constexpr const char* kCMKPosChapter = "chapter";
// page data: the page a plain-text search result's rectangles are asked for.
inline constexpr const char* kCMKPosCurrent = "Current";
// int: a byte offset in a plain-text file.
inline constexpr const char* kCMKPosStartOffset = "startOffset";
// string: a place in an EPUB chapter: an anchor (fragment identifier), or an
// in-book link "ePub2DRUX://" with the chapter's number and optionally "#"
// and an anchor.
inline constexpr const char* kCMKPosTag = "tag";

// ---- A bookmark entry (also accepted where a position is) --------------------
// bool: YES marks the dictionary as a bookmark entry.
inline constexpr const char* kCMKBookMarkFlag = "bookMark";
// int: page, paragraph and element of the bookmark.
inline constexpr const char* kCMKBookMarkPageNo = "pageNo";
inline constexpr const char* kCMKBookMarkParaIndex = "paraIndex";
inline constexpr const char* kCMKBookMarkElemIndex = "elemIndex";
// string: the text at the bookmarked place.
inline constexpr const char* kCMKBookMarkTitle = "title";
// date: when the bookmark was made.
inline constexpr const char* kCMKBookMarkDate = "date";
// bool: made while the book was shown reflowed.
inline constexpr const char* kCMKBookMarkIsReflow = "isReflow";
// int: the bookmark's row in the working table (DRUX books' store only).
inline constexpr const char* kCMKBookMarkAnnID = "annID";

// ---- The search dictionary: one search, stepped by the current strategy ------
// string: the text to find.
inline constexpr const char* kCMKSearchTitle = "title";
// int: how many batches of 100 results the search screen wants.
inline constexpr const char* kCMKSearchMinCount = "mincount";
// bool: the whole book has been searched.
inline constexpr const char* kCMKSearchIsEnd = "isEnd";
// array of result dictionaries: the hits of the last step only.
inline constexpr const char* kCMKSearchResultsArray = "searchResultsArray";
// int: the file offset where a plain-text book's next search step starts.
inline constexpr const char* kCMKSearchOffset = "offset";
// The strategies' cursors are position keys: kCMKPosPage, kCMKPosPara and
// kCMKPosElem, kCMKPosChapter, kCMKPosStartOffset.

// ---- A search result: the hit with its context and its position keys ---------
// string: the hit with some context, "..." where the context was cut.
inline constexpr const char* kCMKResultContentText = "contentText";
// int: index and length of the hit in the context text, in UTF-16 units.
inline constexpr const char* kCMKResultMatchBegin = "matchbegin";
inline constexpr const char* kCMKResultMatchLength = "matchlength";
// int: the reflow position where the hit ends.
inline constexpr const char* kCMKResultEndPara = "endPara";
inline constexpr const char* kCMKResultEndElem = "endElem";
// string: the text sought, in a plain-text book's result.
inline constexpr const char* kCMKResultText = "text";
// array of rectangles: the hit on its page.
inline constexpr const char* kCMKResultRects = "rects";

// ---- A table-of-contents entry --------------------------------------------------
// string: the entry's title.
inline constexpr const char* kCMKCatalogTitle = "title";
// int, double, double: the destination page (from 1) and point; present only
// when the entry has a destination. The same keys as a position's.
inline constexpr const char* kCMKCatalogPage = kCMKPosPage;
inline constexpr const char* kCMKCatalogXPos = kCMKPosXPos;
inline constexpr const char* kCMKCatalogYPos = kCMKPosYPos;
// int, string: an EPUB entry's chapter (from 1, 0 when it names no chapter
// of the book) and its anchor; the anchor only when the entry has one. An
// EPUB entry's "page" is 0.
inline constexpr const char* kCMKCatalogChapter = kCMKPosChapter;
inline constexpr const char* kCMKCatalogTag = kCMKPosTag;
// bool: "children" is not empty.
inline constexpr const char* kCMKCatalogHasChild = "hasChild";
// array of entries, possibly empty.
inline constexpr const char* kCMKCatalogChildren = "children";

// ---- Document information --------------------------------------------------------
// string: the book's title, its author and its publisher (empty when the book
// does not say).
inline constexpr const char* kCMKInfoTitle = "title";
inline constexpr const char* kCMKInfoAuthor = "author";
inline constexpr const char* kCMKInfoPublisher = "publisher";
// int: the number of chapters of an EPUB book, of pages of a PDF book.
inline constexpr const char* kCMKInfoNumber = "number";

// ---- The media object under a point ------------------------------------------------
// int: 1 audio, 2 video; int: the unit's identifier.
inline constexpr const char* kCMKHitType = "type";
inline constexpr const char* kCMKHitID = "id";
// The link under a point of an EPUB page: "type" kCMKHitLinkInBook with the
// "chapter" it leads to and, for a place in it, the "tag" (its fragment),
// or kCMKHitLinkOutside with its address under "link".
inline constexpr int64_t kCMKHitLinkInBook = 3;
inline constexpr int64_t kCMKHitLinkOutside = 4;
inline constexpr const char* kCMKHitLink = "link";
