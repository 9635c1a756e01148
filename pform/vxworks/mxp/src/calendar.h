// The time of day as a date.
#pragma once

#include <chrono>
#include <cstdint>

namespace orv {

struct CalendarTime {
  int year = 1970;
  int month = 1;  ///< 1 to 12
  int day = 1;    ///< 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  ///< 0 is Sunday
};

/// `seconds` count from 1970, as `port::clock_gettime` gives them.
constexpr CalendarTime to_calendar(std::int64_t seconds) {
  namespace chrono = std::chrono;
  const chrono::sys_seconds moment{chrono::seconds(seconds)};
  const chrono::sys_days midnight = chrono::floor<chrono::days>(moment);
  const chrono::year_month_day date(midnight);
  const chrono::hh_mm_ss time(moment - midnight);
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(chrono::weekday(midnight).c_encoding())};
}

/// A field that is out of its range carries into the next. The weekday is not read.
constexpr std::int64_t to_seconds(const CalendarTime& time) {
  namespace chrono = std::chrono;
  const chrono::year_month month =
      chrono::year(time.year) / chrono::January + chrono::months(time.month - 1);
  const chrono::sys_seconds moment = chrono::sys_days(month / 1) + chrono::days(time.day - 1) +
                                     chrono::hours(time.hour) + chrono::minutes(time.minute) +
                                     chrono::seconds(time.second);
  return moment.time_since_epoch().count();
}

}  // namespace orv
