// The cases of a sweep (--cases FILE.csv): a header of long option names
// without the dashes, then one case per row, each cell that option's value
// as it would be given on the command line. An empty cell gives nothing, so
// the command line's value (or the default) holds for that row; the
// repeatable --threshold holds its values in one cell separated by ';'.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ph {

struct CasesTable {
  std::string name;                  // the file as messages name it
  std::vector<std::string> columns;  // option names, in the header's order
  struct Row {
    int line = 0;                    // the file's line the row starts on
    std::vector<std::string> cells;  // one per column, blanks around each trimmed
  };
  std::vector<Row> rows;
};

// The options a column may name.
std::span<const char* const> caseColumnNames();

// Reads a sweep's table. A file that cannot be opened or read is a
// CaseError of status 1; a malformed one (no header, a column that names
// no case option or repeats one, a row whose cells do not match the header,
// an unclosed quote, no row at all or more than 100 000) a CaseError of
// status 64 naming the file and line. Nothing in a cell is checked here.
CasesTable readCasesFile(const std::filesystem::path& file);
CasesTable readCasesText(std::string_view text, const std::string& name);

}  // namespace ph
