// CSLGraphicsList, the graphics list of one PDF page: the named groups of
// graphics objects that the content interpreter fills, and the flat draw
// list that the page renderer builds for the area being drawn and walks.
//
// Only the draw list is guarded, by the list's own mutex, one step at a
// time. Groups are filled under the page's mutex and read by the renderer
// under the render lock; object reference counts are plain integers that
// rely on that lock.
#pragma once

#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLGraphicsItem.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CSLSpecialOP;
class ISLGraphics;
struct DPKImageRecord;
class CSLNestingGuard;
struct SLDrawContext;

class CSLGraphicsList {
public:
    // The group name of page content outside any optional-content section.
    static constexpr const char* kPageContent = "PageContent";

    // deferred: the page draws its list only once the renderer has built it.
    explicit CSLGraphicsList(bool deferred = false);
    ~CSLGraphicsList();
    CSLGraphicsList(const CSLGraphicsList&) = delete;
    CSLGraphicsList& operator=(const CSLGraphicsList&) = delete;

    CSLGraphicsGroup* AddGroup(int32_t kind, const char* name, void* annotation = nullptr);
    // The first group of the kind with the name (compared byte by byte; null
    // and "" both mean no name); without one the last group of the list, or
    // null for an empty list.
    CSLGraphicsGroup* FindGroupByName(int32_t kind, const char* name) const;
    // Null for a null annotation; else the first group of the kind holding
    // it, or the last group of the list.
    CSLGraphicsGroup* FindGroupByAnnotation(int32_t kind, void* annotation) const;
    size_t GetGroupCount() const { return m_groups.size(); }
    CSLGraphicsGroup* GetGroup(size_t index) const
    {
        return index < m_groups.size() ? m_groups[index].get() : nullptr;
    }

    // The page-space area being drawn: left, top, right, bottom (top the
    // larger y).
    void SetViewBox(const double box[4]);
    // Fills the draw list from the visible groups. Unless noCull, image and
    // form items whose boxes miss the view box are left out; every other
    // kind stays.
    void BuildDrawList(bool noCull);
    void SetReady(bool ready);
    // 0 while a deferred list is not ready.
    size_t GetDrawItemCount();
    // An empty item past the end.
    SLGraphicsItem GetDrawItem(size_t index);
    void ClearDrawList();

    // The image walk over the groups in order: items whose object is an
    // image and that have a state. FirstImage starts over; both answer
    // false when there is no (further) image.
    bool FirstImage();
    bool NextImage();
    // Fills the record for the current image (its placed box, decomposed
    // matrix and visible box); false past the end or without a record.
    bool GetCurrentImage(DPKImageRecord* record) const;
    // The number of image items with a state in the groups, the content of
    // each form counted in its place; with records, the record of each is
    // appended.
    size_t CountImages(std::vector<DPKImageRecord>* records) const;
    // The first object of the type under the page-space point, groups in
    // order (see CSLGraphicsGroup::FindObjectAt); null when none is.
    ISLGraphics* FindObjectAt(int32_t type, const double point[2]) const;

    // Draws the page: BeginDrawing, every draw-list item that has an object
    // drawn with its state, then EndDrawing.
    void DrawPage(const SLDrawContext& context);
    // Before the draw list is drawn: each save/restore marker in it replays
    // from its first operation.
    void BeginDrawing();
    // After the draw list is drawn: each marker in it is closed, so the
    // device's saved states are balanced.
    void EndDrawing();

private:
    std::vector<CSLSpecialOP*> DrawListMarkers();
    // From the walk's position on, the first image item: true and the
    // position set there, or false and the position past the end.
    bool SeekImage();
    static bool IsImage(const SLGraphicsItem& item);

    void Append(const SLGraphicsItem& item);
    // Appends the item; a form with its content around it, depth first.
    void Expand(const SLGraphicsItem& item, CSLNestingGuard* guard);
    bool Meets(const SLGraphicsItem& item) const;

    std::vector<std::unique_ptr<CSLGraphicsGroup>> m_groups;
    std::mutex m_lock;
    std::vector<SLGraphicsItem> m_drawList;
    double m_viewBox[4] = {0, 0, 0, 0};
    bool m_ready = false;
    bool m_deferred;
    // The image walk: a group and an item within it.
    size_t m_imageGroup = 0;
    size_t m_imageItem = 0;
};
