// The tree of a resource part: the root "Res", its unit collections, and
// the unit elements with the nodes that every graphic unit starts with.
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLImageField.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLRichTextField.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageFileCluster.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLPatternCellContent.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/pages/XPLVideo.h"
#include "drux/trees/XPLPathSchema.h"
#include "drux/trees/XPLSchemaBlocks.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/trees/XPLUnitSchema.h"
#include "drux/text/XPLEmbeddedFontInfo.h"
#include "drux/text/XPLScript.h"
#include "drux/text/XPLTable.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCode.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"

#include <memory>

namespace {

// Stores a value read as Read into a field of type Stored (a plain field or
// a std::optional): the element's value is a temporary Read.
template <typename Owner, typename Stored, typename Read>
class CXPLConvertedLinkWriter final : public IXPLParserDataWriter {
public:
    // The field is fixed when the writer is made, while the object to write to comes with each
    // call. One writer therefore serves one element or attribute node.
    explicit CXPLConvertedLinkWriter(Stored Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        // A missing value and a value without an object both give a null payload, and both are
        // refused below with the field left unchanged.
        const void* payload = value != nullptr ? XPLObjectOf(*value) : nullptr;
        if (target == nullptr || payload == nullptr)
            return kXPLBadArgument;
        // The cast to Read only dereferences and copies the temporary. The change to Stored
        // happens in the assignment: a plain field takes the converted value, and a std::optional
        // becomes engaged. The temporary stays with the caller.
        static_cast<Owner*>(target)->*Member = static_cast<Read>(*static_cast<const Read*>(payload));
        return kXPLOK;
    }

    Stored Owner::*const Member;
};

// Binds an element whose text is parsed as one type and stored in a field of another. Read is
// named by the caller, while Owner and Stored follow from the member pointer, as in
// BindConverted<DK_LINEJOIN_TYPE>(join, &CXPLDrawParam::Join).
template <typename Read, typename Owner, typename Stored>
XPLElementRef& BindConverted(XPLElementRef& node, Stored Owner::*member)
{
    // The temporary and the text conversion must name the same Read, since the writer casts the
    // untyped payload to exactly that type.
    node.Temp<Read>().template Text<Read>();
    // A node whose gate is closed is null and has nothing to attach a writer to, so no writer is
    // allocated for it.
    if (!node.IsNull())
        node.Get()->SetLinkWriter(new CXPLConvertedLinkWriter<Owner, Stored, Read>(member));
    return node;
}
// The same binding for an attribute. It is an overload because the two node handles are separate
// types; keep both in step.
template <typename Read, typename Owner, typename Stored>
XPLAttributeRef& BindConverted(XPLAttributeRef& node, Stored Owner::*member)
{
    node.Temp<Read>().template Text<Read>();
    if (!node.IsNull())
        node.Get()->SetLinkWriter(new CXPLConvertedLinkWriter<Owner, Stored, Read>(member));
    return node;
}

// Hands a new T over to a std::unique_ptr member, freeing what it held.
template <typename Owner, typename T>
class CXPLUniquePtrLinkWriter final : public IXPLParserDataWriter {
public:
    // The object handed over must have been made as a T, because it arrives as an untyped pointer
    // and is cast without a check.
    explicit CXPLUniquePtrLinkWriter(std::unique_ptr<T> Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        // Only the target and the value itself are tested. A value that carries no object passes
        // and leaves the member empty.
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        (static_cast<Owner*>(target)->*Member).reset(static_cast<T*>(XPLObjectOf(*value)));
        // After reset the member owns the new object, so an element read twice keeps the second
        // object and has freed the first.
        return kXPLOK;
    }

    std::unique_ptr<T> Owner::*const Member;
};

// Stores a new Stored object into a pointer member of its base type,
// destroying the object the member held: two elements may fill the member,
// and the one read last stays.
template <typename Owner, typename Base, typename Stored>
class CXPLReplacingLinkWriter final : public IXPLParserDataWriter {
public:
    // Stored is named apart from Base so that the writer knows the exact type the element's
    // factory made. The two uses for image data share the Base and differ in Stored.
    explicit CXPLReplacingLinkWriter(Base* Owner::*member) : Member(member) {}
    int Write(void* target, const XMLSAXValue* value) override
    {
        // A refused call returns before the delete, so the object already in the member stays as
        // it was.
        if (target == nullptr || value == nullptr)
            return kXPLBadArgument;
        // A reference to the member itself, so that the delete and the assignment below both act
        // on the target's own pointer.
        Base*& slot = static_cast<Owner*>(target)->*Member;
        // Deleting a null pointer does nothing, so the first write needs no special case. Later
        // writes destroy through the base pointer, which relies on Base having a virtual
        // destructor.
        delete slot;
        // The untyped pointer is cast to Stored first and then converted to Base. Casting it
        // straight to Base would be wrong for a class whose Base part does not start at its first
        // byte.
        slot = static_cast<Stored*>(XPLObjectOf(*value));
        return kXPLOK;
    }

    Base* Owner::*const Member;
};

// End hook of "Palette", given the record and the colour space that holds it. The work is done by
// the colour space, so the palette argument is not used, and a missing colour space is an error.
int CompletePalette(__XPL_PALETTE* palette, CXPLColorSpace* space)
{
    return space != nullptr ? space->CompletePalette() : kXPLBadArgument;
}

// The end of a path unit: its data checked (or left as abbreviated text),
// then the unit registered.
int CompletePath(CXPLPath* path, CXPLBaseUnitCollection* collection)
{
    // The collection is needed to resolve the path's resources, so the hook fails before touching
    // the data when there is none.
    if (collection == nullptr)
        return kXPLBadArgument;
    // The data comes first: if it is refused, its code is returned unchanged and the resources are
    // never resolved.
    const int rc = path->CompleteData();
    if (rc != 0)
        return rc;
    // The result of the second step goes through XPLSiteCode together with a number of this place,
    // whereas an error of the data step above is passed on as it is.
    return XPLSiteCode(path->ResolveResources(collection), 21091034);
}

// Adds the colour space unit to its collection, with an optional palette whose colours are read
// one "CV" element at a time.
void BuildColorSpace(XPLElementRef& collection)
{
    // A "ColorSpaces" collection that is present must hold at least one colour space. The last
    // argument is the hook that resolves the unit's resources.
    XPLElementRef space = BuildUnitElement(collection, L"ColorSpace", kXPLRequiredRepeated,
                                           &CXPLColorSpace::ResolveResources);
    space.Attribute(L"Type", kXPLRequiredOnce).Member(&CXPLColorSpace::Type);
    space.Attribute(L"BitsPerComponent", kXPLOptionalOnce).Member(&CXPLColorSpace::BitsPerComponent);
    space.Attribute(L"Profile", kXPLOptionalOnce).Optional(&CXPLColorSpace::Profile);
    XPLElementRef palette = space.Element(L"Palette", kXPLOptionalOnce);
    // The palette is a record inside the colour space, so no object is made for it and no link is
    // needed.
    palette.MemberObject(&CXPLColorSpace::Palette);
    // CompletePalette is a free function taking the record and its parent, so it is bound by
    // OnEndCall and not by OnEnd. It runs when "Palette" ends, which comes before the end of the
    // colour space around it.
    OnEndCall(palette, &CompletePalette);
    // The count is an attribute and is therefore read before the "CV" colours. At least one colour
    // is required too.
    palette.Attribute(L"Count", kXPLRequiredOnce).Member(&__XPL_PALETTE::Count);
    palette.Element(L"CV", kXPLRequiredRepeated).AppendObject<__DK_COLOR>(&__XPL_PALETTE::Colors);
}

// Adds the drawing parameter unit. Apart from what the common unit nodes ask for, its values are
// optional, so a unit may state just those it changes.
void BuildDrawParam(XPLElementRef& collection)
{
    XPLElementRef param = BuildUnitElement(collection, L"DrawParam", kXPLRequiredRepeated,
                                           &CXPLDrawParam::ResolveResources);
    param.Attribute(L"Relative", kXPLOptionalOnce).Member(&CXPLDrawParam::RelativeID);
    XPLElementRef space = param.Element(L"ColorSpace", kXPLOptionalOnce);
    // The element holds the ID of a colour space, not a colour space of its own; it is kept as an
    // ID until the unit's hook resolves resources.
    BindOptionalMember(space, &CXPLDrawParam::ColorSpaceID);
    // The two arrays are read with one index and must keep the same order: index 0 ties
    // "FillColor" to PendingFill and index 1 ties "StrokeColor" to PendingStroke. A further colour
    // needs an entry in both and a new loop bound.
    std::unique_ptr<__DK_COLORDATA> CXPLDrawParam::*const colors[] = {&CXPLDrawParam::PendingFill,
                                                                     &CXPLDrawParam::PendingStroke};
    const wchar_t* const names[] = {L"FillColor", L"StrokeColor"};
    for (size_t i = 0; i < 2; ++i) {
        XPLElementRef color = BuildColorSchema(param, names[i], kXPLOptionalOnce, XPLGate());
        // The type made here must match the one named in the writer below. The writer is used in
        // place of Link because these members are std::unique_ptr and not plain pointers.
        color.New<__DK_COLORDATA>();
        if (!color.IsNull())
            color.Get()->SetLinkWriter(new CXPLUniquePtrLinkWriter<CXPLDrawParam, __DK_COLORDATA>(colors[i]));
    }
    XPLElementRef width = param.Element(L"Width", kXPLOptionalOnce);
    BindOptionalMember(width, &CXPLDrawParam::Width);
    XPLElementRef join = param.Element(L"Join", kXPLOptionalOnce);
    // Join and Cap are parsed as enumeration values and converted into their fields, while width,
    // dash and miter limit are stored as read.
    BindConverted<DK_LINEJOIN_TYPE>(join, &CXPLDrawParam::Join);
    XPLElementRef dash = param.Element(L"Dash", kXPLOptionalOnce);
    BindOptionalMember(dash, &CXPLDrawParam::Dash);
    XPLElementRef cap = param.Element(L"Cap", kXPLOptionalOnce);
    BindConverted<DK_LINECAP_TYPE>(cap, &CXPLDrawParam::Cap);
    // Before version 1.2 this is a null node, and the binding below has no effect on it.
    XPLElementRef miter = param.Element(L"MiterLimit", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2));
    BindOptionalMember(miter, &CXPLDrawParam::MiterLimit);
}

// Adds the two kinds of unit a "Fonts" collection holds: clusters of embedded fonts and the fonts
// themselves. A font may carry an embedded file, a width table and a descriptor.
void BuildFonts(XPLElementRef& collection)
{
    const XPLSchemaKey key = collection.Key();
    XPLElementRef cluster = BuildUnitElement(collection, L"EmbeddedFontCluster", kXPLOptionalRepeated,
                                             &CXPLEmbeddedFontCluster::OnElementEnd);
    // The attribute is named "BaseLoc" like others in the tree, but fills the field called
    // Location.
    cluster.Attribute(L"BaseLoc", kXPLRequiredOnce).Member(&CXPLEmbeddedFontCluster::Location);

    // In version 1.0 a "Fonts" collection must contain a font. From 1.1 on a collection with
    // nothing but "EmbeddedFontCluster" elements is accepted.
    const uint32_t fontOccurrence = key.Version < kXPLVersion1_1 ? kXPLRequiredRepeated : kXPLOptionalRepeated;
    XPLElementRef font = BuildUnitElement(collection, L"Font", fontOccurrence, &CXPLFont::OnElementEnd);
    font.Attribute(L"FontName", kXPLRequiredOnce).Member(&CXPLFont::FontName);
    font.Attribute(L"FamilyName", kXPLOptionalOnce).Member(&CXPLFont::FamilyName);
    font.Attribute(L"Italic", kXPLOptionalOnce).Member(&CXPLFont::Italic);
    font.Attribute(L"Weight", kXPLOptionalOnce).Member(&CXPLFont::Weight);
    font.Attribute(L"UnicodeText", kXPLOptionalOnce).Member(&CXPLFont::UnicodeText);
    font.Attribute(L"Encoding", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLFont::Encoding);

    // Subset 1 makes the embedded font a duty: there a "Font" without "EmbeddedFont" does not
    // match the tree, while with other subsets it does.
    const uint32_t embeddedOccurrence = key.Subset == 1 ? kXPLRequiredOnce : kXPLOptionalOnce;
    XPLElementRef embedded = font.Element(L"EmbeddedFont", embeddedOccurrence);
    embedded.New<__XPL_EMBEDDEDFONTINFO>().Link(&CXPLFont::EmbeddedFont);
    XPLElementRef base = embedded.Element(L"Base", kXPLRequiredOnce);
    // The base record lies inside the embedded font record and is filled in place, whereas the
    // embedded font record itself is a new object.
    base.MemberObject(&__XPL_EMBEDDEDFONTINFO::Base);
    base.Attribute(L"FontName", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::FontName);
    base.Attribute(L"FamilyName", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::FamilyName);
    base.Attribute(L"Italic", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::Italic);
    base.Attribute(L"Weight", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTBASEINFO::Weight);
    // "FontFile" and "FontFileEx" are both optional, so the tree accepts either, both or neither.
    // Within "FontFileEx" the reference and the index must both be given.
    embedded.Element(L"FontFile", kXPLOptionalOnce).Member(&__XPL_EMBEDDEDFONTINFO::FontFile);
    XPLElementRef fileEx = embedded.Element(L"FontFileEx", kXPLOptionalOnce);
    fileEx.MemberObject(&__XPL_EMBEDDEDFONTINFO::FontFileEx);
    fileEx.Attribute(L"BaseRef", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTFILEEX::BaseRef);
    fileEx.Attribute(L"Index", kXPLRequiredOnce).Member(&__XPL_EMBEDDEDFONTFILEEX::Index);

    XPLElementRef widths = font.Element(L"WidthTable", kXPLOptionalOnce);
    widths.New<CXPLFontWidthTable>().Link(&CXPLFont::WidthTable).OnStart(&CXPLObject::SetOwner);
    // Runs after the attributes and the "Widths" and "VMetrics" elements have been stored, so the
    // hook can work on the complete table.
    widths.OnEnd(&CXPLFontWidthTable::OnElementEnd);
    widths.Attribute(L"DefaultWidth", kXPLOptionalOnce).Member(&CXPLFontWidthTable::DefaultWidth);
    widths.Attribute(L"DefaultVMetrics", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::DefaultVMetricsList);
    widths.Element(L"Widths", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::WidthsText);
    widths.Element(L"VMetrics", kXPLOptionalOnce).Optional(&CXPLFontWidthTable::VMetricsText);

    // In version 1.0 the descriptor is a null node, so the two attributes below need no gate of
    // their own: they vanish with it. "Italic" has one because it starts later, in 1.2.
    XPLElementRef descriptor = font.Element(L"FontDescriptor", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1));
    descriptor.New<XPL_FONTDESCRIPTOR>().Link(&CXPLFont::FontDescriptor);
    descriptor.Attribute(L"FixedPitch", kXPLRequiredOnce).Member(&XPL_FONTDESCRIPTOR::FixedPitch);
    descriptor.Attribute(L"Serif", kXPLRequiredOnce).Member(&XPL_FONTDESCRIPTOR::Serif);
    descriptor.Attribute(L"Italic", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2)).Member(&XPL_FONTDESCRIPTOR::Italic);
}

// Adds the path unit. Its outline may come as abbreviated text or as a series of segment elements,
// and CompletePath deals with either at the end of the element.
void BuildPath(CXPLSchemaSet& set, XPLElementRef& collection)
{
    XPLElementRef path = BuildGraphicUnitElement<CXPLPath>(set, collection, L"Path");
    // A free function is needed here because the end of a path takes two steps, each of which can
    // fail: completing the data and resolving resources.
    OnEndCall(path, &CompletePath);
    path.Attribute(L"Stroke", kXPLOptionalOnce).Member(&CXPLPath::Stroke);
    path.Attribute(L"Fill", kXPLOptionalOnce).Member(&CXPLPath::Fill);
    path.Attribute(L"Rule", kXPLOptionalOnce).Member(&CXPLPath::Rule);
    // Optional like the segments, so the tree itself does not demand an outline. In version 1.0
    // segments are the one form available.
    path.Element(L"AbbreviatedData", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1))
        .Optional(&CXPLPath::AbbreviatedData);
    // Start, current point and close segments take their value from the text of the element, so
    // the member is bound to the text node and not to the element.
    AddPathSegment<CXPLPathStartData>(path, L"Start").TextNode().Member(&CXPLPathStartData::Point);
    AddPathSegment<CXPLPathCurrentData>(path, L"Current").TextNode().Member(&CXPLPathCurrentData::Point);
    BuildCurveSegmentsSchema(path);
    AddPathSegment<CXPLPathCloseData>(path, L"Close").TextNode().Member(&CXPLPathCloseData::Closed);
    // The rectangle carries its box as text, while the ellipse below spreads its values over
    // attributes. Both come in with version 1.2, and the gate on the element covers what is inside
    // it.
    AddPathSegment<CXPLPathRectData>(path, L"Rect", XPLFrom(kXPLVersion1_2))
        .TextNode()
        .Member(&CXPLPathRectData::Box);
    XPLElementRef ellipse = AddPathSegment<CXPLPathEllipseData>(path, L"Ellipse", XPLFrom(kXPLVersion1_2));
    // Centre and radius define the ellipse and are required; eccentricity and angle may be left
    // out.
    ellipse.Attribute(L"Center", kXPLRequiredOnce).Member(&CXPLPathEllipseData::Center);
    ellipse.Attribute(L"Radius", kXPLRequiredOnce).Member(&CXPLPathEllipseData::Radius);
    ellipse.Attribute(L"Eccentricity", kXPLOptionalOnce).Member(&CXPLPathEllipseData::Eccentricity);
    ellipse.Attribute(L"Angle", kXPLOptionalOnce).Member(&CXPLPathEllipseData::Angle);
}

// Adds the text unit: font and size, optional glyph transforms, and one or more runs of text code.
// The subset and version decide whether a run may have lines.
void BuildText(CXPLSchemaSet& set, XPLElementRef& collection)
{
    const XPLSchemaKey key = collection.Key();
    XPLElementRef text = BuildGraphicUnitElement<CXPLText>(set, collection, L"Text");
    // The unit's end hook runs after the transforms and text codes have been appended, so it sees
    // both lists complete.
    text.OnEnd(&CXPLText::OnElementEnd);
    text.Attribute(L"Font", kXPLRequiredOnce).Member(&CXPLText::FontID);
    text.Attribute(L"Size", kXPLRequiredOnce).Member(&CXPLText::Size);
    text.Attribute(L"Stroke", kXPLOptionalOnce).Member(&CXPLText::Stroke);
    text.Attribute(L"Fill", kXPLOptionalOnce).Member(&CXPLText::Fill);
    text.Attribute(L"HScale", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLText::HScale);
    XPLAttributeRef read = text.Attribute(L"ReadDirection", kXPLOptionalOnce);
    // Both directions are parsed as enumeration values and converted into the fields, through the
    // overload for attributes.
    BindConverted<DK_READ_DIRECT>(read, &CXPLText::ReadDirection);
    XPLAttributeRef character = text.Attribute(L"CharDirection", kXPLOptionalOnce);
    BindConverted<DK_CHAR_DIRECT>(character, &CXPLText::CharDirection);

    XPLElementRef transform = text.Element(L"CGTransform", kXPLOptionalRepeated);
    // Transforms are collected on the text unit as a whole, not on the text code they may stand
    // next to.
    transform.New<__XPL_CGTRANSFORM>().Append(&CXPLText::PendingTransforms);
    // The position is required in each transform. The counts and the glyphs may be missing, so
    // nothing here makes a count agree with the glyphs listed.
    transform.Attribute(L"CodePosition", kXPLRequiredOnce).Member(&__XPL_CGTRANSFORM::CodePosition);
    transform.Attribute(L"CodeCount", kXPLOptionalOnce).Member(&__XPL_CGTRANSFORM::CodeCount);
    transform.Attribute(L"GlyphCount", kXPLOptionalOnce).Member(&__XPL_CGTRANSFORM::GlyphCount);
    transform.Element(L"Glyphs", kXPLOptionalOnce).Optional(&__XPL_CGTRANSFORM::Glyphs);
    transform.Element(L"AdvancedPosition", kXPLOptionalRepeated)
        .AppendObject<DK_ARRAY>(&__XPL_CGTRANSFORM::AdvancedPositions);

    // A text unit without any "TextCode" does not match the tree.
    XPLElementRef code = text.Element(L"TextCode", kXPLRequiredRepeated);
    // These runs need both hooks: one before their attributes and text are read, the other after
    // the whole content has been appended.
    code.New<XPL_TEXTCODE>()
        .Append(&CXPLText::ParsedTextCodes)
        .OnStart(&XPL_TEXTCODE::OnElementStart)
        .OnEnd(&XPL_TEXTCODE::OnElementEnd);
    code.Attribute(L"x", kXPLOptionalOnce).Member(&XPL_TEXTCODE::x);
    code.Attribute(L"y", kXPLOptionalOnce).Member(&XPL_TEXTCODE::y);
    code.Attribute(L"CharDistance", kXPLOptionalOnce).Optional(&XPL_TEXTCODE::CharDistance);
    code.Attribute(L"CharSpace", kXPLOptionalOnce).Member(&XPL_TEXTCODE::CharSpace);
    code.Attribute(L"WordSpace", kXPLOptionalOnce).Member(&XPL_TEXTCODE::WordSpace);
    // From version 1.1 the subset 1 has no lines over or through text.
    const bool lines = key.Version < kXPLVersion1_1 || key.Subset != 1;
    // The second gate opens one version after the last, so it is closed in all of them. Subset 1
    // in version 1.1 gives lines == false and drops both attributes; subset 1 in 1.0, or subset 2
    // in 1.1, gives true and an open gate.
    const XPLGate lineGate = lines ? XPLGate() : XPLFrom(kXPLVersionLast + 1);
    code.Attribute(L"UnderLine", kXPLOptionalOnce, lineGate).Member(&XPL_TEXTCODE::UnderLine);
    code.Attribute(L"DeleteLine", kXPLOptionalOnce, lineGate).Member(&XPL_TEXTCODE::DeleteLine);
    // Text and kerning are appended to the same Content list, which keeps them in the order read.
    // Separate lists would lose where a kerning stands between pieces of text.
    code.TextNode()
        .New<XPL_TEXTCODE::TextContent>()
        .Text<XPL_TEXTCODE::TextContent>()
        .Append(&XPL_TEXTCODE::Content);
    // Before version 1.2 the content list can be filled by the text node alone.
    code.Element(L"Kerning", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_2))
        .New<XPL_TEXTCODE::KerningContent>()
        .Text<XPL_TEXTCODE::KerningContent>()
        .Append(&XPL_TEXTCODE::Content);
}

// Adds the pattern unit, whose cell is a content of its own with a size.
void BuildPattern(CXPLSchemaSet& set, XPLElementRef& collection)
{
    XPLElementRef pattern = BuildGraphicUnitElement<CXPLPattern>(set, collection, L"Pattern");
    // Bound on the pattern and not on the cell, so it runs when the cell content has been read and
    // linked.
    pattern.OnEnd(&CXPLPattern::CompleteLoad);
    pattern.Attribute(L"Width", kXPLRequiredOnce).Member(&CXPLPattern::Width);
    pattern.Attribute(L"Height", kXPLRequiredOnce).Member(&CXPLPattern::Height);
    pattern.Attribute(L"ViewportOrg", kXPLOptionalOnce).Member(&CXPLPattern::ViewportOrg);
    pattern.Attribute(L"XStep", kXPLOptionalOnce).Optional(&CXPLPattern::XStep);
    pattern.Attribute(L"YStep", kXPLOptionalOnce).Optional(&CXPLPattern::YStep);
    pattern.Attribute(L"ReflectMethod", kXPLOptionalOnce).Member(&CXPLPattern::ReflectMethod);
    // BuildContentSchema supplies the nodes found in any content and leaves the object to the
    // caller. Here that is a CXPLPatternCellContent, so the two size attributes can be added to
    // the same element.
    XPLElementRef cell = BuildContentSchema(set, pattern, L"CellContent", kXPLRequiredOnce);
    cell.New<CXPLPatternCellContent>().Link(&CXPLPattern::CellContent);
    cell.Attribute(L"CellWidth", kXPLRequiredOnce).Member(&CXPLPatternCellContent::CellWidth);
    cell.Attribute(L"CellHeight", kXPLRequiredOnce).Member(&CXPLPatternCellContent::CellHeight);
}

// Adds audio and video units to one "Media" collection. Type, title and file are bound to
// CXPLMedia, which both classes share, and the rest to the class itself.
void BuildMedia(CXPLSchemaSet& set, XPLElementRef& collection)
{
    XPLGate media;
    // As a signed number -2 has all bits set but the lowest. The mask is given to the two unit
    // elements; the attributes below use version gates or none.
    media.Mask = -2;
    XPLElementRef audio = BuildGraphicUnitElement<CXPLAudio>(set, collection, L"Audio", media);
    audio.OnEnd(&CXPLAudio::CompleteLoad);
    // Required from version 1.2 on and not part of the tree before, so an older document is not
    // refused for lacking it. Video follows the same rule.
    audio.Attribute(L"Type", kXPLRequiredOnce, XPLFrom(kXPLVersion1_2)).Member(&CXPLMedia::Type);
    audio.Attribute(L"IconType", kXPLRequiredOnce).Member(&CXPLAudio::IconType);
    audio.Attribute(L"Title", kXPLOptionalOnce).Member(&CXPLMedia::Title);
    audio.Attribute(L"CustomFace", kXPLOptionalOnce).Optional(&CXPLAudio::CustomFace);
    audio.Attribute(L"UnitWidth", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLAudio::UnitWidth);
    audio.Attribute(L"UnitHeight", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLAudio::UnitHeight);
    audio.Element(L"File", kXPLRequiredOnce).Member(&CXPLMedia::File);

    XPLElementRef video = BuildGraphicUnitElement<CXPLVideo>(set, collection, L"Video", media);
    // Poster, border and file have been read by the time this runs, because the end of an element
    // follows its children.
    video.OnEnd(&CXPLVideo::CompleteLoad);
    video.Attribute(L"Type", kXPLRequiredOnce, XPLFrom(kXPLVersion1_2)).Member(&CXPLMedia::Type);
    video.Attribute(L"Title", kXPLOptionalOnce).Member(&CXPLMedia::Title);
    video.Attribute(L"Width", kXPLOptionalOnce).Member(&CXPLVideo::Width);
    video.Attribute(L"Height", kXPLOptionalOnce).Member(&CXPLVideo::Height);
    video.Attribute(L"UnitWidth", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLVideo::UnitWidth);
    video.Attribute(L"UnitHeight", kXPLOptionalOnce, XPLFrom(kXPLVersion1_1)).Member(&CXPLVideo::UnitHeight);
    video.Attribute(L"Rotate", kXPLOptionalOnce).Member(&CXPLVideo::Rotate);
    video.Element(L"File", kXPLRequiredOnce).Member(&CXPLMedia::File);
    XPLElementRef poster = video.Element(L"Poster", kXPLOptionalOnce);
    // A "Poster" element makes a record even when it is empty, since neither the image nor the
    // local flag is required.
    poster.New<__XPL_VIDEO_POSTER>().Link(&CXPLVideo::PosterInfo);
    poster.Element(L"Image", kXPLOptionalOnce).Member(&__XPL_VIDEO_POSTER::Image);
    poster.Element(L"Local", kXPLOptionalOnce).Member(&__XPL_VIDEO_POSTER::Local);
    XPLElementRef border = video.Element(L"Border", kXPLOptionalOnce);
    border.New<__XPL_VIDEO_BORDER>().Link(&CXPLVideo::Border);
    border.Element(L"BS", kXPLOptionalOnce).Optional(&__XPL_VIDEO_BORDER::BS);
    border.Element(L"BCS", kXPLOptionalOnce).Member(&__XPL_VIDEO_BORDER::BCS);
    // The colour is a new object linked into the border record, in contrast to the two fields
    // above, which take their value from element text.
    BuildColorSchema(border, L"BC", kXPLOptionalOnce, XPLGate()).New<__DK_COLORDATA>().Link(&__XPL_VIDEO_BORDER::BC);
}

// The "Table" element, kept in the set's shared slot; `table` is already
// held by the slot.
void FillTable(CXPLSchemaSet& set, XPLElementRef& table)
{
    // The common builder adds nodes but makes no object, so the table's object, its place in the
    // collection and its start hook are bound here.
    table.New<CXPLTable>().Append(&CXPLBaseUnitCollection::Units).OnStart(&CXPLBaseUnit::BindOwner);
    table.OnEnd(&CXPLTable::CompleteLoad);
    table.Attribute(L"Width", kXPLRequiredOnce).Member(&CXPLTable::Width);
    table.Attribute(L"Height", kXPLRequiredOnce).Member(&CXPLTable::Height);
    // Both grids are required, since rows and cells below refer to them by start index. The
    // groupings of the grids are optional.
    table.Attribute(L"GridV", kXPLRequiredOnce).Member(&CXPLTable::GridV);
    table.Attribute(L"GridH", kXPLRequiredOnce).Member(&CXPLTable::GridH);
    table.Attribute(L"GridVGroup", kXPLOptionalOnce).Optional(&CXPLTable::GridVGroup);
    table.Attribute(L"GridHGroup", kXPLOptionalOnce).Optional(&CXPLTable::GridHGroup);
    table.Element(L"Title", kXPLOptionalOnce).Member(&CXPLTable::Title);
    table.Element(L"Description", kXPLOptionalOnce).Member(&CXPLTable::Description);
    XPLElementRef info = table.Element(L"TableInfo", kXPLOptionalOnce);
    info.New<__XPL_TABLEINFO>().Link(&CXPLTable::TableInfo);
    // Names and members are paired by index: "Header" at 0 up to "LastCol" at 3. The order must
    // stay equal in both arrays, and the loop bound must follow if an entry is added.
    __XEK_TABLEGRIDRECTEX* __XPL_TABLEINFO::*const parts[] = {&__XPL_TABLEINFO::Header, &__XPL_TABLEINFO::Footer,
                                                              &__XPL_TABLEINFO::FirstCol, &__XPL_TABLEINFO::LastCol};
    const wchar_t* const names[] = {L"Header", L"Footer", L"FirstCol", L"LastCol"};
    for (size_t i = 0; i < 4; ++i)
        BuildGridRectSchema(info, names[i], kXPLOptionalOnce).New<__XEK_TABLEGRIDRECTEX>().Link(parts[i]);
    // The table has a content of its own besides the one in each cell. Both are required and are
    // separate CXPLContent objects.
    BuildContentSchema(set, table, L"Content", kXPLRequiredOnce).New<CXPLContent>().Link(&CXPLTable::Content);
    XPLElementRef row = table.Element(L"Row", kXPLRequiredRepeated);
    // Rows, and the cells inside them, get their owner at the start hook, before their own
    // children are read.
    row.New<CXPLTableRow>().Append(&CXPLTable::Rows).OnStart(&CXPLObject::SetOwner);
    row.Attribute(L"RowNum", kXPLOptionalOnce).Member(&CXPLTableRow::RowNum);
    row.Attribute(L"MaxHeight", kXPLOptionalOnce).Member(&CXPLTableRow::MaxHeight);
    // A row must say where it starts in the horizontal grid, while its number and maximum height
    // may be missing. A cell likewise must give its start in the vertical grid.
    row.Attribute(L"StartGridH", kXPLRequiredOnce).Member(&CXPLTableRow::StartGridH);
    XPLElementRef cell = row.Element(L"Cell", kXPLRequiredRepeated);
    cell.New<CXPLTableCell>().Append(&CXPLTableRow::Cells).OnStart(&CXPLObject::SetOwner);
    cell.Attribute(L"Class", kXPLOptionalOnce).Member(&CXPLTableCell::Class);
    cell.Attribute(L"StartGridV", kXPLRequiredOnce).Member(&CXPLTableCell::StartGridV);
    XPLElementRef spans = cell.Element(L"Spans", kXPLOptionalOnce);
    spans.New<__XPL_TABLECELLSPANS>().Link(&CXPLTableCell::Spans);
    // A "Spans" element holds exactly one plain span, stored inside the record, and any number of
    // extended ones, which are read as temporaries and appended.
    BuildGridSpanSchema(spans, L"Span", kXPLRequiredOnce).MemberObject(&__XPL_TABLECELLSPANS::Span);
    BuildGridRectSchema(spans, L"SpanEx", kXPLOptionalRepeated)
        .Temp<__XEK_TABLEGRIDRECTEX>()
        .Append(&__XPL_TABLECELLSPANS::SpanEx);
    BuildContentSchema(set, cell, L"Content", kXPLRequiredOnce).New<CXPLContent>().Link(&CXPLTableCell::Content);
}

// Adds the "Table" element to a collection. The first call for a set builds it, and later calls
// reuse the same element.
void BuildTables(CXPLSchemaSet& set, XPLElementRef& collection)
{
    // "Tables" does not exist before version 1.1. Leaving here keeps a null collection from
    // filling the shared slot.
    if (collection.IsNull())
        return;
    const XPLSchemaKey key = XPLKeyOf(set);
    if (set.SharedTable == nullptr) {
        // The slot takes its reference before the subtree is filled: a build
        // that throws half-way is then cleared from the slot by the set.
        XPLElementRef table = BuildUnitCommonSchema(set, collection, L"Table", kXPLOptionalRepeated,
                                                    XPLFrom(kXPLVersion1_1));
        // The local handle and the slot each need a reference. Without this one the slot could be
        // left pointing at an element released along with the other holders.
        if (!table.IsNull())
            table.Get()->AddRef();
        set.SharedTable = table.Get();
        // Filling comes after the slot is set, so the slot already names the element while its
        // contents are being built.
        FillTable(set, table);
        // The common builder created the element as a child of this collection, so it must not be
        // added to it again.
        return;
    }
    // Adds the existing element as it is. It is neither rebuilt nor bound again, so a change made
    // to it shows wherever it is used.
    collection.Add(XPLElementRef(set.SharedTable, key));
}

// Adds the script unit: a language, the code, and references to other scripts by ID.
void BuildScript(XPLElementRef& collection)
{
    XPLElementRef script = BuildUnitElement(collection, L"Script", kXPLRequiredRepeated, &CXPLScript::CompleteLoad);
    script.Attribute(L"LanguageType", kXPLRequiredOnce).Member(&CXPLScript::LanguageType);
    XPLElementRef include = script.Element(L"Include", kXPLOptionalRepeated);
    // Includes are read as temporaries and appended in the order they appear; a script without any
    // is accepted.
    include.Temp<__XEK_SCRIPTINCLUDE>().Append(&CXPLScript::Includes);
    include.Attribute(L"RefID", kXPLRequiredOnce).Member(&__XEK_SCRIPTINCLUDE::RefID);
    script.Element(L"Code", kXPLRequiredOnce).Member(&CXPLScript::Code);
}

// Adds the composite unit, a graphic with its own size and content and optional resources,
// previews, function and mask.
void BuildCompositeUnit(CXPLSchemaSet& set, XPLElementRef& collection)
{
    XPLElementRef unit = BuildGraphicUnitElement<CXPLCompositeGraphicUnit>(set, collection, L"CompositeGraphicUnit");
    unit.OnEnd(&CXPLCompositeGraphicUnit::CompleteLoad);
    unit.Attribute(L"Width", kXPLRequiredOnce).Member(&CXPLCompositeGraphicUnit::Width);
    unit.Attribute(L"Height", kXPLRequiredOnce).Member(&CXPLCompositeGraphicUnit::Height);
    unit.Element(L"Res", kXPLOptionalOnce).Member(&CXPLCompositeGraphicUnit::Res);
    unit.Element(L"Thumbnail", kXPLOptionalOnce).Optional(&CXPLCompositeGraphicUnit::Thumbnail);
    unit.Element(L"Substitution", kXPLOptionalOnce).Optional(&CXPLCompositeGraphicUnit::Substitution);
    // The element gives the ID of a function, not its definition; definitions are units of the
    // "Functions" collection.
    unit.Element(L"Function", kXPLOptionalOnce).Member(&CXPLCompositeGraphicUnit::FunctionID);
    XPLElementRef mask = unit.Element(L"Mask", kXPLOptionalOnce);
    // The mask offers an image or an alpha array. Both are optional here, so the tree does not
    // force a choice between them.
    mask.New<__XPL_CGUMASK>().Link(&CXPLCompositeGraphicUnit::Mask);
    mask.Element(L"Image", kXPLOptionalOnce).Member(&__XPL_CGUMASK::Image);
    XPLElementRef alpha = mask.Element(L"AlphaArray", kXPLOptionalOnce);
    alpha.New<__XPL_ALPHAARRAY>().Link(&__XPL_CGUMASK::AlphaArray);
    // The size may be left to the unit's only before 1.2.
    const uint32_t sizeOccurrence = unit.Key().Version < kXPLVersion1_2 ? kXPLOptionalOnce : kXPLRequiredOnce;
    // In version 1.1 an alpha array with just "BitsPerChannel" and "Data" is accepted. From 1.2 on
    // the same element lacks its width and height.
    alpha.Attribute(L"Width", sizeOccurrence).Member(&__XPL_ALPHAARRAY::Width);
    alpha.Attribute(L"Height", sizeOccurrence).Member(&__XPL_ALPHAARRAY::Height);
    alpha.Attribute(L"BitsPerChannel", kXPLRequiredOnce).Member(&__XPL_ALPHAARRAY::BitsPerChannel);
    alpha.Attribute(L"Data", kXPLRequiredOnce).Member(&__XPL_ALPHAARRAY::Data);
    // The content is required, so a composite unit cannot consist of a mask or previews alone.
    BuildContentSchema(set, unit, L"Content", kXPLRequiredOnce)
        .New<CXPLContent>()
        .Link(&CXPLCompositeGraphicUnit::Content);
}

// Adds clusters of image files and the images. An image's data comes either from a file named in
// the element's text or from an entry of a cluster.
void BuildImages(CXPLSchemaSet& set, XPLElementRef& collection)
{
    const XPLSchemaKey key = collection.Key();
    XPLElementRef cluster = BuildUnitElement(collection, L"ImageFileCluster", kXPLOptionalRepeated,
                                             &CXPLImageFileCluster::CompleteLoad);
    cluster.Attribute(L"BaseLoc", kXPLRequiredOnce).Member(&CXPLImageFileCluster::BaseLoc);

    // The same rule as for fonts: version 1.0 wants an image in the collection, and from 1.1 on
    // one with nothing but clusters is accepted.
    const uint32_t occurrence = key.Version < kXPLVersion1_1 ? kXPLRequiredRepeated : kXPLOptionalRepeated;
    // The occurrence depends on the version, so the element is made by the common builder, and the
    // object, list and start hook are bound by hand.
    XPLElementRef image = BuildUnitCommonSchema(set, collection, L"Image", occurrence);
    image.New<CXPLImage>().Append(&CXPLBaseUnitCollection::Units).OnStart(&CXPLBaseUnit::BindOwner);
    image.OnEnd(&CXPLImage::CompleteLoad);
    image.Attribute(L"Width", kXPLOptionalOnce).Member(&CXPLImage::Width);
    image.Attribute(L"Height", kXPLOptionalOnce).Member(&CXPLImage::Height);
    image.Attribute(L"UnitWidth", kXPLOptionalOnce).Member(&CXPLImage::UnitWidth);
    image.Attribute(L"UnitHeight", kXPLOptionalOnce).Member(&CXPLImage::UnitHeight);
    image.Element(L"Substitution", kXPLOptionalOnce).Optional(&CXPLImage::Substitution);
    XPLElementRef data = image.Element(L"Data", kXPLRequiredOnce);
    // The data record is part of the image. The two elements below therefore write to
    // __CPX_IMAGEDATA and not to CXPLImage.
    data.MemberObject(&CXPLImage::Data);
    // Both forms fill one member: the one read last stays, the one it
    // replaces is freed.
    XPLElementRef file = data.Element(L"ImageFile", kXPLOptionalOnce);
    // The class made here must be the one named last in the writer, which casts the untyped
    // pointer to it.
    file.New<CXPLImageFileData>();
    if (!file.IsNull())
        file.Get()->SetLinkWriter(new CXPLReplacingLinkWriter<__CPX_IMAGEDATA, CXPLImageData, CXPLImageFileData>(
            &__CPX_IMAGEDATA::Data));
    file.TextNode().Member(&CXPLImageFileData::File);
    XPLElementRef tiny = data.Element(L"ImageFileEx", kXPLOptionalOnce);
    tiny.New<CXPLTinyImageData>();
    // The writer is attached directly to the node, which a null handle does not have; the chained
    // bindings elsewhere need no such test.
    if (!tiny.IsNull())
        tiny.Get()->SetLinkWriter(new CXPLReplacingLinkWriter<__CPX_IMAGEDATA, CXPLImageData, CXPLTinyImageData>(
            &__CPX_IMAGEDATA::Data));
    // The reference, index and colour space must all be present once "ImageFileEx" is used.
    tiny.Attribute(L"BaseRef", kXPLRequiredOnce).Member(&CXPLTinyImageData::BaseRef);
    tiny.Attribute(L"Index", kXPLRequiredOnce).Member(&CXPLTinyImageData::Index);
    tiny.Attribute(L"ColorSpace", kXPLRequiredOnce).Member(&CXPLTinyImageData::ColorSpace);
}

// A colour of a shading record: a new colour as read, linked to the field.
template <typename Owner>
void AddShadingColor(XPLElementRef& parent, const wchar_t* name, __DK_COLORDATA* Owner::*member)
{
    // The colour is required in its parent. The member must belong to the class the parent element
    // makes, as with &__XPL_SHDELLIPSE::Color on "Ellipse".
    BuildColorSchema(parent, name, kXPLRequiredOnce, XPLGate()).New<__DK_COLORDATA>().Link(member);
}

// T is deduced from the end hook, so &CXPLAxialShd::CompleteLoad also selects the class to create.
// A class that merely inherited its hook would give the base class as T, so the hook must be
// declared in the class itself.
template <typename T, typename R>
XPLElementRef BuildShadingUnitElement(CXPLSchemaSet& set, XPLElementRef& collection, const wchar_t* name,
                                      int (T::*endHook)(R))
{
    XPLElementRef shading = BuildGraphicUnitElement<T>(set, collection, name);
    shading.OnEnd(endHook);
    // The colour space and function are bound to the base CXPLShading and so are the same for
    // axial, radial and triangle shadings.
    shading.Element(L"ColorSpace", kXPLRequiredOnce).Member(&CXPLShading::ColorSpace);
    shading.Element(L"Function", kXPLOptionalOnce).Member(&CXPLShading::Function);
    return shading;
}

// Adds the list of intermediate colour stops to a shading. The member is a pointer to a vector,
// and T follows from it.
template <typename T>
void AddSamplePoints(XPLElementRef& shading, std::vector<__XPL_SAMPLEPOINT*>* T::*member)
{
    // Before version 1.3 the stop is a null node, and the calls below add nothing. From 1.3 on
    // there may still be none.
    XPLElementRef stop = shading.Element(L"SamplePoint", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_3));
    stop.New<__XPL_SAMPLEPOINT>().Append(member);
    BuildColorStopSchema(stop);
}

// Adds the three shading units to one collection; they differ in how they give their geometry and
// colours.
void BuildShadings(CXPLSchemaSet& set, XPLElementRef& collection)
{
    XPLElementRef axial = BuildShadingUnitElement(set, collection, L"AxialShd", &CXPLAxialShd::CompleteLoad);
    axial.Attribute(L"MapType", kXPLOptionalOnce).Member(&CXPLAxialShd::MapType);
    axial.Attribute(L"MapUnit", kXPLOptionalOnce).Member(&CXPLAxialShd::MapUnit);
    axial.Attribute(L"Extend", kXPLOptionalOnce).Member(&CXPLAxialShd::Extend);
    // An axial shading must give both ends of its axis and a colour for each. Mapping and
    // extension may be left out.
    axial.Attribute(L"StartPoint", kXPLRequiredOnce).Member(&CXPLAxialShd::StartPoint);
    axial.Attribute(L"EndPoint", kXPLRequiredOnce).Member(&CXPLAxialShd::EndPoint);
    AddShadingColor(axial, L"StartColor", &CXPLAxialShd::StartColor);
    AddShadingColor(axial, L"EndColor", &CXPLAxialShd::EndColor);
    AddSamplePoints(axial, &CXPLAxialShd::SamplePoints);

    XPLElementRef radial = BuildShadingUnitElement(set, collection, L"RadialShd", &CXPLRadialShd::CompleteLoad);
    radial.Attribute(L"MapType", kXPLOptionalOnce).Member(&CXPLRadialShd::MapType);
    radial.Attribute(L"MapUnit", kXPLOptionalOnce).Member(&CXPLRadialShd::MapUnit);
    radial.Attribute(L"Eccentricity", kXPLOptionalOnce).Member(&CXPLRadialShd::Eccentricity);
    radial.Attribute(L"Angle", kXPLOptionalOnce).Member(&CXPLRadialShd::Angle);
    // A radial shading takes its geometry from repeated ellipses, each with its own centre, radius
    // and colour. The tree sets no minimum number of them.
    XPLElementRef ellipse = radial.Element(L"Ellipse", kXPLOptionalRepeated);
    ellipse.New<__XPL_SHDELLIPSE>().Append(&CXPLRadialShd::Ellipses);
    ellipse.Attribute(L"Center", kXPLRequiredOnce).Member(&__XPL_SHDELLIPSE::Center);
    ellipse.Attribute(L"Radius", kXPLRequiredOnce).Member(&__XPL_SHDELLIPSE::Radius);
    ellipse.Attribute(L"Extend", kXPLOptionalOnce).Member(&__XPL_SHDELLIPSE::Extend);
    AddShadingColor(ellipse, L"Color", &__XPL_SHDELLIPSE::Color);
    // The stops belong to the shading as a whole, not to one of its ellipses.
    AddSamplePoints(radial, &CXPLRadialShd::SamplePoints);

    XPLElementRef triangle = BuildShadingUnitElement(set, collection, L"TriShd", &CXPLTriShd::CompleteLoad);
    // Points are appended in the order read, each with a position and a colour. None is required
    // by the tree, so their number is not checked here.
    XPLElementRef point = triangle.Element(L"Point", kXPLOptionalRepeated);
    point.New<__XPL_SHDPOINT>().Append(&CXPLTriShd::Points);
    point.Attribute(L"Pos", kXPLRequiredOnce).Member(&__XPL_SHDPOINT::Pos);
    AddShadingColor(point, L"Color", &__XPL_SHDPOINT::Color);
}

// Adds the function unit: a name, optional arguments and local variables, and at least one
// expression.
void BuildFunction(XPLElementRef& collection)
{
    XPLElementRef function =
        BuildUnitElement(collection, L"Function", kXPLRequiredRepeated, &CXPLFunction::CompleteLoad);
    function.Attribute(L"Name", kXPLRequiredOnce).Member(&CXPLFunction::Name);
    function.Element(L"InOutArgs", kXPLOptionalOnce).Optional(&CXPLFunction::InOutArgs);
    function.Element(L"LocalVars", kXPLOptionalOnce).Optional(&CXPLFunction::LocalVars);
    // Each expression is appended as an array of its own, in document order.
    function.Element(L"Expression", kXPLRequiredRepeated).AppendObject<DK_ARRAY>(&CXPLFunction::Expressions);
}

// The common control nodes: size, state, style, prompt, caption, border
// and background.
XPLElementRef& BuildControlCommonSchema(XPLElementRef& control)
{
    // These nodes go on any element whose object is a CXPLControl. Radio buttons use this function
    // too, although their element is built in another way.
    control.Attribute(L"Width", kXPLRequiredOnce).Member(&CXPLControl::Width);
    control.Attribute(L"Height", kXPLRequiredOnce).Member(&CXPLControl::Height);
    control.Attribute(L"Disabled", kXPLOptionalOnce).Member(&CXPLControl::Disabled);
    control.Attribute(L"StyleName", kXPLOptionalOnce).Member(&CXPLControl::StyleName);
    control.Attribute(L"PromptText", kXPLOptionalOnce).Member(&CXPLControl::PromptText);
    XPLElementRef caption = control.Element(L"Caption", kXPLRequiredOnce);
    // The caption is part of the control and not a separate object, but it still gets its owner at
    // the start hook, before its text objects are read.
    caption.MemberObject(&CXPLControl::Caption).OnStart(&CXPLObject::SetOwner);
    BuildPageObjectSchema(caption, L"TextObj", kXPLOptionalRepeated)
        .New<CXPLGraphicRef>()
        .Append(&__XPL_FORMCAPTION::TextObjs);
    // The border and fill builders add the nodes and return the element, and the caller picks the
    // object and its link. That lets the same builders serve the second border and fill as well.
    BuildBorderSchema(control, L"Border", kXPLOptionalOnce).New<CXPLFormBorder>().Link(&CXPLControl::Border);
    BuildFillSchema(control, L"Background", kXPLOptionalOnce)
        .New<__XPL_FORMBACKGROUND>()
        .Link(&CXPLControl::Background);
    return control;
}

// A control element of class T with the common unit and control nodes.
template <typename T>
XPLElementRef BuildControlElement(CXPLSchemaSet& set, XPLElementRef& collection, const wchar_t* name)
{
    // BuildGraphicUnitElement gets T as the class to create, while the hook and the nodes below
    // are written for CXPLControl, so T must derive from it.
    XPLElementRef control = BuildGraphicUnitElement<T>(set, collection, name);
    control.OnEnd(&CXPLControl::CompleteLoad);
    // The builder returns the handle it was given, so the caller receives the same element and can
    // go on adding the attributes of its kind.
    return BuildControlCommonSchema(control);
}

// The second border and fill of a control kind.
template <typename T>
void AddUIBorderAndBackground(XPLElementRef& control)
{
    // T appears only in the member pointers and cannot be deduced from the argument, so callers
    // name it: AddUIBorderAndBackground<CXPLRadio>(radio).
    BuildBorderSchema(control, L"UIBorder", kXPLOptionalOnce).New<CXPLFormBorder>().Link(&T::UIBorder);
    BuildFillSchema(control, L"UIBackground", kXPLOptionalOnce).New<__XPL_FORMBACKGROUND>().Link(&T::UIBackground);
}

// Builds what a drop-down list and a list box have in common. T must provide the members named
// here, from UIBoundary to TextStyle, though the two classes need not share a base for them.
template <typename T>
XPLElementRef BuildListControlSchema(CXPLSchemaSet& set, XPLElementRef& collection, const wchar_t* name)
{
    XPLElementRef list = BuildControlElement<T>(set, collection, name);
    // Binding is a field of CXPLControl, but its attribute is added kind by kind, because a button
    // has none.
    list.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    list.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&T::UIBoundary);
    XPLElementRef items = list.Element(L"Items", kXPLRequiredOnce);
    items.New<__XPL_CTRL_LISTITEMS>().Link(&T::Items);
    items.Attribute(L"ItemHeight", kXPLRequiredOnce).Member(&__XPL_CTRL_LISTITEMS::ItemHeight);
    // A list must have at least one item. The text is required and the value is not, so an item
    // may come with its text alone.
    XPLElementRef item = items.Element(L"Item", kXPLRequiredRepeated);
    item.New<__XPL_CTRL_LISTITEM>().Append(&__XPL_CTRL_LISTITEMS::Items);
    item.Attribute(L"ItemText", kXPLRequiredOnce).Member(&__XPL_CTRL_LISTITEM::ItemText);
    item.Attribute(L"ItemValue", kXPLOptionalOnce).Member(&__XPL_CTRL_LISTITEM::ItemValue);
    BuildBorderSchema(list, L"InputFieldBorder", kXPLOptionalOnce).New<CXPLFormBorder>().Link(&T::InputFieldBorder);
    BuildFillSchema(list, L"InputFieldBackground", kXPLOptionalOnce)
        .New<__XPL_FORMBACKGROUND>()
        .Link(&T::InputFieldBackground);
    BuildFormTextStyleSchema(list, L"TextStyle", kXPLOptionalOnce).New<__XPL_FORMTEXTSTYLE>().Link(&T::TextStyle);
    // Returned so that the caller can add the one attribute that sets its kind apart.
    return list;
}

void BuildControlsSchema(CXPLSchemaSet& set, XPLElementRef& controls)
{
    // In version 1.0 "Controls" is a null node, and no control element is built.
    if (controls.IsNull())
        return;
    // The button has the common control nodes and one attribute; it takes no binding, boundary or
    // second border.
    XPLElementRef button = BuildControlElement<CXPLButton>(set, controls, L"Button");
    button.Attribute(L"Highlighting", kXPLOptionalOnce).Member(&CXPLButton::Highlighting);

    XPLElementRef imageField = BuildControlElement<CXPLImageField>(set, controls, L"ImageField");
    imageField.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    imageField.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&CXPLImageField::UIBoundary);
    imageField.Attribute(L"ScaleToFit", kXPLOptionalOnce).Member(&CXPLImageField::ScaleToFit);
    imageField.Attribute(L"Anisotropic", kXPLOptionalOnce).Member(&CXPLImageField::Anisotropic);
    AddUIBorderAndBackground<CXPLImageField>(imageField);

    XPLElementRef checkBox = BuildControlElement<CXPLCheckBox>(set, controls, L"CheckBox");
    checkBox.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    checkBox.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&CXPLCheckBox::UIBoundary);
    checkBox.Attribute(L"Shape", kXPLOptionalOnce).Member(&CXPLCheckBox::Shape);
    checkBox.Attribute(L"Mark", kXPLOptionalOnce).Member(&CXPLCheckBox::Mark);
    checkBox.Attribute(L"AllowNeutral", kXPLOptionalOnce).Member(&CXPLCheckBox::AllowNeutral);
    // The three values for the on, off and neutral states are optional, and so is the switch that
    // allows the neutral state. The tree does not tie them together.
    checkBox.Attribute(L"OnValue", kXPLOptionalOnce).Member(&CXPLCheckBox::OnValue);
    checkBox.Attribute(L"OffValue", kXPLOptionalOnce).Member(&CXPLCheckBox::OffValue);
    checkBox.Attribute(L"NeutralValue", kXPLOptionalOnce).Member(&CXPLCheckBox::NeutralValue);
    AddUIBorderAndBackground<CXPLCheckBox>(checkBox);

    XPLElementRef group = BuildControlElement<CXPLRadioGroup>(set, controls, L"RadioGroup");
    group.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    // Radios are children of the group and not of the collection, so they go into
    // CXPLRadioGroup::Radios. That is why the object and hooks are bound here and not by
    // BuildControlElement. A group needs at least one radio.
    XPLElementRef radio = BuildUnitCommonSchema(set, group, L"Radio", kXPLRequiredRepeated);
    radio.New<CXPLRadio>().Append(&CXPLRadioGroup::Radios).OnStart(&CXPLBaseUnit::BindOwner);
    radio.OnEnd(&CXPLControl::CompleteLoad);
    // Without this call a radio would lack the size, caption and border nodes that the other
    // controls get from BuildControlElement.
    BuildControlCommonSchema(radio);
    radio.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&CXPLRadio::UIBoundary);
    radio.Attribute(L"Pos", kXPLRequiredOnce).Member(&CXPLRadio::Pos);
    radio.Attribute(L"Value", kXPLRequiredOnce).Member(&CXPLRadio::Value);
    radio.Attribute(L"Shape", kXPLOptionalOnce).Member(&CXPLRadio::Shape);
    radio.Attribute(L"Mark", kXPLOptionalOnce).Member(&CXPLRadio::Mark);
    // The second border and fill belong to each radio; the group has just the common ones.
    AddUIBorderAndBackground<CXPLRadio>(radio);

    XPLElementRef text = BuildControlElement<CXPLTextField>(set, controls, L"TextField");
    text.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    text.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&CXPLTextField::UIBoundary);
    text.Attribute(L"EchoChar", kXPLOptionalOnce).Member(&CXPLTextField::EchoChar);
    text.Attribute(L"ReadOnly", kXPLOptionalOnce).Member(&CXPLTextField::ReadOnly);
    text.Attribute(L"NumberOnly", kXPLOptionalOnce).Member(&CXPLTextField::NumberOnly);
    text.Attribute(L"MultipleLine", kXPLOptionalOnce).Member(&CXPLTextField::MultipleLine);
    text.Attribute(L"Vertical", kXPLOptionalOnce).Member(&CXPLTextField::Vertical);
    text.Attribute(L"RightToLeft", kXPLOptionalOnce).Member(&CXPLTextField::RightToLeft);
    text.Attribute(L"LineSpacing", kXPLOptionalOnce).Member(&CXPLTextField::LineSpacing);
    text.Attribute(L"MaxChars", kXPLOptionalOnce).Member(&CXPLTextField::MaxChars);
    AddUIBorderAndBackground<CXPLTextField>(text);
    // The text field has a text style of its own, which may be missing. The rich text field below
    // has no such element.
    BuildFormTextStyleSchema(text, L"TextStyle", kXPLOptionalOnce)
        .New<__XPL_FORMTEXTSTYLE>()
        .Link(&CXPLTextField::TextStyle);

    XPLElementRef rich = BuildControlElement<CXPLRichTextField>(set, controls, L"RichTextField");
    rich.Attribute(L"Binding", kXPLRequiredOnce).Member(&CXPLControl::Binding);
    rich.Attribute(L"UIBoundary", kXPLRequiredOnce).Member(&CXPLRichTextField::UIBoundary);
    rich.Attribute(L"ContentType", kXPLOptionalOnce).Member(&CXPLRichTextField::ContentType);
    rich.Attribute(L"ReadOnly", kXPLOptionalOnce).Member(&CXPLRichTextField::ReadOnly);
    rich.Attribute(L"MultipleLine", kXPLOptionalOnce).Member(&CXPLRichTextField::MultipleLine);
    AddUIBorderAndBackground<CXPLRichTextField>(rich);

    // The returned handle refers to the element already in the collection, so the attribute added
    // to it becomes part of the tree.
    BuildListControlSchema<CXPLDropdownList>(set, controls, L"DropdownList")
        .Attribute(L"ReadOnly", kXPLOptionalOnce)
        .Member(&CXPLDropdownList::ReadOnly);
    BuildListControlSchema<CXPLListBox>(set, controls, L"ListBox")
        .Attribute(L"MultipleSelection", kXPLOptionalOnce)
        .Member(&CXPLListBox::MultipleSelection);
}

}  // namespace

// Adds one kind of unit collection to the resource root. The units inside are left to the builder
// called next, which gets a null node if the gate is closed.
XPLElementRef BuildUnitCollectionSchema(XPLElementRef& root, const wchar_t* name, const XPLGate& gate)
{
    // The element may be repeated, and each occurrence makes a collection of its own: two "Fonts"
    // elements give two entries in Collections.
    XPLElementRef collection = root.Element(name, kXPLOptionalRepeated, gate);
    collection.New<CXPLBaseUnitCollection>()
        .Append(&CXPLSingleResource::Collections)
        .OnStart(&CXPLBaseUnitCollection::BindResource);
    return collection;
}

// Adds the nodes that graphic units start with: ID, name, visibility, alpha, actions, annotation
// and custom objects. No object is bound to the unit element, so the caller must do that with a
// class derived from CXPLGraphicUnit.
XPLElementRef BuildUnitCommonSchema(CXPLSchemaSet& set, XPLElementRef& parent, const wchar_t* name,
                                    uint32_t occurrence, const XPLGate& gate)
{
    XPLElementRef unit = parent.Element(name, occurrence, gate);
    // With the gate closed there is nothing to fill, and the caller gets the null node back and
    // has to expect it.
    if (unit.IsNull())
        return unit;
    unit.Attribute(L"ID", kXPLRequiredOnce).Member(&CXPLBaseUnit::ID);
    unit.Attribute(L"Name", kXPLOptionalOnce).Optional(&CXPLGraphicUnit::Name);
    unit.Attribute(L"Invisible", kXPLOptionalOnce).Member(&CXPLGraphicUnit::Invisible);
    unit.Attribute(L"Alpha", kXPLOptionalOnce).Member(&CXPLGraphicUnit::Alpha);

    XPLElementRef actions = unit.Element(L"Actions", kXPLOptionalOnce);
    actions.New<CXPLActions>().Link(&CXPLGraphicUnit::Actions);
    // Takes the set because action elements are shared within it and not built anew for each unit.
    BuildActionsSchema(set, actions);

    XPLElementRef annot = unit.Element(L"Annot", kXPLOptionalOnce);
    annot.New<CXPLAnnotation>().Link(&CXPLGraphicUnit::Annotation);
    annot.OnStart(&CXPLObject::SetOwner).OnEnd(&CXPLAnnotation::CompleteLoad);
    XPLAttributeRef type = annot.Attribute(L"Type", kXPLRequiredOnce);
    // The annotation type is parsed as an enumeration value and converted into the field; it is
    // required, as are the creator, flag and date.
    BindConverted<DK_ANNOT_TYPE>(type, &CXPLAnnotation::Type);
    annot.Attribute(L"Creator", kXPLRequiredOnce).Member(&CXPLAnnotation::Creator);
    annot.Attribute(L"Flag", kXPLRequiredOnce).Member(&CXPLAnnotation::Flags);
    annot.Attribute(L"LastModDate", kXPLRequiredOnce).Member(&CXPLAnnotation::LastModDate);
    annot.Element(L"Remark", kXPLOptionalOnce).Member(&CXPLAnnotation::Remark);
    annot.Element(L"Associate", kXPLOptionalOnce).Member(&CXPLAnnotation::Associate);
    annot.Element(L"CustomInfomation", kXPLOptionalOnce).Member(&CXPLAnnotation::CustomInfomation);
    XPLElementRef galleries = annot.Element(L"Galleries", kXPLOptionalOnce);
    // The record exists only when "Galleries" is present, and it may then hold an attachment, a
    // signature, both or neither.
    galleries.New<XPL_ANNOTGALLERIES>().Link(&CXPLAnnotation::Galleries);
    galleries.Element(L"Attachment", kXPLOptionalOnce).Member(&XPL_ANNOTGALLERIES::Attachment);
    galleries.Element(L"Signature", kXPLOptionalOnce).Member(&XPL_ANNOTGALLERIES::Signature);

    XPLElementRef custom = unit.Element(L"CustomObject", kXPLOptionalRepeated, XPLFrom(kXPLVersion1_1));
    custom.New<CXPLCustomObject>().Append(&CXPLGraphicUnit::CustomObjects);
    custom.Attribute(L"AppName", kXPLRequiredOnce).Member(&CXPLCustomObject::AppName);
    custom.Attribute(L"AppVersion", kXPLRequiredOnce).Member(&CXPLCustomObject::AppVersion);
    // A custom object must have at least one property, and each property needs both its type and
    // its data.
    XPLElementRef property = custom.Element(L"Property", kXPLRequiredRepeated);
    property.New<__XPL_CUSTOMOBJPROP>().Append(&CXPLCustomObject::Properties);
    property.Attribute(L"Type", kXPLRequiredOnce).Member(&__XPL_CUSTOMOBJPROP::Type);
    property.Attribute(L"Data", kXPLRequiredOnce).Member(&__XPL_CUSTOMOBJPROP::Data);
    return unit;
}

// Builds the tree of a resource part by adding one collection after another to the root and
// filling it with its units.
void BuildResourceSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    XPLElementRef root = XPLSchemaRoot(key, L"Res", kXPLRequiredOnce);
    // Leaving here keeps set.Resource as it was, and the call to AddRef below always has an
    // element.
    if (root.IsNull())
        return;
    // The slot takes the root first, so that a build that throws half-way
    // is cleared by the set.
    root.Get()->AddRef();
    // The set holds its own reference from here on, beside that of the local handle. So there is
    // no Detach at the end, which would hand over a second one.
    set.Resource = root.Get();
    root.Attribute(L"BaseLoc", kXPLRequiredOnce).Member(&CXPLSingleResource::BaseLoc);

    // The same pair of steps repeats below: make the collection, then pass it to the builder of
    // its units. An open gate puts the collection in all versions that have the root.
    XPLElementRef spaces = BuildUnitCollectionSchema(root, L"ColorSpaces", XPLGate());
    BuildColorSpace(spaces);
    XPLElementRef params = BuildUnitCollectionSchema(root, L"DrawParams", XPLGate());
    BuildDrawParam(params);
    XPLElementRef fonts = BuildUnitCollectionSchema(root, L"Fonts", XPLGate());
    BuildFonts(fonts);
    XPLElementRef texts = BuildUnitCollectionSchema(root, L"Texts", XPLGate());
    BuildText(set, texts);
    XPLElementRef paths = BuildUnitCollectionSchema(root, L"Paths", XPLGate());
    BuildPath(set, paths);
    XPLElementRef images = BuildUnitCollectionSchema(root, L"Images", XPLGate());
    BuildImages(set, images);
    XPLElementRef shadings = BuildUnitCollectionSchema(root, L"Shadings", XPLGate());
    BuildShadings(set, shadings);
    XPLElementRef patterns = BuildUnitCollectionSchema(root, L"Patterns", XPLGate());
    BuildPattern(set, patterns);
    XPLElementRef media = BuildUnitCollectionSchema(root, L"Media", XPLGate());
    BuildMedia(set, media);
    // Available from version 1.1; the second version marks it as deprecated from 1.3, where it is
    // still read but with a notice.
    XPLElementRef tables = BuildUnitCollectionSchema(root, L"Tables", XPLFrom(kXPLVersion1_1, kXPLVersion1_3));
    BuildTables(set, tables);
    XPLElementRef composites = BuildUnitCollectionSchema(root, L"CompositeGraphicUnits", XPLGate());
    BuildCompositeUnit(set, composites);
    XPLElementRef controls = BuildUnitCollectionSchema(root, L"Controls", XPLFrom(kXPLVersion1_1));
    // The builder tests for a null collection itself, which is what it gets in version 1.0.
    BuildControlsSchema(set, controls);
    XPLElementRef functions = BuildUnitCollectionSchema(root, L"Functions", XPLGate());
    BuildFunction(functions);
    XPLElementRef scripts = BuildUnitCollectionSchema(root, L"Scripts", XPLFrom(kXPLVersion1_2));
    // BuildScript makes no such test. Before version 1.2 its calls work on null nodes and add
    // nothing to the tree.
    BuildScript(scripts);
}
