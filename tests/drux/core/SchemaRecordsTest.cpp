// The records that schema trees fill: their values when new and what they
// free. A count of the heap checks that each record frees everything it
// owns, once; freeing what it does not own (a value on the stack) crashes.
#include <gtest/gtest.h>

#include "LiveHeap.h"

#include "drux/core/XPLDocCommonData.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/text/XPLEmbeddedFontInfo.h"
#include "drux/text/XPLStyleRecords.h"
#include "drux/text/flow/XPLRuby.h"
#include "drux/text/XPLTextCode.h"

namespace {

// Each record is const and has no initialiser, which C++ accepts only when the type itself sets
// its fields, so this also stops compiling if a record loses its constructor or its member
// initialisers.
TEST(SchemaRecords, NewRecordsHoldTheirDefaults)
{
    const __XPL_PAGESECTION section;
    EXPECT_EQ(1u, section.PageSeqBegin);
    EXPECT_EQ(1u, section.PageSeqEnd);
    EXPECT_EQ(1u, section.PageNumBegin);
    EXPECT_EQ(0, static_cast<int32_t>(section.NumberStyle));
    EXPECT_TRUE(section.Title.IsEmpty() && section.Prefix.IsEmpty() && section.Suffix.IsEmpty());

    // A transform whose counts were not read stands for one code drawn as one glyph, hence 1 and
    // not 0 for both.
    const __XPL_CGTRANSFORM transform;
    EXPECT_EQ(0, transform.CodePosition);
    EXPECT_EQ(1, transform.CodeCount);
    EXPECT_EQ(1, transform.GlyphCount);

    const XPL_ANNOTGALLERIES gallery;
    EXPECT_TRUE(gallery.Attachment.GetPath().IsEmpty());
    EXPECT_EQ(nullptr, gallery.Attachment.Owner);
    EXPECT_EQ(nullptr, gallery.Attachment.Context);
    EXPECT_FALSE(gallery.Attachment.HasEditor());

    const XPL_TEXTCODE::TextContent text;
    const XPL_TEXTCODE::KerningContent kerning;
    // The kind is asked through the base type, as it is for entries of a Content list, so the
    // answer must come from the object and not from the reference's type.
    const XPL_TEXTCODE::MixedContent& a = text;
    const XPL_TEXTCODE::MixedContent& b = kerning;
    EXPECT_EQ(0, a.GetKind());
    EXPECT_EQ(1, b.GetKind());
}

TEST(SchemaRecords, ListItemsAreFreedAroundNullEntries)
{
    // One mark covers both halves of the test. The inner block ends before the count is read, so
    // the vector's own buffer is gone by then.
    const LiveHeapMark heap;
    {
        // The null sits in the middle on purpose: a loop that stopped there would leak the third
        // item.
        std::vector<__XPL_CTRL_LISTITEM*> items = {new __XPL_CTRL_LISTITEM(), nullptr,
                                                   new __XPL_CTRL_LISTITEM()};
        items[0]->ItemText = L"one";
        // The range is half open: the second pointer is one past the last of the three slots. Each
        // slot must be null afterwards, so that a second pass over the list would free nothing.
        __XPL_CTRL_LISTITEMS::DeleteItems(items.data(), items.data() + items.size());
        for (const __XPL_CTRL_LISTITEM* item : items)
            EXPECT_EQ(nullptr, item);
    }

    // Here the record owns the vector as well as its items, and its destructor has to free both.
    auto* list = new __XPL_CTRL_LISTITEMS();
    list->Items = new std::vector<__XPL_CTRL_LISTITEM*>{new __XPL_CTRL_LISTITEM(), nullptr};
    delete list;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, ATextCodeFreesItsClustersAndEverythingItOwns)
{
    const LiveHeapMark heap;
    auto* code = new XPL_TEXTCODE();
    code->Text = L"abc";
    // Each cluster holds a vector of its own, so freeing the outer vector must also run the
    // clusters' destructors.
    code->GlyphClusters = new std::vector<XPL_TEXTCODE::GlyphCluster>(3);
    (*code->GlyphClusters)[0].Entries.resize(3);
    code->FreeGlyphClusters();  // frees what it replaces
    EXPECT_EQ(nullptr, code->GlyphClusters);
    // A second list is left in place for the destructor, while the first was freed by the explicit
    // call. If that call had only reset the pointer, the first list would show in the heap count.
    code->GlyphClusters = new std::vector<XPL_TEXTCODE::GlyphCluster>(3);
    (*code->GlyphClusters)[1].Entries.resize(2);

    // CharDistance is a single value and Positions an array, so the destructor needs delete for
    // one and delete[] for the other; mixing them is undefined behaviour.
    code->CharDistance = new double(2);
    code->Positions = new double[3]();
    code->Kernings = new std::vector<XPL_TEXTCODE::KerningEntry>(1);
    // Ownership goes three levels deep here: the code owns the list, the list's transform owns its
    // glyph array and a vector, and that vector's arrays are owned too.
    auto* transform = new __XPL_CGTRANSFORM();
    transform->Glyphs = new DK_ARRAY();
    transform->AdvancedPositions = new std::vector<DK_ARRAY*>{new DK_ARRAY(), new DK_ARRAY()};
    code->CGTransforms = new std::vector<__XPL_CGTRANSFORM*>{transform};
    code->Content = new std::vector<XPL_TEXTCODE::MixedContent*>{new XPL_TEXTCODE::TextContent(),
                                                                  new XPL_TEXTCODE::KerningContent()};
    // Next is a link and not owned: this object is on the stack, and deleting it would be an
    // invalid free. It is still alive when the heap is counted, so an empty text code must hold no
    // heap memory either.
    XPL_TEXTCODE next;
    code->Next = &next;
    delete code;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, AnEmbeddedFontFreesItsBytesButNotWhatItPointsTo)
{
    // The two ints only lend their addresses. Nothing may be read through the cast pointers, and
    // deleting either would be an invalid free.
    int cluster = 0;
    int font = 0;
    const LiveHeapMark heap;
    auto* info = new __XPL_EMBEDDEDFONTINFO();
    info->Base.FontName = L"Serif";
    info->Cluster = reinterpret_cast<CXPLEmbeddedFontCluster*>(&cluster);
    info->Font = reinterpret_cast<CXPLFont*>(&font);
    // The bytes come from new[], so the record has to release them with delete[].
    info->Data = new uint8_t[16]();
    info->DataSize = 16;
    info->DataLoaded = true;
    delete info;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, StyleRecordsFreeEveryValueThroughTheirBase)
{
    const LiveHeapMark heap;
    // A single delete of the block must free the whole tree below it, for example block, Border,
    // Left and then Color. Values left unset, such as the border's Top and Right, stay null and
    // must be harmless to free.
    auto* block = new __XPL_STYLEBLOCK();
    block->WidthOp = new __XEK_MINMAXOP();
    block->HeightOp = new __XEK_MINMAXOP();
    block->VAlignInline = new DK_VALIGN_TYPE();
    block->Background = new __XPL_PIECESTYLEBACKGROUND();
    block->Background->BgColor = new __DK_COLOR();
    block->Background->BgImage = new CXPLContainerFile();
    auto* border = new __XPL_STYLEBORDER();
    border->LineWidth = new double(1);
    border->Color = new __DK_COLOR();
    border->Type = new DK_DASHSTYLE_TYPE();
    border->Left = new __XPL_STYLELINESTYLE();
    border->Left->Color = new __DK_COLOR();
    border->Bottom = new __XPL_STYLELINESTYLE();
    block->Border = border;
    block->Margin = new __XPL_EDGEDISTANCE();
    block->Margin->Top = new double(3);
    block->Container = new __XPL_STYLECONTAINER();
    block->Container->Padding = new __XPL_EDGEDISTANCE();
    block->Container->HAlign = new XEK_PIECEALIGN_TYPE();
    delete block;

    // The border is deleted through its base type. LineWidth belongs to the base and Right to the
    // derived record, so without a virtual destructor Right would not be freed.
    __XPL_STYLELINESTYLE* line = new __XPL_STYLEBORDER();
    line->LineWidth = new double(2);
    static_cast<__XPL_STYLEBORDER*>(line)->Right = new __XPL_STYLELINESTYLE();
    delete line;

    auto* text = new __XPL_PIECESTYLETEXT();
    text->ColorData = new __XPL_TEXTCOLOR();
    text->ColorData->Text = new __DK_COLOR();
    text->ColorData->Value = new __DK_COLOR();
    text->Color = new __DK_COLOR();
    text->Indent = new double(1);
    delete text;
    EXPECT_EQ(0, heap.Change());

    // Clear forgets the values without freeing them.
    __XPL_EDGEDISTANCE distance;
    // The value is on the stack: if Clear left the pointer set, the destructor of distance would
    // try to free it.
    double left = 4;
    distance.Left = &left;
    distance.Clear();
    EXPECT_EQ(nullptr, distance.Left);

    // A border forgets its own line as well as its four sides: a caller that
    // took every value out and cleared it must not have them freed again.
    __XPL_STYLEBORDER lineBorder;
    // LineWidth is inherited and Top is the border's own field, so Clear has to reset both levels.
    // Both values are destroyed before lineBorder is, and a pointer left behind would then be
    // freed wrongly.
    double width = 1;
    __XPL_STYLELINESTYLE side;
    lineBorder.LineWidth = &width;
    lineBorder.Top = &side;
    lineBorder.Clear();
    EXPECT_EQ(nullptr, lineBorder.LineWidth);
    EXPECT_EQ(nullptr, lineBorder.Top);
}

TEST(SchemaRecords, SetAttributesFreeTheirIDList)
{
    const LiveHeapMark heap;
    auto* attribute = new XPLSETATTRIBUTEOP();
    attribute->Name = L"Alpha";
    attribute->RefIDs = new std::vector<int64_t>{1, 2};
    delete attribute;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, ColourRecordsFreeTheColourAsRead)
{
    const __DK_COLORDATA fresh;
    EXPECT_EQ(nullptr, fresh.Value);
    // Index starts at -1 so that an index not yet read differs from index 0.
    EXPECT_EQ(-1, fresh.Index);

    // A video border whose video never completed still holds its style text
    // and its colour data; destroying it frees both.
    const LiveHeapMark heap;
    // There are no parentheses after the type, so nothing is zeroed on the record's behalf: the
    // checks of BCS and ColorSpace below hold only if the record initialises them itself.
    auto* border = new __XPL_VIDEO_BORDER;
    border->BS = new CUnicodeString(L"1 0 0 [2 1]");
    border->BC = new __DK_COLORDATA;
    border->BC->Value = new __DK_COLOR;
    EXPECT_EQ(0, border->BCS);
    EXPECT_EQ(nullptr, border->ColorSpace);
    delete border;

    auto* stop = new __XPL_SAMPLEPOINT;
    stop->Color = new __DK_COLORDATA;
    stop->Color->Value = new __DK_COLOR;
    EXPECT_EQ(0.0, stop->Position);
    delete stop;

    auto* ellipse = new __XPL_SHDELLIPSE;
    // This colour has no Value, so colour data must also be freed cleanly while its pointer is
    // null.
    ellipse->Color = new __DK_COLORDATA;
    EXPECT_FALSE(ellipse->Extend);
    delete ellipse;
    auto* vertex = new __XPL_SHDPOINT;
    vertex->Color = new __DK_COLORDATA;
    delete vertex;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, RubiesHoldTwoReferenceListsThatOwnTheirEntries)
{
    const LiveHeapMark heap;
    auto* ruby = new XPL_RUBY;
    EXPECT_EQ(49, ruby->GetObjectKind());
    EXPECT_EQ(nullptr, ruby->GetEditor());
    EXPECT_EQ(48, ruby->Base.GetObjectKind());
    EXPECT_EQ(nullptr, ruby->GuideText.ReferenceObjs);
    // The list stores base pointers, so RefIDList is freed only if the entry's destructor is
    // virtual. The null entry after it must be skipped.
    auto* onPage = new XPL_REFPAGEOBJ;
    onPage->PageID = 3;
    onPage->RefIDList = {1, 2};
    ruby->Base.ReferenceObjs = new std::vector<XPL_PIECEREFOBJ*>{onPage, nullptr};
    ruby->GuideText.ReferenceObjs = new std::vector<XPL_PIECEREFOBJ*>{new XPL_PIECEREFOBJ};
    delete ruby;
    EXPECT_EQ(0, heap.Change());
}

TEST(SchemaRecords, DocumentCommonDataFreesWhatItOwnsOnly)
{
    const LiveHeapMark heap;
    auto* data = new XPL_DOCCOMMONDATA;
    // The comparison is exact and works because both sides are the same double literal; a float
    // field would not equal 0.1.
    EXPECT_EQ(0.1, data->DefaultUnit);
    EXPECT_EQ(0, data->MaxUnitID);
    EXPECT_EQ(nullptr, data->PageArea.PhysicalBox);
    EXPECT_EQ(nullptr, data->PreferredReadingMode);
    const XEK_READINGMODE mode;
    EXPECT_EQ(2, static_cast<int32_t>(mode.ScreenSize));
    EXPECT_EQ(0, static_cast<int32_t>(mode.Type));

    data->PageArea.PhysicalBox = new __DK_BOX{0, 0, 10, 10};
    data->PageArea.BleedBox = new __DK_BOX{0, 0, 12, 12};
    data->PublicRes = new std::vector<CUnicodeString>{CUnicodeString(L"/Doc_1/Res/PublicRes.xml")};
    // Template pages belong to the resources: the record frees only the list.
    data->TemplatePages = new std::vector<CXPLTemplatePage*>{nullptr};
    data->PreferredReadingMode = new XPL_PREFERREDREADINGMODE;
    data->PreferredReadingMode->ReadingModes = new std::vector<XEK_READINGMODE>(2);
    delete data;
    EXPECT_EQ(0, heap.Change());
}

}  // namespace
