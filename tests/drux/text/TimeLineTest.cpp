// Time lines: the steps derived from their animations' triggers, the
// warning for animations without targets, rebuilding after edits, the
// editor's list edits, writing and reading back through the page's tree,
// and handing the animations to another time line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PageTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/XPLTimeLine.h"

namespace {

// One animation: its targets, its trigger and a simple operation on Alpha.
std::string AnimationXml(const std::string& ids, const std::string& trigger,
                         const std::string& ops = "<SimpleAnimation To=\"1\" Duration=\"1\" AttributeName=\"Alpha\"/>")
{
    return "<Animation RefIDList=\"" + ids + "\" Trigger=\"" + trigger + "\">" + ops + "</Animation>";
}

// A page of two references (2 and 3) bound to paths, with the time line.
struct TimeLinePage {
    explicit TimeLinePage(const std::string& animations)
    {
        doc.PutResources(pagetest::PathsRes({{100, "R 1 1 5 5"}, {101, "R 2 2 5 5"}}));
        std::string xml =
            pagetest::PageXml(pagetest::Layer(pagetest::Block(1, pagetest::Ref(2, 100) + pagetest::Ref(3, 101))));
        xml.insert(xml.rfind("</Page>"), "<TimeLine ID=\"50\">" + animations + "</TimeLine>");
        int rc = -1;
        page = doc.Open(xml, 1, L"/Doc_1/Pages/Page_1.xml", &rc);
        EXPECT_EQ(0, rc);
        EXPECT_EQ(0, page->Load(2));
        line = page->TimeLine;
        EXPECT_NE(nullptr, line);
    }
    std::vector<int64_t> Codes()
    {
        std::vector<int64_t> codes;
        CXPLParseLog& log = doc.Context->ParseLog;
        for (uint32_t i = 0; i < log.GetCount(); ++i)
            codes.push_back(log.GetLogEntry(i)->Code);
        log.Clear();
        return codes;
    }
    std::vector<int32_t> ClickSteps()
    {
        std::vector<int32_t> steps;
        for (uint32_t i = 0; i < line->GetStepCount(); ++i) {
            __XEK_TIMESTEP step;
            EXPECT_EQ(0, line->GetStep(i, &step));
            steps.push_back(step.ClickStarted);
            EXPECT_EQ(0, step.Duration);  // a Duration alone starts no animation: no node, no length
        }
        return steps;
    }

    pagetest::FakeDocument doc;
    std::unique_ptr<CXPLPage> page;
    CXPLTimeLine* line = nullptr;
};

TEST(TimeLine, TriggersMakeTheSteps)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> animations;  // targets, trigger
        std::vector<int32_t> steps;                                  // click-started per step
    };
    const Case cases[] = {
        {"click sequence parallel click",
         {{"[2]", "Click"}, {"[3]", "Sequence"}, {"[2 3]", "Parallel"}, {"[3]", "Click"}},
         {1, 1}},
        {"a first sequence starts by itself", {{"[2]", "Sequence"}, {"[3]", "Click"}}, {0, 1}},
        {"a first parallel too", {{"[2]", "Parallel"}}, {0}},
        // Not a trigger: skipped, though the first step is made for it.
        {"unknown trigger", {{"[2]", "Later"}, {"[3]", "Click"}}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml;
        for (const auto& [ids, trigger] : c.animations)
            xml += AnimationXml(ids, trigger);
        TimeLinePage fixture(xml);
        ASSERT_NE(nullptr, fixture.line);
        EXPECT_EQ(c.steps, fixture.ClickSteps());
        __XEK_TIMESTEP step;
        EXPECT_EQ(5, fixture.line->GetStep(static_cast<uint32_t>(c.steps.size()), &step));
    }
}

TEST(TimeLine, AnAnimationWithoutTargetsIsLoggedAndAClickStillOpensAStep)
{
    TimeLinePage fixture(AnimationXml("[2]", "Click") + AnimationXml("[99 0]", "Click"));
    fixture.Codes();
    EXPECT_EQ((std::vector<int32_t>{1, 1}), fixture.ClickSteps());
    const std::vector<int64_t> codes = fixture.Codes();
    EXPECT_NE(codes.end(), std::find(codes.begin(), codes.end(), kXPLTimeLineNoGraphicRef));
    // Only the reference found is a target.
    ASSERT_EQ(1u, fixture.line->Targets().size());
    EXPECT_EQ(2, fixture.line->Targets()[0]->GetID());
    EXPECT_NE(nullptr, fixture.line->Targets()[0]->GetAnimationState());
    // The range queries need nodes, which a Duration alone does not make.
    __XEK_TIMEPOS start;
    __XEK_TIMEPOS end;
    EXPECT_EQ(1, fixture.line->GetTotalRange(&start, &end));
    EXPECT_EQ(5, fixture.line->GetAnimationRange(nullptr, &start, &end));
    EXPECT_EQ(1, fixture.line->GetAnimationRange(fixture.line->GetAnimation(0), &start, &end));

    // Forgetting a unit takes it from the targets; stopping clears them.
    fixture.line->ForgetTarget(nullptr);
    fixture.line->ForgetTarget(fixture.line->Targets()[0]);
    EXPECT_TRUE(fixture.line->Targets().empty());
    fixture.line->GetStepCount();
    fixture.line->NodesOutOfDate = true;
    EXPECT_EQ(2u, fixture.line->GetStepCount());
    EXPECT_EQ(1u, fixture.line->Targets().size());
    fixture.line->Stop();
    EXPECT_TRUE(fixture.line->Targets().empty());
    EXPECT_TRUE(fixture.line->Steps().empty());
    EXPECT_EQ(2u, fixture.line->GetStepCount());
}

TEST(TimeLine, EditsMakeTheNextQueryRebuild)
{
    TimeLinePage fixture(AnimationXml("[2]", "Click") + AnimationXml("[3]", "Sequence"));
    EXPECT_EQ(1u, fixture.line->GetStepCount());
    EXPECT_FALSE(fixture.line->NodesOutOfDate);

    // An edit that changes no step still marks the nodes out of date.
    CXPLAnimation* second = fixture.line->GetAnimation(1);
    auto* op = static_cast<CXPLBaseAnimationOpEditor*>(second->GetOperationObject(0)->GetEditor());
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(0, op->SetFrom(L"0"));
    EXPECT_TRUE(fixture.line->NodesOutOfDate);
    EXPECT_EQ(1u, fixture.line->GetStepCount());
    EXPECT_FALSE(fixture.line->NodesOutOfDate);

    auto* editor = static_cast<CXPLAnimationEditor*>(second->GetEditor());
    editor->SetTrigger(kXPLAnimTriggerClick);
    EXPECT_EQ(2u, fixture.line->GetStepCount());

    // The time line's own editor: insert, move, remove.
    auto* lineEditor = static_cast<IXEKTimeLineEditor*>(fixture.line->QueryInterface(kXEKIIDTimeLineEditor));
    ASSERT_NE(nullptr, lineEditor);
    IXEKAnimation* added = lineEditor->InsertNewAnimation(99);  // past the end: appended
    EXPECT_EQ(3u, fixture.line->GetAnimationCount());
    EXPECT_EQ(added, static_cast<IXEKAnimation*>(fixture.line->GetAnimation(2)));
    EXPECT_EQ(0, added->GetTrigger());
    EXPECT_EQ(2u, fixture.line->GetStepCount());  // no trigger: no step
    EXPECT_EQ(0, lineEditor->MoveAnimation(2, 0));
    EXPECT_EQ(added, static_cast<IXEKAnimation*>(fixture.line->GetAnimation(0)));
    EXPECT_EQ(5, lineEditor->MoveAnimation(1, 1));
    EXPECT_EQ(5, lineEditor->MoveAnimation(3, 0));
    // The skipped first animation makes the first step, by itself; each
    // click after it opens one more.
    std::vector<int32_t> expected = {0, 1, 1};
    EXPECT_EQ(expected, fixture.ClickSteps());
    EXPECT_EQ(1, lineEditor->RemoveAnimation(3));
    EXPECT_EQ(0, lineEditor->RemoveAnimation(0));
    expected = {1, 1};
    EXPECT_EQ(expected, fixture.ClickSteps());

    CXPLTimeLine empty;
    auto* emptyEditor = static_cast<CXPLTimeLineEditor*>(empty.GetEditor());
    EXPECT_EQ(kXPLTimeLineMoveNoList, emptyEditor->MoveAnimation(0, 1));
    EXPECT_EQ(1, emptyEditor->RemoveAnimation(0));
    EXPECT_EQ(0u, empty.GetStepCount());
}

TEST(TimeLine, ThreeAnimationsAreWrittenAndReadBackEqual)
{
    TimeLinePage fixture(
        AnimationXml("[2 3]", "click",
                     "<SimpleAnimation From=\"0\" To=\"1\" Duration=\"1.5\" Fill=\"Freeze\" AttributeName=\"Alpha\"/>"
                     "<SetAnimation To=\"true\" Begin=\"50ms\" AttributeName=\"invisible\"/>") +
        AnimationXml("[3]", "Sequence",
                     "<MotionAnimation Path=\"M 0 0 L 10 10\" RotateType=\"AutoReverse\" RepeatCount=\"indefinite\"/>") +
        AnimationXml("[2]", "Parallel", "<ColorAnimation By=\"[R #10 #0 #0]\" AttributeName=\"point[2].color\"/>"));
    CXPLTimeLine* line = fixture.line;
    ASSERT_EQ(3u, line->GetAnimationCount());
    auto* color = static_cast<CXPLColorAnimationOp*>(line->GetAnimation(2)->GetOperationObject(0));
    EXPECT_EQ(0x02112420, color->AttributeCode);
    EXPECT_EQ(2, color->AttributeIndex);
    EXPECT_EQ(1, line->GetAnimation(0)->GetTrigger());

    auto* editor = static_cast<CXPLTimeLineEditor*>(line->GetEditor());
    ASSERT_NE(nullptr, editor);
    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"TimeLine", nullptr);
        const int rc = editor->Write(writer, 16, 259);
        writer->EndElement(L"TimeLine", nullptr);
        return rc;
    });
    ASSERT_EQ(0, written.Code);
    EXPECT_EQ("<TimeLine ID=\"50\"><Animation RefIDList=\"[2 3]\" Trigger=\"Click\"><SimpleAnimation From=\"0\" To=\"1\" "
              "Duration=\"1.5\" Fill=\"Freeze\" AttributeName=\"Alpha\"/><SetAnimation To=\"true\" Begin=\"50ms\" "
              "AttributeName=\"invisible\"/></Animation><Animation RefIDList=\"[3]\" Trigger=\"Sequence\">"
              "<MotionAnimation RepeatCount=\"indefinite\" Path=\"M 0 0 L 10 10\" RotateType=\"AutoReverse\"/>"
              "</Animation><Animation RefIDList=\"[2]\" Trigger=\"Parallel\"><ColorAnimation By=\"[R #10 #0 #0]\" "
              "AttributeName=\"point[2].color\"/></Animation></TimeLine>",
              written.Text);
    // Read back, it writes the same again.
    TimeLinePage again(written.Text.substr(std::string("<TimeLine ID=\"50\">").size(),
                                           written.Text.size() - std::string("<TimeLine ID=\"50\"></TimeLine>").size()));
    const druxtest::WrittenXML rewritten = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"TimeLine", nullptr);
        const int rc = static_cast<CXPLTimeLineEditor*>(again.line->GetEditor())->Write(writer, 16, 259);
        writer->EndElement(L"TimeLine", nullptr);
        return rc;
    });
    EXPECT_EQ(written.Text, rewritten.Text);

    CXPLTimeLine empty;
    auto* emptyEditor = static_cast<CXPLTimeLineEditor*>(empty.GetEditor());
    EXPECT_EQ(5, emptyEditor->Write(nullptr, 16, 259));
    EXPECT_EQ(kXPLTimeLineWriteNoAnimations,
              druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return emptyEditor->Write(writer, 16, 259); })
                  .Code);
}

TEST(TimeLine, TakingTheAnimationsMovesTheirOwnership)
{
    auto source = std::make_unique<TimeLinePage>(AnimationXml("[2]", "Click") + AnimationXml("[3]", "Click"));
    CXPLTimeLine target;
    CXPLDocContext context{CUnicodeString(L"")};
    CXPLIDRemapTable* table = context.SetMaxUnitID(10);
    table->Add(2);
    auto* editor = static_cast<CXPLTimeLineEditor*>(target.GetEditor());
    EXPECT_EQ(5, editor->TakeAnimationsFrom(nullptr, context));
    EXPECT_EQ(0, editor->TakeAnimationsFrom(source->line, context));
    EXPECT_FALSE(source->line->OwnsAnimations);
    ASSERT_EQ(2u, target.GetAnimationCount());
    EXPECT_EQ(11, target.GetAnimation(0)->GetRefID(0));
    EXPECT_EQ(3, target.GetAnimation(1)->GetRefID(0));
    EXPECT_EQ(&context, target.Context);
    // Taking again from a source that no longer owns them takes nothing.
    EXPECT_EQ(0, editor->TakeAnimationsFrom(source->line, context));
    EXPECT_EQ(2u, target.GetAnimationCount());
    // The source goes first; the animations live on with the target, and
    // each is freed once (LeakSanitizer and AddressSanitizer watch this).
    source.reset();
    EXPECT_EQ(1, target.GetAnimation(1)->GetTrigger());
}

}  // namespace
