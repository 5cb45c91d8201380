// The JSON codec on nlohmann-json.
#include "shared/JsonCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/Text.h"
#include "net/HttpMessage.h"
#include "shared/NumberText.h"

namespace app {

namespace {

using OrderedJson = nlohmann::ordered_json;

// A missing text becomes null and an empty one "", so the two stay distinct.
OrderedJson TextJson(const OptText& text) { return text ? OrderedJson(*text) : OrderedJson(nullptr); }

// Members in order, each "MemberN" (or the given names).
template <class... Texts>
std::string TextsJson(std::initializer_list<const char*> names, const Texts&... texts) {
    OrderedJson object = OrderedJson::object();
    // The fold runs left to right and takes one name per text, so names and texts pair purely by
    // position. There must be at least as many names as texts, or the iterator runs past the list.
    auto name = names.begin();
    ((object[*name++] = TextJson(texts)), ...);
    // Text that is not UTF-8 is written with U+FFFD in its place.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int32_t JsonInteger(const nlohmann::json& value, std::string_view name) {
    double whole = 0;
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(v);
    } else if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return static_cast<int32_t>(value.get<uint64_t>());
    } else if (value.is_number_float() && std::modf(value.get<double>(), &whole) == 0.0 &&
               whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max()) {
        // Numbers written with a point or exponent arrive here: 12.0 gives 12 and 1e3 gives 1000,
        // while 12.5 has a fraction and is refused. The range is tested first because converting a
        // double outside it is undefined.
        return static_cast<int32_t>(whole);
    }
    // Text, booleans and null end here too, so null does not stand for a missing number.
    throw JsonError("JSON member " + std::string(name) + " is not a 32-bit integer");
}

float JsonDecimal(const nlohmann::json& value, std::string_view name) {
    if (value.is_number()) {
        double v = value.get<double>();
        // Whole numbers are accepted as well, and the value is rounded to the nearest float. 1e39
        // is beyond the largest float, about 3.4e38, and is refused before a conversion that would
        // be undefined.
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
    }
    throw JsonError("JSON member " + std::string(name) + " is not a single-precision number");
}

// The wide record's times: UTC text to the millisecond.
const plat::DateFormat& JsonTimeFormat() {
    // Never destroyed: a worker may still read it while the program exits.
    static const plat::DateFormat& format = *new plat::DateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", true);
    return format;
}

OrderedJson JsonDecimalValue(float value) {
    double decimal = FloatAsShortestDouble(value);
    // JSON has no form for NaN or infinity, so they are written as null.
    return std::isfinite(decimal) ? OrderedJson(decimal) : OrderedJson(nullptr);
}

// A member a reader fills: one of the four pointers is set.
struct JsonTarget {
    // The tables below fill these fields by position: integer, decimal, text, time. The nullptr
    // entries skip the kinds before the wanted one, so reordering the fields breaks the tables.
    const char* name;
    int32_t* integer = nullptr;
    float* decimal = nullptr;
    OptText* text = nullptr;
    plat::Date* time = nullptr;
    // Set once a member of exactly this name was read; the case-blind pass then leaves the target
    // alone.
    bool exact = false;
};

// The parsed object of `json`; none for "null". Throws JsonError as FromJson
// documents.
std::optional<nlohmann::json> JsonObjectOf(std::string_view json) {
    // Tested before parsing, so the work and memory spent on one text stay bounded.
    if (json.size() > JsonCodec::kLongestText) throw JsonError("the JSON text is too long");
    bool tooDeep = false;
    auto limit = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // The outermost object has depth 0 and its members depth 1, so a value at depth 64 passes
        // and one at 65 is refused. Once set, the flag makes the callback drop everything that
        // follows.
        if (depth > JsonCodec::kDeepestNesting) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), limit, false);
    // Must come before the other checks: the library turns an outermost value dropped by the
    // callback into null, which would otherwise be taken for the text "null" and answered with no
    // record.
    if (tooDeep) throw JsonError("the JSON text nests too deep");
    if (root.is_discarded()) throw JsonError("the text is not JSON");
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) throw JsonError("the JSON text is not an object");
    return root;
}

void JsonFill(JsonTarget& target, const nlohmann::json& value) {
    // The first pointer set decides the kind, and a time is what remains when the other three are
    // null. A value of the wrong kind throws before the target is written.
    if (target.integer) {
        *target.integer = JsonInteger(value, target.name);
    } else if (target.decimal) {
        *target.decimal = JsonDecimal(value, target.name);
    } else if (target.text) {
        // An explicit null clears the text, whereas a missing member never gets here and leaves
        // the record's default.
        if (value.is_null()) *target.text = std::nullopt;
        else if (value.is_string()) *target.text = value.get<std::string>();
        else throw JsonError("JSON member " + std::string(target.name) + " is not a text");
    } else {
        // A value that is not a string and a string that does not parse both leave `time` empty
        // and fail alike.
        std::optional<plat::Date> time;
        if (value.is_string()) time = JsonTimeFormat().parse(value.get_ref<const std::string&>());
        if (!time) throw JsonError("JSON member " + std::string(target.name) + " is not a time");
        *target.time = *time;
    }
}

// Fills the targets from the object's members; an exact name wins over one
// that differs only in case.
template <size_t N>
void JsonFillAll(const nlohmann::json& root, JsonTarget (&targets)[N]) {
    // For {"Number1": 2, "number1": 1} the first pass stores 2 and sets `exact`, so the second
    // skips "number1" and does not even check its kind. When only inexact spellings are present,
    // the last in the object's sorted key order wins: "number1" comes after "NUMBER1".
    for (bool exactPass : {true, false}) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            for (JsonTarget& target : targets) {
                bool matches = exactPass ? it.key() == target.name : plat::net::equalsIgnoringCase(it.key(), target.name);
                if (!matches || (!exactPass && target.exact)) continue;
                JsonFill(target, it.value());
                if (exactPass) target.exact = true;
            }
        }
    }
}

}  // namespace

std::string JsonCodec::ToJson(const DataRecord1& v) const {
    return TextsJson({"Text1", "Text2", "Text3", "Text4", "Text5"}, v.Text1, v.Text2, v.Text3, v.Text4, v.Text5);
}

std::string JsonCodec::ToJson(const DataRecord2& v) const {
    OrderedJson object = OrderedJson::object();
    object["Number1"] = v.Number1;
    object["Number2"] = v.Number2;
    object["Number3"] = v.Number3;
    object["Decimal1"] = JsonDecimalValue(v.Decimal1);
    // The plain dump throws on text that is not UTF-8, which cannot happen here, as the record
    // holds only numbers. A text member would need the replacing dump of TextsJson.
    return object.dump();
}

std::string JsonCodec::ToJson(const DataRecord3& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::string JsonCodec::ToJson(const DataRecord4& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::string JsonCodec::ToJson(const DataRecord5& v) const {
    return TextsJson({"Member1", "Member2", "Member3", "Member4"}, v.Member1, v.Member2, v.Member3, v.Member4);
}

std::string JsonCodec::ToJson(const DataRecord6& v) const {
    return TextsJson({"Member1", "Member2", "Member3", "Member4", "Member5", "Member6"}, v.Member1, v.Member2,
                     v.Member3, v.Member4, v.Member5, v.Member6);
}

std::string JsonCodec::ToJson(const DataRecord7& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::string JsonCodec::ToJson(const DataRecord8& v) const { return TextsJson({"Member1"}, v.Member1); }

std::string JsonCodec::ToJson(const DataRecord9& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::string JsonCodec::ToJson(const DataRecord10& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::string JsonCodec::ToJson(const DataRecord11& v) const { return TextsJson({"Member1"}, v.Member1); }

std::string JsonCodec::ToJson(const DataRecord12& v) const {
    // Names and values are two separate lists, so a member added or moved in one must be changed
    // at the same place in the other; a swap would compile and put values under wrong names.
    return TextsJson({"Member1", "Member2", "Member3", "Member4", "Member5", "Member6", "Member7", "Member8", "Member9",
                      "Member10"},
                     v.Member1, v.Member2, v.Member3, v.Member4, v.Member5, v.Member6, v.Member7, v.Member8, v.Member9,
                     v.Member10);
}

std::string JsonCodec::ToJson(const DataRecord13& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::optional<DataRecord2> JsonCodec::FromJson(std::string_view json) const {
    std::optional<nlohmann::json> root = JsonObjectOf(json);
    if (!root) return std::nullopt;
    // Starts with the record's defaults, which stay wherever the object has no matching member. If
    // a later member throws, the caller gets no half-filled record.
    DataRecord2 record;
    JsonTarget targets[] = {{"Number1", &record.Number1},
                            {"Number2", &record.Number2},
                            {"Number3", &record.Number3},
                            {"Decimal1", nullptr, &record.Decimal1}};
    JsonFillAll(*root, targets);
    return record;
}

// The wide record's members, in order, over `r`.
#define LECTRA_WIDE_RECORD_TARGETS(r)                                                                              \
    {"Int1", &r.Int1}, {"Int2", &r.Int2}, {"Time1", nullptr, nullptr, nullptr, &r.Time1},                         \
        {"TextA", nullptr, nullptr, &r.TextA}, {"Time2", nullptr, nullptr, nullptr, &r.Time2}, {"Int3", &r.Int3}, \
        {"Int4", &r.Int4}, {"TextB", nullptr, nullptr, &r.TextB}, {"Real1", nullptr, &r.Real1}, {"Int5", &r.Int5},  \
        {"Int6", &r.Int6}, {"Int7", &r.Int7}, {"Int8", &r.Int8}, {"Int9", &r.Int9}, {"Int10", &r.Int10},           \
        {"Int11", &r.Int11}, {"Int12", &r.Int12}, {"Int13", &r.Int13}, {"Int14", &r.Int14}, {"Int15", &r.Int15},   \
        {"TextC", nullptr, nullptr, &r.TextC}, {"Int16", &r.Int16}, {"Real2", nullptr, &r.Real2},                  \
        {"Real3", nullptr, &r.Real3}, {"Real4", nullptr, &r.Real4}, {"Real5", nullptr, &r.Real5},                  \
        {"Int17", &r.Int17}, {"Int18", &r.Int18}, {"TextD", nullptr, nullptr, &r.TextD}

std::string JsonCodec::ToJson(const WideRecord& value) const {
    // The table needs pointers to writable members, so it is built over a copy, although it is
    // only read here.
    WideRecord copy = value;
    JsonTarget targets[] = {LECTRA_WIDE_RECORD_TARGETS(copy)};
    OrderedJson object = OrderedJson::object();
    // Writing walks the same table that WideFromJson fills from, so names and kinds agree in both
    // directions and the table's order is the order of the output.
    for (const JsonTarget& target : targets) {
        if (target.integer) object[target.name] = *target.integer;
        else if (target.decimal) object[target.name] = JsonDecimalValue(*target.decimal);
        else if (target.text) object[target.name] = TextJson(*target.text);
        else object[target.name] = JsonTimeFormat().format(*target.time);
    }
    // Without the replace handler, one text that is not UTF-8 would make dump throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<WideRecord> JsonCodec::WideFromJson(std::string_view json) const {
    std::optional<nlohmann::json> root = JsonObjectOf(json);
    if (!root) return std::nullopt;
    WideRecord record;
    // The targets point into `record`, so it must stay in place until JsonFillAll is done.
    JsonTarget targets[] = {LECTRA_WIDE_RECORD_TARGETS(record)};
    JsonFillAll(*root, targets);
    return record;
}

#undef LECTRA_WIDE_RECORD_TARGETS

}  // namespace app
