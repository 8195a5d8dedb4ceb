/*
 * Reads the host's monotonic and wall clocks and converts them to whole milliseconds or PC timer
 * ticks.
 */
#include "terminal/system_clock.h"

#include <ctime>

namespace ph {

std::int64_t MonotonicClock::nowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::uint32_t ticksForSecondsOfDay(double seconds) {
  // The cast drops the fraction, so 1 s gives 18 ticks. Negative input must not reach it: that
  // conversion is undefined.
  return seconds <= 0 ? 0 : static_cast<std::uint32_t>(seconds * 18.2);
}

std::uint32_t ticksSinceLocalMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(ts.tv_nsec) / 1e9;
  return ticksForSecondsOfDay(seconds);
}

}  // namespace ph
