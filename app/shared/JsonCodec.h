// JSON texts of the shared logic's records: `ToJson` writes a record with
// its members in order under their names (none as null); `FromJson` reads
// the one record type the services receive, DataRecord2. Reading is
// bounded in size and depth; unknown members are ignored, missing ones keep
// the record's defaults, and member names match exactly or else ignoring
// ASCII case. Failures are JsonError.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared/DataRecords.h"
#include "shared/WideRecord.h"

namespace app {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonCodec {
public:
    static constexpr size_t kLongestText = 1u << 20;
    static constexpr int kDeepestNesting = 64;

    std::string ToJson(const DataRecord1& value) const;
    std::string ToJson(const DataRecord2& value) const;
    std::string ToJson(const DataRecord3& value) const;
    std::string ToJson(const DataRecord4& value) const;
    std::string ToJson(const DataRecord5& value) const;
    std::string ToJson(const DataRecord6& value) const;
    std::string ToJson(const DataRecord7& value) const;
    std::string ToJson(const DataRecord8& value) const;
    std::string ToJson(const DataRecord9& value) const;
    std::string ToJson(const DataRecord10& value) const;
    std::string ToJson(const DataRecord11& value) const;
    std::string ToJson(const DataRecord12& value) const;
    std::string ToJson(const DataRecord13& value) const;
    // The times as UTC text to the millisecond, "0001-01-01T00:00:00.000Z".
    std::string ToJson(const WideRecord& value) const;

    // The record a JSON object describes; none for the text "null". Throws
    // JsonError for a text that is not JSON, too long or too deep, a value
    // that is not an object, and a member of the wrong kind (an integer
    // member must be a whole number within 32 bits, the decimal a number
    // within single precision).
    std::optional<DataRecord2> FromJson(std::string_view json) const;
    // The wide record a JSON object describes, read as FromJson reads; a
    // time must be text as ToJson writes it, a text member a string or null.
    std::optional<WideRecord> WideFromJson(std::string_view json) const;
};

}  // namespace app
