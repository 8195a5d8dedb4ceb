// The two calculation stages: the surface point from closed forms, then the
// depth points by searches over the solution functions.
#pragma once

#include "driver/run_state.h"

namespace ph {

void surface(Run& r);
void volume(Run& r);

}  // namespace ph
