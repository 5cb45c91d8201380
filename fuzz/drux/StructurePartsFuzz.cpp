// Reads arbitrary bytes as one part of the logical structure, chosen by the
// first byte: a structure root part (its paragraphs handed to a parser that
// collects them), a story part, or a style table part; versions 1.3 and 1.4
// by the first byte's next bit. The package also holds a fixed document of
// one page (ID 1) of texts, paths and blocks reflowed as pictures or not at
// all. Every paragraph then makes its display pieces against that page, with
// and without joined lines, and their HTML; its characters are mapped to the
// page and back, to points, hits and components at indices taken from the
// input, its flow ranges asked and its quote annotations' text made; every
// flow table is counted, turned into pieces and walked through its kit
// faces. The stories are then written at every version, copied for the
// page, renumbered, and the page removed from them.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The entry point packs the input beside the fixed parts, loads the document and branches on the
// first byte. The structure root and story branches both pass their sections to WalkSection, which
// leads each paragraph through WalkParagraph to MapParagraph and WalkFlowTable, and EditStory
// changes the stories only after the walk. The style table branch sends its styles through
// ExerciseFuzzStyle instead. One page holder and one InputIndices are passed by reference through
// the whole walk, so the order of the draws decides what a given input does. The context points at
// the current root during a walk and is cleared before that root is destroyed.
void ExerciseFuzzStyle(CXPLPieceStyle& style)
{
    __XEK_PIECESTYLETEXTINFO text;
    style.GetText(&text);
    // Goes up to the count itself, so a style with two fonts is asked for 0, 1 and also 2, which
    // is past the end.
    for (uint32_t i = 0; i <= style.GetFontCount(); ++i) {
        __XEK_PIECESTYLEFONTINFO font;
        style.GetFont(i, &font);
    }
    __XEK_EDGEDISTANCEINFO edges;
    style.GetMargin(&edges);
    style.GetPadding(&edges);
    __XEK_STYLEBLOCKINFO block;
    style.GetBlock(&block);
    for (int32_t side = 0; side < 4; ++side) {
        __XEK_STYLELINEINFO line;
        style.GetBorder(side, &line);
    }
    // Zeroed first because FreeBackground is called whatever GetBackground returned.
    __XEK_PIECESTYLEBACKGROUNDINFO background{};
    style.GetBackground(&background);
    style.FreeBackground(&background);
}

// The input is stored under this path in all three branches, also when it is read as a story or a
// style table.
const wchar_t kStructureFuzzPath[] = L"/Doc_1/Structure.xml";
const wchar_t kStructureFuzzDocument[] = L"/Doc_1/Document.xml";
// MaxUnitID lies above the IDs in the fixed parts, whose largest is 3200. BaseLoc is relative, so
// P1.xml has to match the /Doc_1/P1.xml entry below.
const char kStructureFuzzDocumentPart[] =
    "<Document><CommonData><MaxUnitID>5000</MaxUnitID><PageArea><PhysicalBox>0 0 210 297</PhysicalBox>"
    "<ApplicationBox>0 0 210 297</ApplicationBox><ContentBox>0 0 210 297</ContentBox></PageArea></CommonData><Pages><PageSet Count=\"1\"><Page ID=\"1\" BaseLoc=\"P1.xml\"/></PageSet></Pages>"
    "</Document>";
const wchar_t kStructureFuzzPage[] = L"/Doc_1/P1.xml";
// Page 1 and the outer block 3000 are the IDs that the mapping and renumbering code asks for, so
// changing them here means changing them there. The BaseRef values 100 to 103 are defined in the
// resource part.
const char kStructureFuzzPagePart[] =
    "<Page><PageRes>R1.xml</PageRes><Content><Layer><PageBlock ID=\"3000\">"
    "<PageObject ID=\"1\" BaseRef=\"102\" CTM=\"1 0 0 1 10 20\"/><PageObject ID=\"2\" BaseRef=\"103\" "
    "CTM=\"1 0 0 1 10 60\"/><PageObject ID=\"3\" BaseRef=\"100\" CTM=\"1 0 0 1 10 90\"/>"
    "<PageBlock ID=\"3100\" Flag=\"ReflowAsBlock\"><PageObject ID=\"4\" BaseRef=\"101\"/></PageBlock>"
    "<PageBlock ID=\"3200\" Flag=\"NotReflow\"><PageObject ID=\"5\" BaseRef=\"102\"/></PageBlock>"
    "</PageBlock></Layer></Content></Page>";
const wchar_t kStructureFuzzResource[] = L"/Doc_1/R1.xml";
// Text 102 breaks a word after its hyphen, with "co-" at y 12 and the rest at y 24, which gives
// the runs with joined lines something to join. Text 103 has a read direction of 90 and holds a
// Chinese character and a single-character fi ligature.
const char kStructureFuzzResourcePart[] =
    "<Res BaseLoc=\".\"><Paths><Path ID=\"100\" Fill=\"true\"><AbbreviatedData>R 0 0 40 40</AbbreviatedData>"
    "</Path><Path ID=\"101\" Stroke=\"true\"><AbbreviatedData>M 10 10 L 60 60</AbbreviatedData></Path></Paths>"
    "<Fonts><Font ID=\"90\" FontName=\"F\"/></Fonts><Texts>"
    "<Text ID=\"102\" Font=\"90\" Size=\"10\"><TextCode x=\"2\" y=\"12\">co-</TextCode>"
    "<TextCode x=\"2\" y=\"24\">op<Kerning>-900</Kerning>erate</TextCode></Text>"
    "<Text ID=\"103\" Font=\"90\" Size=\"8\" ReadDirection=\"90\"><TextCode x=\"40\" y=\"2\">\u4e66-a\uFB01"
    "</TextCode></Text></Texts></Res>";

using CollectingFuzzParser = CXPLParagraphList;

void MapParagraph(CXPLParagraph& paragraph, CXPLPageHolder& holder, CXPLDocument* document,
                  druxfuzz::InputIndices& indices)
{
    const uint32_t count = paragraph.GetCharCount();
    for (int k = 0; k < 4; ++k) {
        // The bound is at least 2, so an empty paragraph still gets its four rounds.
        const uint32_t index = indices.Next(count + 2);
        int64_t pageID = 0;
        XPLDispSourceRef position;
        if (paragraph.LocateChar(&holder, index, &pageID, &position) == 0) {
            // The way back from page to character is tried only when the forward step succeeded
            // and the holder has that page; the position just found is the input to LocateUnit.
            if (CXPLPage* page = holder.GetPageByID(pageID)) {
                uint32_t back = 0;
                paragraph.LocateUnit(page, pageID, 3000, &position, &back);
            }
        }
        // Starts at the origin in each round, so the hit test has defined coordinates even if
        // GetCharPosition sets nothing.
        __DK_POS point{0, 0};
        paragraph.GetCharPosition(index, &pageID, &point);
        double distance = 0;
        uint32_t hit = 0;
        // The offsets are drawn in this order whatever the compiler.
        const double x = point.x + indices.Next(7);
        const double y = point.y - indices.Next(7);
        paragraph.HitTest(1, &distance, &hit, x, y);
        paragraph.GetComponentAtChar(index);
    }
    uint32_t offset = 0;
    paragraph.GetPageCharOffset(1, &offset);
    paragraph.EndsWithPageBreak();
    __DK_FLOWPOSITION start, end;
    paragraph.GetFlowRange(&start, &end);
    // Adding one keeps the bound above zero for a paragraph without fragments. The same number
    // then serves the fragment and the component query.
    const uint32_t fragment = indices.Next(paragraph.GetFragmentCount() + 1);
    paragraph.GetFragmentFlowRange(fragment, &start, &end);
    paragraph.GetComponentFlowRange(fragment, indices.Next(8), &start, &end);
    for (CXPLFragment* each : paragraph.Fragments) {
        for (CXPLFragmentComponent* component : each->Components) {
            component->HoldsUnit(3000, 1);
            // The kind has to be checked before the cast, since only a quote annotation may be
            // treated as CXPLQuoteAnnot.
            if (component->GetComponentKind() == kXPLComponentQuoteAnnot)
                static_cast<CXPLQuoteAnnot*>(component)->GetQuoteText(document);
        }
    }
}

// Goes through a table twice: its columns through the kit interface, then its rows and cells
// through the table's own classes. WalkParagraph calls it after the display pieces are built and
// before they are freed.
void WalkFlowTable(CXPLFlowTable& table)
{
    IXEKFlowTable* face = static_cast<IXEKFlowTable*>(table.QueryInterface(38));
    face->GetCaption();
    for (uint32_t i = 0; i <= face->GetColInfoCount(); ++i) {
        __XEK_FLOWTABLE_COLINFO info;
        face->GetColInfo(i, &info);
        for (uint32_t k = 0; k < info.IndexCount; ++k)
            static_cast<void>(info.Indexes[k]);
    }
    table.IsFullyStyled();
    const uint32_t rows = table.GetRowTotal();
    // Bounds the time spent on a table that claims a huge size: of 10000 rows the first 4096 are
    // walked.
    for (uint32_t r = 0; r < rows && r < 4096; ++r) {
        CXPLFlowTableRow* row = table.GetRowAt(r);
        for (uint32_t c = 0; c < row->GetCellCount(); ++c) {
            CXPLFlowTableCell* cell = row->GetCell(c);
            // A new list for each cell; it holds plain pointers, and nothing here deletes the
            // pieces.
            std::vector<CXPLDispPiece*> pieces;
            cell->CollectPieces(pieces);
            for (uint32_t k = 0; k < cell->GetComponentCount(); ++k) {
                IXEKFlowTableCellComponent* component = cell->GetComponent(k);
                int32_t type = 0;
                int32_t value = 0;
                component->GetMarker(&type, &value);
                __XEK_FLOWTABLE_REFOBJ reference;
                component->GetReference(&reference);
            }
        }
    }
}

// Does the whole round twice, with the flag on and then off. Within a round the pieces are built,
// used for HTML and mapping, and freed last, because the list returned by the build is used until
// then.
void WalkParagraph(CXPLParagraph& paragraph, CXPLPageHolder& holder, CXPLDocument* document,
                   druxfuzz::InputIndices& indices)
{
    for (bool flag : {true, false}) {
        // The root gets the same flag as the build below, so the two agree. It is reached through
        // the paragraph's context, which is why the entry point sets StructureRoot before walking.
        if (CXPLStructureRoot* root = paragraph.Context != nullptr ? paragraph.Context->StructureRoot : nullptr)
            root->SetBuildFlag(flag);
        std::vector<CXPLDispPiece*>* pieces = paragraph.BuildDispPieces(&holder, flag);
        if (paragraph.FlowTable != nullptr)
            WalkFlowTable(*paragraph.FlowTable);
        std::string html;
        XPLWriteHTMLPieces(&holder, *pieces, html, nullptr);
        // The second pass writes the same pieces with a helper object, where the first passes
        // null.
        CXEKHTMLHelper exporter(nullptr);
        XPLWriteHTMLPieces(&holder, *pieces, html, &exporter);
        MapParagraph(paragraph, holder, document, indices);
        paragraph.FreeDispPieces();
    }
}

// Calls itself for nested sections. The callers start at depth 0, and a section at depth 300 still
// has its paragraphs walked while the sections inside it are skipped, which bounds the stack used
// by deeply nested input.
void WalkSection(CXPLSection& section, CXPLPageHolder& holder, CXPLDocument* document,
                 druxfuzz::InputIndices& indices, int depth)
{
    for (CXPLSectionComponent* component : section.Components) {
        if (component->GetComponentKind() == kXPLSectionComponentSection && depth < 300)
            WalkSection(*static_cast<CXPLSection*>(component), holder, document, indices, depth + 1);
        else if (component->GetComponentKind() == kXPLSectionComponentParagraph)
            WalkParagraph(*static_cast<CXPLParagraph*>(component), holder, document, indices);
    }
}

// Writes the story at every version, copies it for the page (renumbered)
// and removes the page from it.
void EditStory(CXPLStory& story, CXPLDocContext& context)
{
    auto* editor = static_cast<CXPLStoryEditor*>(story.GetEditor());
    if (editor == nullptr)
        return;
    // These are the versions written, 0x101 to 0x103, and they do not depend on the version the
    // part was read at.
    for (int32_t version = 0x101; version <= 0x103; ++version) {
        IEosStream* stream = nullptr;
        // Without a stream the writing stops, but the copy and the removal below still run.
        if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
            break;
        if (IEosXMLSAXWriter* writer = CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/"))) {
            // The Story element is opened and closed here, around what the editor writes.
            writer->StartElement(L"Story", nullptr);
            editor->Write(writer, 16, version);
            writer->EndElement(L"Story", nullptr);
            // The writer works on the stream, so it goes before the stream is released.
            delete writer;
        }
        ReleaseEosStream(&stream);
    }
    // Must come before RemovePageRange, which is given the same range and would leave the copy
    // without that page's content.
    std::unique_ptr<CXPLStory> copy(editor->CopyPageRange(&context, 1, 2));
    if (copy != nullptr) {
        // The 5000 equals the fixed document's MaxUnitID; the entries are the page's ID and its
        // outer block's. Only the copy is renumbered, so the original keeps its IDs for the
        // removal.
        CXPLIDRemapTable table(5000);
        table.Add(1);
        table.Add(3000);
        if (auto* copyEditor = static_cast<CXPLStoryEditor*>(copy->GetEditor()))
            copyEditor->RemapIDs(table);
    }
    editor->RemovePageRange(1, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // One byte carries three choices: the remainder by 3 picks the part, bit 4 the version and bit
    // 8 an argument of SetVersion. For example, 13 leaves remainder 1, a story, and has both bits
    // set, giving 0x104 and 1.
    const uint8_t selector = data[0];
    druxfuzz::Package package = druxfuzz::MakePackage({kStructureFuzzPath}, data + 1, size - 1);
    if (package == nullptr)
        return 0;
    const std::pair<const wchar_t*, const char*> fixed[] = {{kStructureFuzzDocument, kStructureFuzzDocumentPart},
                                                           {kStructureFuzzPage, kStructureFuzzPagePart},
                                                           {kStructureFuzzResource, kStructureFuzzResourcePart}};
    for (const auto& [path, text] : fixed) {
        if (package->AddEntryFromBuffer(path, reinterpret_cast<const uint8_t*>(text),
                                        static_cast<int64_t>(std::char_traits<char>::length(text)), nullptr, 0,
                                        false) != 0)
            return 0;
    }
    const int32_t version = (selector & 4) != 0 ? 0x104 : 0x103;
    auto* context = new CXPLDocContext(CUnicodeString(L""));
    // The package was declared before the document and so outlives it, which the context needs for
    // reading parts.
    context->SetContainer(package.get());
    context->SetVersion(version, (selector & 8) != 0 ? 1 : 16);
    context->ParseLog.Enable(true);
    // The document takes over the context.
    CXPLDocument document(context, CUnicodeString(kStructureFuzzDocument), 0, nullptr, nullptr);
    if (document.Load() != 0)
        return 0;
    // Covers the whole input, the selector byte included, so the bytes parsed as the part also
    // supply the indices.
    druxfuzz::InputIndices indices{data, size};
    CXPLPageHolder holder(&document);
    // Declared outside the switch so that it outlives the roots that are given it in the first two
    // branches.
    CollectingFuzzParser parser;
    switch (selector % 3) {
    case 0: {
        CXPLStructureRoot root;
        root.Context = context;
        // This root is filled in by hand, and the context, document, path and parser must all be
        // in place before ReadPart.
        root.Document = &document;
        root.PartPath = kStructureFuzzPath;
        root.SetStructureParser(&parser);
        parser.Start(&root);
        context->StructureRoot = &root;
        // The result is ignored: whatever stories were read before an error are still walked and
        // edited.
        root.ReadPart();
        // All stories are walked before the first is edited, since editing takes the page out of
        // them.
        for (CXPLStory* story : root.Stories) {
            for (CXPLSection* section : story->Sections)
                WalkSection(*section, holder, &document, indices, 0);
        }
        for (CXPLStory* story : root.Stories)
            EditStory(*story, *context);
        // The context lives on after this branch while the root is a local, so the pointer must
        // not stay.
        context->StructureRoot = nullptr;
        break;
    }
    case 1: {
        // No part is read through this root; it gives the paragraphs of the story a root and a
        // parser to work with.
        CXPLStructureRoot root;
        root.Context = context;
        root.Document = &document;
        root.SetStructureParser(&parser);
        parser.Start(&root);
        context->StructureRoot = &root;
        CXPLStory story;
        story.Context = context;
        CXPLXMLElementParser* schema = context->SchemaSet->GetStorySchema();
        if (schema != nullptr) {
            // The handler fills the story and reports to the parse log; it is passed to ParsePart
            // twice, once for each handler argument. The outcome of the parse is not checked, so a
            // story cut short is walked as far as it got.
            CXPLParserSAXHandler handler(schema, &story, &context->ParseLog);
            context->ParsePart(CUnicodeString(kStructureFuzzPath), &handler, &handler);
        }
        for (CXPLSection* section : story.Sections)
            WalkSection(*section, holder, &document, indices, 0);
        EditStory(story, *context);
        context->StructureRoot = nullptr;
        break;
    }
    default: {
        // Reached with remainder 2. Neither a root nor the paragraph parser is involved here.
        CXPLStyleTable table;
        table.Context = context;
        table.PartPath = kStructureFuzzPath;
        table.Load();
        // Every style resolved along its chain, through its display copy,
        // as CSS, and the table written at every version.
        for (CXPLPieceStyle* style : table.PieceStyles) {
            table.FindStyle(style->ID);
            ExerciseFuzzStyle(*style);
            // The display copy goes through the same queries as the style it came from; a null
            // copy is skipped.
            if (CXPLPieceStyle* copy = style->GetDisplayCopy())
                ExerciseFuzzStyle(*copy);
        }
        table.WriteCSS();
        if (auto* editor = static_cast<CXPLStyleTableEditor*>(table.GetEditor())) {
            for (int32_t version = 0x101; version <= 0x103; ++version) {
                IEosStream* stream = nullptr;
                if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
                    break;
                // The table's editor takes the stream itself, so no XML writer is made here as
                // there is for a story.
                editor->WriteXML(stream, 16, version);
                ReleaseEosStream(&stream);
            }
        }
        break;
    }
    }
    // The context can still be used because the document that owns it is destroyed only on return.
    druxfuzz::FormatDiagnostics(context->ParseLog);
    return 0;
}
