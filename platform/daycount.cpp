#include "platform/daycount.h"

#include <chrono>
#include <cmath>

namespace platform {

double DayCount(const LocalDateTime& t) {
  using namespace std::chrono;
  const sys_days epoch = year{1899} / December / 30;
  const sys_days date =
      year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  const double days = static_cast<double>((date - epoch).count());
  const double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.millisecond;
  const double frac = ms / 86400000.0;
  // Before the epoch the fraction counts away from zero, so the time of day stays readable
  // from the digits after the point whatever the sign of the day.
  return days < 0 ? days - frac : days + frac;
}

}  // namespace platform
