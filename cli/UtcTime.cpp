/*
 * Reads the system clock as milliseconds since 1970 and formats them as UTC text, in an extended
 * or a compact ISO 8601 form. The count is turned into a calendar date here rather than by the
 * platform.
 */
#include "cli/UtcTime.h"

#include <chrono>
#include <cstdio>

namespace {

struct TCivilTime {
    int64_t Year;
    unsigned Month, Day, Hour, Minute, Second, Millisecond;
};

// The proleptic Gregorian date of a day count since 1970-01-01 (Howard Hinnant's
// civil_from_days), so that no platform's gmtime variant is needed.
TCivilTime Civil(TUtcTime time) {
    int64_t days = time.Milliseconds / 86400000;
    int64_t rest = time.Milliseconds % 86400000;
    // Division truncates toward zero, and this step makes it a floor: -1 ms becomes day -1 at
    // 86399999 ms, that is 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    // The count now starts at 0000-03-01, so that a leap day ends its year; 146097 is the number
    // of days in 400 Gregorian years.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    // Months are counted from March, so January and February belong to the next calendar year,
    // hence the +1 below.
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    const auto ms = static_cast<unsigned>(rest);
    return {year, month, day, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000};
}

std::string Format(TUtcTime time, const char *format) {
    const TCivilTime civil = Civil(time);
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<long long>(civil.Year), civil.Month, civil.Day, civil.Hour,
                  civil.Minute, civil.Second, civil.Millisecond);
    return text;
}

} // namespace

TUtcTime UtcNow() {
    using namespace std::chrono;
    return {duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()};
}

std::string IsoText(TUtcTime time) { return Format(time, "%04lld-%02u-%02uT%02u:%02u:%02u.%03uZ"); }

std::string CompactText(TUtcTime time) { return Format(time, "%04lld%02u%02uT%02u%02u%02u.%03uZ"); }
