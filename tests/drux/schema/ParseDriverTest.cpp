#include "TestModel.h"

#include "drux/schema/ParseDriver.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

using namespace schematest;

namespace {

class ParseDriverTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        tree = BuildTestTree();
        root = std::make_unique<TestRoot>();
    }

    // Parses the XML into the root object; the result of the reader.
    int Parse(const std::string& xml)
    {
        CXPLParserSAXHandler handler(tree.Get(), root.get(), &log);
        return ParseXML(xml, handler);
    }

    // The entry with that code, or null.
    const XPLParseLogEntry* Find(int64_t code)
    {
        for (uint32_t i = 0; i < log.GetCount(); ++i) {
            if (log.GetLogEntry(i)->Code == code)
                return log.GetLogEntry(i);
        }
        return nullptr;
    }

    // Whatever the path, every value the parses created is owned by the
    // root or was destroyed: nothing is left once the root is gone.
    void TearDown() override
    {
        root.reset();
        ExpectNothingAlive();
    }

    XPLElementRef tree;
    std::unique_ptr<TestRoot> root;
};

TEST_F(ParseDriverTest, ReadsAPartIntoTheRootObject)
{
    ASSERT_EQ(Parse("<Root Version='3'><Title> a b </Title>"
                    "<Item ID='4294967297' Name='one' Ratio='1.5'><Label>L</Label>"
                    "<Child Name='c1'><Child Name='c2'/></Child></Item>"
                    "<Single Name='s'/><Record Name='r1'/><Record Number='9'/>"
                    "<Numbers>[1 2 3]</Numbers>\n  </Root>"),
              0);
    EXPECT_EQ(root->Version, 3);
    EXPECT_EQ(root->Title, L" a b ");
    ASSERT_NE(root->Items, nullptr);
    ASSERT_EQ(root->Items->size(), 1u);
    const TestItem* item = root->Items->at(0);
    EXPECT_EQ(item->ID, 1);  // the 32-bit integer rule wraps
    EXPECT_EQ(item->Name, L"one");
    EXPECT_EQ(item->Ratio, 1.5);
    EXPECT_EQ(item->Owner, root.get());  // start hook
    ASSERT_NE(item->Label, nullptr);
    EXPECT_EQ(*item->Label, L"L");
    ASSERT_NE(item->Children, nullptr);
    ASSERT_EQ(item->Children->size(), 1u);
    const TestItem* child = item->Children->at(0);
    EXPECT_EQ(child->Owner, item);
    ASSERT_NE(child->Children, nullptr);
    EXPECT_EQ(child->Children->at(0)->Name, L"c2");
    ASSERT_NE(root->Single, nullptr);
    EXPECT_EQ(root->Single->Name, L"s");
    ASSERT_NE(root->Records, nullptr);
    ASSERT_EQ(root->Records->size(), 2u);
    EXPECT_EQ(root->Records->at(0).Name, L"r1");
    EXPECT_EQ(root->Records->at(0).Number, 7);
    EXPECT_EQ(root->Records->at(1).Number, 9);
    ASSERT_NE(root->Numbers, nullptr);
    EXPECT_EQ(*root->Numbers, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(root->Note, nullptr);
    EXPECT_EQ(log.GetCount(), 0u);
    // End hooks ran innermost first.
    EXPECT_EQ(HookTrace(), (std::vector<std::wstring>{L"c2", L"c1", L"one", L"root"}));
}

TEST_F(ParseDriverTest, UnknownElementIsSkippedWithItsContentAndSiblingsAreRead)
{
    ASSERT_EQ(Parse("<Root Version='1'><Item ID='1'><Bogus><Item ID='9'/></Bogus>"
                    "<Child Name='after'/></Item><Item ID='2'/></Root>"),
              0);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagUnexpectedElement});
    EXPECT_EQ(Entry(0).Level, kXPLLevelWarning);
    EXPECT_EQ(Entry(0).Argument, L"Bogus");
    EXPECT_EQ(Entry(0).XPath, L"/Root/Item");
    EXPECT_EQ(Entry(0).Message,
              L"XML element \"Bogus\" is unexpected. XPath: \"/Root/Item\".");
    ASSERT_EQ(root->Items->size(), 2u);
    EXPECT_EQ(root->Items->at(0)->Children->at(0)->Name, L"after");
}

TEST_F(ParseDriverTest, RepeatedOnceNodesAreRefusedAndTheFirstKept)
{
    // Repeated attributes come only from readers that let them through, so
    // this case is driven by scripted events.
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartDocument();
    h.StartElement(L"Root");
    EXPECT_EQ(h.Attribute(L"Version", TextValue(L"2")), 0);
    EXPECT_EQ(h.Attribute(L"Version", TextValue(L"5")), 0);
    EXPECT_EQ(h.StartElement(L"Single"), 0);
    h.Attribute(L"Name", TextValue(L"first"));
    h.EndElement(L"Single");
    EXPECT_EQ(h.StartElement(L"Single"), kXPLDriverChildRefused);
    EXPECT_EQ(h.StartElement(L"Record"), 0);
    h.EndElement(L"Record");
    EXPECT_EQ(h.StartElement(L"Record"), 0);
    h.EndElement(L"Record");
    h.EndElement(L"Root");
    h.EndDocument();

    EXPECT_EQ(root->Version, 2);
    ASSERT_NE(root->Single, nullptr);
    EXPECT_EQ(root->Single->Name, L"first");
    EXPECT_EQ(root->Records->size(), 2u);
    ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagDuplicateAttribute, kXPLDiagDuplicateElement}));
    // Diagnostics of nodes that are ignored without a failure code get no
    // path; only failures make the driver record one.
    EXPECT_EQ(Entry(0).Argument, L"Version");
    EXPECT_EQ(Entry(0).XPath, L"");
    EXPECT_EQ(Entry(1).Argument, L"Single");
    EXPECT_EQ(Entry(1).XPath, L"/Root");
    EXPECT_EQ(Entry(1).Message,
              L"Duplicated XML element \"Single\". XPath: \"/Root\".");
}

TEST_F(ParseDriverTest, MissingRequiredNodesDropTheElementAndReportEveryOne)
{
    // Strict lacks @ID and Need: only the attribute is reported, because the
    // children are checked only once the attributes are complete.
    ASSERT_EQ(Parse("<Root Version='1'><Strict/><Strict ID='2'/><Strict ID='3'><Need/></Strict>"
                    "</Root>"),
              0);
    ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagMissingAttribute, kXPLDiagMissingElement}));
    EXPECT_EQ(Entry(0).Argument, L"ID");
    EXPECT_EQ(Entry(0).XPath, L"/Root/Strict");
    EXPECT_EQ(Entry(1).Argument, L"Need");
    ASSERT_NE(root->Items, nullptr);
    ASSERT_EQ(root->Items->size(), 1u);
    EXPECT_EQ(root->Items->at(0)->ID, 3);
    EXPECT_NE(root->Items->at(0)->Extra, nullptr);
}

TEST_F(ParseDriverTest, DeprecatedNodesAreReadWithNotices)
{
    ASSERT_EQ(Parse("<Root Version='1' Old='0'><Note>n</Note></Root>"), 0);
    ASSERT_EQ(Codes(),
              (std::vector<int64_t>{kXPLDiagDeprecatedAttribute, kXPLDiagDeprecatedElement}));
    EXPECT_EQ(Entry(0).Level, kXPLLevelNotice);
    EXPECT_EQ(Entry(1).Level, kXPLLevelNotice);
    EXPECT_EQ(Entry(1).Message, L"XML element \"Note\" is deprecated.");
    ASSERT_NE(root->Note, nullptr);
    EXPECT_EQ(*root->Note, L"n");
}

TEST_F(ParseDriverTest, StrayTextIsReportedButWhitespaceIsNot)
{
    ASSERT_EQ(Parse("<Root Version='1'>\n\t <Item ID='1'>  \r\n</Item> word <Single/></Root>"), 0);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagUnexpectedText});
    EXPECT_EQ(Entry(0).Argument, L"Root");
    EXPECT_EQ(Entry(0).XPath, L"");
    EXPECT_EQ(Entry(0).Message, L"XML text node is unexpected.");
}

TEST_F(ParseDriverTest, UnknownAttributesAndFailedValues)
{
    ASSERT_EQ(Parse("<Root Version='1' Colour='red'><Item ID='1'/><Loose Name='x'/></Root>"), 0);
    // Loose has no factory: its attribute meets a null value (1022) and its
    // end hook a null object (1023); the element is dropped.
    ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagUnexpectedAttribute, kXPLDiagAttributeError,
                                             kXPLDiagElementError}));
    EXPECT_EQ(Entry(0).Argument, L"Colour");
    EXPECT_EQ(Entry(1).Argument, L"Name");
    EXPECT_EQ(Entry(1).XPath, L"/Root/Loose");
    EXPECT_EQ(Entry(2).Argument, L"Loose");
}

TEST_F(ParseDriverTest, EventCodesOfFailures)
{
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartDocument();
    ASSERT_EQ(h.StartElement(L"Root"), 0);
    EXPECT_EQ(h.Attribute(L"Version", TextValue(L"1")), 0);
    EXPECT_EQ(h.StartElement(L"Nope"), kXPLDriverChildRefused);
    ASSERT_EQ(h.StartElement(L"Loose"), 0);
    // A null target: the value writer's 5 passes through the node unchanged.
    EXPECT_EQ(h.Attribute(L"Name", TextValue(L"x")), kXPLBadArgument);
    EXPECT_EQ(h.EndElement(L"Loose"), kXPLDriverEndFailed);
    ASSERT_EQ(h.StartElement(L"Item"), 0);
    EXPECT_EQ(h.Attribute(L"ID", TextValue(L"1")), 0);
    EXPECT_EQ(h.Attribute(L"Ratio", BoolValue(true)), kXPLBadArgument);
    // The element accepts no text: an integer value is not filtered.
    EXPECT_EQ(h.Characters(IntValue(3)), 0);
    EXPECT_EQ(h.EndElement(L"Item"), 0);
    EXPECT_EQ(h.EndElement(L"Root"), 0);
    EXPECT_EQ(h.EndDocument(), 0);
    EXPECT_EQ(h.GetDepth(), 0u);
}

TEST_F(ParseDriverTest, WrongRootFailsThePartWith1021)
{
    EXPECT_NE(Parse("<Other Version='1'><Item ID='1'/></Other>"), 0);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagInvalidRoot});
    EXPECT_EQ(Entry(0).Level, kXPLLevelError);
    EXPECT_EQ(Entry(0).XPath, L"");
    EXPECT_EQ(Entry(0).Message, L"Invalid XML root element.");

    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    EXPECT_THROW(h.StartElement(L"Other"), CXPLParseAbort);
    CXPLParserSAXHandler noTree(nullptr, root.get(), &log);
    EXPECT_THROW(noTree.StartElement(L"Root"), CXPLParseAbort);
}

TEST_F(ParseDriverTest, RootFailingItsChecksFailsThePart)
{
    // No @Version: 1009, then the part fails; the items read are kept by the
    // root, which stays with the caller.
    EXPECT_NE(Parse("<Root><Item ID='1'/></Root>"), 0);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagMissingAttribute});
    EXPECT_EQ(Entry(0).XPath, L"/Root");
    ASSERT_NE(root->Items, nullptr);
    EXPECT_EQ(root->Items->size(), 1u);

    log.Enable(false);
    EXPECT_NE(Parse("<Root Version='1' FailEnd='21000001'/>"), 0);
}

TEST_F(ParseDriverTest, EventsWithoutAnOpenElementFailThePart)
{
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    EXPECT_THROW(h.Attribute(L"Version", TextValue(L"1")), CXPLParseAbort);
    EXPECT_THROW(h.Characters(TextValue(L"x")), CXPLParseAbort);
    EXPECT_THROW(h.EndElement(L"Root"), CXPLParseAbort);
    ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagNotWellFormed, kXPLDiagNotWellFormed,
                                             kXPLDiagNotWellFormed}));
    EXPECT_EQ(Entry(0).Level, kXPLLevelError);
}

// A start hook that refuses its first element.
class RefusingOnceHook final : public IXPLParserFuncPtr {
public:
    int Invoke(void* object, void* argument) override
    {
        if (calls++ == 0)
            return 20190075;
        return static_cast<TestObject*>(object)->SetOwner(static_cast<TestObject*>(argument));
    }
    int calls = 0;
};

TEST_F(ParseDriverTest, FailingStartHookDropsTheElementAndTheParentGoesOn)
{
    tree.Get()->FindChild(L"Item")->FindChild(L"Child")->SetStartHook(new RefusingOnceHook);
    ASSERT_EQ(Parse("<Root Version='1'><Item ID='1'><Child Name='refused'><Child Name='in'/>"
                    "</Child><Child Name='next'/></Item></Root>"),
              0);
    // The refused child was destroyed and its content skipped; its sibling
    // is looked up in the same parent.
    const TestItem* item = root->Items->at(0);
    ASSERT_NE(item->Children, nullptr);
    ASSERT_EQ(item->Children->size(), 1u);
    EXPECT_EQ(item->Children->at(0)->Name, L"next");
    EXPECT_EQ(item->Children->at(0)->Owner, item);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagElementError});
    EXPECT_EQ(Entry(0).XPath, L"/Root/Item/Child");
    EXPECT_EQ(HookTrace(), (std::vector<std::wstring>{L"next", L"item", L"root"}));

    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartElement(L"Root");
    h.StartElement(L"Item");
    tree.Get()->FindChild(L"Item")->FindChild(L"Child")->SetStartHook(new RefusingOnceHook);
    EXPECT_EQ(h.StartElement(L"Child"), kXPLDriverStartHookFailed);
    EXPECT_EQ(h.GetDepth(), 2u);
}

TEST_F(ParseDriverTest, FailingEndHookDropsTheElementOnce)
{
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartDocument();
    h.StartElement(L"Root");
    h.Attribute(L"Version", TextValue(L"1"));
    h.StartElement(L"Item");
    h.Attribute(L"ID", TextValue(L"1"));
    h.Attribute(L"FailEnd", TextValue(L"20830089"));
    h.StartElement(L"Child");
    h.EndElement(L"Child");
    EXPECT_EQ(h.EndElement(L"Item"), kXPLDriverEndFailed);
    h.EndElement(L"Root");
    h.EndDocument();
    EXPECT_EQ(root->Items, nullptr);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagElementError});
    EXPECT_EQ(Entry(0).XPath, L"/Root/Item");
    EXPECT_EQ(Entry(0).Message,
              L"Error when parsing XML element \"Item\". XPath: \"/Root/Item\".");
}

// An item whose link writer always refuses, to show that the refused value is
// destroyed once by its factory and never touched again.
class RefusingWriter final : public IXPLParserDataWriter {
public:
    int Write(void*, const XMLSAXValue*) override { return 21000002; }
};

TEST_F(ParseDriverTest, RefusedLinkDestroysTheValueExactlyOnce)
{
    tree.Get()->FindChild(L"Item")->SetLinkWriter(new RefusingWriter);
    ASSERT_EQ(Parse("<Root Version='1'><Item ID='1'><Child/></Item><Item ID='2'/></Root>"), 0);
    EXPECT_EQ(root->Items, nullptr);
    ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagElementError, kXPLDiagElementError}));
    EXPECT_EQ(Entry(0).Argument, L"Item");
    EXPECT_EQ(Entry(0).XPath, L"/Root/Item");
}

TEST_F(ParseDriverTest, MismatchedEndTagDestroysTheOpenValue)
{
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartDocument();
    h.StartElement(L"Root");
    h.Attribute(L"Version", TextValue(L"1"));
    h.StartElement(L"Single");
    EXPECT_EQ(h.EndElement(L"Item"), kXPLDriverLinkFailed);
    h.EndElement(L"Root");
    h.EndDocument();
    EXPECT_EQ(root->Single, nullptr);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagNotWellFormed});
    EXPECT_EQ(Entry(0).Level, kXPLLevelError);
    EXPECT_EQ(Entry(0).XPath, L"/Root/Single");
    EXPECT_EQ(LiveObjects().size(), 1u);
}

std::string Nested(int depth)
{
    std::string xml = "<Root Version='1'><Item ID='1'>";
    for (int i = 0; i < depth; ++i)
        xml += "<Child>";
    for (int i = 0; i < depth; ++i)
        xml += "</Child>";
    return xml + "</Item></Root>";
}

TEST_F(ParseDriverTest, NestingBeyondTheFrameArrayParsesNormally)
{
    ASSERT_EQ(Parse(Nested(40)), 0);
    int depth = 0;
    for (const TestItem* item = root->Items->at(0); item->Children != nullptr;
         item = item->Children->at(0))
        ++depth;
    EXPECT_EQ(depth, 40);
    EXPECT_EQ(log.GetCount(), 0u);
}

TEST_F(ParseDriverTest, NestingBeyondTheLimitFailsThePartAndFreesTheOpenValues)
{
    // Root and Item take two frames: 254 children fit, 255 do not.
    ASSERT_EQ(Parse(Nested(static_cast<int>(kXPLMaxParseDepth) - 2)), 0);
    EXPECT_EQ(log.GetCount(), 0u);
    root = std::make_unique<TestRoot>();

    EXPECT_NE(Parse(Nested(static_cast<int>(kXPLMaxParseDepth) - 1)), 0);
    ASSERT_EQ(Codes(), std::vector<int64_t>{kXPLDiagElementError});
    EXPECT_EQ(Entry(0).Level, kXPLLevelError);
    EXPECT_EQ(Entry(0).Argument, L"Child");
    EXPECT_EQ(root->Items, nullptr);
    EXPECT_EQ(LiveObjects().size(), 1u);
}

TEST_F(ParseDriverTest, AbnormalEndDestroysOpenValuesInnermostFirst)
{
    // Truncated input: the reader stops with Item and two Child elements open.
    EXPECT_NE(Parse("<Root Version='1'><Single Name='kept'/><Item ID='1' Name='i'>"
                    "<Child Name='c1'><Child Name='c2'>"),
              0);
    EXPECT_EQ(HookTrace(), std::vector<std::wstring>{}) << "no end hook runs";
    EXPECT_EQ(DestroyTrace(), (std::vector<std::wstring>{L"c2", L"c1", L"i"}));
    ASSERT_NE(root->Single, nullptr);  // committed before the failure
    EXPECT_EQ(root->Items, nullptr);
    EXPECT_EQ(LiveObjects().size(), 2u);  // the root and its single item
}

TEST_F(ParseDriverTest, HandlerDestroyedMidPartDropsTheOpenValues)
{
    {
        CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
        h.StartDocument();
        h.StartElement(L"Root");
        h.StartElement(L"Item");
        h.StartElement(L"Child");
        h.StartElement(L"Label");
    }
    EXPECT_EQ(LiveObjects().size(), 1u);
}

// Out of memory inside a hook ends the part; nothing leaks.
class ThrowingHook final : public IXPLParserFuncPtr {
public:
    int Invoke(void*, void*) override { throw std::bad_alloc(); }
};

TEST_F(ParseDriverTest, ExceptionInsideAnEventEndsThePartWithoutLeaks)
{
    tree.Get()->FindChild(L"Item")->FindChild(L"Child")->SetStartHook(new ThrowingHook);
    EXPECT_NE(Parse("<Root Version='1'><Item ID='1'><Child/></Item></Root>"), 0);
    EXPECT_EQ(root->Items, nullptr);
    EXPECT_EQ(LiveObjects().size(), 1u);
}

TEST_F(ParseDriverTest, FinishEndsOpenElementsInnermostFirstOnce)
{
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    h.StartDocument();
    h.StartElement(L"Root");
    h.Attribute(L"Version", TextValue(L"1"));
    h.StartElement(L"Item");
    h.Attribute(L"ID", TextValue(L"5"));
    h.Attribute(L"Name", TextValue(L"outer"));
    h.StartElement(L"Child");
    h.Attribute(L"Name", TextValue(L"inner"));
    EXPECT_EQ(h.Finish(), 0);
    EXPECT_TRUE(h.IsFinished());
    EXPECT_EQ(h.GetDepth(), 0u);
    EXPECT_EQ(HookTrace(), (std::vector<std::wstring>{L"inner", L"outer", L"root"}));
    // Later events are ignored, and a second Finish does nothing.
    EXPECT_EQ(h.StartElement(L"Nope"), 0);
    EXPECT_EQ(h.EndElement(L"Item"), 0);
    EXPECT_EQ(h.Finish(), 0);
    EXPECT_EQ(HookTrace().size(), 3u);
    ASSERT_EQ(root->Items->size(), 1u);
    EXPECT_EQ(root->Items->at(0)->Children->at(0)->Name, L"inner");
    EXPECT_EQ(log.GetCount(), 0u);
}

// An end hook that stops the parse from inside the element it completes, as
// the structure reader does once it has what it needs, and goes on using its
// object afterwards.
class FinishingHook final : public IXPLParserFuncPtr {
public:
    int Invoke(void* object, void*) override
    {
        auto* item = static_cast<TestItem*>(object);
        if (handler != nullptr && item->Name.Find(L"stop") == 0)
            handler->Finish();
        HookTrace().push_back(L"finishing " + std::wstring(item->Name.GetBuffer()));
        return item->Name == L"stop-and-fail" ? 21000003 : 0;
    }
    CXPLParserSAXHandler* handler = nullptr;
};

TEST_F(ParseDriverTest, FinishFromInsideAnEndHookTakesEffectAfterTheEvent)
{
    for (const char* stop : {"stop", "stop-and-fail"}) {
        SCOPED_TRACE(stop);
        HookTrace().clear();
        root = std::make_unique<TestRoot>();
        auto* hook = new FinishingHook;
        tree.Get()->FindChild(L"Item")->FindChild(L"Child")->SetEndHook(hook);
        CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
        hook->handler = &h;
        const std::string xml = std::string("<Root Version='1'><Item ID='1' Name='outer'>"
                                            "<Child Name='a'/><Child Name='") +
                                stop + "'/><Child Name='late'/></Item><Item ID='2'/></Root>";
        ASSERT_EQ(ParseXML(xml, h), 0);
        EXPECT_TRUE(h.IsFinished());
        EXPECT_EQ(h.GetDepth(), 0u);
        // The stopping child is ended once, then its parents; nothing after
        // it is read.
        const std::wstring stopName(stop, stop + std::strlen(stop));
        EXPECT_EQ(HookTrace(), (std::vector<std::wstring>{L"finishing a", L"finishing " + stopName,
                                                          L"outer", L"root"}));
        ASSERT_EQ(root->Items->size(), 1u);
        const size_t kept = std::strcmp(stop, "stop") == 0 ? 2u : 1u;
        ASSERT_EQ(root->Items->at(0)->Children->size(), kept);
    }
}

TEST_F(ParseDriverTest, FinishFromInsideAStartHook)
{
    class StoppingHook final : public IXPLParserFuncPtr {
    public:
        int Invoke(void* object, void* parent) override
        {
            handler->Finish();
            return static_cast<TestObject*>(object)->SetOwner(static_cast<TestObject*>(parent));
        }
        CXPLParserSAXHandler* handler = nullptr;
    };
    auto* hook = new StoppingHook;
    tree.Get()->FindChild(L"Single")->SetStartHook(hook);
    CXPLParserSAXHandler h(tree.Get(), root.get(), &log);
    hook->handler = &h;
    ASSERT_EQ(ParseXML("<Root Version='1'><Item ID='1'/><Single Name='unread'/><Item ID='2'/></Root>",
                       h),
              0);
    EXPECT_TRUE(h.IsFinished());
    ASSERT_NE(root->Single, nullptr);
    EXPECT_TRUE(root->Single->Name.IsEmpty()) << "its attributes come after the stop";
    EXPECT_EQ(root->Items->size(), 1u);
    EXPECT_EQ(HookTrace(), (std::vector<std::wstring>{L"item", L"root"}));
}

TEST_F(ParseDriverTest, SeenMaskOverflowFailsThePartWithoutLeaks)
{
    XPLElementRef wide = XPLSchemaRoot({kXPLVersion1_3, 16}, L"Root", kXPLRequiredOnce);
    static const wchar_t* const kNames[] = {
        L"a0",  L"a1",  L"a2",  L"a3",  L"a4",  L"a5",  L"a6",  L"a7",  L"a8",  L"a9",  L"a10",
        L"a11", L"a12", L"a13", L"a14", L"a15", L"a16", L"a17", L"a18", L"a19", L"a20", L"a21",
        L"a22", L"a23", L"a24", L"a25", L"a26", L"a27", L"a28", L"a29", L"a30", L"a31"};
    for (const wchar_t* name : kNames)
        wide.Attribute(name, kXPLOptionalOnce).Member(&TestRoot::Version);
    wide.Element(L"Single", kXPLOptionalOnce).New<TestItem>().Link(&TestRoot::Single);
    EXPECT_EQ(wide.Get()->FindChild(L"Single")->GetIndex(), 32);

    CXPLParserSAXHandler h(wide.Get(), root.get(), &log);
    h.StartElement(L"Root");
    EXPECT_EQ(h.Attribute(L"a31", TextValue(L"4")), 0);
    EXPECT_EQ(h.StartElement(L"Single"), 0);
    EXPECT_THROW(h.EndElement(L"Single"), std::out_of_range);
    EXPECT_EQ(root->Single, nullptr);
    h.EndDocument();
    EXPECT_EQ(LiveObjects().size(), 1u);
}

}  // namespace
