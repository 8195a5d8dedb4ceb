// Delays and clock.
#pragma once

#include <cstdint>

#include "driver/run_state.h"

namespace ph {

std::uint32_t tickCount(Run& r);
Real clockSeconds(Run& r, Real base);
Real secondsNow(Run& r);
void delayMs(Run& r, Integer n);

}  // namespace ph
