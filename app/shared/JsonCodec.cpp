// The JSON codec on nlohmann-json.
#include "shared/JsonCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "net/HttpMessage.h"
#include "shared/NumberText.h"

namespace app {

namespace {

using OrderedJson = nlohmann::ordered_json;

OrderedJson TextJson(const OptText& text) { return text ? OrderedJson(*text) : OrderedJson(nullptr); }

// Members in order, each "MemberN" (or the given names).
template <class... Texts>
std::string TextsJson(std::initializer_list<const char*> names, const Texts&... texts) {
    OrderedJson object = OrderedJson::object();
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
        return static_cast<int32_t>(whole);
    }
    throw JsonError("JSON member " + std::string(name) + " is not a 32-bit integer");
}

float JsonDecimal(const nlohmann::json& value, std::string_view name) {
    if (value.is_number()) {
        double v = value.get<double>();
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
    }
    throw JsonError("JSON member " + std::string(name) + " is not a single-precision number");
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
    double decimal = FloatAsShortestDouble(v.Decimal1);
    object["Decimal1"] = std::isfinite(decimal) ? OrderedJson(decimal) : OrderedJson(nullptr);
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
    return TextsJson({"Member1", "Member2", "Member3", "Member4", "Member5", "Member6", "Member7", "Member8", "Member9",
                      "Member10"},
                     v.Member1, v.Member2, v.Member3, v.Member4, v.Member5, v.Member6, v.Member7, v.Member8, v.Member9,
                     v.Member10);
}

std::string JsonCodec::ToJson(const DataRecord13& v) const {
    return TextsJson({"Member1", "Member2", "Member3"}, v.Member1, v.Member2, v.Member3);
}

std::optional<DataRecord2> JsonCodec::FromJson(std::string_view json) const {
    if (json.size() > kLongestText) throw JsonError("the JSON text is too long");
    bool tooDeep = false;
    auto limit = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kDeepestNesting) tooDeep = true;
        return !tooDeep;
    };
    nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), limit, false);
    if (tooDeep) throw JsonError("the JSON text nests too deep");
    if (root.is_discarded()) throw JsonError("the text is not JSON");
    if (root.is_null()) return std::nullopt;
    if (!root.is_object()) throw JsonError("the JSON text is not an object");

    DataRecord2 record;
    struct Target {
        const char* name;
        int32_t* integer;
        float* decimal;
        bool exact = false;
    };
    Target targets[] = {{"Number1", &record.Number1, nullptr},
                        {"Number2", &record.Number2, nullptr},
                        {"Number3", &record.Number3, nullptr},
                        {"Decimal1", nullptr, &record.Decimal1}};
    // An exact name wins over one that differs only in case.
    for (bool exactPass : {true, false}) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            for (Target& target : targets) {
                bool matches = exactPass ? it.key() == target.name : plat::net::equalsIgnoringCase(it.key(), target.name);
                if (!matches || (!exactPass && target.exact)) continue;
                if (target.integer) *target.integer = JsonInteger(it.value(), target.name);
                else *target.decimal = JsonDecimal(it.value(), target.name);
                if (exactPass) target.exact = true;
            }
        }
    }
    return record;
}

}  // namespace app
