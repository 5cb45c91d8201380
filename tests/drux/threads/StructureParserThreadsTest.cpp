// The structure parser's thread against its readers: several readers
// preparing and reading paragraphs while the parse runs, the parser
// destroyed while its thread waits, and a book released while the parse of
// its structure waits.
#include <gtest/gtest.h>

#include "../text/StructureTestSupport.h"
#include "../text/StructuredBookSupport.h"
#include "drux/text/structure/XPLStructureParser.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using structuretest::kStructurePart;
using structuretest::StructureDocument;
using structuretest::StructureWith;

std::string ManyParagraphs(int count)
{
    std::string paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs += "<Paragraph Name=\"p" + std::to_string(i) + "\"/>";
    return paragraphs;
}

std::wstring ParagraphName(IXPLParagraph* paragraph)
{
    auto* object = dynamic_cast<CXPLParagraph*>(paragraph);
    const wchar_t* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr ? name : L"";
}

TEST(StructureParserThreads, ThreeReadersPrepareAndReadWhileTheParseRuns)
{
    constexpr uint32_t kCount = 300;
    StructureDocument doc(0x103);
    doc.PutPart(kStructurePart, StructureWith(ManyParagraphs(kCount)));
    auto parser = std::make_unique<CXPLStructureParser>();
    doc.Root.SetStructureParser(parser.get());
    ASSERT_EQ(0, parser->Start(&doc.Root));

    std::atomic<int> mismatches{0};
    auto read = [&](uint32_t index) {
        if (parser->Prepare(index, nullptr) != 0 ||
            ParagraphName(parser->GetParagraph(index)) != L"p" + std::to_wstring(index))
            ++mismatches;
    };
    std::vector<std::thread> readers;
    // Forward in small steps, backward from far ahead, and jumping about.
    readers.emplace_back([&] {
        for (uint32_t i = 0; i < kCount; ++i)
            read(i);
    });
    readers.emplace_back([&] {
        for (uint32_t i = kCount / 2; i-- > 0;)
            read(i);
    });
    readers.emplace_back([&] {
        uint32_t index = 7;
        for (int k = 0; k < 200; ++k) {
            read(index);
            index = (index * 37 + 11) % kCount;
        }
        if (parser->PrepareAll(nullptr) != 0)
            ++mismatches;
    });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_TRUE(parser->IsFinished());
    EXPECT_EQ(kCount, parser->GetCount());
    parser.reset();
    ASSERT_EQ(1u, doc.Root.Stories.size());
    EXPECT_EQ(kCount, doc.Root.Stories[0]->Sections[0]->Components.size());
}

TEST(StructureParserThreads, DestroyingTheParserWhileItWaitsEndsThePartWhereItStands)
{
    for (uint32_t asked : {0u, 4u}) {
        SCOPED_TRACE(asked);
        StructureDocument doc(0x103);
        doc.PutPart(kStructurePart, StructureWith(ManyParagraphs(50)));
        auto parser = std::make_unique<CXPLStructureParser>();
        doc.Root.SetStructureParser(parser.get());
        ASSERT_EQ(0, parser->Start(&doc.Root));
        ASSERT_EQ(0, parser->Prepare(asked, nullptr));
        EXPECT_FALSE(parser->IsFinished());
        parser.reset();
        // Nothing after the paragraph asked for was read.
        ASSERT_EQ(1u, doc.Root.Stories.size());
        ASSERT_EQ(1u, doc.Root.Stories[0]->Sections.size());
        EXPECT_EQ(asked + 1, doc.Root.Stories[0]->Sections[0]->Components.size());
    }
}

TEST(StructureParserThreads, ReleasingTheBookWhileItsStructureParseWaits)
{
    std::string paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList><ReferenceObj RefIDList=\"[" +
                      std::to_string(1 + i % 4) + "]\"/></ReferenceObjList></Piece></Fragment></Paragraph>";
    druxtest::OpenedBook book(structuredbook::Book(structuredbook::Structure(paragraphs)));
    ASSERT_EQ(0, book.OpenCode);
    CXPLStructureRoot* root = book.Face->GetStructureDoc();
    ASSERT_NE(nullptr, root);
    IXPLStructureParser* source = root->GetStructureParser();
    // A reader on another thread takes the parse some way and leaves it
    // waiting; the book then goes with the parse thread still waiting.
    std::thread reader([&] { EXPECT_EQ(0, source->Prepare(9, nullptr)); });
    reader.join();
    EXPECT_EQ(10u, source->GetCount());
    EXPECT_FALSE(source->IsFinished());
    book.File.reset();
}

}  // namespace
