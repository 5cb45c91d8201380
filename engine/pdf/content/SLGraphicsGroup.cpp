/*
 * Holds an ordered list of drawn objects with their states, and searches it for the object at a
 * point or for its images. The group keeps one reference to each object and owns each state; Clear
 * gives both up. Both searches go depth first in list order and step from a form item into the
 * group interpreted for that item's state, with a depth limit that ends the recursion.
 */
#include "pdf/content/SLGraphicsGroup.h"

#include "pdf/content/SLForm.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DPKImageEnumerator.h"

#include <cstring>

// Members are initialised in the order of their declaration, so m_hasName has to be declared
// before m_name, which reads it. A null name and an empty one are treated alike.
CSLGraphicsGroup::CSLGraphicsGroup(int32_t kind, const char* name, void* annotation)
    : m_kind(kind), m_hasName(name && *name), m_name(m_hasName ? name : ""), m_annotation(annotation)
{
}

CSLGraphicsGroup::~CSLGraphicsGroup()
{
    Clear();
}

bool CSLGraphicsGroup::AddItem(const SLGraphicsItem& item)
{
    if (!item.object)
        return false;
    // From here on the group owns item.state and deletes it in Clear, so no two items may share
    // one. When the item is refused, the state stays with the caller.
    item.object->Retain();
    m_items.push_back(item);
    return true;
}

void CSLGraphicsGroup::AddItems(const std::vector<SLGraphicsItem>& items)
{
    m_items.reserve(m_items.size() + items.size());
    for (const SLGraphicsItem& item : items) {
        // AddItems takes over the states of the whole list, so that of a refused item is freed
        // here.
        if (!AddItem(item))
            delete item.state;
    }
}

SLGraphicsItem CSLGraphicsGroup::GetItem(size_t index) const
{
    // The copy adds no reference: its object and state are the group's own and must not be
    // released or deleted by the caller.
    return index < m_items.size() ? m_items[index] : SLGraphicsItem{};
}

void CSLGraphicsGroup::Clear()
{
    // The list is emptied before anything is released, so code that runs during a release finds an
    // empty group and not half-freed items.
    std::vector<SLGraphicsItem> items;
    items.swap(m_items);
    for (SLGraphicsItem& item : items) {
        item.object->Release();
        delete item.state;
    }
}

namespace {

// The group a form item's content was interpreted into for the item's own
// state; null for other items and for placements not interpreted yet (the
// groups of other placements of the same form are not theirs).
const CSLGraphicsGroup* FormContent(const SLGraphicsItem& item)
{
    if (!item.object || item.object->GetType() != kSLGraphicsForm)
        return nullptr;
    return static_cast<CSLForm*>(item.object)->GroupFor(item.state);
}

}  // namespace

ISLGraphics* CSLGraphicsGroup::FindObjectAt(int32_t type, const double point[2]) const
{
    return FindObjectAt(type, point, 0);
}

ISLGraphics* CSLGraphicsGroup::FindObjectAt(int32_t type, const double point[2], int32_t depth) const
{
    for (const SLGraphicsItem& item : m_items) {
        if (const CSLGraphicsGroup* content = FormContent(item)) {
            if (depth < CSLNestingGuard::kMaxDepth)
                if (ISLGraphics* found = content->FindObjectAt(type, point, depth + 1))
                    return found;
            // A form with content is never a hit itself, even past the depth limit; one without
            // content is tested below like other items.
            continue;
        }
        if (item.object->GetType() == type && item.state && item.object->HitTest(point, item.state->GetCTM()))
            return item.object;
    }
    return nullptr;
}

void CSLGraphicsGroup::CollectImages(std::vector<DPKImageRecord>* records, size_t* count) const
{
    CollectImages(records, count, 0);
}

void CSLGraphicsGroup::CollectImages(std::vector<DPKImageRecord>* records, size_t* count, int32_t depth) const
{
    for (const SLGraphicsItem& item : m_items) {
        if (const CSLGraphicsGroup* content = FormContent(item)) {
            if (depth < CSLNestingGuard::kMaxDepth)
                content->CollectImages(records, count, depth + 1);
            continue;
        }
        if (!item.state || item.object->GetType() != kSLGraphicsImage)
            continue;
        // The count is added to, not reset, so the caller sets its start. With null records the
        // same walk only counts.
        ++*count;
        if (records) {
            records->emplace_back();
            // The pointer into records is used up before the next emplace_back, which may move the
            // elements.
            FillImageRecord(item, &records->back());
        }
    }
}

void CSLGraphicsGroup::FillImageRecord(const SLGraphicsItem& item, DPKImageRecord* record)
{
    *record = DPKImageRecord{};
    // The cast and the use of item.state rely on CollectImages having checked the type and the
    // state.
    auto* image = static_cast<CSLImage*>(item.object);
    const SLMatrix& ctm = item.state->GetCTM();
    image->GetPlacedBBox(&ctm, record->box);
    // Conversion comes before the bitmap is read, so that the record describes its result.
    image->ConvertPending();
    auto bitmap = [](const CSLImage* from, const DKBitmapInfoHeader** header, const uint32_t** palette,
                     uint32_t* paletteCount, const uint8_t** pixels, uint64_t* length) {
        if (from->GetRows().empty())
            return;
        *header = &from->GetHeader();
        if (!from->GetPalette().empty()) {
            *palette = from->GetPalette().data();
            *paletteCount = uint32_t(from->GetPalette().size());
        }
        *pixels = from->GetRows().data();
        *length = from->GetRows().size();
    };
    // The record receives pointers and no copy of the pixels, so it depends on the image staying
    // alive and unchanged. An image without rows leaves these fields as the reset above set them.
    bitmap(image, &record->header, &record->palette, &record->paletteCount, &record->pixels, &record->pixelLength);
    double* m = record->matrix;
    // The record's matrix holds the split form, in the order scale, angle, skew, second scale, e,
    // f, and not the six matrix numbers.
    SLMatrixDecompose(&ctm, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
    std::memcpy(record->visibleBox, item.state->m_imageVisibleBox, sizeof record->visibleBox);
    if (CSLImage* mask = image->GetSoftMaskImage()) {
        // Set even when the mask turns out to have no rows; its header and pixels then keep their
        // reset values.
        record->hasMask = 1;
        mask->ConvertPending();
        bitmap(mask, &record->maskHeader, &record->maskPalette, &record->maskPaletteCount, &record->maskPixels,
               &record->maskLength);
    }
}
