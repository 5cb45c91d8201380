// A time line of a page: a unit that holds the page's animations in
// document order and derives from them, on demand, the steps of the page's
// animation (a step begins with a click, or by itself for the first one)
// and one time node per operation and target reference. The nodes are
// registered with their references, which use them when drawn. The time
// line keeps no clock: whoever draws the page with an animation state
// gives the step and the time.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/text/XEKTimeLine.h"

#include <cstdint>
#include <vector>

class CXPLGraphicRef;
class CXPLAnimTimeNode;

// Results and warnings of time lines.
enum : int {
    kXPLTimeLineNoGraphicRef = 1222,     // warning: an animation with no target on the page
    kXPLTimeLineBadOperation = 1223,     // warning: an operation that makes no node
    kXPLTimeLineMoveNoList = 21610096,
    kXPLTimeLineWriteID = 21610137,
    kXPLTimeLineWriteNoAnimations = 21610140,
    kXPLTimeLineWriteNoEditor = 21610144,
    kXPLTimeLineWriteStart = 21610145,
    kXPLTimeLineWriteContent = 21610146,
    kXPLTimeLineWriteEnd = 21610147,
};

class CXPLTimeLine : public CXPLBaseUnit, public IXEKTimeLine {
public:
    CXPLTimeLine() = default;
    // Destroys the animations while the time line owns them, and its
    // nodes; the targets are not told (the page's editor clears the nodes
    // first when the page lives on).
    ~CXPLTimeLine() override;

    int32_t GetUnitKind() const override { return kXPLUnitTimeLine; }
    CXPLEditorObject* GetEditor() override;
    // 87 IXEKTimeLine, 172 its editor's face; others as every unit.
    void* QueryInterface(int32_t identifier) override;

    // Stops playing: the derived nodes are taken from their targets and
    // destroyed (built again on the next query).
    void Stop();

    // ---- IXEKTimeLine ------------------------------------------------------------------
    uint32_t GetAnimationCount() override;
    CXPLAnimation* GetAnimation(uint32_t index) override;
    uint32_t GetStepCount() override;
    int GetStep(uint32_t index, __XEK_TIMESTEP* step) override;
    int GetTotalRange(__XEK_TIMEPOS* start, __XEK_TIMEPOS* end) override;
    int GetAnimationRange(IXEKAnimation* animation, __XEK_TIMEPOS* start, __XEK_TIMEPOS* end) override;

    // When the nodes are out of date: clears them and builds them anew. 0.
    int EnsureNodes();
    // Takes every node from its target, empties the targets, destroys the
    // nodes and empties the steps. The out-of-date mark stays.
    void ClearNodes();
    // Derives the steps, targets and nodes from the animations. Warnings go
    // to the parse log and stop nothing: 0.
    int BuildNodes();
    // The range from the first node of `first` to the first node of `last`
    // reached after it, in node order: 0; 1 when either operation is none
    // or has no node.
    int GetOpRange(CXPLBaseAnimationOp* first, CXPLBaseAnimationOp* last, __XEK_TIMEPOS* start,
                   __XEK_TIMEPOS* end) const;
    // The unit is no target any more (a page editor's unit removal).
    void ForgetTarget(CXPLGraphicRef* unit);
    // The unit of the ID leaves the page: it is no target any more, and
    // the nodes acting on it (as their reference or as the object whose
    // attribute they change) become inert.
    void ForgetUnit(int64_t unitID);

    const std::vector<__XEK_TIMESTEP>& Steps() const { return TimeSteps; }
    const std::vector<CXPLGraphicRef*>& Targets() const { return TargetRefs; }
    const std::vector<CXPLAnimTimeNode*>& Nodes() const { return TimeNodes; }

    std::vector<CXPLAnimation*>* Animations = nullptr;  // owned while OwnsAnimations
    bool OwnsAnimations = true;  // cleared when another time line took them over
    bool NodesOutOfDate = true;  // set by every change notice
    bool Stopped = false;        // set by Stop

private:
    std::vector<__XEK_TIMESTEP> TimeSteps;
    std::vector<CXPLGraphicRef*> TargetRefs;          // by identity, in order
    std::vector<CXPLAnimTimeNode*> TimeNodes;   // owned, in creation order
};

class CXPLTimeLineEditor : public CXPLBaseUnitEditor, public IXEKTimeLineEditor {
public:
    explicit CXPLTimeLineEditor(CXPLTimeLine* timeLine) : CXPLBaseUnitEditor(timeLine) {}

    CXPLTimeLine* GetTimeLine() const { return static_cast<CXPLTimeLine*>(Object); }

    // 87 the time line's face, 172 this face; others as a unit editor.
    void* QueryInterface(int32_t identifier) override;
    // Every change below marks the nodes out of date, then goes up.
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;
    // The animations' editors are attached with the time line (their
    // targets take their new IDs).
    void AttachContext(CXPLDocContext& context) override;

    // "ID", then one "Animation" element per animation. 5 for a null
    // writer; kXPLTimeLineWriteNoAnimations without animations.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override
    {
        return Write(writer, subset, version);
    }

    // When the source owns animations: each moves to this time line (its
    // editor attached to the context), the source stops owning them; then
    // this editor is attached to the context. 5 for no source.
    int TakeAnimationsFrom(CXPLTimeLine* source, CXPLDocContext& context);

    // ---- IXEKTimeLineEditor ------------------------------------------------------------
    CXPLAnimation* AppendNewAnimation() override;
    CXPLAnimation* InsertNewAnimation(uint32_t index) override;
    int RemoveAnimation(uint32_t index) override;
    int MoveAnimation(uint32_t from, uint32_t to) override;
};
