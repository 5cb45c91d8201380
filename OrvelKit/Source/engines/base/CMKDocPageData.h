// The page data of every format: which page a view cell shows, the rectangle
// it is laid out and drawn for, its zoom and tiling state and, for the
// reflowed formats, where in the book's text it starts and ends. Engines and
// strategies make page data; turning a page makes a new object from the
// current one, which stays unchanged. CMKDocPageData itself serves PDF;
// CMKDRUXDocPageData, CMKTXTDocPageData and CMKEPubDocPageData add what DRUX,
// plain-text and EPUB pages need. The crop settings, CMKBookCropsInfo, are the
// facade's (orvelkit/OrvelKitCropsInfo.h).
//
// A page data object is used by one thread at a time and handed over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Geometry.h"
#include "orvelkit/OrvelKitCropsInfo.h"
#include "shared/CMKProperty.h"
#include "core/Runtime.h"
#include "drux/core/kit/XEKFlowTypes.h"
#include "epub/layout/EKChapterLayout.h"

class CMKDocPageData : public plat::Object {
public:
    // Book types of sharedWithDocFormatWithPageSize.
    enum : int32_t { kDocFormatDRUX = 0, kDocFormatPDF = 1, kDocFormatTXT = 2, kDocFormatEPUB = 3 };

    // init: page 1, zoom 1, tile size 256 × 256, everything else zero.
    CMKDocPageData();
    ~CMKDocPageData() override;

    // A new page data of the book type's class (0 DRUX, 1 PDF, 2 plain text,
    // 3 EPUB) for a page of `size`: rcPage and rcViewMinimumPage are
    // (0, 0, size), no part drawing. Null for any other type.
    static std::shared_ptr<CMKDocPageData> sharedWithDocFormatWithPageSize(int32_t format, plat::Size size);
    // A new object of the source's class carrying its state by the copy rules
    // of copyDatafrom.
    static std::shared_ptr<CMKDocPageData> initWithPageData(const CMKDocPageData& source);
    // Copies the source's state: the page number, rectangles, zoom, fit and
    // tiling fields, but not rcPart, and bDrawPart becomes false; the tile
    // folder and prefix only when the source has them. Subclasses add their
    // own fields when the source is of their class.
    virtual void copyDatafrom(const CMKDocPageData& source);

    CMK_PROPERTY(int64_t, nPageNumber, setNPageNumber, 1)
    CMK_PROPERTY(plat::Rect, rcPage, setRcPage, plat::Rect())
    CMK_PROPERTY(plat::Rect, rcPart, setRcPart, plat::Rect())
    CMK_PROPERTY(plat::Rect, rcViewMinimumPage, setRcViewMinimumPage, plat::Rect())
    CMK_PROPERTY(double, dDocZoomScale, setDDocZoomScale, 1.0)
    CMK_PROPERTY(int32_t, nFitType, setNFitType, 0)
    // 0: the page image is made whole; otherwise tiles are asked for.
    CMK_PROPERTY(int32_t, nClipType, setNClipType, 0)
    CMK_PROPERTY(plat::Size, szClip, setSzClip, (plat::Size{256, 256}))
    // The folder and file-name prefix of tiles; none by default.
    CMK_PROPERTY(std::optional<std::u16string>, pathOfImage, setPathOfImage, std::nullopt)
    CMK_PROPERTY(std::optional<std::u16string>, prefixOfImage, setPrefixOfImage, std::nullopt)
    CMK_PROPERTY(bool, bDrawPart, setBDrawPart, false)

protected:
    // A fresh object of this object's class.
    virtual std::shared_ptr<CMKDocPageData> makeEmpty() const;
};

// DRUX pages, fixed and reflowed: where a reflowed page begins and where the
// next one begins, and the result of the page's last layout.
class CMKDRUXDocPageData : public CMKDocPageData {
public:
    void copyDatafrom(const CMKDocPageData& source) override;

    CMK_PROPERTY(__DK_FLOWPOSITION, posStart, setPosStart, __DK_FLOWPOSITION())
    CMK_PROPERTY(__DK_FLOWPOSITION, posEnd, setPosEnd, __DK_FLOWPOSITION())
    CMK_PROPERTY(__DK_FLOWRENDERRESULT, renderResult, setRenderResult, __DK_FLOWRENDERRESULT())

public:
    // Reserved: nothing reads or writes it, and copies leave it alone.
    __DK_FLOWPOSITION searchPos;

protected:
    std::shared_ptr<CMKDocPageData> makeEmpty() const override;
};

// Plain-text pages: the file offsets where the page begins and up to which
// the file has been laid out for it, and the text block it was laid out
// from (shared between copies).
class CMKTXTDocPageData : public CMKDocPageData {
public:
    void copyDatafrom(const CMKDocPageData& source) override;

    CMK_PROPERTY(int64_t, startOffset, setStartOffset, 0)
    CMK_PROPERTY(int64_t, currentOffset, setCurrentOffset, 0)
    CMK_PROPERTY(std::shared_ptr<plat::Object>, pageTextData, setPageTextData, nullptr)

protected:
    std::shared_ptr<CMKDocPageData> makeEmpty() const override;
};

// EPUB pages: nPageNumber is the chapter, from 1; the page within it and
// the EPUB kit's flow position of the page.
class CMKEPubDocPageData : public CMKDocPageData {
public:
    void copyDatafrom(const CMKDocPageData& source) override;

    CMK_PROPERTY(int64_t, nPageNumberOfChapter, setNPageNumberOfChapter, 1)
    CMK_PROPERTY(__EKFLOWPOSITION, flowPos, setFlowPos, __EKFLOWPOSITION())

protected:
    std::shared_ptr<CMKDocPageData> makeEmpty() const override;
};

