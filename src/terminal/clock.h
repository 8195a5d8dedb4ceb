// Delays and clock.
#pragma once

#include <cstdint>

#include "terminal/screen.h"

namespace ph {

std::uint32_t tickCount(Screen& r);
Real clockSeconds(Screen& r, Real base);
Real secondsNow(Screen& r);
void delayMs(Screen& r, Integer n);

}  // namespace ph
