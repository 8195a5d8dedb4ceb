// The command line parsed from its words, the program's name put first, and
// the end the parse made of it, if any.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "input/command_line.h"

namespace ph::support {

inline CommandLine parseWords(std::vector<std::string> words) {
  words.insert(words.begin(), "pulseheat");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The PrintAndExit the parse ended the run with; nullptr when a mode runs.
inline const PrintAndExit* endOf(const CommandLine& c) {
  return std::get_if<PrintAndExit>(&c.mode);
}

}  // namespace ph::support
