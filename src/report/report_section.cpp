/*
 * Hands each ended point's state to writeF, together with the banners' destination.
 */
#include "report/report_section.h"

#include "report/write_f.h"

namespace ph {

void ReportSection::pointEnded(const CalcState& c) {
  writeF(report_, c, banners_);
}

}  // namespace ph
