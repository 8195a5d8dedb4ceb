/*
 * Reads the system clock and breaks it down in the local time zone.
 */
#include "base/date.h"

#include <ctime>

namespace ph {

Date localDate() {
  const std::time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 give January 2024.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace ph
