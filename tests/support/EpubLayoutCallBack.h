// A recording stand-in for the EPUB book's layout callback, for the layout
// tests and benchmarks: block processors come from a layout helper over a
// real font engine, every style gets the Latin or the GB font record by
// charset, images have one natural size, and the pages, decorations and
// images the layout reports are kept for the test to read.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "epub/book/E2DBookCallBack.h"
#include "epub/book/EKKeptRecord.h"
#include "epub/book/EKLayoutParam.h"
#include "epub/layout/EKDecorationStore.h"
#include "epub/layout/EKPageItem.h"
#include "epub/layout/EPKEPubHelper.h"

namespace epubtest {

class RecordingBookCallBack : public CE2DBookCallBack {
public:
    // The font records' ids.
    enum : int64_t { kLatinFontId = 1, kGBFontId = 2 };

    RecordingBookCallBack(CEPKEPubHelper* helper, const wchar_t* latinFamily, const wchar_t* gbFamily)
        : m_helper(helper)
    {
        m_latin.id = kLatinFontId;
        m_latin.familyName = latinFamily;
        m_gb.id = kGBFontId;
        m_gb.familyName = gbFamily;
    }

    int32_t GetDecorationMode() override { return decorationMode; }
    int32_t OnLineInfo(const void*) override { return 0; }
    EKDecorationStore* GetDecorationStore(int32_t chapter) override
    {
        return chapter >= 1 && decorationMode == kEKDecorationsPerChapter ? &stores[chapter] : nullptr;
    }
    void KeepForChapter(const void*, EKKeptObject* record, int32_t) override
    {
        if (record)
            kept.emplace_back(record);
    }
    bool EnsurePages(int32_t pages, int32_t chapter) override
    {
        if (pages <= 0 || chapter <= 0)
            return false;
        int32_t& known = pagesOf[chapter];
        known = std::max(known, pages);
        return true;
    }
    bool AddPageItem(int32_t page, int32_t chapter, EKPageItem* item) override
    {
        if (!EnsurePages(page, chapter) || !item)
            return false;
        ++itemCount;
        items[chapter][page].emplace_back(item);
        return true;
    }
    int32_t RegisterImage(int32_t, const wchar_t* source, int64_t id) override
    {
        if (source && id)
            images[id] = source;
        return 0;
    }
    IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) override
    {
        return m_helper ? m_helper->CreateBlockProcessor(userData, callback) : nullptr;
    }
    void DestroyBlockProcessor(IHTMLBlockProcessor* processor) override
    {
        if (m_helper)
            m_helper->DestroyBlockProcessor(processor);
    }
    int64_t GetFont(EKFontReference* reference, const EKStyle*, int32_t charset, bool useEmbedded) override
    {
        ++fontRequests;
        if (!useEmbedded)
            ++fontRequestsWithoutEmbedded;
        EKFontRecord& record = charset == 134 ? m_gb : m_latin;
        reference->kind = kFontByHandle;
        reference->record = &record;
        return record.id;
    }
    bool GetImageSize(int64_t id, int32_t* width, int32_t* height) override
    {
        if (!images.count(id) || imageWidth < 1 || imageHeight < 1)
            return false;
        *width = imageWidth;
        *height = imageHeight;
        return true;
    }
    void HandOverDecorations(const void*, const void*, int32_t chapter, int32_t layer) override
    {
        handOvers.push_back({chapter, layer});
    }
    bool AddFittedItem(int32_t page, int32_t chapter, const void* object, const double* target) override
    {
        if (!EnsurePages(page, chapter) || !object || !target)
            return false;
        fitted[chapter].push_back({page, {target[0], target[1], target[2], target[3]}});
        return true;
    }

    int32_t decorationMode = kEKDecorationsPerChapter;
    std::map<int32_t, EKDecorationStore> stores;
    std::map<int32_t, int32_t> pagesOf;  // chapter to the highest page ensured
    std::map<int64_t, std::wstring> images;
    std::vector<std::unique_ptr<EKKeptObject>> kept;
    std::vector<std::pair<int32_t, int32_t>> handOvers;
    // Chapter to page to the items laid out there, in order.
    std::map<int32_t, std::map<int32_t, std::vector<EKPageItemPtr>>> items;
    struct Fitted {
        int32_t page;
        std::vector<double> target;  // x0, y0, width, height in pixels
    };
    std::map<int32_t, std::vector<Fitted>> fitted;
    int32_t imageWidth = 800;
    int32_t imageHeight = 600;
    int64_t itemCount = 0;
    int64_t fontRequests = 0;
    int64_t fontRequestsWithoutEmbedded = 0;

private:
    CEPKEPubHelper* m_helper;
    EKFontRecord m_latin;
    EKFontRecord m_gb;
};

}  // namespace epubtest
