// The host's clocks as the program wants them: a monotonic clock in
// milliseconds for timeouts and PC timer ticks since local midnight (the
// local date is base/date.h's).
#pragma once

#include <cstdint>

#include "terminal/key_decoder.h"
#include "terminal/platform.h"

namespace ph {

class MonotonicClock : public KeyDecoder::Clock {
 public:
  std::int64_t nowMs() const override;
};

// Ticks of the PC timer, 18.2 a second, for a time of day in seconds.
std::uint32_t ticksForSecondsOfDay(double seconds);
// Ticks since local midnight, now.
std::uint32_t ticksSinceLocalMidnight();

}  // namespace ph
