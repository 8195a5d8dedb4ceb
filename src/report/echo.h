// The title and input-data echo that heads the console screen and data.out.
#pragma once

#include <string>
#include <string_view>

#include "base/date.h"
#include "model/calc_state.h"
#include "records/layout.h"

namespace ph {

// A date as statement 3 shows it: "dd.mm.yy", the day blank-padded, the
// month and the year's last two digits with a leading zero, as the menu
// screen edits it (a figure too wide for its field shows '*' there, as the
// screen's editor leaves it after its message).
std::string reportDate(const Date& date);

// Writes echo statement `number` (1 to 17) of the state's language to `dest`;
// `date` is today's date as 8 CP866 characters (used by statement 3).
void writeEchoStatement(const CalcState& s, RecordDestination& dest, int number,
                        std::string_view date);

// The head of data.out: every statement, the title, the input data and the
// heading of the results, whichever mode writes the report.
void writeReportHead(const CalcState& s, RecordDestination& dest, std::string_view date);

}  // namespace ph
