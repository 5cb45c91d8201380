// Time lines: their derived steps, targets and time nodes, the range
// queries, and the editor that changes and writes them.
#include "drux/text/XPLTimeLine.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>

// ---- The time line ---------------------------------------------------------------------------

CXPLTimeLine::~CXPLTimeLine()
{
    // The nodes refer to operations of the animations, so they are destroyed before the animations
    // are.
    for (CXPLAnimTimeNode* node : TimeNodes)
        delete node;
    TimeNodes.clear();
    // Once TakeAnimationsFrom has handed the animations over, the same pointers sit in another
    // time line's list. Then just the vector is deleted below, not what it points to.
    if (OwnsAnimations) {
        XPLDeleteOwnedList(Animations);
        return;
    }
    delete Animations;
    Animations = nullptr;
}

CXPLEditorObject* CXPLTimeLine::GetEditor()
{
    return EnsureEditor<CXPLTimeLineEditor>(this);
}

void* CXPLTimeLine::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTimeLine:
        // The cast matters because the result leaves as void*. The interface is a second base, at
        // another address than the object itself, and the caller casts straight back to the
        // interface.
        return static_cast<IXEKTimeLine*>(this);
    case kXEKIIDTimeLineEditor: {
        auto* editor = static_cast<CXPLTimeLineEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKTimeLineEditor*>(editor) : nullptr;
    }
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

void CXPLTimeLine::Stop()
{
    Stopped = true;
    ClearNodes();
    // ClearNodes leaves this mark alone. Without setting it here, the next EnsureNodes could take
    // the emptied lists for current ones and report no steps.
    NodesOutOfDate = true;
}

uint32_t CXPLTimeLine::GetAnimationCount()
{
    return Animations != nullptr ? static_cast<uint32_t>(Animations->size()) : 0;
}

CXPLAnimation* CXPLTimeLine::GetAnimation(uint32_t index)
{
    return Animations != nullptr && index < Animations->size() ? (*Animations)[index] : nullptr;
}

uint32_t CXPLTimeLine::GetStepCount()
{
    EnsureNodes();
    return static_cast<uint32_t>(TimeSteps.size());
}

int CXPLTimeLine::GetStep(uint32_t index, __XEK_TIMESTEP* step)
{
    // The number of steps is known only after the build, so the index is tested afterwards.
    EnsureNodes();
    if (index >= TimeSteps.size())
        return 5;
    if (step == nullptr)
        return 5;
    *step = TimeSteps[index];
    // The caller's copy gets exactly 0 or 1, whatever nonzero value is stored.
    step->ClickStarted = step->ClickStarted != 0 ? 1 : 0;
    return 0;
}

// Spans from the first operation of the first animation to the last operation of the last one.
// Both must have made nodes: if the first animation found no target on the page, GetOpRange finds
// no start and the result is 1, even when animations in between do have nodes.
int CXPLTimeLine::GetTotalRange(__XEK_TIMEPOS* start, __XEK_TIMEPOS* end)
{
    EnsureNodes();
    if (Animations == nullptr || Animations->empty())
        return 1;
    const CXPLAnimation* first = Animations->front();
    const CXPLAnimation* last = Animations->back();
    if (first == nullptr || last == nullptr || first->Operations == nullptr || last->Operations == nullptr ||
        first->Operations->empty() || last->Operations->empty())
        return 1;
    return GetOpRange(first->Operations->front(), last->Operations->back(), start, end);
}

int CXPLTimeLine::GetAnimationRange(IXEKAnimation* animation, __XEK_TIMEPOS* start, __XEK_TIMEPOS* end)
{
    EnsureNodes();
    if (animation == nullptr)
        return 5;
    // The object behind the interface is needed to reach its operation list. An animation of
    // another time line passes these tests, but its operations match no node here, so GetOpRange
    // gives 1.
    const auto* object = static_cast<CXPLAnimation*>(animation->QueryInterface(kXEKSelf));
    if (object == nullptr || object->Operations == nullptr || object->Operations->empty())
        return 1;
    return GetOpRange(object->Operations->front(), object->Operations->back(), start, end);
}

int CXPLTimeLine::EnsureNodes()
{
    if (!NodesOutOfDate)
        return 0;
    ClearNodes();
    // The mark is dropped before the build rather than after it, so a change notice that arrived
    // during the build would still stand.
    NodesOutOfDate = false;
    return BuildNodes();
}

void CXPLTimeLine::ClearNodes()
{
    // The targets hold the node pointers registered under this time line's ID, so they let go of
    // them before the nodes are deleted. This needs TargetRefs to hold live references, which is
    // why ForgetTarget and ForgetUnit take leaving ones out.
    for (CXPLGraphicRef* target : TargetRefs)
        target->RemoveAnimationNode(ID);
    TargetRefs.clear();
    for (CXPLAnimTimeNode* node : TimeNodes)
        delete node;
    TimeNodes.clear();
    TimeSteps.clear();
}

// Walks the animations once, in order. `start` is where the current animation begins, `run` is the
// end reached so far, and `step` is the index of the last entry in TimeSteps. Nodes are therefore
// created with step numbers that never fall, which GetOpRange relies on.
int CXPLTimeLine::BuildNodes()
{
    if (Animations == nullptr || Animations->empty())
        return 0;
    auto* page = dynamic_cast<CXPLPage*>(Owner);
    __XEK_TIMEPOS start;
    __XEK_TIMEPOS run;
    uint32_t step = 0;
    for (CXPLAnimation* animation : *Animations) {
        if (animation == nullptr)
            continue;
        const int32_t trigger = animation->Trigger;
        bool firstJustMade = false;
        // The first animation that is not null opens step 0 whatever its trigger, and even if it
        // is skipped further down.
        if (TimeSteps.empty()) {
            __XEK_TIMESTEP first;
            first.ClickStarted = trigger == kXPLAnimTriggerClick ? 1 : 0;
            TimeSteps.push_back(first);
            firstJustMade = true;
        }
        // A parallel animation begins where the previous one began, and `run` goes back there too.
        // Say one begins at 0 and ends at 500, and a parallel one ends at 300: `run` is then 300,
        // the step's duration stays 500, and a sequence animation that follows begins at 300.
        if (trigger == kXPLAnimTriggerParallel) {
            run = start;
        } else if (trigger == kXPLAnimTriggerSequence) {
            start = run;
        } else if (trigger == kXPLAnimTriggerClick) {
            // A click that has just opened step 0 must not open a second step. Two click
            // animations give steps 0 and 1; a sequence animation followed by a click also gives 0
            // and 1, with only step 1 started by a click. Times restart with each new step.
            if (!firstJustMade) {
                __XEK_TIMESTEP next;
                next.ClickStarted = 1;
                TimeSteps.push_back(next);
                start = __XEK_TIMEPOS();
                run = __XEK_TIMEPOS();
                ++step;
            }
        } else {
            // Not a trigger: the animation is skipped.
            continue;
        }
        // Set after the trigger is handled, because the branches above may have replaced `start`
        // as a whole.
        start.Step = static_cast<int32_t>(step);

        std::vector<CXPLGraphicRef*> targets;
        if (animation->RefIDList != nullptr && page != nullptr) {
            for (int64_t id : *animation->RefIDList) {
                if (id == 0)
                    continue;
                CXPLGraphicRef* reference = page->FindGraphicRef(id);
                if (reference == nullptr)
                    continue;
                reference->CreateAnimationState();
                // A reference used by several animations is listed once here, so ClearNodes asks
                // it to drop its nodes once. `targets` holds just those of the current animation.
                if (std::find(TargetRefs.begin(), TargetRefs.end(), reference) == TargetRefs.end())
                    TargetRefs.push_back(reference);
                targets.push_back(reference);
            }
        }
        // Zero IDs, IDs not found on the page and an owner that is not a page all end here. The
        // step opened above stays, so a click animation without a target still counts as a step.
        if (targets.empty()) {
            if (Context != nullptr)
                Context->ParseLog.AddWarningNumber(kXPLTimeLineNoGraphicRef, ID);
            continue;
        }
        if (animation->Operations != nullptr) {
            for (CXPLBaseAnimationOp* operation : *animation->Operations) {
                for (CXPLGraphicRef* target : targets) {
                    const DK_CLOCKTIME clock{start.Time, start.OpenEnd};
                    // One node per operation and target, with the operations in the outer loop:
                    // two operations on targets A and B give nodes 1A, 1B, 2A, 2B. All of them get
                    // the same start clock.
                    CXPLAnimTimeNode* node = CXPLMotionAnimTimeNode::Create(step, target, operation, &clock);
                    if (node == nullptr) {
                        if (Context != nullptr)
                            Context->ParseLog.AddWarningNumber(kXPLTimeLineBadOperation, ID);
                        continue;
                    }
                    TimeNodes.push_back(node);
                    target->AddMotionAnimationNode(ID, node);
                    // `run` moves only forward, and an indefinite end is final: once OpenEnd is
                    // set, no later finite end of this animation replaces it.
                    if (!run.OpenEnd && (node->End.indefinite || node->End.value > run.Time)) {
                        run.Time = node->End.value;
                        run.OpenEnd = node->End.indefinite;
                    }
                }
            }
        }
        __XEK_TIMESTEP& last = TimeSteps.back();
        // The step lasts as long as its longest animation. With ends of 500 and then 300 the
        // duration stays 500; an open end makes the step open for good.
        if (!last.OpenEnd && (run.OpenEnd || run.Time > last.Duration)) {
            last.Duration = run.Time;
            last.OpenEnd = run.OpenEnd;
        }
    }
    return 0;
}

// Finds the first node of `first`, then walks on, widening the end until it meets a node of
// `last`. The two may be the same operation, which gives that node's own begin and end. If `last`
// has nodes only before `first`, the walk runs out and the result is 1, with the outputs
// untouched.
int CXPLTimeLine::GetOpRange(CXPLBaseAnimationOp* first, CXPLBaseAnimationOp* last, __XEK_TIMEPOS* start,
                             __XEK_TIMEPOS* end) const
{
    if (first == nullptr || last == nullptr)
        return 1;
    auto node = std::find_if(TimeNodes.begin(), TimeNodes.end(),
                             [first](const CXPLAnimTimeNode* n) { return n->Operation == first; });
    if (node == TimeNodes.end())
        return 1;
    __XEK_TIMEPOS from;
    from.Step = static_cast<int32_t>((*node)->Step);
    from.Time = (*node)->Begin.value;
    from.OpenEnd = (*node)->Begin.indefinite;
    __XEK_TIMEPOS to = from;
    for (; node != TimeNodes.end(); ++node) {
        const CXPLAnimTimeNode* current = *node;
        // A later step replaces the end outright, since times restart in each step: after an end
        // at 500 in step 0, a node ending at 200 in step 1 gives step 1, time 200. Within one step
        // the latest end wins, and an indefinite one beats them all.
        if (static_cast<int32_t>(current->Step) > to.Step) {
            to.Step = static_cast<int32_t>(current->Step);
            to.Time = current->End.value;
            to.OpenEnd = current->End.indefinite;
        } else if (current->End.indefinite || (!to.OpenEnd && current->End.value >= to.Time)) {
            to.Time = current->End.value;
            to.OpenEnd = current->End.indefinite;
        }
        if (current->Operation == last) {
            if (start != nullptr)
                *start = from;
            if (end != nullptr)
                *end = to;
            return 0;
        }
    }
    return 1;
}

void CXPLTimeLine::ForgetTarget(CXPLGraphicRef* unit)
{
    if (unit == nullptr || TargetRefs.empty())
        return;
    // Matches by pointer and leaves the nodes as they are, unlike ForgetUnit.
    TargetRefs.erase(std::remove(TargetRefs.begin(), TargetRefs.end(), unit), TargetRefs.end());
}

void CXPLTimeLine::ForgetUnit(int64_t unitID)
{
    // Reads the ID of each target, so it must run while the leaving reference is still alive.
    TargetRefs.erase(std::remove_if(TargetRefs.begin(), TargetRefs.end(),
                                    [unitID](const CXPLGraphicRef* target) { return target->ID == unitID; }),
                     TargetRefs.end());
    // The nodes stay in the list, so the ranges found through GetOpRange do not change.
    for (CXPLAnimTimeNode* node : TimeNodes)
        node->ForgetTarget(unitID);
}

// ---- The editor --------------------------------------------------------------------------------

void* CXPLTimeLineEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTimeLine:
        return static_cast<IXEKTimeLine*>(GetTimeLine());
    case kXEKIIDTimeLineEditor:
        return static_cast<IXEKTimeLineEditor*>(this);
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

int CXPLTimeLineEditor::ChildChanged(int detail)
{
    // Marked before the notice goes up, so that a query made by a receiver on the way already
    // builds fresh nodes.
    GetTimeLine()->NodesOutOfDate = true;
    return CXPLBaseUnitEditor::ChildChanged(detail);
}

int CXPLTimeLineEditor::ChildReplaced(CXPLObject* child, int detail)
{
    GetTimeLine()->NodesOutOfDate = true;
    return CXPLBaseUnitEditor::ChildReplaced(child, detail);
}

void CXPLTimeLineEditor::AttachContext(CXPLDocContext& context)
{
    CXPLTimeLine* timeLine = GetTimeLine();
    // The time line itself is attached before its animations. An animation that grants no editor
    // is passed over.
    CXPLBaseUnitEditor::AttachContext(context);
    if (timeLine->Animations == nullptr)
        return;
    for (CXPLAnimation* animation : *timeLine->Animations) {
        if (animation == nullptr)
            continue;
        if (CXPLEditorObject* editor = animation->GetEditor())
            editor->AttachContext(context);
    }
}

int CXPLTimeLineEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLTimeLine* timeLine = GetTimeLine();
    if (timeLine->Animations == nullptr || timeLine->Animations->empty())
        return kXPLTimeLineWriteNoAnimations;
    // Written into an element that the caller has opened and will close. The ID is an attribute,
    // so it has to come before the first child element starts.
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTimeLineWriteID);
    for (CXPLAnimation* animation : *timeLine->Animations) {
        if (animation == nullptr)
            continue;
        auto* editor = static_cast<CXPLAnimationEditor*>(animation->GetEditor());
        if (editor == nullptr)
            return kXPLTimeLineWriteNoEditor;
        rc = writer->StartElement(L"Animation", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTimeLineWriteStart);
        // A failure here or below returns at once and leaves the Animation element open, so the
        // output is unusable after a nonzero result.
        rc = editor->SaveTo(writer);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTimeLineWriteContent);
        rc = writer->EndElement(L"Animation", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTimeLineWriteEnd);
    }
    return 0;
}

int CXPLTimeLineEditor::TakeAnimationsFrom(CXPLTimeLine* source, CXPLDocContext& context)
{
    if (source == nullptr)
        return 5;
    CXPLTimeLine* timeLine = GetTimeLine();
    if (source->Animations != nullptr && !source->Animations->empty() && source->OwnsAnimations) {
        if (timeLine->Animations == nullptr)
            timeLine->Animations = new std::vector<CXPLAnimation*>();
        for (CXPLAnimation* animation : *source->Animations) {
            if (animation == nullptr)
                continue;
            // The new owner is in place before the animation's editor is attached to the context.
            animation->Owner = timeLine;
            if (CXPLEditorObject* editor = animation->GetEditor())
                editor->AttachContext(context);
            timeLine->Animations->push_back(animation);
        }
        // The source's list keeps its pointers; with this flag cleared, its destructor frees only
        // the vector, and a second call with the same source moves nothing.
        source->OwnsAnimations = false;
        // No change notice is sent from this method, so the mark is set directly.
        timeLine->NodesOutOfDate = true;
    }
    // The base method is called on purpose: this class's own AttachContext would walk the list and
    // attach the moved animations a second time.
    CXPLBaseUnitEditor::AttachContext(context);
    return 0;
}

CXPLAnimation* CXPLTimeLineEditor::AppendNewAnimation()
{
    return InsertNewAnimation(GetTimeLine()->GetAnimationCount());
}

CXPLAnimation* CXPLTimeLineEditor::InsertNewAnimation(uint32_t index)
{
    CXPLTimeLine* timeLine = GetTimeLine();
    if (timeLine->Animations == nullptr)
        timeLine->Animations = new std::vector<CXPLAnimation*>();
    auto* animation = new CXPLAnimation();
    animation->SetOwner(timeLine);
    // An index past the end appends: 9 in a list of two inserts at 2.
    const size_t at = std::min<size_t>(index, timeLine->Animations->size());
    timeLine->Animations->insert(timeLine->Animations->begin() + static_cast<std::ptrdiff_t>(at), animation);
    NotifyChanged();
    return animation;
}

int CXPLTimeLineEditor::RemoveAnimation(uint32_t index)
{
    std::vector<CXPLAnimation*>* animations = GetTimeLine()->Animations;
    if (animations == nullptr || index >= animations->size())
        return 1;
    // The nodes of the animation's operations go before it does.
    GetTimeLine()->ClearNodes();
    CXPLAnimation* animation = (*animations)[index];
    animations->erase(animations->begin() + index);
    delete animation;
    // Sent last, when the list no longer holds the deleted animation.
    NotifyChanged();
    return 0;
}

int CXPLTimeLineEditor::MoveAnimation(uint32_t from, uint32_t to)
{
    std::vector<CXPLAnimation*>* animations = GetTimeLine()->Animations;
    if (animations == nullptr)
        return kXPLTimeLineMoveNoList;
    const int rc = XPLMoveListEntry(*animations, from, to);
    // A refused move leaves no change to report, and its code goes back to the caller as it is.
    if (rc == 0)
        NotifyChanged();
    return rc;
}
