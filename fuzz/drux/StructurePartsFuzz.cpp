// Reads arbitrary bytes as one part of the logical structure, chosen by the
// first byte: a structure root part (its paragraphs handed to a parser that
// collects them), a story part, or a style table part; versions 1.3 and 1.4
// by the first byte's next bit. Every paragraph then makes its display
// pieces and their HTML, and every flow table is counted, turned into
// pieces and walked through its kit faces.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

void ExerciseFuzzStyle(CXPLPieceStyle& style)
{
    __XEK_PIECESTYLETEXTINFO text;
    style.GetText(&text);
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
    __XEK_PIECESTYLEBACKGROUNDINFO background{};
    style.GetBackground(&background);
    style.FreeBackground(&background);
}

const wchar_t kStructureFuzzPath[] = L"/Doc_1/Structure.xml";

using CollectingFuzzParser = CXPLParagraphList;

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
    for (uint32_t r = 0; r < rows && r < 4096; ++r) {
        CXPLFlowTableRow* row = table.GetRowAt(r);
        for (uint32_t c = 0; c < row->GetCellCount(); ++c) {
            CXPLFlowTableCell* cell = row->GetCell(c);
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

void WalkParagraph(CXPLParagraph& paragraph, CXPLPageHolder& holder)
{
    std::vector<CXPLDispPiece*>* pieces = paragraph.BuildDispPieces(&holder, false);
    if (paragraph.FlowTable != nullptr)
        WalkFlowTable(*paragraph.FlowTable);
    std::string html;
    XPLWriteHTMLPieces(&holder, *pieces, html, nullptr);
    CXEKHTMLHelper exporter(nullptr);
    XPLWriteHTMLPieces(&holder, *pieces, html, &exporter);
    paragraph.GetCharCount();
}

void WalkSection(CXPLSection& section, CXPLPageHolder& holder, int depth)
{
    for (CXPLObject* component : section.Components) {
        if (component->GetObjectKind() == kXPLObjectSection && depth < 300)
            WalkSection(*static_cast<CXPLSection*>(component), holder, depth + 1);
        else if (component->GetObjectKind() == kXPLObjectParagraph)
            WalkParagraph(*static_cast<CXPLParagraph*>(component), holder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    druxfuzz::Package package = druxfuzz::MakePackage({kStructureFuzzPath}, data + 1, size - 1);
    if (package == nullptr)
        return 0;
    const int32_t version = (selector & 4) != 0 ? 0x104 : 0x103;
    auto context = std::make_unique<CXPLDocContext>(CUnicodeString(L""));
    context->SetContainer(package.get());
    context->SetVersion(version, (selector & 8) != 0 ? 1 : 16);
    context->ParseLog.Enable(true);
    CXPLPageHolder holder(nullptr);
    CollectingFuzzParser parser;
    switch (selector % 3) {
    case 0: {
        CXPLStructureRoot root;
        root.Context = context.get();
        root.PartPath = kStructureFuzzPath;
        root.SetStructureParser(&parser);
        context->StructureRoot = &root;
        root.ReadPart();
        for (CXPLStory* story : root.Stories) {
            for (CXPLSection* section : story->Sections)
                WalkSection(*section, holder, 0);
        }
        context->StructureRoot = nullptr;
        break;
    }
    case 1: {
        CXPLStructureRoot root;
        root.Context = context.get();
        root.SetStructureParser(&parser);
        context->StructureRoot = &root;
        CXPLStory story;
        story.Context = context.get();
        CXPLXMLElementParser* schema = context->SchemaSet->GetStorySchema();
        if (schema != nullptr) {
            CXPLParserSAXHandler handler(schema, &story, &context->ParseLog);
            context->ParsePart(CUnicodeString(kStructureFuzzPath), &handler, &handler);
        }
        for (CXPLSection* section : story.Sections)
            WalkSection(*section, holder, 0);
        context->StructureRoot = nullptr;
        break;
    }
    default: {
        CXPLStyleTable table;
        table.Context = context.get();
        table.PartPath = kStructureFuzzPath;
        table.Load();
        // Every style resolved along its chain, through its display copy,
        // as CSS, and the table written at every version.
        for (CXPLPieceStyle* style : table.PieceStyles) {
            table.FindStyle(style->ID);
            ExerciseFuzzStyle(*style);
            if (CXPLPieceStyle* copy = style->GetDisplayCopy())
                ExerciseFuzzStyle(*copy);
        }
        table.WriteCSS();
        if (auto* editor = static_cast<CXPLStyleTableEditor*>(table.GetEditor())) {
            for (int32_t version = 0x101; version <= 0x103; ++version) {
                IEosStream* stream = nullptr;
                if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
                    break;
                editor->WriteXML(stream, 16, version);
                ReleaseEosStream(&stream);
            }
        }
        break;
    }
    }
    druxfuzz::FormatDiagnostics(context->ParseLog);
    return 0;
}
