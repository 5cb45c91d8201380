// A small model for the schema tests: objects that count themselves, so that
// a test can prove that every value a parse created was either taken over by
// its owner or destroyed, exactly once.
#pragma once

#include "drux/schema/ParseDriver.h"
#include "drux/schema/ParseLog.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/UnicodeString.h"
#include "package/xml/SAXReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <ostream>

// Readable test output for wide strings.
inline void PrintTo(const CUnicodeString& text, std::ostream* os)
{
    *os << '"';
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const wchar_t ch = text[i];
        if (ch >= 32 && ch < 127)
            *os << static_cast<char>(ch);
        else
            *os << "\\u{" << std::hex << static_cast<uint32_t>(ch) << std::dec << '}';
    }
    *os << '"';
}

namespace schematest {

// Every live TestObject, to catch a second destruction or a leak.
inline std::set<const void*>& LiveObjects()
{
    static std::set<const void*> live;
    return live;
}

// The order in which end hooks ran, for the tests of Finish.
inline std::vector<std::wstring>& HookTrace()
{
    static std::vector<std::wstring> trace;
    return trace;
}

// The names of the items destroyed, in order.
inline std::vector<std::wstring>& DestroyTrace()
{
    static std::vector<std::wstring> trace;
    return trace;
}

class TestObject {
public:
    TestObject() { LiveObjects().insert(this); }
    TestObject(const TestObject&) = delete;
    TestObject& operator=(const TestObject&) = delete;
    virtual ~TestObject()
    {
        EXPECT_EQ(LiveObjects().erase(this), 1u) << "object destroyed twice";
    }
    // Takes the enclosing object as owner; a derived class may refuse.
    virtual int SetOwner(TestObject* owner)
    {
        Owner = owner;
        return 0;
    }
    TestObject* Owner = nullptr;
};

// A record kept in lists by value.
struct TestRecord {
    CUnicodeString Name;
    int32_t Number = 7;
};

class TestItem : public TestObject {
public:
    ~TestItem() override
    {
        DestroyTrace().push_back(Name.GetBuffer());
        if (Children != nullptr) {
            for (TestItem* child : *Children)
                delete child;
            delete Children;
        }
        delete Extra;
        delete Label;
    }
    // End hook: fails when asked to by the item's FailEnd attribute.
    int CompleteLoad()
    {
        HookTrace().push_back(Name.IsEmpty() ? std::wstring(L"item") : std::wstring(Name.GetBuffer()));
        return FailEnd;
    }

    int64_t ID = 0;
    CUnicodeString Name;
    int FailEnd = 0;
    double Ratio = 0;
    std::vector<TestItem*>* Children = nullptr;
    TestItem* Extra = nullptr;
    CUnicodeString* Label = nullptr;
};

class TestRoot : public TestObject {
public:
    ~TestRoot() override
    {
        if (Items != nullptr) {
            for (TestItem* item : *Items)
                delete item;
            delete Items;
        }
        delete Single;
        delete Records;
        delete Numbers;
        delete Note;
    }
    int CompleteLoad()
    {
        HookTrace().push_back(L"root");
        return FailEnd;
    }

    int32_t Version = 0;
    int FailEnd = 0;
    CUnicodeString Title;
    std::vector<TestItem*>* Items = nullptr;
    TestItem* Single = nullptr;
    std::vector<TestRecord>* Records = nullptr;
    std::vector<int64_t>* Numbers = nullptr;
    CUnicodeString* Note = nullptr;
};

// A fixture that starts each test with empty counters and checks, after
// the root object is gone, that nothing the parse created is left alive.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LiveObjects().clear();
        HookTrace().clear();
        DestroyTrace().clear();
        log.Enable(true);
    }
    void ExpectNothingAlive() { EXPECT_TRUE(LiveObjects().empty()) << LiveObjects().size(); }

    // The codes of the log's entries in order.
    std::vector<int64_t> Codes()
    {
        std::vector<int64_t> codes;
        for (uint32_t i = 0; i < log.GetCount(); ++i)
            codes.push_back(log.GetLogEntry(i)->Code);
        return codes;
    }
    const XPLParseLogEntry& Entry(uint32_t index) { return *log.GetLogEntry(index); }

    CXPLParseLog log;
};

inline XMLSAXValue TextValue(const wchar_t* text)
{
    XMLSAXValue value;
    value.type = XMLSAXValue::kText;
    value.text = text;
    return value;
}

inline XMLSAXValue IntValue(int32_t number)
{
    XMLSAXValue value;
    value.type = XMLSAXValue::kInt;
    value.integer = number;
    return value;
}

inline XMLSAXValue DoubleValue(double number)
{
    XMLSAXValue value;
    value.type = XMLSAXValue::kDouble;
    value.number = number;
    return value;
}

inline XMLSAXValue BoolValue(bool flag)
{
    XMLSAXValue value;
    value.type = XMLSAXValue::kBool;
    value.boolean = flag;
    return value;
}

// Parses XML text through the expat reader into the handler; 0 on success.
inline int ParseXML(const std::string& xml, CXPLParserSAXHandler& handler)
{
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    reader.SetErrorHandler(&handler);
    return reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                              static_cast<uint32_t>(xml.size()));
}


// The tree of the driver tests (root "Root", filling a TestRoot):
//   @Version (required), @Old (deprecated), Title (text), Item (repeated new
//   items with @ID required, @Name, @FailEnd, @Ratio, a Label text and
//   nested Child items that contain themselves), Single (one item linked by
//   pointer), Record (temporary records copied into a list), Numbers (an
//   optional list of IDs), Note (deprecated text), Loose (an element without
//   factory) and Strict (an item that requires its Need child).
inline XPLElementRef BuildTestTree(const XPLSchemaKey& key = {kXPLVersion1_3, 16})
{
    XPLElementRef root = XPLSchemaRoot(key, L"Root", kXPLRequiredOnce);
    root.OnEnd(&TestRoot::CompleteLoad);
    root.Attribute(L"Version", kXPLRequiredOnce).Member(&TestRoot::Version);
    root.Attribute(L"Old", kXPLOptionalOnce).Member(&TestRoot::FailEnd).Deprecated();
    root.Attribute(L"FailEnd", kXPLOptionalOnce).Member(&TestRoot::FailEnd);
    root.Element(L"Title", kXPLOptionalOnce).Member(&TestRoot::Title);

    XPLElementRef item = root.Element(L"Item", kXPLOptionalRepeated);
    item.New<TestItem>()
        .Append(&TestRoot::Items)
        .OnStart(&TestObject::SetOwner)
        .OnEnd(&TestItem::CompleteLoad);
    // Child stands first in Item and in itself, so that it has one index.
    XPLElementRef child = item.Element(L"Child", kXPLOptionalRepeated);
    child.New<TestItem>()
        .Append(&TestItem::Children)
        .OnStart(&TestObject::SetOwner)
        .OnEnd(&TestItem::CompleteLoad)
        .AddSelf();
    child.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);
    child.Attribute(L"FailEnd", kXPLOptionalOnce).Member(&TestItem::FailEnd);
    item.Attribute(L"ID", kXPLRequiredOnce).Member(&TestItem::ID);
    item.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);
    item.Attribute(L"FailEnd", kXPLOptionalOnce).Member(&TestItem::FailEnd);
    item.Attribute(L"Ratio", kXPLOptionalOnce).Member(&TestItem::Ratio);
    item.Element(L"Label", kXPLOptionalOnce).Optional(&TestItem::Label);

    XPLElementRef single = root.Element(L"Single", kXPLOptionalOnce);
    single.New<TestItem>().Link(&TestRoot::Single).OnStart(&TestObject::SetOwner);
    single.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);

    XPLElementRef record = root.Element(L"Record", kXPLOptionalRepeated);
    record.Temp<TestRecord>().Append(&TestRoot::Records);
    record.Attribute(L"Name", kXPLOptionalOnce).Member(&TestRecord::Name);
    record.Attribute(L"Number", kXPLOptionalOnce).Member(&TestRecord::Number);

    root.Element(L"Numbers", kXPLOptionalOnce).Optional(&TestRoot::Numbers);
    root.Element(L"Note", kXPLOptionalOnce).Optional(&TestRoot::Note).Deprecated();

    XPLElementRef loose = root.Element(L"Loose", kXPLOptionalRepeated);
    loose.OnEnd(&TestItem::CompleteLoad);
    loose.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);

    XPLElementRef strict = root.Element(L"Strict", kXPLOptionalRepeated);
    strict.New<TestItem>().Append(&TestRoot::Items);
    strict.Attribute(L"ID", kXPLRequiredOnce).Member(&TestItem::ID);
    strict.Element(L"Need", kXPLRequiredOnce).New<TestItem>().Link(&TestItem::Extra);
    return root;
}

}  // namespace schematest
