// The results report: one section of data.out per calculated point.
#pragma once

#include "driver/run_state.h"

namespace ph {

void writeF(Run& r);

}  // namespace ph
