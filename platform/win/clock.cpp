/*
 * Reads the local wall-clock time from Windows and copies each field, milliseconds included, into
 * a LocalDateTime.
 */
#include <windows.h>

#include "platform/daycount.h"

namespace platform {

LocalDateTime LocalNow() {
  SYSTEMTIME st{};
  ::GetLocalTime(&st);
  LocalDateTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

}  // namespace platform
