/*
 * Reads the local wall-clock time, with the full year, months from 1, and milliseconds from the
 * same instant as the seconds.
 */
#include <chrono>
#include <ctime>

#include "platform/daycount.h"

namespace platform {

LocalDateTime LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // A time before 1970 can give a negative remainder, which is taken as zero.
  t.millisecond = static_cast<int>(ms < 0 ? 0 : ms);
  return t;
}

}  // namespace platform
