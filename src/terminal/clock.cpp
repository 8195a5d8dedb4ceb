#include "terminal/clock.h"

namespace ph {
namespace {

constexpr Real kTicksPerSecond = 18.2f;

}  // namespace

std::uint32_t tickCount(Screen& r) {
  return r.platform.tickCount();
}

Real clockSeconds(Screen& r, Real base) {
  return static_cast<Real>(tickCount(r)) / kTicksPerSecond - base;
}

Real secondsNow(Screen& r) {
  return clockSeconds(r, 0.0f);
}

void delayMs(Screen& r, Integer n) {
  if (r.loopRate == 0) {
    // The platform sleeps on a monotonic clock, so there is no loop speed to
    // calibrate; the rate only records that the first call has happened.
    r.loopRate = 1;
  }
  if (n < 1) return;
  r.platform.sleepMs(n);
}

}  // namespace ph
