// The plain records in which the shared logic moves data as JSON (request and
// answer bodies, values handed between the services and the platform layer),
// and `DefaultText`, the default of the shared logic's text fields. The
// member names are the JSON member names (see JsonCodec). Every reference
// member holds a text, none when the record is new unless noted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The default of the shared logic's text fields.
inline constexpr char DefaultText[] = "";

using OptText = std::optional<std::string>;

// Five texts, each DefaultText when new.
struct DataRecord1 {
    OptText Text1 = std::string(DefaultText);
    OptText Text2 = std::string(DefaultText);
    OptText Text3 = std::string(DefaultText);
    OptText Text4 = std::string(DefaultText);
    OptText Text5 = std::string(DefaultText);
    friend bool operator==(const DataRecord1&, const DataRecord1&) = default;
};

// Three integers and a decimal: 1, 0, 0, 0.0 when new.
struct DataRecord2 {
    int32_t Number1 = 1;
    int32_t Number2 = 0;
    int32_t Number3 = 0;
    float Decimal1 = 0.0f;
    friend bool operator==(const DataRecord2&, const DataRecord2&) = default;
};

struct DataRecord3 {
    DataRecord3() = default;
    DataRecord3(OptText member1, OptText member2, OptText member3)
        : Member1(std::move(member1)), Member2(std::move(member2)), Member3(std::move(member3)) {}
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord3&, const DataRecord3&) = default;
};

struct DataRecord4 {
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord4&, const DataRecord4&) = default;
};

struct DataRecord5 {
    OptText Member1, Member2, Member3, Member4;
    friend bool operator==(const DataRecord5&, const DataRecord5&) = default;
};

struct DataRecord6 {
    OptText Member1, Member2, Member3, Member4, Member5, Member6;
    friend bool operator==(const DataRecord6&, const DataRecord6&) = default;
};

struct DataRecord7 {
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord7&, const DataRecord7&) = default;
};

struct DataRecord8 {
    OptText Member1;
    friend bool operator==(const DataRecord8&, const DataRecord8&) = default;
};

struct DataRecord9 {
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord9&, const DataRecord9&) = default;
};

struct DataRecord10 {
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord10&, const DataRecord10&) = default;
};

struct DataRecord11 {
    OptText Member1;
    friend bool operator==(const DataRecord11&, const DataRecord11&) = default;
};

// The report log's entry body: members 1 to 7 are filled by its builders.
struct DataRecord12 {
    OptText Member1, Member2, Member3, Member4, Member5, Member6, Member7, Member8, Member9, Member10;
    friend bool operator==(const DataRecord12&, const DataRecord12&) = default;
};

struct DataRecord13 {
    OptText Member1, Member2, Member3;
    friend bool operator==(const DataRecord13&, const DataRecord13&) = default;
};

}  // namespace app
