// IDPKPage, one page of an opened PDF document: its boxes, rotation and
// units, its text operations and its annotation list.
#pragma once

#include "pdf/document/DPKUnknown.h"
#include "render/DPKBox.h"

#include <cstdint>

class IDPKAnnotList;
struct SLTextRunNode;

// Kinds of IDPKPage::GetBox.
enum : int32_t {
    kDPKBoxMediaInView = 0,  // the media box relative to the visible box
    kDPKBoxPageSize = 1,     // (0, height, width, 0) of the visible box, rotation applied
    kDPKBoxVisible = 2,      // the crop box when there is one, else the media box
};

// What GetText gives.
enum : int32_t {
    kDPKTextWholePage = 1,
    kDPKTextInPageBox = 2,
};

// Results of Search.
enum : int32_t {
    kDPKSearchFailed = 0,
    kDPKSearchFound = 1,
    kDPKSearchNothing = 2,
};

// A search request: the text, the options and the context length.
struct DPKSearchRequest {
    const wchar_t* text = nullptr;
    uint8_t matchCase = 0;
    uint8_t wholeWord = 0;
    uint8_t splitWords = 0;
    int32_t contextLength = 0;
    int32_t reserved = 0;
};

// One match of a search.
struct DPKSearchResult {
    DPKBox* rects = nullptr;
    int32_t rectCount = 0;
    wchar_t* text = nullptr;
    int32_t start = 0;
    int32_t length = 0;
};

// One annotation of a page: its rectangle and its action.
struct DPKAnnotationInfo {
    DPKBox rect;
    int32_t actionType = 0;
    void* target = nullptr;
};

class IDPKPage : public IDPKUnknown {
public:
    // 1 and the box of the kind; 0 when the page has no attributes. Other
    // kinds answer 1 and leave the box as it is.
    virtual int32_t GetBox(int32_t kind, DPKBox* box) = 0;
    virtual int32_t GetReserved() = 0;
    // 0 to 359 degrees.
    virtual int32_t GetRotation() = 0;
    // Inches per page unit: user unit / 72.
    virtual double GetUnitSize() = 0;
    virtual int32_t GetAnnotationInfos(DPKAnnotationInfo** infos, int32_t* count) = 0;
    virtual int32_t FreeAnnotationInfos(DPKAnnotationInfo* infos, int32_t count) = 0;

    // Unit conversions in place; rectangles convert their elements in the
    // order first, third, second, fourth.
    virtual void UnitsToInches(double* value) = 0;
    virtual void PointToInches(DPKPos* point) = 0;
    virtual void RectToInches(DPKBox* rect) = 0;
    virtual void UnitsToMillimetres(double* value) = 0;
    virtual void PointToMillimetres(DPKPos* point) = 0;
    virtual void RectToMillimetres(DPKBox* rect) = 0;
    virtual void InchesToUnits(double* value) = 0;
    virtual void PointFromInches(DPKPos* point) = 0;
    virtual void RectFromInches(DPKBox* rect) = 0;
    virtual void MillimetresToUnits(double* value) = 0;
    virtual void PointFromMillimetres(DPKPos* point) = 0;
    virtual void RectFromMillimetres(DPKBox* rect) = 0;

    // Text: the page's distiller, built on first use (null when the text
    // pass fails); the whole text or the text in the page box; the text
    // selected between two points; a search. A document whose permissions
    // refuse copying (opened without the owner password) gives no text, no
    // selection and no text lines, and its search hits carry no text.
    virtual void* GetDistiller() = 0;
    virtual int32_t GetText(const wchar_t** text, int32_t* length, int32_t lineBreaks, int32_t kind) = 0;
    virtual int32_t GetSelectedText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t unused,
                                    const DPKBox** rects, int32_t* rectCount, const wchar_t** text,
                                    int32_t* textLength) = 0;
    virtual int32_t Search(const DPKSearchRequest* request, const DPKSearchResult** results,
                           int32_t* resultCount) = 0;
    // The page's shown strings as text lines with a box per character, in
    // the text pass's space (each node's run: its text, glyph boxes left,
    // lower y, right, upper y, and the run's box); 1 and the first line (null
    // when the page shows no text), 0 when the lines could not be read. A
    // mode other than the last call's reads them again.
    virtual int32_t GetTextLines(const SLTextRunNode** first, int32_t mode) = 0;

    // Drops the page's interpreted content; the page and its attributes stay.
    virtual int32_t UnloadContent() = 0;
    // Drops one reference; answers the references left (the page is
    // destroyed at 0).
    virtual int32_t Release() = 0;

    // The annotation list: null when there is none or it was removed;
    // created with an empty "Annots" array when needed; removed.
    virtual IDPKAnnotList* GetAnnotList() = 0;
    virtual IDPKAnnotList* CreateAnnotList() = 0;
    virtual void DeleteAnnotList() = 0;
};
