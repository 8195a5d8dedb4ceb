/*
 * Builds the note from the number of depths, the first and last of them and the case's own depth,
 * and appends it to the report after an empty record.
 */
#include "report/depths_note.h"

#include <string>

#include "base/number_text.h"
#include "records/cp866.h"

namespace ph {

std::vector<std::string> depthsNoteLines(const Case& c, const std::vector<double>& depthsMm, Language language) {
  const std::string count = std::to_string(depthsMm.size());
  // front() and back() need at least one depth. They take the ends of the list as it stands, which
  // are the smallest and largest only when it is sorted.
  const std::string from = shortestText(depthsMm.front()), to = shortestText(depthsMm.back());
  const std::string own = shortestText(c.depthMm);
  if (language == kRussian) {
    return {" Точки отчёта - точки расчёта до " + own + " мм (--depth, --points); " + count + " глубин",
            " --depths (от " + from + " до " + to + " мм) - в сводке, JSON, CSV и на графике."};
  }
  return {" The report holds the case's own points down to " + own + " mm (--depth, --points); the " + count,
          " depths of --depths (" + from + " to " + to + " mm) are in the summary, JSON, CSV and plot."};
}

void writeDepthsNote(RecordDestination& report, const Case& c, const std::vector<double>& depthsMm,
                     Language language) {
  report.putRecord("", false);
  for (const std::string& line : depthsNoteLines(c, depthsMm, language)) report.putRecord(toCp866(line), false);
}

}  // namespace ph
