// Object factories, link writers and hooks on their own.
#include "TestModel.h"

#include "drux/schema/DataWriters.h"
#include "drux/schema/ObjectFactories.h"

using namespace schematest;

namespace {

class BindingsTest : public ModelTest {
protected:
    // Runs after the test body, when its locals are gone, so a tracked object that a test makes
    // and nobody frees fails that test.
    void TearDown() override { ExpectNothingAlive(); }
};

TEST_F(BindingsTest, NewObjectFactoryMakesAndDropsValues)
{
    CXPLNewObjectFactory<TestItem> factory;
    void* value = factory.Create(nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(LiveObjects().size(), 1u);
    // Commit leaves both slot and object alone. No owner took the value here, so the test has to
    // destroy it itself, which also sets the slot to null.
    factory.Commit(&value);
    EXPECT_NE(value, nullptr) << "after Commit the value belongs to its owner";
    factory.Destroy(&value);
    EXPECT_EQ(value, nullptr);
    factory.Destroy(&value);  // a null slot is left alone
    factory.Destroy(nullptr);

    // Plain values and records start at zero or at their own defaults.
    CXPLNewObjectFactory<double> numbers;
    // The slot is an untyped pointer, so only the factory's type argument says what to delete; a
    // value must go back to a factory of the type that made it.
    void* number = numbers.Create(nullptr);
    EXPECT_EQ(*static_cast<double*>(number), 0.0);
    numbers.Destroy(&number);
    CXPLNewObjectFactory<__DK_COLOR> colours;
    void* colour = colours.Create(nullptr);
    EXPECT_EQ(static_cast<__DK_COLOR*>(colour)->kind, 2);
    EXPECT_EQ(static_cast<__DK_COLOR*>(colour)->bits, 8);
    colours.Destroy(&colour);
}

// Here Commit deletes as well, which suits values that a writer has already copied. Either call
// nulls the slot, so a Commit after Destroy finds nothing to free.
TEST_F(BindingsTest, TempObjectFactoryDeletesOnCommitAndDestroy)
{
    CXPLTempObjectFactory<TestItem> factory;
    void* value = factory.Create(nullptr);
    factory.Commit(&value);
    EXPECT_EQ(value, nullptr);
    value = factory.Create(nullptr);
    factory.Destroy(&value);
    EXPECT_EQ(value, nullptr);
    factory.Commit(&value);
}

TEST_F(BindingsTest, MemberVarFactoryGivesTheMemberItself)
{
    TestItem item;
    item.Ratio = 4;
    // Create hands out an address inside the parent, so Destroy and Commit must neither free it
    // nor clear the slot. Without a parent there is no member, and Create gives null.
    CXPLMemberVarFactory<TestItem, double> factory(&TestItem::Ratio);
    void* value = factory.Create(&item);
    EXPECT_EQ(value, &item.Ratio);
    factory.Destroy(&value);
    factory.Commit(&value);
    EXPECT_EQ(value, &item.Ratio);
    EXPECT_EQ(item.Ratio, 4);
    EXPECT_EQ(factory.Create(nullptr), nullptr);

    // A failing writer leaves whatever it stored in the member.
    CXPLTextDataWriter<__DK_POS> writer;
    struct Holder {
        __DK_POS pos = {1, 2};
    } holder;
    CXPLMemberVarFactory<Holder, __DK_POS> positions(&Holder::pos);
    void* pos = positions.Create(&holder);
    const XMLSAXValue text = TextValue(L"10");
    // The text holds one number where a position needs two: x becomes 10, y keeps its 2, and the
    // write reports failure. Destroy does not roll x back.
    EXPECT_EQ(writer.Write(pos, &text), kXPLFailure);
    positions.Destroy(&pos);
    EXPECT_EQ(holder.pos.x, 10);
    EXPECT_EQ(holder.pos.y, 2);
}

TEST_F(BindingsTest, MemberLinkWriterStoresWithoutFreeing)
{
    TestItem owner;
    TestItem first;
    TestItem second;
    CXPLMemberVarDataWriter<TestItem, TestItem> writer(&TestItem::Extra);
    XMLSAXValue value = XPLMakeObjectValue(&first);
    EXPECT_EQ(XPLObjectOf(value), &first);
    EXPECT_EQ(writer.Write(&owner, &value), kXPLOK);
    EXPECT_EQ(owner.Extra, &first);
    value = XPLMakeObjectValue(&second);
    // The second link simply replaces the first. Freeing the old target would be fatal here, as it
    // lives on the stack.
    EXPECT_EQ(writer.Write(&owner, &value), kXPLOK);
    EXPECT_EQ(owner.Extra, &second);
    EXPECT_EQ(writer.Write(nullptr, &value), kXPLBadArgument);
    owner.Extra = nullptr;  // the stack objects are not the owner's to free
    EXPECT_EQ(XPLObjectOf(TextValue(L"x")), nullptr);
}

TEST_F(BindingsTest, ListLinkWriterCreatesTheListAndCopiesRecords)
{
    TestRoot root;
    CXPLMemPtrVectorDataWriter<TestRoot, TestItem*> items(&TestRoot::Items);
    // The test never deletes a and b: once linked they are root's to free, or the check in
    // TearDown would find them alive.
    auto* a = new TestItem;
    auto* b = new TestItem;
    XMLSAXValue value = XPLMakeObjectValue(a);
    EXPECT_EQ(items.Write(&root, &value), kXPLOK);
    ASSERT_NE(root.Items, nullptr);
    std::vector<TestItem*>* list = root.Items;
    value = XPLMakeObjectValue(b);
    EXPECT_EQ(items.Write(&root, &value), kXPLOK);
    // The first write made the list; the second must append to that same vector, not replace it.
    EXPECT_EQ(root.Items, list);
    EXPECT_EQ(*root.Items, (std::vector<TestItem*>{a, b}));
    EXPECT_EQ(items.Write(nullptr, &value), kXPLBadArgument);

    CXPLMemPtrVectorDataWriter<TestRoot, TestRecord> records(&TestRoot::Records);
    CXPLTempObjectFactory<TestRecord> temps;
    void* temp = temps.Create(nullptr);
    static_cast<TestRecord*>(temp)->Name = L"copied";
    value = XPLMakeObjectValue(temp);
    EXPECT_EQ(records.Write(&root, &value), kXPLOK);
    // Changing the temporary after the write shows that the list holds its own copy, so the Commit
    // that deletes the temporary cannot harm the entry.
    static_cast<TestRecord*>(temp)->Name = L"changed";
    temps.Commit(&temp);
    ASSERT_NE(root.Records, nullptr);
    EXPECT_EQ(root.Records->at(0).Name, L"copied");
    const XMLSAXValue none = XPLMakeObjectValue(nullptr);
    // A list of records has to copy from an object, so a null one is refused and the list keeps
    // its single entry.
    EXPECT_EQ(records.Write(&root, &none), kXPLBadArgument);
    EXPECT_EQ(root.Records->size(), 1u);
}

// Hook returns 1 here and 0 in the derived class, so the result alone tells which of the two ran.
class Base {
public:
    virtual ~Base() = default;
    virtual int Hook(Base* argument) { return 1; }
    int Plain() { return 20190075; }
    Base* seen = nullptr;
};

class Derived final : public Base {
public:
    int Hook(Base* argument) override
    {
        seen = argument;
        return 0;
    }
};

TEST_F(BindingsTest, HooksCallTheMemberFunctionOfTheObjectsOwnClass)
{
    // The pointer is taken from Base, but Hook is virtual, so the call goes by the object's real
    // class. A null object is answered with kXPLFailure before any call.
    CXPLMemberFuncPtr<Base, Base*> hook(&Base::Hook);
    Derived object;
    Base parent;
    EXPECT_EQ(hook.Invoke(&object, &parent), 0);
    EXPECT_EQ(object.seen, &parent);
    EXPECT_EQ(hook.Invoke(nullptr, &parent), kXPLFailure);

    // With void as the argument type the function takes none, and the second parameter of Invoke
    // is only a filler. The function's own result is passed back unchanged.
    CXPLMemberFuncPtr<Base, void> plain(&Base::Plain);
    EXPECT_EQ(plain.Invoke(&object, nullptr), 20190075);
    EXPECT_EQ(plain.Invoke(nullptr, nullptr), kXPLFailure);
}

}  // namespace
