// Runs gnuplot as a program on a script, in a private temporary folder that
// is removed on every way out, and hands back the file it drew.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/signal_watch.h"

namespace ph {

// gnuplot is not on PATH. The caller ends with status 1, as for any other
// file the run needs and cannot have.
class GnuplotMissing : public std::runtime_error {
 public:
  GnuplotMissing();
};

// gnuplot ran but did not draw the figure (it failed or was killed); the
// message carries the last line it wrote to its standard error. The
// caller ends with status 70: the script is ours.
class GnuplotFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder of its own under TMPDIR (or /tmp, when TMPDIR is unset or holds
// a control character, which no gnuplot script can quote), removed with
// everything in it when the object goes. While it exists the terminating
// signals are held (base/signal_watch.h): one that comes ends the run only
// once the folder, and gnuplot with it, are gone. Throws OutputFileError
// (status 1) when the folder cannot be made.
class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  signal_watch::TerminationHeld held_;  // first made, last gone
  std::filesystem::path path_;
};

// Quotes a text for a gnuplot script: a single-quoted string, in which
// nothing is special but the quote itself (doubled); control characters,
// which would end the line, become blanks.
std::string gnuplotQuoted(const std::string& text);

// Runs `gnuplot --default-settings`, found on PATH, with `script` (kept in
// `folder`) on its standard input, its standard output into
// `folder`/`outputName` (the script draws to standard output) and its
// standard error kept in `folder`, and returns the bytes it drew.
// Throws GnuplotMissing, GnuplotFailed; a terminating signal while gnuplot
// runs ends gnuplot and throws RunEnded (128 + the signal).
std::string runGnuplot(const std::string& script, const PrivateFolder& folder, const std::string& outputName);

}  // namespace ph
