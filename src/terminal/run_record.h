// What the interactive run keeps of its calculation for the outputs: every
// point's state, and whether the calculation ran to its end (not after Esc
// at a trace pause).
#pragma once

#include "model/calculation.h"

namespace ph {

class RunRecord : public PointLog {
 public:
  void volumeEnded(const CalcState&) override { completed = true; }
  bool completed = false;
};

}  // namespace ph
