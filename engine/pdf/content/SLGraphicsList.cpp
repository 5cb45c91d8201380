/*
 * Flattens a page's groups into a draw list and replays that list onto an output. BuildDrawList
 * takes the items of the visible groups, tests images and forms against the view box set
 * beforehand, and hands the kept ones to Expand, which loads them and appends copies to
 * m_drawList; DrawPage then walks the list by index. A deferred list reports no items until
 * SetReady(true). The draw list borrows its objects and states from the groups without retaining
 * them, so it must not outlive them. The image walk, CountImages and FindObjectAt read the groups
 * directly and need no draw list.
 */
#include "pdf/content/SLGraphicsList.h"

#include "pdf/content/SLForm.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DPKImageEnumerator.h"

#include <cstring>
#include <unordered_set>

namespace {

bool SameName(const CSLGraphicsGroup& group, const char* name)
{
    const bool hasName = name && *name;
    if (!hasName || !group.HasName())
        return hasName == group.HasName();
    return group.GetName() == name;
}

}  // namespace

CSLGraphicsList::CSLGraphicsList(bool deferred) : m_deferred(deferred) {}

CSLGraphicsList::~CSLGraphicsList()
{
    ClearDrawList();
    m_groups.clear();
}

CSLGraphicsGroup* CSLGraphicsList::AddGroup(int32_t kind, const char* name, void* annotation)
{
    // Each group has its own allocation, so the returned pointer stays valid while m_groups grows.
    m_groups.push_back(std::make_unique<CSLGraphicsGroup>(kind, name, annotation));
    return m_groups.back().get();
}

CSLGraphicsGroup* CSLGraphicsList::FindGroupByName(int32_t kind, const char* name) const
{
    for (const auto& group : m_groups)
        if (group->GetKind() == kind && SameName(*group, name))
            return group.get();
    // The fallback ignores the kind: asking for an annotation group in a list of content groups
    // gives the last content group, so a non-null result is no proof of a match.
    return m_groups.empty() ? nullptr : m_groups.back().get();
}

CSLGraphicsGroup* CSLGraphicsList::FindGroupByAnnotation(int32_t kind, void* annotation) const
{
    if (!annotation)
        return nullptr;
    for (const auto& group : m_groups)
        if (group->GetKind() == kind && group->GetAnnotation() == annotation)
            return group.get();
    return m_groups.empty() ? nullptr : m_groups.back().get();
}

void CSLGraphicsList::SetViewBox(const double box[4])
{
    std::memcpy(m_viewBox, box, sizeof m_viewBox);
}

// Needs a non-null object, which holds for items taken from a group, since groups accept no
// others.
bool CSLGraphicsList::Meets(const SLGraphicsItem& item) const
{
    const int32_t type = item.object->GetType();
    if (type != kSLGraphicsImage && type != kSLGraphicsForm)
        return true;
    if (!item.state)
        return true;
    // A soft mask's group draws into its mask record, wherever it lies.
    if (type == kSLGraphicsForm && static_cast<CSLForm*>(item.object)->IsSoftMask())
        return true;
    double box[4] = {0, 0, 0, 0};
    // GetBBox answers in the object's own space (0, 1, 1, 0 for an image); TransformBBox then
    // turns that into the page-space box under the CTM, comparable with the view box.
    item.object->GetBBox(box, item.state);
    if (type == kSLGraphicsImage)
        static_cast<CSLImage*>(item.object)->TransformBBox(box, item.state->GetCTM());
    else
        static_cast<CSLForm*>(item.object)->TransformBBox(box, item.state->GetCTM());
    const double left = box[0], top = box[1], right = box[2], bottom = box[3];
    const double vLeft = m_viewBox[0], vTop = m_viewBox[1], vRight = m_viewBox[2], vBottom = m_viewBox[3];
    // A box left at zero stays in.
    if (top + right < 0.001)
        return true;
    // Boxes that merely touch stay in. With a view box of 0, 792, 612, 0, an image box of 600,
    // 100, 700, 50 is kept, while one starting at left 700 is dropped.
    return !(left > vRight) && bottom <= vTop && vLeft <= right && vBottom <= top;
}

void CSLGraphicsList::Append(const SLGraphicsItem& item)
{
    // The mutex is not recursive, so neither Expand nor BuildDrawList may hold it while appending.
    std::lock_guard<std::mutex> hold(m_lock);
    m_drawList.push_back(item);
}

void CSLGraphicsList::BuildDrawList(bool noCull)
{
    std::vector<SLGraphicsItem> kept;
    for (const auto& group : m_groups) {
        if (!group->m_visible)
            continue;
        // The test covers just the group's own items; the content of a kept form is expanded later
        // without being tested.
        for (const SLGraphicsItem& item : group->GetItems())
            if (noCull || Meets(item))
                kept.push_back(item);
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_drawList.clear();
    }
    CSLNestingGuard guard;
    for (const SLGraphicsItem& item : kept)
        Expand(item, &guard);
}

// A form F holding an image A and a path P yields F, A, P, F. If A cannot be loaded its place is
// kept by an item with a null object.
void CSLGraphicsList::Expand(const SLGraphicsItem& item, CSLNestingGuard* guard)
{
    if (item.object && item.object->GetType() == kSLGraphicsForm) {
        // A form stands before and after its content; one that would re-enter
        // a form being expanded, or nest too deep, is left out.
        auto* form = static_cast<CSLForm*>(item.object);
        // Both early returns come before the first Append, so a rejected form leaves no opening
        // entry without its closing one.
        if (!form->Load(item.state, 0, guard))
            return;
        CSLNestingScope nesting(guard, form->GetStream());
        if (!nesting.Entered())
            return;
        Append(item);
        if (CSLGraphicsGroup* group = form->FindGroup(item.state))
            for (const SLGraphicsItem& inner : group->GetItems())
                Expand(inner, guard);
    } else if (item.object && item.object->GetType() == kSLGraphicsImage) {
        // Loading has to happen here, because CSLImage::Draw paints nothing for an image that is
        // not yet decoded.
        if (!static_cast<CSLImage*>(item.object)->Load(CSLImage::kLoadFull)) {
            Append({nullptr, item.state, item.kind});
            return;
        }
    }
    // For a form this is the closing entry; for other items it is their single one.
    Append(item);
}

void CSLGraphicsList::SetReady(bool ready)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_ready = ready;
}

size_t CSLGraphicsList::GetDrawItemCount()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_deferred && !m_ready)
        return 0;
    return m_drawList.size();
}

SLGraphicsItem CSLGraphicsList::GetDrawItem(size_t index)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return index < m_drawList.size() ? m_drawList[index] : SLGraphicsItem{};
}

void CSLGraphicsList::ClearDrawList()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_drawList.clear();
    // A deferred list counts as empty again until the next SetReady(true).
    m_ready = false;
}

bool CSLGraphicsList::IsImage(const SLGraphicsItem& item)
{
    return item.object && item.state && item.object->GetType() == kSLGraphicsImage;
}

bool CSLGraphicsList::SeekImage()
{
    // The search resumes at the stored position; the item index returns to 0 only on moving to the
    // next group. Forms are not entered, so a group with one image and a form containing two gives
    // one stop here, while CountImages can report three.
    for (; m_imageGroup < m_groups.size(); ++m_imageGroup, m_imageItem = 0) {
        const std::vector<SLGraphicsItem>& items = m_groups[m_imageGroup]->GetItems();
        for (; m_imageItem < items.size(); ++m_imageItem)
            if (IsImage(items[m_imageItem]))
                return true;
    }
    return false;
}

bool CSLGraphicsList::FirstImage()
{
    m_imageGroup = 0;
    m_imageItem = 0;
    return SeekImage();
}

bool CSLGraphicsList::NextImage()
{
    if (m_imageGroup >= m_groups.size())
        return false;
    // Steps off the current item before searching, so the walk must begin with FirstImage;
    // otherwise item 0 of the first group is passed over untested.
    ++m_imageItem;
    return SeekImage();
}

bool CSLGraphicsList::GetCurrentImage(DPKImageRecord* record) const
{
    if (!record || m_imageGroup >= m_groups.size())
        return false;
    const std::vector<SLGraphicsItem>& items = m_groups[m_imageGroup]->GetItems();
    // Before FirstImage the position may rest on an item that is no image, which FillImageRecord
    // cannot take.
    if (m_imageItem >= items.size() || !IsImage(items[m_imageItem]))
        return false;
    CSLGraphicsGroup::FillImageRecord(items[m_imageItem], record);
    return true;
}

size_t CSLGraphicsList::CountImages(std::vector<DPKImageRecord>* records) const
{
    size_t count = 0;
    for (const auto& group : m_groups)
        group->CollectImages(records, &count);
    return count;
}

ISLGraphics* CSLGraphicsList::FindObjectAt(int32_t type, const double point[2]) const
{
    for (const auto& group : m_groups)
        if (ISLGraphics* found = group->FindObjectAt(type, point))
            return found;
    return nullptr;
}

std::vector<CSLSpecialOP*> CSLGraphicsList::DrawListMarkers()
{
    std::vector<CSLSpecialOP*> markers;
    std::unordered_set<CSLSpecialOP*> seen;
    // The lock covers just the collecting; callers rewind or close the markers after it is
    // released. A marker listed several times is returned once, at its first place.
    std::lock_guard<std::mutex> hold(m_lock);
    for (const SLGraphicsItem& item : m_drawList) {
        if (item.object && item.object->GetType() == kSLGraphicsSpecialOP) {
            auto* marker = static_cast<CSLSpecialOP*>(item.object);
            if (seen.insert(marker).second)
                markers.push_back(marker);
        }
    }
    return markers;
}

void CSLGraphicsList::BeginDrawing()
{
    for (CSLSpecialOP* marker : DrawListMarkers())
        marker->Rewind();
}

void CSLGraphicsList::EndDrawing()
{
    for (CSLSpecialOP* marker : DrawListMarkers())
        marker->CloseAll();
}

void CSLGraphicsList::DrawPage(const SLDrawContext& context)
{
    BeginDrawing();
    const size_t count = GetDrawItemCount();
    for (size_t i = 0; i < count; ++i) {
        // Count and item are read under separate locks. Should the list shrink in between,
        // GetDrawItem gives an empty item, which the null check skips.
        const SLGraphicsItem item = GetDrawItem(i);
        if (item.object)
            item.object->Draw(context, item.state);
    }
    EndDrawing();
}
