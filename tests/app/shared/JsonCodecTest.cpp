// The data records and their JSON texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shared/JsonCodec.h"

using app::DataRecord2;
using app::JsonCodec;

// Number1 starts at 1 while the other numbers start at 0, which is why the reading test below
// expects 1 wherever that member is absent.
TEST(DataRecords, NewRecordsHoldTheirDefaults) {
    app::DataRecord1 texts;
    for (const auto* text : {&texts.Text1, &texts.Text2, &texts.Text3, &texts.Text4, &texts.Text5})
        EXPECT_EQ(*text, std::optional<std::string>(app::DefaultText));
    EXPECT_EQ(DataRecord2(), (DataRecord2{1, 0, 0, 0.0f}));
    app::DataRecord3 three("a", std::nullopt, "c");
    EXPECT_EQ(three.Member1, "a");
    EXPECT_EQ(three.Member2, std::nullopt);
    EXPECT_EQ(three.Member3, "c");
    EXPECT_EQ(app::DataRecord12().Member10, std::nullopt);
}

TEST(JsonCodec, RecordsBecomeObjectsWithTheirMembersInOrder) {
    JsonCodec codec;
    EXPECT_EQ(codec.ToJson(app::DataRecord3("a", std::nullopt, "\"c\"")),
              "{\"Member1\":\"a\",\"Member2\":null,\"Member3\":\"\\\"c\\\"\"}");
    // The float is written in its short form: widened to a double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(codec.ToJson(DataRecord2{7, -1, 0, 0.1f}), "{\"Number1\":7,\"Number2\":-1,\"Number3\":0,\"Decimal1\":0.1}");
    EXPECT_EQ(codec.ToJson(app::DataRecord1()),
              "{\"Text1\":\"\",\"Text2\":\"\",\"Text3\":\"\",\"Text4\":\"\",\"Text5\":\"\"}");
    // Text that is not UTF-8 still makes valid JSON.
    app::DataRecord8 bad;
    bad.Member1 = std::string("a\xff", 2);
    // With exceptions switched off, parse() marks bad input as discarded instead of throwing. The
    // byte 0xff never occurs in UTF-8.
    EXPECT_FALSE(nlohmann::json::parse(codec.ToJson(bad), nullptr, false).is_discarded());
    // A record read back from its own text is the same record.
    DataRecord2 record{3, 4, 5, 2.75f};
    EXPECT_EQ(codec.FromJson(codec.ToJson(record)), record);
}

TEST(JsonCodec, ReadsDataRecord2AndRefusesWhatDoesNotFit) {
    JsonCodec codec;
    struct Good {
        std::string json;
        std::optional<DataRecord2> record;
    };
    // Member names match in any case, unknown members are ignored and absent ones keep their
    // defaults. A whole number written as 4.0 fits an integer. A bare null gives no record,
    // whereas an empty object gives a default one.
    const Good good[] = {
        {"{\"Number1\":5,\"Number2\":-2,\"Number3\":7,\"Decimal1\":1.5}", DataRecord2{5, -2, 7, 1.5f}},
        {"{\"number1\":5,\"DECIMAL1\":2}", DataRecord2{5, 0, 0, 2.0f}},
        {"{\"number1\":6,\"Number1\":5}", DataRecord2{5, 0, 0, 0.0f}},
        {"{\"Number3\":4.0,\"Other\":[1,{\"x\":null}]}", DataRecord2{1, 0, 4, 0.0f}},
        {" {} ", DataRecord2{}},
        {"null", std::nullopt},
    };
    for (const Good& c : good) EXPECT_EQ(codec.FromJson(c.json), c.record) << c.json;

    // The brackets balance, so only the nesting can be the reason for refusal.
    std::string deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
    // Without its padding this is a valid empty object; the two braces take it just past the
    // limit.
    std::string longText = "{" + std::string(JsonCodec::kLongestText, ' ') + "}";
    // The two Number2 values lie one step outside the 32-bit range, and 1e300 is beyond the
    // largest float, about 3.4e38. Null is refused for a member although it is accepted as the
    // whole text.
    const std::string bad[] = {
        "",
        "{",
        "[1]",
        "\"text\"",
        "{\"Number1\":1.5}",
        "{\"Number1\":\"5\"}",
        "{\"Number1\":null}",
        "{\"Number2\":2147483648}",
        "{\"Number2\":-2147483649}",
        "{\"Decimal1\":1e300}",
        "{\"Decimal1\":true}",
        deep,
        longText,
    };
    for (const std::string& json : bad)
        EXPECT_THROW(codec.FromJson(json), app::JsonError) << json.substr(0, 60);
}
