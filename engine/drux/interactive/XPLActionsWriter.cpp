// The XML of action lists: the list, each action with its event and
// region, the destinations of Goto and GotoR, and which actions and
// operations a subset and version keep.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

#include <cmath>
#include <string>

namespace {

// Subset values are compared whole in this code, so a combination such as 9 (8 + 1) would match
// neither archive nor mobile.
constexpr uint32_t kActionSubsetArchive = 1;
constexpr uint32_t kActionSubsetFull = 16;
constexpr uint32_t kActionSubsetMobile = 8;
// A destination coordinate whose magnitude is below this counts as zero and is left out of the
// XML.
constexpr double kActionCoordinateEpsilon = 0.0001;

// Indexed by event number minus one, so the order is the numbering: event 3 reads entry 2, "LMD".
// The 1 to 20 check and the fallback ranges in ActionEventToken must move with any change here.
const wchar_t* const kActionEventTokens[] = {
    L"ME", L"MX", L"LMD", L"LMU", L"RMD", L"RMU", L"FO", L"FL", L"DO", L"WC",
    L"WS", L"DS", L"PWS", L"PS", L"PWH", L"PH", L"WP", L"DP", L"FWC", L"FDC",
};

// The token an event is written as: some events are older readers' "LMD".
const wchar_t* ActionEventToken(int32_t event, uint32_t subset, int32_t version)
{
    // This check guards the table index below. The null it returns becomes kXPLWriteBadEvent in
    // the action writer.
    if (event < 1 || event > 20)
        return nullptr;
    const bool archive = subset == kActionSubsetArchive;
    // Three groups fall back under different conditions. Event 13 is "LMD" at version 258 but
    // "PWS" at 259 outside the archive subset; event 17 is "LMD" for archive and mobile at any
    // version. Events 1 to 8 keep their own token everywhere.
    if ((event >= 9 && event <= 12 && archive) || (event >= 13 && event <= 16 && (archive || version < 259)) ||
        (event >= 17 && event <= 20 && (archive || subset == kActionSubsetMobile)))
        return L"LMD";
    return kActionEventTokens[event - 1];
}

// The action writer uses the returned name for both the start and the end tag. An operation kind
// added to XPLIsOperationWritable needs a case here as well, because unlisted kinds give null.
const wchar_t* ActionOperationElement(int32_t kind)
{
    switch (kind) {
    case kXPLActionGoto: return L"Goto";
    case kXPLActionGotoR: return L"GotoR";
    case kXPLActionLaunch: return L"Launch";
    case kXPLActionURI: return L"URI";
    case kXPLActionSound: return L"Sound";
    case kXPLActionMovie: return L"Movie";
    case kXPLActionSubmit: return L"Submit";
    case kXPLActionReset: return L"Reset";
    case kXPLActionRunScript: return L"RunScript";
    case kXPLActionSet: return L"Set";
    case kXPLActionTimeLine: return L"TimeLine";
    default: return nullptr;
    }
}

// Lets the list writer decide before it opens an Action element. The test must stay the same as
// the one in the loop of CXPLActionEditor::Write; if this said yes and that loop wrote nothing,
// the action would fail with its element already open.
bool ActionHasWritableOperation(const CXPLAction& action, uint32_t subset, int32_t version)
{
    if (action.Operations == nullptr)
        return false;
    for (const CXPLActionOp* operation : *action.Operations) {
        if (operation != nullptr && XPLIsOperationWritable(operation->GetType(), subset, version))
            return true;
    }
    return false;
}

// A writer result of 1 as the site's code; others as they are.
int ActionSite(int rc, int site)
{
    return EosSiteCode(rc, site);
}

int WriteDestCoordinate(IEosXMLSAXWriter* writer, const wchar_t* name, double value, int site)
{
    // Leaving a coordinate out counts as success, so the caller goes on to the next one: 0.00005
    // is dropped, while -0.5 is written.
    if (std::fabs(value) < kActionCoordinateEpsilon)
        return 0;
    // The writer's own result is replaced by the site, so the caller learns which attribute failed
    // but not why.
    return XPLWriteDoubleAttribute(writer, name, value) != 0 ? site : 0;
}

int WriteDestType(IEosXMLSAXWriter* writer, const wchar_t* text, int site)
{
    return XPLWriteAttributeWith(writer, L"Type", [&] { return writer->WriteText(text, -1, true); }) != 0 ? site : 0;
}

// One segment element of an area: its own attributes or text.
int WriteAreaSegment(IEosXMLSAXWriter* writer, const XPLPathSegment& segment)
{
    // How many operands are read depends on the segment code: two for a line, four for a quadratic
    // curve, six for a cubic one, seven for an arc.
    const double* o = segment.Operands;
    switch (segment.Code) {
    // A line has no named attribute; its point is written straight into the open element.
    case kXPLSegmentLine: {
        const __DK_POS point{o[0], o[1]};
        return writer->WritePos(&point);
    }
    case kXPLSegmentQuadraticBezier: {
        const __DK_POS p1{o[0], o[1]};
        const __DK_POS p2{o[2], o[3]};
        int rc = XPLWriteAttributeWith(writer, L"Point1", [&] { return writer->WritePos(&p1); });
        return rc != 0 ? rc : XPLWriteAttributeWith(writer, L"Point2", [&] { return writer->WritePos(&p2); });
    }
    case kXPLSegmentCubicBezier: {
        const __DK_POS p1{o[0], o[1]};
        const __DK_POS p2{o[2], o[3]};
        const __DK_POS p3{o[4], o[5]};
        int rc = XPLWriteAttributeWith(writer, L"Point1", [&] { return writer->WritePos(&p1); });
        if (rc == 0)
            rc = XPLWriteAttributeWith(writer, L"Point2", [&] { return writer->WritePos(&p2); });
        return rc != 0 ? rc : XPLWriteAttributeWith(writer, L"Point3", [&] { return writer->WritePos(&p3); });
    }
    case kXPLSegmentArc: {
        // Operands: end x, end y, rx, ry, rotation, large, sweep.
        const __DK_POS end{o[0], o[1]};
        CUnicodeString rx;
        CUnicodeString ry;
        DoubleToText(rx, 6, o[2]);
        DoubleToText(ry, 6, o[3]);
        // Both radii go into one attribute as a bracketed pair: the texts 10 and 5 become "[10
        // 5]".
        std::wstring size = L"[";
        size.append(rx.GetBuffer(), rx.GetLength());
        size += L' ';
        size.append(ry.GetBuffer(), ry.GetLength());
        size += L']';
        int rc = XPLWriteAttributeWith(writer, L"EndPoint", [&] { return writer->WritePos(&end); });
        if (rc == 0)
            rc = XPLWriteAttributeWith(writer, L"EllipseSize", [&] { return writer->WriteText(size.c_str(), -1, true); });
        if (rc == 0)
            rc = XPLWriteDoubleAttribute(writer, L"RotationAngle", o[4]);
        // The two arc flags are stored as numbers among the operands, and a nonzero value means
        // true.
        if (rc == 0)
            rc = XPLWriteAttributeWith(writer, L"LargeArc", [&] { return writer->WriteBool(o[5] != 0); });
        return rc != 0 ? rc : XPLWriteAttributeWith(writer, L"SweepDirection", [&] { return writer->WriteBool(o[6] != 0); });
    }
    default:
        // Writes nothing and reports success. WriteRegion handles start segments itself and skips
        // codes that have no element name, so it does not come here with them.
        return 0;
    }
}

// Null tells WriteRegion to leave the segment out without an error.
const wchar_t* AreaSegmentElement(int32_t code, uint32_t subset, int32_t version)
{
    switch (code) {
    case kXPLSegmentLine: return L"Line";
    case kXPLSegmentQuadraticBezier: return L"QuadraticBezier";
    case kXPLSegmentCubicBezier: return L"CubicBezier";
    // At version 256 an arc is written only for the full subset; at any other version the subset
    // does not matter.
    case kXPLSegmentArc: return version == 256 && subset != kActionSubsetFull ? nullptr : L"Arc";
    default: return nullptr;
    }
}

}  // namespace

// Writes the page first, then the anchor, then the type with its coordinates, and stops at the
// first failure with a code naming that spot. All of it goes out as attributes, so the caller must
// have the element open with no content in it yet.
int XPLWriteGotoDest(const CXPLDocContext* context, IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                     const XPL_GOTOACTIONDEST& dest, bool writePageID, const IXPLPageLookup* pages)
{
    if (context == nullptr || writer == nullptr)
        return 5;
    // A page named by number whose ID cannot be found keeps its number:
    // writing neither would lose the link's page.
    const int64_t id = writePageID && version >= 258 ? dest.ResolvePageID(pages) : 0;
    // The ID is 0 when the caller did not ask for one or the version is below 258, and both cases
    // fall through to the page number.
    if (id > 0) {
        if (XPLWriteLongAttribute(writer, L"PageID", id) != 0)
            return kXPLDestWritePageID;
    } else {
        // A page number of 0 is left out and is not an error.
        const uint32_t page = dest.ResolvePageNum(pages);
        if (page != 0 &&
            XPLWriteAttributeWith(writer, L"PageNum", [&] { return writer->WriteLong(page); }) != 0)
            return kXPLDestWritePageNum;
    }
    // The archive subset drops a named anchor silently; the page and type are still written.
    if (subset != kActionSubsetArchive && !dest.AnchorName.IsEmpty() &&
        XPLWriteAttribute(writer, L"AnchorName", dest.AnchorName) != 0)
        return kXPLDestWriteAnchor;
    int rc = 0;
    // The type is switched on as a plain integer so that an unknown value reaches the default and
    // is reported as kXPLDestWriteBadType.
    switch (static_cast<int32_t>(dest.Type)) {
    case 1:
        rc = WriteDestType(writer, L"XYZ", kXPLDestWriteXYZ);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Top", dest.Top, kXPLDestWriteXYZTop);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Left", dest.Left, kXPLDestWriteXYZLeft);
        // A zoom of zero or less is omitted, and WriteDestCoordinate also drops a positive one
        // below 0.0001.
        if (rc == 0 && dest.Zoom > 0)
            rc = WriteDestCoordinate(writer, L"Zoom", dest.Zoom, kXPLDestWriteXYZZoom);
        return rc;
    case 2:
        return WriteDestType(writer, L"Fit", kXPLDestWriteFit);
    case 3:
        rc = WriteDestType(writer, L"FitH", kXPLDestWriteFitH);
        return rc != 0 ? rc : WriteDestCoordinate(writer, L"Top", dest.Top, kXPLDestWriteFitHTop);
    case 4:
        rc = WriteDestType(writer, L"FitV", kXPLDestWriteFitV);
        return rc != 0 ? rc : WriteDestCoordinate(writer, L"Left", dest.Left, kXPLDestWriteFitVLeft);
    // The four edges go out as Left, Right, Top, Bottom. An edge at zero is simply absent, so a
    // reader has to take a missing edge as 0.
    case 5:
        rc = WriteDestType(writer, L"FitR", kXPLDestWriteFitR);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Left", dest.Left, kXPLDestWriteFitRLeft);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Right", dest.Right, kXPLDestWriteFitRRight);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Top", dest.Top, kXPLDestWriteFitRTop);
        if (rc == 0)
            rc = WriteDestCoordinate(writer, L"Bottom", dest.Bottom, kXPLDestWriteFitRBottom);
        return rc;
    default:
        return kXPLDestWriteBadType;
    }
}

int CXPLActionsEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLActions* actions = GetActions();
    // Mode 0 writes no element at all; a mode outside 0 to 2 stops the write before any action is
    // looked at.
    switch (static_cast<int32_t>(actions->HighlightMode)) {
    case 0:
        break;
    case 1:
        if (XPLWriteElementWith(writer, L"HighlightMode", [&] { return writer->WriteText(L"InvertContent", -1, true); }) != 0)
            return kXPLWriteHighlightContent;
        break;
    case 2:
        if (XPLWriteElementWith(writer, L"HighlightMode", [&] { return writer->WriteText(L"InvertBorder", -1, true); }) != 0)
            return kXPLWriteHighlightBorder;
        break;
    default:
        return kXPLWriteHighlightBadMode;
    }
    // An absent or empty list has its own result code and is not treated as success.
    if (actions->Actions == nullptr || actions->Actions->empty())
        return kXPLWriteNoActions;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr)
            continue;
        auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor());
        // The editor is asked for before the filter below, so a missing editor fails the write
        // even for an action that would have been left out.
        if (editor == nullptr)
            return kXPLWriteNoActionEditor;
        // Filtering before StartElement keeps empty Action elements out of the XML. A list whose
        // actions are all filtered still returns 0.
        if (!ActionHasWritableOperation(*action, subset, version))
            continue;
        int rc = writer->StartElement(L"Action", nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteActionStart);
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteActionContent);
        rc = writer->EndElement(L"Action", nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteActionEnd);
    }
    return 0;
}

// The caller must have opened the Action element already. Event is an attribute and therefore has
// to be written before the region and the operations, which are child elements.
int CXPLActionEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLAction* action = GetAction();
    const wchar_t* token = ActionEventToken(action->Event, subset, version);
    if (token == nullptr)
        return kXPLWriteBadEvent;
    if (XPLWriteAttributeWith(writer, L"Event", [&] { return writer->WriteText(token, -1, true); }) != 0)
        return kXPLWriteEvent;
    int rc = WriteRegion(writer, subset, version);
    if (rc != 0)
        return rc;
    // The list writer filters such actions out beforehand, so this result concerns direct callers.
    if (action->Operations == nullptr || action->Operations->empty())
        return kXPLWriteNoOperations;
    bool written = false;
    for (CXPLActionOp* operation : *action->Operations) {
        // Operations that the subset or version does not keep are skipped quietly; the others keep
        // their order in the list.
        if (operation == nullptr || !XPLIsOperationWritable(operation->GetType(), subset, version))
            continue;
        const wchar_t* element = ActionOperationElement(operation->GetType());
        auto* editor = static_cast<CXPLActionOpEditor*>(operation->GetEditor());
        if (editor == nullptr)
            return kXPLWriteNoOperationEditor;
        rc = writer->StartElement(element, nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteOperationStart);
        rc = editor->Write(writer, subset, version);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteOperationContent);
        rc = writer->EndElement(element, nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteOperationEnd);
        written = true;
    }
    // Reports an action whose operations were all skipped. The list writer's earlier check keeps
    // its own calls from ending here.
    return written ? 0 : kXPLWriteNothingWritable;
}

int CXPLActionEditor::WriteRegion(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    CXPLAction* action = GetAction();
    // An action without a region is normal, so it returns success and writes no Region element.
    if (action->Region == nullptr || action->Region->Areas == nullptr || action->Region->Areas->empty())
        return 0;
    int rc = writer->StartElement(L"Region", nullptr);
    if (rc != 0)
        return ActionSite(rc, kXPLWriteRegionStart);
    for (CXPLRegionArea* area : *action->Region->Areas) {
        if (area == nullptr)
            continue;
        // Must come before Commands is read: both the emptiness test and the segment loop below
        // depend on what has been built.
        area->EnsureBuilt();
        // An area without commands gets no Area element, though the surrounding Region is still
        // written.
        if (area->Commands.empty())
            continue;
        rc = writer->StartElement(L"Area", nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteAreaStart);
        bool started = false;
        for (int32_t i = 0; i < static_cast<int32_t>(area->Commands.size()); ++i) {
            XPLPathSegment segment;
            // The qualified call picks CXPLPath's version and bypasses any override. A segment it
            // cannot deliver is skipped, not reported.
            if (area->CXPLPath::GetSegment(i, &segment) != 0)
                continue;
            if (segment.Code == kXPLSegmentStart) {
                // The area holds one figure: a later start has no place.
                if (started)
                    continue;
                started = true;
                CUnicodeString start;
                // The start point becomes an attribute of Area, so it has to be written before the
                // first segment element is opened.
                DKPosToText(__DK_POS{segment.Operands[0], segment.Operands[1]}, start);
                if (XPLWriteAttribute(writer, L"Start", start) != 0)
                    return kXPLWriteAreaStartPoint;
                continue;
            }
            const wchar_t* element = AreaSegmentElement(segment.Code, subset, version);
            if (element == nullptr)
                continue;
            rc = writer->StartElement(element, nullptr);
            if (rc != 0)
                return ActionSite(rc, kXPLWriteSegmentStart);
            rc = WriteAreaSegment(writer, segment);
            if (rc != 0)
                return ActionSite(rc, kXPLWriteSegmentContent);
            rc = writer->EndElement(element, nullptr);
            if (rc != 0)
                return ActionSite(rc, kXPLWriteSegmentEnd);
        }
        rc = writer->EndElement(L"Area", nullptr);
        if (rc != 0)
            return ActionSite(rc, kXPLWriteAreaEnd);
    }
    rc = writer->EndElement(L"Region", nullptr);
    if (rc != 0)
        return ActionSite(rc, kXPLWriteRegionEnd);
    return 0;
}
