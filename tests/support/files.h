// A file's bytes, and the recorded runs of the built-in case
// (tests/golden/data) that the report of every mode is held to.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ph::support {

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A recorded file by name ("en_compute.data.out").
inline std::string recorded(const std::string& name) {
  return fileBytes(std::filesystem::path(PULSEHEAT_SOURCE_DIR) / "tests/golden/data" / name);
}

}  // namespace ph::support
