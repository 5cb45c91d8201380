// Clip records: the node chain with its save marks, and the record a
// state shares with the states saved from it as the interpreter applies
// clipping paths inside q and Q.
#include "ContentTestSupport.h"

#include "pdf/content/SLClipRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> ClipTypesOf(const SLClipRecord* record)
{
    std::vector<int32_t> types;
    for (const SLPointNode* node = record ? record->GetHead() : nullptr; node; node = node->next)
        types.push_back(node->type);
    return types;
}

TEST(ClipRecord, MarksDropWhatWasAddedSinceTheirSave)
{
    auto* record = new SLClipRecord;
    EXPECT_EQ(record->AddRef(), 1);
    record->PopMark();  // no mark: nothing
    record->PushMark();  // over the empty chain
    SLPointNode chain[2];
    chain[0].type = 1;
    chain[0].points[0] = 4;
    chain[0].next = &chain[1];
    chain[1].type = 7;
    record->AppendCopy(chain);
    chain[0].points[0] = 5;  // the record holds copies
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{1, 7}));
    EXPECT_DOUBLE_EQ(record->GetHead()->points[0], 4);
    EXPECT_NE(record->GetHead(), &chain[0]);

    record->PushMark();
    SLPointNode even;
    even.type = 8;
    record->AppendCopy(&even);
    record->AppendCopy(&even);
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{1, 7, 8, 8}));
    record->PopMark();
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(record->GetTail()->type, 7);
    EXPECT_EQ(record->GetTail()->next, nullptr);
    // The first mark was set over the empty chain: popping it empties it.
    record->PopMark();
    EXPECT_EQ(record->GetHead(), nullptr);
    EXPECT_EQ(record->GetTail(), nullptr);
    EXPECT_EQ(record->GetMarkCount(), 0u);
    record->AppendCopy(&even);
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{8}));
    EXPECT_EQ(record->Release(), 0);
}

TEST(ClipRecord, StatesShareTheirRecordThroughSavesAndRestores)
{
    const struct {
        const char* content;
        std::vector<int32_t> types;  // of the current state's record
        size_t marks;
    } cases[] = {
        {"0 0 50 50 re W n", {7}, 0},
        {"0 0 50 50 re W* n", {8}, 0},
        {"0 0 50 50 re W n q 5 5 5 5 re W* n Q", {7}, 0},
        {"0 0 50 50 re W n q 5 5 5 5 re W* n", {7, 8}, 1},
        {"0 0 50 50 re W n q 5 5 5 5 re W* n q 1 1 1 1 re W f", {7, 8, 7}, 2},
        // Clips within one save level intersect: the level keeps one node,
        // that of its last clip, however many clips it applies.
        {"0 0 50 50 re W n 0 0 40 40 re W* n 0 0 m 30 0 l 0 30 l W n", {7}, 0},
        {"0 0 50 50 re W n q 5 5 5 5 re W* n 1 1 1 1 re W n 2 2 2 2 re W n", {7, 7}, 1},
        // A record made inside a save goes with its restore.
        {"q 0 0 50 50 re W n Q", {}, 0},
        // A painted path without W adds nothing; W waits for its path.
        {"0 0 50 50 re f W 0 0 5 5 re S", {7}, 0},
        {"W n", {}, 0},
    };
    for (const auto& c : cases) {
        contenttest::Page page;
        page.Run({c.content});
        const SLClipRecord* record = page.interpreter.GetState()->GetClipRecord();
        EXPECT_EQ(ClipTypesOf(record), c.types) << c.content;
        EXPECT_EQ(record ? record->GetMarkCount() : 0u, c.marks) << c.content;
    }

    // Every clipping path's snapshot holds the record itself: the record's
    // references are the current state's and the two snapshots'.
    contenttest::Page page;
    page.Run({"0 0 50 50 re W n q 5 5 5 5 re W* n Q"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 2u);
    const SLClipRecord* record = page.interpreter.GetState()->GetClipRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(paths[0].second->GetClipRecord(), record);
    EXPECT_EQ(paths[1].second->GetClipRecord(), record);
    EXPECT_EQ(record->GetRefCount(), 3);
    EXPECT_TRUE(paths[1].second->m_changes & CSLState::kChangeClip);
}

// A state's clip: the record is made on the first clipping path, with the
// state's one reference, and a later path at the same save level takes the
// level's place in it; the interpreter's point list is copied in and
// emptied after every path.
TEST(ClipRecord, StateClipAndThePointList)
{
    CSLContentStream interpreter;
    SLPointNode node;
    node.type = 1;
    node.points[0] = 3;
    interpreter.AppendPointNode(node);
    node.type = SLPointNode::kEndEvenOdd;
    interpreter.AppendPointNode(node);

    CSLState state;
    EXPECT_EQ(state.GetClipRecord(), nullptr);
    state.SetClip(interpreter.GetPointList());
    SLClipRecord* record = state.GetClipRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_TRUE(state.m_changes & CSLState::kChangeClip);
    interpreter.ClearPointList();
    EXPECT_EQ(interpreter.GetPointList(), nullptr);
    // The record holds copies.
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{1, 8}));
    EXPECT_EQ(record->GetHead()->points[0], 3);

    SLPointNode end;
    end.type = SLPointNode::kEndWinding;
    state.SetClip(&end);
    EXPECT_EQ(state.GetClipRecord(), record);
    EXPECT_EQ(ClipTypesOf(record), (std::vector<int32_t>{7}));
    CSLContentStream::ResetPointNode(&node);
    EXPECT_EQ(node.type, 0);
    EXPECT_EQ(node.points[0], 0);

    // After a page's clipping path the list is empty again.
    contenttest::Page page;
    page.Run({"0 0 50 50 re W n 0 0 5 5 re W* f"});
    EXPECT_EQ(page.interpreter.GetPointList(), nullptr);
    EXPECT_EQ(ClipTypesOf(page.interpreter.GetState()->GetClipRecord()), (std::vector<int32_t>{8}));
}

}  // namespace
