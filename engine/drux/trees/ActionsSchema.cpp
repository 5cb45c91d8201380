// The actions of documents, pages, outline entries and graphic units: the
// "Actions" element of every owner, the "Action" element that all of them
// share within a schema set, and Goto destinations.
#include "drux/interactive/XPLActions.h"
#include "drux/trees/XPLPathSchema.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"

namespace {

// An operation element appended to the action's operations; its owner is
// the action.
template <typename Operation>
XPLElementRef AddOperation(XPLElementRef& action, const wchar_t* name, const XPLGate& gate = XPLGate())
{
    XPLElementRef operation = action.Element(name, kXPLOptionalRepeated, gate);
    operation.New<Operation>().Append(&CXPLAction::Operations).OnStart(&CXPLObject::SetOwner);
    return operation;
}

void BuildRegion(XPLElementRef& action)
{
    XPLElementRef region = action.Element(L"Region", kXPLOptionalOnce);
    region.New<__XPL_ACTIONREGION>().Link(&CXPLAction::Region);

    XPLElementRef area = region.Element(L"Area", kXPLRequiredRepeated);
    area.New<CXPLRegionArea>().Append(&__XPL_ACTIONREGION::Areas).OnEnd(&CXPLPath::CompleteData);
    // An attribute is read when its element starts, so the start segment is
    // always the area's first.
    area.Attribute(L"Start", kXPLRequiredOnce).AppendObject<CXPLPathStartData>(&CXPLPath::Data);

    BuildCurveSegmentsSchema(area);
}

// The shared "Action" element; `action` is already held by the set's slot.
void BuildAction(XPLElementRef& action)
{
    action.New<CXPLAction>()
        .Append(&CXPLActions::Actions)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLAction::ValidateParsed);
    action.Attribute(L"Event", kXPLRequiredOnce).Member(&CXPLAction::Event);
    BuildRegion(action);

    XPLElementRef go = AddOperation<CXPLGotoActionOp>(action, L"Goto");
    XPLElementRef goDest = go.Element(L"Dest", kXPLRequiredOnce);
    BuildGotoDestSchema(goDest.MemberObject(&CXPLGotoActionOp::Dest));

    XPLElementRef goRemote = AddOperation<CXPLGotoRActionOp>(action, L"GotoR");
    goRemote.Attribute(L"NewWindow", kXPLOptionalOnce).Member(&CXPLGotoRActionOp::NewWindow);
    // The other file's path is only kept: nothing here opens or resolves it.
    goRemote.Element(L"File", kXPLRequiredOnce).Member(&CXPLGotoRActionOp::File);
    XPLElementRef remoteDest = goRemote.Element(L"Dest", kXPLRequiredOnce);
    BuildGotoDestSchema(remoteDest.MemberObject(&CXPLGotoRActionOp::Dest));

    // The launch operation makes itself the owner of its file part.
    XPLElementRef launch = AddOperation<CXPLLaunchActionOp>(action, L"Launch");
    launch.OnStart(&CXPLLaunchActionOp::SetOwner);
    launch.Attribute(L"OSType", kXPLOptionalOnce).Member(&CXPLLaunchActionOp::OSType);
    launch.Element(L"File", kXPLRequiredOnce).Member(&CXPLLaunchActionOp::File);
    launch.Element(L"Parameters", kXPLOptionalOnce).Member(&CXPLLaunchActionOp::Parameters);

    XPLElementRef uri = AddOperation<CXPLURIActionOp>(action, L"URI");
    uri.Attribute(L"URI", kXPLRequiredOnce).Member(&CXPLURIActionOp::URI);
    uri.Attribute(L"Base", kXPLOptionalOnce).Member(&CXPLURIActionOp::Base);

    XPLElementRef sound = AddOperation<CXPLSoundActionOp>(action, L"Sound");
    sound.Attribute(L"Volume", kXPLOptionalOnce).Member(&CXPLSoundActionOp::Volume);
    sound.Attribute(L"Synchronous", kXPLOptionalOnce).Member(&CXPLSoundActionOp::Synchronous);
    sound.Attribute(L"Repeat", kXPLOptionalOnce).Member(&CXPLSoundActionOp::Repeat);
    sound.Element(L"Sound", kXPLRequiredOnce).Member(&CXPLSoundActionOp::Sound);

    XPLElementRef movie = AddOperation<CXPLMovieActionOp>(action, L"Movie");
    movie.Element(L"Movie", kXPLRequiredOnce).Member(&CXPLMovieActionOp::Movie);
    movie.Element(L"Operator", kXPLOptionalOnce).Member(&CXPLMovieActionOp::Operator);

    XPLElementRef submit = AddOperation<CXPLSubmitActionOp>(action, L"Submit");
    submit.Attribute(L"Type", kXPLRequiredOnce).Member(&CXPLSubmitActionOp::Type);
    submit.Element(L"URI", kXPLRequiredOnce).Member(&CXPLSubmitActionOp::URI);
    submit.Element(L"Fields", kXPLOptionalRepeated).AppendValue(&CXPLSubmitActionOp::Fields);

    XPLElementRef reset = AddOperation<CXPLResetActionOp>(action, L"Reset");
    reset.Element(L"Fields", kXPLOptionalRepeated).AppendValue(&CXPLResetActionOp::Fields);

    XPLElementRef script = AddOperation<CXPLRunScriptActionOp>(action, L"RunScript", XPLFrom(kXPLVersion1_2));
    script.Attribute(L"Refresh", kXPLOptionalOnce).Member(&CXPLRunScriptActionOp::Refresh);
    script.Element(L"Script", kXPLRequiredOnce).Member(&CXPLRunScriptActionOp::Script);

    XPLElementRef set = AddOperation<CXPLSetActionOp>(action, L"Set", XPLFrom(kXPLVersion1_3));
    XPLElementRef attribute = set.Element(L"Attribute", kXPLRequiredRepeated);
    attribute.New<XPLSETATTRIBUTEOP>().Append(&CXPLSetActionOp::Attributes);
    attribute.Attribute(L"Name", kXPLRequiredOnce).Member(&XPLSETATTRIBUTEOP::Name);
    attribute.Attribute(L"Value", kXPLRequiredOnce).Member(&XPLSETATTRIBUTEOP::Value);
    attribute.Attribute(L"RefIDs", kXPLRequiredOnce).Optional(&XPLSETATTRIBUTEOP::RefIDs);

    XPLElementRef timeLine = AddOperation<CXPLTimeLineActionOp>(action, L"TimeLine", XPLFrom(kXPLVersion1_3));
    timeLine.Attribute(L"TimeLineRef", kXPLRequiredOnce).Member(&CXPLTimeLineActionOp::TimeLineRef);
    timeLine.Attribute(L"Message", kXPLOptionalOnce).Member(&CXPLTimeLineActionOp::Message);
}

}  // namespace

XPLElementRef& BuildCurveSegmentsSchema(XPLElementRef& path)
{
    AddPathSegment<CXPLPathLineData>(path, L"Line").TextNode().Member(&CXPLPathLineData::Point);
    XPLElementRef quadratic = AddPathSegment<CXPLPathQuadraticBezierData>(path, L"QuadraticBezier");
    quadratic.Attribute(L"Point1", kXPLRequiredOnce).Member(&CXPLPathQuadraticBezierData::Point1);
    quadratic.Attribute(L"Point2", kXPLRequiredOnce).Member(&CXPLPathQuadraticBezierData::Point2);
    XPLElementRef cubic = AddPathSegment<CXPLPathCubicBezierData>(path, L"CubicBezier");
    cubic.Attribute(L"Point1", kXPLOptionalOnce).Optional(&CXPLPathCubicBezierData::Point1);
    cubic.Attribute(L"Point2", kXPLOptionalOnce).Optional(&CXPLPathCubicBezierData::Point2);
    cubic.Attribute(L"Point3", kXPLRequiredOnce).Member(&CXPLPathCubicBezierData::Point3);
    XPLElementRef arc = AddPathSegment<CXPLPathArcData>(path, L"Arc");
    arc.Attribute(L"EndPoint", kXPLRequiredOnce).Member(&CXPLPathArcData::EndPoint);
    arc.Attribute(L"EllipseSize", kXPLRequiredOnce).Member(&CXPLPathArcData::EllipseSize);
    arc.Attribute(L"RotationAngle", kXPLRequiredOnce).Member(&CXPLPathArcData::RotationAngle);
    arc.Attribute(L"LargeArc", kXPLRequiredOnce).Member(&CXPLPathArcData::LargeArc);
    arc.Attribute(L"SweepDirection", kXPLRequiredOnce).Member(&CXPLPathArcData::SweepDirection);
    return path;
}

XPLElementRef& BuildGotoDestSchema(XPLElementRef& dest)
{
    dest.Attribute(L"Type", kXPLRequiredOnce).Member(&XPL_GOTOACTIONDEST::Type);
    dest.Attribute(L"AnchorName", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::AnchorName);
    dest.Attribute(L"PageID", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2)).Member(&XPL_GOTOACTIONDEST::PageID);
    dest.Attribute(L"PageNum", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::PageNum);
    dest.Attribute(L"Left", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::Left);
    dest.Attribute(L"Right", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::Right);
    dest.Attribute(L"Top", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::Top);
    dest.Attribute(L"Bottom", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::Bottom);
    dest.Attribute(L"Zoom", kXPLOptionalOnce).Member(&XPL_GOTOACTIONDEST::Zoom);
    return dest;
}

XPLElementRef& BuildActionsSchema(CXPLSchemaSet& set, XPLElementRef& actions)
{
    if (actions.IsNull())
        return actions;
    const XPLSchemaKey key = XPLKeyOf(set);
    if (set.SharedAction == nullptr) {
        // The slot takes its reference before the subtree is filled: a build
        // that throws half-way is then cleared from the slot by the set.
        XPLElementRef action = XPLSchemaRoot(key, L"Action", kXPLRequiredRepeated);
        if (!action.IsNull())
            action.Get()->AddRef();
        set.SharedAction = action.Get();
        BuildAction(action);
    }
    actions.OnStart(&CXPLObject::SetOwner);
    actions.Element(L"HighlightMode", kXPLOptionalOnce).Member(&CXPLActions::HighlightMode);
    actions.Add(XPLElementRef(set.SharedAction, key));
    return actions;
}
