// A calendar date, and today's in the local time zone. The report head
// shows the date a run is given, so that a run without a clock of its own
// (a test, a module called from another program) writes the same report.
#pragma once

namespace ph {

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Today in the local time zone.
Date localDate();

}  // namespace ph
