#include "TestModel.h"

#include "drux/schema/ObjectFactories.h"
#include "drux/schema/SchemaNodes.h"

#include <stdexcept>

using namespace schematest;

namespace {

// One counter for all three binding classes, so a value of 3 may stand for one factory and two
// hooks as well as for a factory and two writers.
int g_bindingsAlive = 0;

// Bindings that count themselves, to see who destroys them and when.
class CountedFactory final : public IXPLParserObjectFactory {
public:
    CountedFactory() { ++g_bindingsAlive; }
    ~CountedFactory() override { --g_bindingsAlive; }
    // Hands the parent back as the object, so nothing is allocated and Commit and Destroy have
    // nothing to do.
    void* Create(void* parent) override { return parent; }
    void Commit(void**) override {}
    void Destroy(void**) override {}
};

class CountedWriter final : public IXPLParserDataWriter {
public:
    // The result is what Write returns: 0 for success, 1 for the generic failure that a node
    // replaces by a code of its own, and other values to be passed through unchanged.
    explicit CountedWriter(int result = 0) : result(result) { ++g_bindingsAlive; }
    ~CountedWriter() override { --g_bindingsAlive; }
    int Write(void*, const XMLSAXValue*) override { return result; }
    int result;
};

class CountedHook final : public IXPLParserFuncPtr {
public:
    CountedHook() { ++g_bindingsAlive; }
    ~CountedHook() override { --g_bindingsAlive; }
    int Invoke(void*, void*) override { return 0; }
};

// Elements that count their destruction.
int g_elementsDestroyed = 0;
// The destructor is virtual in the base class, so a release through a base pointer is counted too.
class CountedElement final : public CXPLXMLElementParser {
public:
    CountedElement(const wchar_t* name, uint32_t kind) : CXPLXMLElementParser(name, kind) {}
    ~CountedElement() override { ++g_elementsDestroyed; }
};

class SchemaNodesTest : public ModelTest {
protected:
    void SetUp() override
    {
        // The base fixture enables the log; without this call the code lists compared below would
        // stay empty.
        ModelTest::SetUp();
        g_bindingsAlive = 0;
        g_elementsDestroyed = 0;
    }
};

TEST_F(SchemaNodesTest, IndexesRunOverChildrenAndAttributesInOrderOfAddition)
{
    auto* root = new CXPLXMLElementParser(L"R", kXPLRequiredOnce);
    root->AddRef();
    auto* a = new CXPLXMLAttributeParser(L"a", kXPLRequiredOnce);
    auto* x = new CXPLXMLElementParser(L"X", kXPLRequiredRepeated);
    auto* b = new CXPLXMLAttributeParser(L"b", kXPLOptionalOnce);
    auto* y = new CXPLXMLElementParser(L"Y", kXPLOptionalRepeated);
    // Attributes and children share one numbering, which gives a, X, b and Y the indexes 0 to 3.
    // The index is also the node's bit in the seen mask.
    root->AddAttribute(a)->AddChild(x)->AddAttribute(b)->AddChild(y);
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(x->GetIndex(), 1);
    EXPECT_EQ(b->GetIndex(), 2);
    EXPECT_EQ(y->GetIndex(), 3);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_TRUE(x->IsRequired());
    EXPECT_FALSE(y->IsRequired());
    EXPECT_TRUE(y->IsRepeatable());

    // A node shared by two elements carries the index of its last addition.
    auto* other = new CXPLXMLElementParser(L"O", kXPLOptionalOnce);
    other->AddRef();
    // Takes index 0 of O, so that y lands on 1 here and visibly loses the 3 it had in R.
    other->AddAttribute(new CXPLXMLAttributeParser(L"z", kXPLOptionalOnce));
    other->AddChild(y);
    EXPECT_EQ(y->GetIndex(), 1);
    EXPECT_EQ(y->GetRefCount(), 2);

    // Both required nodes missing are reported, each once.
    uint32_t seen = 0;
    // With nothing seen, the missing a and X are reported, while b and Y are optional and stay
    // silent.
    EXPECT_EQ(root->CheckRequiredAttributes(nullptr, seen, &log), kXPLDiagMissingAttribute);
    EXPECT_EQ(root->CheckRequiredChildren(nullptr, seen, &log), kXPLDiagMissingElement);
    // Bit 0 stands for a and bit 1 for X, so a mask of 3 satisfies both checks and adds no further
    // entry.
    seen = (1u << 0) | (1u << 1);
    EXPECT_EQ(root->CheckRequiredAttributes(nullptr, seen, &log), 0);
    EXPECT_EQ(root->CheckRequiredChildren(nullptr, seen, &log), 0);
    EXPECT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagMissingAttribute, kXPLDiagMissingElement}));

    // Frees R with a, X and b. Y survives on the one reference that O still holds.
    root->Release();
    EXPECT_EQ(y->GetRefCount(), 1);
    other->Release();
}

TEST_F(SchemaNodesTest, ATreeIsFreedFromItsRootAndARecursiveElementOnce)
{
    auto* root = new CountedElement(L"R", kXPLRequiredOnce);
    root->AddRef();
    auto* recursive = new CountedElement(L"N", kXPLOptionalRepeated);
    // Adding an element to itself takes no reference. If it did, the count could not reach zero
    // when the root lets go, and the element would leak with its bindings.
    recursive->AddChild(recursive);
    recursive->SetFactory(new CountedFactory);
    recursive->SetStartHook(new CountedHook);
    recursive->SetEndHook(new CountedHook);
    root->AddChild(recursive);
    auto* shared = new CountedElement(L"S", kXPLOptionalOnce);
    recursive->AddChild(shared);
    root->AddChild(shared);
    EXPECT_EQ(recursive->GetRefCount(), 1) << "an element does not hold itself";
    EXPECT_EQ(shared->GetRefCount(), 2);
    EXPECT_EQ(g_bindingsAlive, 3);

    // Destroying R releases N and one hold on S; N's destruction releases the other. Each of the
    // three elements is destroyed once, although S has two parents and N contains itself.
    root->Release();
    EXPECT_EQ(g_elementsDestroyed, 3);
    EXPECT_EQ(g_bindingsAlive, 0);
}

TEST_F(SchemaNodesTest, BindingsBelongToTheirNode)
{
    auto* node = new CXPLXMLAttributeParser(L"a", kXPLOptionalOnce);
    node->AddRef();
    node->SetFactory(new CountedFactory);
    node->SetValueWriter(new CountedWriter);
    node->SetLinkWriter(new CountedWriter);
    EXPECT_EQ(g_bindingsAlive, 3);
    // One factory goes and another comes, which leaves 3. Clearing the value writer then destroys
    // it and gives 2.
    node->SetFactory(new CountedFactory);  // the previous one is destroyed
    node->SetValueWriter(nullptr);
    EXPECT_EQ(g_bindingsAlive, 2);
    node->Release();
    EXPECT_EQ(g_bindingsAlive, 0);
}

TEST_F(SchemaNodesTest, TextNodeReplacesTheElementsOwnValueWriter)
{
    XPLElementRef element = XPLSchemaRoot({kXPLVersion1_0, 16}, L"E", kXPLOptionalOnce);
    EXPECT_FALSE(element.Get()->AcceptsText());
    element.Get()->SetValueWriter(new CountedWriter);
    EXPECT_TRUE(element.Get()->AcceptsText());
    auto* first = new CXPLXMLTextNodeParser;
    // An element reads its text either through a text node or through its own value writer.
    // Setting the node therefore destroys the writer, while the element goes on accepting text.
    element.Get()->SetTextNode(first);
    EXPECT_EQ(g_bindingsAlive, 0);
    EXPECT_EQ(element.Get()->GetValueWriter(), nullptr);
    EXPECT_TRUE(element.Get()->AcceptsText());
    // A text node has a fixed occurrence and no name, since neither was passed to its constructor.
    EXPECT_EQ(first->GetOccurrence(), kXPLOptionalOnce);
    EXPECT_EQ(first->GetName(), nullptr);
    element.Get()->SetTextNode(new CXPLXMLTextNodeParser);  // frees the first
    EXPECT_NE(element.Get()->GetTextNode(), first);
}

TEST_F(SchemaNodesTest, NullNodesAreSharedAndKeepNothing)
{
    CreateNullParsers();
    CXPLNullXMLElementParser* null = GetNullXMLElementParser();
    EXPECT_EQ(GetNullXMLElementParser(), null);
    EXPECT_TRUE(null->IsNull());
    EXPECT_TRUE(GetNullXMLAttributeParser()->IsNull());
    EXPECT_TRUE(GetNullXMLTextNodeParser()->IsNull());
    // The null element is shared by every tree that needs it, so its count stays at 1 whatever is
    // added or released.
    EXPECT_EQ(null->GetRefCount(), 1);
    EXPECT_STREQ(null->GetName(), L"");
    EXPECT_EQ(null->GetOccurrence(), kXPLRequiredOnce);
    EXPECT_STREQ(GetNullXMLAttributeParser()->GetName(), L"");
    EXPECT_EQ(GetNullXMLTextNodeParser()->GetName(), nullptr);
    EXPECT_EQ(GetNullXMLTextNodeParser()->GetOccurrence(), kXPLOptionalOnce);

    // Bindings handed to a null node are destroyed at once.
    null->SetFactory(new CountedFactory);
    null->SetValueWriter(new CountedWriter);
    null->SetLinkWriter(new CountedWriter);
    null->SetStartHook(new CountedHook);
    null->SetEndHook(new CountedHook);
    GetNullXMLAttributeParser()->SetFactory(new CountedFactory);
    EXPECT_EQ(g_bindingsAlive, 0);
    EXPECT_EQ(null->GetFactory(), nullptr);
    // State is refused as well. A flag kept on the shared element would show up in every other
    // tree that uses it.
    null->SetDeprecated(true);
    EXPECT_FALSE(null->IsDeprecated());

    // A fresh node added to the null element is destroyed; a held one stays.
    null->AddChild(new CountedElement(L"free", kXPLOptionalOnce));
    // The new element had no reference, so nobody else could free it. The held one has a reference
    // of its own and stays until that is released.
    EXPECT_EQ(g_elementsDestroyed, 1);
    auto* held = new CountedElement(L"held", kXPLOptionalOnce);
    held->AddRef();
    null->AddChild(held);
    EXPECT_EQ(g_elementsDestroyed, 1);
    EXPECT_TRUE(null->GetChildren().empty());
    held->Release();
    EXPECT_EQ(g_elementsDestroyed, 2);
    null->AddAttribute(new CXPLXMLAttributeParser(L"a", kXPLOptionalOnce));
    null->SetTextNode(new CXPLXMLTextNodeParser);
    EXPECT_TRUE(null->GetAttributes().empty());
    EXPECT_EQ(null->GetTextNode(), nullptr);

    // Releasing a null node never frees it; real elements ignore null nodes.
    null->Release();
    EXPECT_EQ(null->GetRefCount(), 1);
    XPLElementRef real = XPLSchemaRoot({kXPLVersion1_0, 16}, L"R", kXPLRequiredOnce);
    // Null nodes are left out of real elements, so they use up no index and are not looked for as
    // required nodes.
    real.Get()->AddChild(null);
    real.Get()->AddAttribute(GetNullXMLAttributeParser());
    EXPECT_TRUE(real.Get()->GetChildren().empty());
    EXPECT_TRUE(real.Get()->GetAttributes().empty());
}

TEST_F(SchemaNodesTest, RefusalsWithoutDiagnostics)
{
    // An element without children refuses every child silently, and one
    // without attributes ignores every attribute silently.
    CXPLXMLElementParser bare(L"Bare", kXPLOptionalOnce);
    // Starts as a real pointer so that the null found after StartChild proves the call cleared it.
    CXPLXMLElementParser* child = &bare;
    void* value = &bare;
    uint32_t seen = 0;
    EXPECT_EQ(bare.StartChild(L"X", nullptr, &child, &value, &seen, &log), 0);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(bare.ParseAttribute(L"a", TextValue(L"1"), nullptr, &seen, &log), 0);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(log.GetCount(), 0u);
}

TEST_F(SchemaNodesTest, AttributeAndTextNodeCodes)
{
    TestItem item;
    XPLElementRef element = XPLSchemaRoot({kXPLVersion1_0, 16}, L"E", kXPLOptionalOnce);
    // Without factory: accepted and marked seen, nothing stored.
    XPLAttributeRef free = element.Attribute(L"free", kXPLOptionalOnce);
    // A factory but no value writer.
    XPLAttributeRef bare = element.Attribute(L"bare", kXPLOptionalOnce);
    // The factory yields the address of the item's Ratio. With no value writer, parsing stops
    // right after that step.
    bare.Get()->SetFactory(new CXPLMemberVarFactory<TestItem, double>(&TestItem::Ratio));
    // A writer failing with the generic failure, and one with a code of its own.
    XPLAttributeRef generic = element.Attribute(L"generic", kXPLOptionalOnce);
    generic.Get()->SetFactory(new CXPLMemberVarFactory<TestItem, double>(&TestItem::Ratio));
    generic.Get()->SetValueWriter(new CountedWriter(1));
    XPLAttributeRef own = element.Attribute(L"own", kXPLOptionalOnce);
    own.Get()->SetFactory(new CXPLMemberVarFactory<TestItem, double>(&TestItem::Ratio));
    own.Get()->SetValueWriter(new CountedWriter(1234));
    XPLAttributeRef link = element.Attribute(L"link", kXPLOptionalOnce);
    // Creating the double and reading its text both succeed here, so the link writer set next is
    // the one step that can fail.
    link.New<double>().Text<double>();
    link.Get()->SetLinkWriter(new CountedWriter(1));

    uint32_t seen = 0;
    CXPLXMLElementParser* e = element.Get();
    EXPECT_EQ(e->ParseAttribute(L"free", TextValue(L"x"), &item, &seen, &log), 0);
    // Free was added first and has bit 0, which is why the mask must still be exactly 1 after the
    // four failures below.
    EXPECT_TRUE(free.Get()->IsSeenIn(seen));
    EXPECT_EQ(e->ParseAttribute(L"bare", TextValue(L"1"), &item, &seen, &log),
              kXPLNodeAttributeNoWriter);
    EXPECT_EQ(e->ParseAttribute(L"generic", TextValue(L"1"), &item, &seen, &log),
              kXPLNodeAttributeWriteFailed);
    // A writer's own code reaches the caller unchanged, whereas the generic 1 above became the
    // node's write failure.
    EXPECT_EQ(e->ParseAttribute(L"own", TextValue(L"1"), &item, &seen, &log), 1234);
    EXPECT_EQ(e->ParseAttribute(L"link", TextValue(L"1"), &item, &seen, &log),
              kXPLNodeAttributeLinkFailed);
    EXPECT_EQ(seen, 1u) << "failed attributes stay unseen";
    EXPECT_EQ(Codes(), std::vector<int64_t>(4, kXPLDiagAttributeError));

    // The same sites for a text node, and for the element's own writer.
    XPLTextNodeRef text = element.TextNode();
    text.Get()->SetFactory(new CXPLMemberVarFactory<TestItem, double>(&TestItem::Ratio));
    EXPECT_EQ(text.Get()->Parse(TextValue(L"1"), &item), kXPLNodeTextNoWriter);
    text.Get()->SetValueWriter(new CountedWriter(1));
    EXPECT_EQ(text.Get()->Parse(TextValue(L"1"), &item), kXPLNodeTextWriteFailed);
    // The text node has already turned the generic failure into its own code.
    EXPECT_EQ(e->ParseText(TextValue(L"1"), &item, &log), kXPLNodeTextWriteFailed);
    // Replaces the failing writer with one that can read "1", so that Parse gets as far as the
    // link step.
    text.Get()->SetValueWriter(new CXPLTextDataWriter<double>());
    text.Get()->SetLinkWriter(new CountedWriter(1));
    EXPECT_EQ(text.Get()->Parse(TextValue(L"1"), &item), kXPLNodeTextLinkFailed);

    XPLElementRef own2 = XPLSchemaRoot({kXPLVersion1_0, 16}, L"F", kXPLOptionalOnce);
    own2.Get()->SetValueWriter(new CountedWriter(1));
    // Without a text node the element's own writer is used. Its generic failure gets a different
    // code from that of a text node, and the log entry names the element.
    EXPECT_EQ(own2.Get()->ParseText(TextValue(L"1"), &item, &log), kXPLNodeTextValueFailed);
    EXPECT_EQ(log.GetLogEntry(log.GetCount() - 1)->Code, kXPLDiagTextError);
    EXPECT_EQ(log.GetLogEntry(log.GetCount() - 1)->Argument, L"F");
}

TEST_F(SchemaNodesTest, HooksOfAnElementWithoutValueFail)
{
    XPLElementRef element = XPLSchemaRoot({kXPLVersion1_0, 16}, L"E", kXPLOptionalOnce);
    element.OnStart(&TestObject::SetOwner).OnEnd(&TestItem::CompleteLoad);
    // A hook needs an object to work on. With a null value both calls fail with the node's own
    // codes, and each adds an element error.
    EXPECT_EQ(element.Get()->RunStartHook(nullptr, nullptr, &log), kXPLNodeStartHookFailed);
    EXPECT_EQ(element.Get()->RunEndHook(nullptr, nullptr, &log), kXPLNodeEndHookFailed);
    EXPECT_EQ(Codes(), std::vector<int64_t>(2, kXPLDiagElementError));
    TestItem item;
    item.FailEnd = 20190075;
    // With an object present the hook runs, and the result of CompleteLoad comes back as it is
    // instead of the general end hook code.
    EXPECT_EQ(element.Get()->RunEndHook(nullptr, &item, &log), 20190075);
}

TEST_F(SchemaNodesTest, SeenMaskHoldsThirtyTwoNodes)
{
    XPLElementRef element = XPLSchemaRoot({kXPLVersion1_0, 16}, L"E", kXPLOptionalOnce);
    std::vector<std::wstring> names;
    // Names a0 to a32 give the indexes 0 to 32, one more than a 32-bit mask has bits.
    for (int i = 0; i < 33; ++i)
        names.push_back(L"a" + std::to_wstring(i));
    for (const std::wstring& name : names)
        element.Attribute(name.c_str(), kXPLOptionalOnce);
    CXPLXMLAttributeParser* last = element.Get()->FindAttribute(L"a32");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetIndex(), 32);
    // Even with every bit set, a32 must read as unseen, since index 32 has no bit. Shifting a
    // 32-bit value by 32 is undefined in C++, so the index has to be checked before the shift.
    uint32_t seen = 0xFFFFFFFFu;
    EXPECT_FALSE(last->IsSeenIn(seen));
    // Reading the mask merely answers no, but marking throws, because the fact that the node was
    // seen would otherwise be lost. ParseAttribute marks what it accepts and lets the same
    // exception through.
    EXPECT_THROW(last->MarkSeenIn(&seen), std::out_of_range);
    EXPECT_THROW(element.Get()->ParseAttribute(L"a32", TextValue(L"1"), nullptr, &seen, &log),
                 std::out_of_range);
}

}  // namespace
