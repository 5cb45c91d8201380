// The wide record's defaults and JSON text, and the idle receiver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Value.h"
#include "shared/JsonCodec.h"
#include "shared/PlatformServices.h"
#include "shared/WideRecord.h"
#include "testkit/Harness.h"
#include "tk/ServiceLocator.h"

using app::JsonCodec;
using app::WideRecord;

namespace {

// Every member of a record, as its JSON value, by name.
nlohmann::json WideMembers(const WideRecord& record) { return nlohmann::json::parse(JsonCodec().ToJson(record)); }

class CountingServiceB : public app::ServiceB {
public:
    void Run() override { ++runs; }
    int runs = 0;
};

}  // namespace

TEST(WideRecord, NewRecordHoldsZerosNoTextsAndTheEarliestTime) {
    const WideRecord record;
    const nlohmann::json members = WideMembers(record);
    const std::vector<std::string> order = {
        "Int1",  "Int2",  "Time1", "TextA", "Time2", "Int3",  "Int4",  "TextB", "Real1", "Int5",
        "Int6",  "Int7",  "Int8",  "Int9",  "Int10", "Int11", "Int12", "Int13", "Int14", "Int15",
        "TextC", "Int16", "Real2", "Real3", "Real4", "Real5", "Int17", "Int18", "TextD"};
    // The text lists the members in declaration order.
    std::string text = JsonCodec().ToJson(record);
    size_t at = 0;
    for (const std::string& name : order) {
        size_t found = text.find("\"" + name + "\":", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    ASSERT_EQ(members.size(), order.size());
    for (const std::string& name : order) {
        const nlohmann::json& value = members.at(name);
        if (name.rfind("Int", 0) == 0 || name.rfind("Real", 0) == 0) EXPECT_EQ(value, 0) << name;
        else if (name.rfind("Text", 0) == 0) EXPECT_TRUE(value.is_null()) << name;
        else EXPECT_EQ(value, "0001-01-01T00:00:00.000Z") << name;
    }
    EXPECT_EQ(record.Time1, (plat::Date{-62135596800.0}));
    EXPECT_EQ(record.Time2, record.Time1);
}

TEST(WideRecord, RoundTripsThroughTheCodecByItsMemberNames) {
    WideRecord record;
    record.Int1 = -7;
    record.Int10 = 2147483647;
    record.Int18 = -2147483647 - 1;
    record.Time1 = plat::Date{1425283750.25};
    record.Time2 = plat::Date{-86400.0};
    record.TextA = "a \"quoted\" text";
    record.TextC = "";
    record.Real1 = 0.1f;
    record.Real5 = -3.5e30f;
    JsonCodec codec;
    const std::string text = codec.ToJson(record);
    EXPECT_NE(text.find("\"Time1\":\"2015-03-02T08:09:10.250Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Real1\":0.1,"), std::string::npos) << text;
    EXPECT_EQ(codec.WideFromJson(text), record);

    // Read by name, in any order and letter case; members left out keep
    // their defaults, unknown ones are ignored.
    auto read = codec.WideFromJson(R"({"textd":"d","Int17":5,"other":[1],"time2":"1970-01-01T00:00:01.000Z"})");
    ASSERT_TRUE(read);
    WideRecord expected;
    expected.TextD = "d";
    expected.Int17 = 5;
    expected.Time2 = plat::Date{1.0};
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(codec.WideFromJson("null"), std::nullopt);
}

TEST(WideRecord, ReadingRefusesMembersOfTheWrongKind) {
    JsonCodec codec;
    for (const char* text : {R"({"Int1":"1"})", R"({"Int2":2147483648})", R"({"Real1":"x"})", R"({"TextA":5})",
                             R"({"Time1":12})", R"({"Time1":"yesterday"})", R"([1])", "{"}) {
        EXPECT_THROW(codec.WideFromJson(text), app::JsonError) << text;
    }
}

TEST(IdleReceiver, ReceivingChangesNothing) {
    plat::test::Harness h;
    auto service = std::make_shared<CountingServiceB>();
    plat::tk::ServiceLocator::registerService<app::ServiceB>(service);
    app::IdleReceiver receiver;
    EXPECT_EQ(app::IdleReceiver::KeptService(), service);

    auto dict = std::make_shared<plat::Dict>();
    dict->set("key", plat::Value("value"));
    plat::Value value(dict);
    for (const plat::Value& argument : {plat::Value(), plat::Value(3), value}) receiver.Receive(argument);
    EXPECT_EQ(dict->size(), 1u);
    EXPECT_EQ(dict->get("key").toUtf8(), "value");
    EXPECT_EQ(service->runs, 0);
}
