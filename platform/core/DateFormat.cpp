// Fixed-pattern date text with English names, in local time (TZ) or UTC.
#include <time.h>

#include <cmath>
#include <cstring>

#include "core/Text.h"

namespace plat {

namespace {

// Turns dates into text and text into dates by a letter pattern such as "yyyy-MM-dd". Both
// directions hand the pattern to the same walker, which calls a visitor with a letter and its run
// length, or with letter 0 and a literal, so they split a pattern alike. Formatting appends one
// piece per call. Parsing moves a position through the text and fills a broken-down time, which is
// checked and converted only after the whole pattern has been walked.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by tm_mon, so January is 0. Parsing compares exactly three characters with each name.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The width is a minimum and leaves out the sign: 7 at width 2 gives "07", -5 gives "-05", and
// 2024 stays "2024".
std::string Digits(long value, int width) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

// Splits a pattern into runs of one letter, and quoted literals.
template <class Visit>
void Walk(const std::string& pattern, Visit visit) {
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            size_t end = pattern.find('\'', i + 1);
            // An unclosed quote makes the rest of the pattern a literal.
            if (end == std::string::npos) end = pattern.size();
            visit(0, 0, pattern.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            visit(c, static_cast<int>(j - i), std::string());
            i = j;
        } else {
            visit(0, 0, std::string(1, c));
            ++i;
        }
    }
}

}  // namespace

DateFormat::DateFormat(std::string pattern, bool utc) : m_pattern(std::move(pattern)), m_utc(utc) {}

std::string DateFormat::format(Date date) const {
    // Rounding down keeps the fraction positive before 1970: -0.25 becomes second -1 and 750
    // milliseconds.
    double whole = std::floor(date.seconds);
    time_t t = static_cast<time_t>(whole);
    int millis = static_cast<int>(std::lround((date.seconds - whole) * 1000));
    // 0.9996 rounds to 1000, which would need a carry into the seconds, so it is held at 999.
    if (millis >= 1000) millis = 999;
    struct tm tm {};
    if (m_utc) gmtime_r(&t, &tm);
    else localtime_r(&t, &tm);
    std::string out;
    Walk(m_pattern, [&](char letter, int count, const std::string& literal) {
        switch (letter) {
        case 0: out += literal; break;
        case 'y': out += count == 2 ? Digits((tm.tm_year + 1900) % 100, 2) : Digits(tm.tm_year + 1900, 4); break;
        case 'M': out += count >= 3 ? kMonths[tm.tm_mon] : Digits(tm.tm_mon + 1, count); break;
        case 'd': out += Digits(tm.tm_mday, count); break;
        case 'H': out += Digits(tm.tm_hour, count); break;
        case 'm': out += Digits(tm.tm_min, count); break;
        case 's': out += Digits(tm.tm_sec, count); break;
        // Keeps the leading digits, not the last: 45 ms is "045", so "S" gives "0" and "SS" gives
        // "04".
        case 'S': out += Digits(millis, 3).substr(0, static_cast<size_t>(std::min(count, 3))); break;
        case 'E': out += kDays[tm.tm_wday]; break;
        case 'Z': {
            // Seconds east of UTC. An offset of -12600 gives "-", then 3 hours and 210 % 60 = 30
            // minutes: "-0330".
            long offset = m_utc ? 0 : tm.tm_gmtoff;
            out += offset < 0 ? "-" : "+";
            offset = std::labs(offset);
            out += Digits(offset / 3600, 2) + Digits((offset / 60) % 60, 2);
            break;
        }
        default: out.append(static_cast<size_t>(count), letter); break;
        }
    });
    return out;
}

namespace {

// The days of month `month` (0 for January) of `year`: a day past them does
// not name a date, and mktime would roll it into the next month.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year by the 400 rule, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 1 && leap ? 29 : kDays[month];
}

}  // namespace

std::optional<Date> DateFormat::parse(std::string_view text) const {
    struct tm tm {};
    // Fields the pattern does not name keep their start values: the year 1900, January, day 1,
    // midnight.
    tm.tm_mday = 1;
    // Lets mktime find out whether summer time applies on that date.
    tm.tm_isdst = -1;
    long zone = 0;
    bool hasZone = false;
    double fraction = 0;  // of a second, from the S digits
    size_t pos = 0;
    bool ok = true;
    // Reads at most `count` digits, or up to four for a single letter. Fewer digits are accepted,
    // but none at all fails the parse.
    auto number = [&](int count, int& target) {
        size_t start = pos;
        int value = 0;
        size_t limit = count > 1 ? static_cast<size_t>(count) : 4;
        if (count == 4) limit = 4;
        while (pos < text.size() && pos - start < limit && text[pos] >= '0' && text[pos] <= '9')
            value = value * 10 + (text[pos++] - '0');
        if (pos == start) ok = false;
        target = value;
    };
    Walk(m_pattern, [&](char letter, int count, const std::string& literal) {
        // The walk cannot be stopped early, so the remaining pieces are passed over after a
        // failure.
        if (!ok) return;
        int v = 0;
        switch (letter) {
        case 0:
            if (text.substr(pos, literal.size()) != literal) ok = false;
            pos += literal.size();
            break;
        case 'y': number(count, v); tm.tm_year = (count == 2 ? 2000 + v : v) - 1900; break;
        case 'M':
            if (count >= 3) {
                ok = false;
                for (int k = 0; k < 12; ++k)
                    if (text.substr(pos, 3) == kMonths[k]) { tm.tm_mon = k; ok = true; }
                pos += 3;
            } else {
                number(count, v);
                tm.tm_mon = v - 1;
            }
            break;
        case 'd': number(count, v); tm.tm_mday = v; break;
        case 'H': number(count, v); tm.tm_hour = v; break;
        case 'm': number(count, v); tm.tm_min = v; break;
        case 's': number(count, v); tm.tm_sec = v; break;
        case 'S': {
            size_t start = pos;
            number(count, v);
            // Scaled by the digits actually read: "25" and "250" both give 0.25.
            fraction = v / std::pow(10.0, static_cast<double>(pos - start));
            break;
        }
        case 'E': pos += 3; break;
        case 'Z': {
            if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) { ok = false; break; }
            bool negative = text[pos++] == '-';
            int hhmm = 0;
            number(4, hhmm);
            // "+0130" reads as 130: 1 * 3600 + 30 * 60 = 5400 seconds.
            zone = (hhmm / 100) * 3600 + (hhmm % 100) * 60;
            if (negative) zone = -zone;
            hasZone = true;
            break;
        }
        default: pos += static_cast<size_t>(count); break;
        }
    });
    if (!ok || pos != text.size()) return std::nullopt;
    // The month is tested first because it indexes the day table; a text month of "00" arrives
    // here as -1. Second 60 is let through for leap seconds.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > DaysInMonth(tm.tm_year + 1900, tm.tm_mon) ||
        tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    time_t t;
    if (m_utc || hasZone) {
        t = timegm(&tm);
        // A zone in the text wins over local time: 12:00 with "+0100" is read as 12:00 UTC, then
        // moved back 3600 seconds to 11:00 UTC.
        t -= zone;
    } else {
        t = mktime(&tm);
    }
    return Date{static_cast<double>(t) + fraction};
}

std::string DateFormat::rfc1123(Date date) {
    // Without the quotes, the M of GMT would be replaced by the month number.
    return DateFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'", true).format(date);
}

std::string Date::description() const { return DateFormat("yyyy-MM-dd HH:mm:ss Z", true).format(*this); }

}  // namespace plat
