// A wide record the shared logic hands across to the platform side, filled
// by name (the JSON codec writes and reads it under its member names), and
// a receiver whose one operation does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Value.h"
#include "shared/DataRecords.h"

namespace app {

// Twenty-nine values in this order; a new record holds 0 in every number,
// none in every text and the earliest date (0001-01-01T00:00:00Z) in both
// times.
struct WideRecord {
    // 0001-01-01T00:00:00Z in seconds since 1970.
    static constexpr double kEarliestSeconds = -62135596800.0;
    static constexpr plat::Date EarliestTime() { return plat::Date{kEarliestSeconds}; }

    int32_t Int1 = 0;
    int32_t Int2 = 0;
    plat::Date Time1 = EarliestTime();
    OptText TextA;
    plat::Date Time2 = EarliestTime();
    int32_t Int3 = 0;
    int32_t Int4 = 0;
    OptText TextB;
    float Real1 = 0.0f;
    int32_t Int5 = 0;
    int32_t Int6 = 0;
    int32_t Int7 = 0;
    int32_t Int8 = 0;
    int32_t Int9 = 0;
    int32_t Int10 = 0;
    int32_t Int11 = 0;
    int32_t Int12 = 0;
    int32_t Int13 = 0;
    int32_t Int14 = 0;
    int32_t Int15 = 0;
    OptText TextC;
    int32_t Int16 = 0;
    float Real2 = 0.0f;
    float Real3 = 0.0f;
    float Real4 = 0.0f;
    float Real5 = 0.0f;
    int32_t Int17 = 0;
    int32_t Int18 = 0;
    OptText TextD;
    friend bool operator==(const WideRecord&, const WideRecord&) = default;
};

class ServiceB;

// Takes any value and does nothing with it. It keeps the platform's second
// command service, looked up once when the receiver is first made (and
// again after the singletons are reset); nothing here reads it.
class IdleReceiver {
public:
    IdleReceiver();
    void Receive(const plat::Value& value);
    // The service the receiver looked up; none when none was registered.
    static std::shared_ptr<ServiceB> KeptService();
};

}  // namespace app
