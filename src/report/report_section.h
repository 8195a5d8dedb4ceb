// The report as a calculation goes: each point's section of data.out as soon
// as its table is complete, framed on the console by banners in Trace mode.
#pragma once

#include "model/calc_observer.h"
#include "records/layout.h"

namespace ph {

class ReportSection : public CalcObserver {
 public:
  // banners: the console in Trace mode, else none.
  ReportSection(RecordDestination& report, RecordDestination* banners)
      : report_(report), banners_(banners) {}
  void pointEnded(const CalcState& c) override;

 private:
  RecordDestination& report_;
  RecordDestination* banners_;
};

}  // namespace ph
