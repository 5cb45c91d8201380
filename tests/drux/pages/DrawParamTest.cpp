// Drawing parameters: defaults, inheritance along the relative chain,
// binding once the resource part is read (forward and mutual relatives,
// colour spaces, palette colours), the editor's refusal of looping chains,
// and the element as written.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLDrawParam.h"

namespace {

using namespace druxtest;
using namespace pagestest;

struct ParamFixture {
    // Must stay ahead of Params, whose initializer already calls it.
    TestResource Resource;
    CXPLBaseUnitCollection* Params = Resource.NewCollection();

    // Adds a unit that knows its relative only by ID, with 0 for none. The pointer is filled in
    // when the test calls BindUnits, after all units have been added, and this is why a unit may
    // name one that is made later.
    CXPLDrawParam* Make(int64_t id, int64_t relative = 0)
    {
        auto* p = new CXPLDrawParam();
        p->ID = id;
        p->RelativeID = relative;
        return Resource.Add(Params, p, &CXPLDrawParam::ResolveResources);
    }
};

TEST(DrawParam, DefaultsWithNothingSet)
{
    CXPLDrawParam p;
    // The flag of the getters chooses the source: true asks for the unit's own value only, false
    // also follows the chain of relatives. There is no relative here, so the plain defaults come
    // out.
    EXPECT_EQ(p.GetWidth(false), 0.0);
    EXPECT_EQ(p.GetJoin(false), kXPLJoinMiter);
    EXPECT_EQ(p.GetCap(false), kXPLCapButt);
    EXPECT_EQ(p.GetMiterLimit(false), 10.0);
    // Starts with values other than zero to show that the getter clears the colour even when it
    // returns 0 for "not set".
    DKColorARGB argb{1, 2, 3, 4};
    EXPECT_EQ(p.GetFillARGB(&argb, false), 0);
    EXPECT_EQ(argb.alpha + argb.red + argb.green + argb.blue, 0);
    DKColorValue value{};
    EXPECT_EQ(p.GetStrokeValue(&value, false), 0);
    EXPECT_EQ(value.kind, 3);
    EXPECT_EQ(value.bits, 8);
    // The two lookups differ when no colour is set: Find gives null, while Get gives one shared
    // default object, so its result can be used without a check.
    EXPECT_EQ(p.FindFillColor(), nullptr);
    EXPECT_EQ(p.GetFillColor(), &CXPLDrawParam::DefaultColor());
    EXPECT_EQ(p.GetFillColor()->argb, 0u);
    EXPECT_EQ(p.GetDash()->Count(), 0);
    // All three outputs start with other values, so the zeros and the null below must have been
    // written by the call.
    double offset = 5;
    const double* lengths = &offset;
    int32_t count = 7;
    p.GetDashPattern(&offset, &lengths, &count, false);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(lengths, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(DrawParam, ThreeLevelChainWithAForwardRelative)
{
    // Bottom names middle, middle names top; top comes last in the part.
    ParamFixture f;
    CXPLDrawParam* bottom = f.Make(1, 2);
    CXPLDrawParam* middle = f.Make(2, 3);
    CXPLDrawParam* top = f.Make(3);
    top->SetWidth(2.5);
    bottom->SetJoin(1);
    // Bottom is bound while its relative still stands behind it in the part, so the lookup must
    // see the whole collection and not just the units already bound.
    ASSERT_EQ(f.Resource.Part.BindUnits(), 0);
    EXPECT_EQ(bottom->GetRelative(), middle);
    EXPECT_EQ(middle->GetRelative(), top);
    // The width is set on top only. The getter passes bottom and middle, which have none, and
    // finds 2.5 two steps away. With the flag set to true it stops at bottom and gives the default
    // 0.
    EXPECT_EQ(bottom->GetWidth(false), 2.5);
    EXPECT_EQ(bottom->GetWidth(true), 0.0);
    EXPECT_EQ(bottom->GetJoin(false), 1);
    // Values pass from a relative to the units that name it and not back, so the join set on
    // bottom stays unknown to middle.
    EXPECT_EQ(middle->GetJoin(false), 0);
    EXPECT_EQ(middle->GetWidth(true), 0.0);
}

TEST(DrawParam, MutualRelativesKeepBothIDsAndCutTheSecond)
{
    ParamFixture f;
    CXPLDrawParam* a = f.Make(1, 2);
    CXPLDrawParam* b = f.Make(2, 1);
    CXPLDrawParam* self = f.Make(3, 3);
    CXPLDrawParam* missing = f.Make(4, 99);
    // Loops and a relative that does not exist are no errors: the binding still returns 0, and
    // only the pointer is left null.
    ASSERT_EQ(f.Resource.Part.BindUnits(), 0);
    // Unit 1 is bound first and gets its pointer to 2. When 2 then asks for 1, the chain of 1
    // already leads to 2, so this second link is cut. Which link survives thus depends on the
    // order in the part.
    EXPECT_EQ(a->Relative, b);
    EXPECT_EQ(b->Relative, nullptr);
    EXPECT_EQ(self->Relative, nullptr);
    EXPECT_EQ(missing->Relative, nullptr);
    // The getters end.
    EXPECT_EQ(a->GetWidth(false), 0.0);
    // The attribute is written from RelativeID and not from the pointer, so b still writes 1
    // although its link was cut, and a file with such a loop is written with both links as they
    // were read.
    for (CXPLDrawParam* p : {a, b}) {
        const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
            return static_cast<CXPLDrawParamEditor*>(p->GetEditor())->WriteXML(writer, 16, 258);
        });
        EXPECT_NE(written.Text.find("Relative=\"" + std::to_string(p->RelativeID) + "\""), std::string::npos);
    }
}

TEST(DrawParam, EditorRefusesARelativeWhoseChainHoldsTheUnit)
{
    ParamFixture f;
    CXPLDrawParam* a = f.Make(1);
    CXPLDrawParam* b = f.Make(2, 1);
    CXPLDrawParam* c = f.Make(3, 2);
    ASSERT_EQ(f.Resource.Part.BindUnits(), 0);
    ASSERT_EQ(b->Relative, a);
    auto* editor = static_cast<CXPLDrawParamEditor*>(a->GetEditor());
    // The check follows the whole chain of the new relative, not just its first step. If the link
    // were made, a getter that finds no value would walk in a circle. A refusal returns 5 and
    // leaves the unit as it was.
    EXPECT_EQ(editor->SetRelative(c), 5);   // c -> b -> a
    EXPECT_EQ(editor->SetRelative(a), 5);   // itself
    EXPECT_EQ(a->Relative, nullptr);
    CXPLDrawParam* d = f.Make(4);
    // The setter changes the ID together with the pointer, since the ID is what gets written. Null
    // takes the relative away and sets the ID back to 0.
    EXPECT_EQ(editor->SetRelative(d), 0);
    EXPECT_EQ(a->RelativeID, 4);
    EXPECT_EQ(editor->SetRelative(nullptr), 0);
    EXPECT_EQ(a->RelativeID, 0);
    EXPECT_EQ(c->GetWidth(false), 0.0);
}

TEST(DrawParam, ColoursResolveAgainstTheirOwnColourSpace)
{
    ParamFixture f;
    CXPLBaseUnitCollection* spaces = f.Resource.NewCollection();
    auto* space = new CXPLColorSpace();
    space->ID = 9;
    space->Type = DK_COLORSPACE_TYPE(kXPLSpaceRGB);
    space->BitsPerComponent = 8;
    // The palette has one entry, so 0 is its only valid index.
    space->Palette.Count = 1;
    space->Palette.Colors = new std::vector<__DK_COLOR*>{new __DK_COLOR()};
    ParseDKColor(L"[R #FF #80 #0]", space->Palette.Colors->front());
    spaces->Units->push_back(space);
    // The space was put straight into the list and not through Add, so it is resolved by hand,
    // before the parameter that looks up colours in it.
    ASSERT_EQ(space->ResolveResources(spaces), 0);

    CXPLDrawParam* p = f.Make(1);
    p->ColorSpaceID = 9;
    // The colour waits here as read until the colour space is known. Binding turns it into a real
    // colour and then drops the pending record. Index 0 leads to FF 80 00, which is 255, 128, 0.
    p->PendingFill = std::make_unique<__DK_COLORDATA>();
    p->PendingFill->Index = 0;
    p->PendingStroke = std::make_unique<__DK_COLORDATA>();
    p->PendingStroke->Index = 5;  // beyond the palette: still marked set
    ASSERT_EQ(f.Resource.Part.BindUnits(), 0);
    EXPECT_EQ(p->ColorSpace, space);
    EXPECT_EQ(p->GetColorSpace(), space);
    DKColorARGB argb{};
    EXPECT_EQ(p->GetFillARGB(&argb, false), 1);
    EXPECT_EQ(argb.red, 255);
    EXPECT_EQ(argb.green, 128);
    // The result is 1 because a colour was given, even though index 5 names no palette entry. The
    // colour comes out as all zeros, and as argb still held the fill colour, the zeros must come
    // from this call.
    EXPECT_EQ(p->GetStrokeARGB(&argb, false), 1);
    EXPECT_EQ(argb.red + argb.green + argb.blue + argb.alpha, 0);
    EXPECT_EQ(p->PendingFill, nullptr);
    // Without a collection to search, resolving fails with 1.
    EXPECT_EQ(p->ResolveResources(nullptr), 1);
}

TEST(DrawParam, JoinAndCapCodes)
{
    // XML number -> internal code, as the reader maps it, and back.
    struct Case {
        int32_t xml;
        int32_t internal;
        int32_t written;
    } cases[] = {{0, kXPLJoinMiter, 0}, {1, kXPLJoinRound, 1}, {2, kXPLJoinBevel, 2}, {7, 0, 0}, {-1, 0, 0}};
    // Joins and caps share one mapping, so one table serves both. Numbers outside 0 to 2 become 0
    // on reading, so 7 and -1 are written back as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        DK_LINEJOIN_TYPE join{};
        DK_LINECAP_TYPE cap{};
        XMLSAXValue value;
        value.type = XMLSAXValue::kText;
        // Kept in a named variable so that the buffer handed to value stays valid during both
        // conversions.
        const std::wstring text = std::to_wstring(c.xml);
        value.text = text.c_str();
        ASSERT_EQ(XPLConvertText(&join, value), 0);
        ASSERT_EQ(XPLConvertText(&cap, value), 0);
        EXPECT_EQ(join, c.internal);
        EXPECT_EQ(cap, c.internal);
        CXPLDrawParam p;
        p.SetJoin(join);
        EXPECT_EQ(XPLLineCodeToXML(p.GetJoin(true)), c.written);
    }
    CXPLDrawParam p;
    // The setter does not pass an unknown code on either: 5 is read back as 0.
    p.SetCap(5);
    EXPECT_EQ(p.GetCap(true), 0);
}

// Opens and closes the element itself, because the editor's WriteXML adds only the attributes and
// the child elements. The version decides which of those children are allowed.
std::string WriteParam(CXPLDrawParam& p, int32_t version)
{
    const WrittenXML written = WriteXMLText(L"", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"DrawParam", nullptr);
        const int rc = static_cast<CXPLDrawParamEditor*>(p.GetEditor())->WriteXML(writer, 16, version);
        writer->EndElement(L"DrawParam", nullptr);
        return rc;
    });
    EXPECT_EQ(written.Code, 0);
    return written.Text;
}

TEST(DrawParam, WriteRules)
{
    CXPLDrawParam p;
    p.ID = 6;
    // What was never set is not written, not even as its default value; otherwise the reader would
    // take it as set and it would hide the value of a relative.
    EXPECT_EQ(WriteParam(p, 258), "<DrawParam ID=\"6\"/>");

    auto* editor = static_cast<CXPLDrawParamEditor*>(p.GetEditor());
    const double lengths[] = {3, 1};
    // A negative width is stored unchanged and becomes 0 only in the written text, as the next
    // checks show.
    editor->SetWidth(-3);
    editor->SetJoin(kXPLJoinRound);
    editor->SetCap(kXPLCapSquare);
    editor->SetDash(lengths, 2, 2);
    editor->SetMiterLimit(4);
    DKColorValue red{};
    red.kind = kDKColorRGB;
    red.bits = 8;
    red.ints[0] = 255;
    // Set last but written first: the order of the children is fixed by the writer and does not
    // follow the calls.
    editor->SetFillColor(&red);
    EXPECT_EQ(p.GetWidth(true), -3);  // kept as set
    EXPECT_EQ(WriteParam(p, 258), "<DrawParam ID=\"6\"><FillColor Value=\"[R #FF #0 #0]\"/><Width>0</Width>"
                             "<Join>1</Join><Dash>[2.000 [3.000 1.000]]</Dash><Cap>2</Cap>"
                             "<MiterLimit>4</MiterLimit></DrawParam>");
    // No miter limit before version 258, nor at or below 0.
    EXPECT_EQ(WriteParam(p, 257).find("MiterLimit"), std::string::npos);
    // The getter's default of 10 is not written in place of the refused 0; the element is simply
    // left out.
    editor->SetMiterLimit(0);
    EXPECT_EQ(WriteParam(p, 258).find("MiterLimit"), std::string::npos);

    // The text has three forms. A single length gives empty brackets, two lengths without an
    // offset give a plain list, and an offset other than 0 goes in front of a nested list, so {3,
    // 1} with offset 2 reads [2.000 [3.000 1.000]].
    struct DashCase {
        std::vector<double> lengths;
        double offset;
        const char* text;
    } dashes[] = {
        {{4}, 0, "<Dash>[]</Dash>"},
        {{3, 2}, 0, "<Dash>[3.000 2.000]</Dash>"},
        {{3, 1}, 2, "<Dash>[2.000 [3.000 1.000]]</Dash>"},
    };
    for (const DashCase& d : dashes) {
        CXPLDrawParam q;
        q.ID = 1;
        auto* e = static_cast<CXPLDrawParamEditor*>(q.GetEditor());
        e->SetDash(d.lengths.data(), static_cast<int32_t>(d.lengths.size()), d.offset);
        EXPECT_NE(WriteParam(q, 258).find(d.text), std::string::npos) << d.text;
    }
    // A count without an array is refused with 5 before anything is read, and so is a null writer.
    EXPECT_EQ(editor->SetDash(nullptr, 2, 0), 5);
    EXPECT_EQ(editor->WriteXML(nullptr, 16, 258), 5);
}

TEST(DrawParam, QueriesAndAttach)
{
    CXPLDrawParam p;
    p.ID = 2;
    p.RelativeID = 5;
    p.ColorSpaceID = 6;
    auto* editor = static_cast<CXPLDrawParamEditor*>(p.GetEditor());
    // The unit and its editor answer for each other's interfaces. The expected side is cast to the
    // interface first, because a base class part can have another address than the whole object.
    EXPECT_EQ(p.QueryInterface(kXEKIIDDrawParam), static_cast<IXEKDrawParam*>(&p));
    EXPECT_EQ(p.QueryInterface(kXEKIIDDrawParamEditor), static_cast<IXEKDrawParamEditor*>(editor));
    EXPECT_EQ(editor->QueryInterface(kXEKIIDDrawParam), static_cast<IXEKDrawParam*>(&p));
    EXPECT_EQ(editor->QueryInterface(kXEKIIDBaseUnit), static_cast<IXEKBaseUnit*>(&p));

    CXPLDocContext target{CUnicodeString(L"/")};
    // New IDs start just above the given maximum of 50, so the first one added gets 51. The table
    // must be filled before AttachContext, which rewrites the IDs the unit refers to by looking
    // them up there.
    CXPLIDRemapTable* table = target.SetMaxUnitID(50);
    table->Add(5);  // 5 -> 51
    editor->AttachContext(target);
    EXPECT_EQ(p.RelativeID, 51);
    // 6 was never added to the table, so this reference keeps its ID and goes on naming a unit
    // already present in the target.
    EXPECT_EQ(*p.ColorSpaceID, 6);  // not copied: unchanged
    EXPECT_EQ(p.Context, &target);
}

}  // namespace
