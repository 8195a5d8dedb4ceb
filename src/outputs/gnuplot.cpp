#include "outputs/gnuplot.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/run_ended.h"
#include "outputs/output_file.h"

extern char** environ;

namespace ph {

namespace fs = std::filesystem;

GnuplotMissing::GnuplotMissing()
    : std::runtime_error("gnuplot is not installed or not on PATH; the plot needs it (Debian package gnuplot-nox)") {}

PrivateFolder::PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string given = tmp ? tmp : "";
  const bool quotable = std::none_of(given.begin(), given.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  const std::string base = !given.empty() && quotable ? given : "/tmp";
  std::string pattern = base + "/pulseheat-plot-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    const std::error_code reason(errno, std::generic_category());
    throw OutputFileError(base, reason, "cannot make a temporary folder in " + base + ": " + reason.message());
  }
  path_ = name.data();
}

PrivateFolder::~PrivateFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string gnuplotQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "''";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "'";
}

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
}

// gnuplot ends its complaint with the line that says what went wrong (after
// an echo of the command and a caret under the fault); that line is enough.
std::string lastWords(const std::string& text) {
  std::string last;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::size_t from = line.find_first_not_of(" \t");
    if (from != std::string::npos) last = line.substr(from);
  }
  return last.empty() ? std::string() : ": " + last;
}

// The child starts with no signal blocked and the usual ones at their
// defaults, whatever the terminal program set up for itself.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    ::posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH,
                  SIGXFSZ}) {
      sigaddset(&defaults, s);
    }
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// gnuplot asked to end, and killed if it does not within a moment; reaped.
void endChild(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < 50; ++waited) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for the child, or for a terminating signal: the signal's wake-up
// ends the poll at once, and the child is then ended, not left running.
void waitFor(pid_t pid, int& status) {
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return;
    if (done < 0 && errno != EINTR) throw GnuplotFailed(std::string("lost gnuplot: ") + std::strerror(errno));
    if (const int sig = signal_watch::terminationSignal(); sig != 0) {
      endChild(pid);
      throw RunEnded::bySignal(sig);
    }
    pollfd wake{signal_watch::wakeFd(), POLLIN, 0};
    ::poll(&wake, wake.fd >= 0 ? 1 : 0, 50);
    signal_watch::drain();
  }
}

}  // namespace

std::string runGnuplot(const std::string& script, const PrivateFolder& folder, const std::string& outputName) {
  const fs::path scriptPath = folder.path() / "plot.gp";
  const fs::path errorPath = folder.path() / "gnuplot.err";
  const fs::path outputPath = folder.path() / outputName;
  writeFile(scriptPath, script);
  if (const int sig = signal_watch::terminationSignal(); sig != 0) throw RunEnded::bySignal(sig);

  // The script goes in on standard input and nothing of it reaches a shell;
  // the picture comes out on standard output, a file in the private folder,
  // so that no file name is ever part of the script.
  SpawnActions actions;
  SpawnAttributes attributes;
  ::posix_spawn_file_actions_addopen(actions.get(), 0, scriptPath.c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::posix_spawn_file_actions_addopen(actions.get(), 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  // --default-settings: a user's ~/.gnuplot must not restyle or break the figure.
  char program[] = "gnuplot";
  char defaults[] = "--default-settings";
  char* argv[] = {program, defaults, nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program, actions.get(), attributes.get(), argv, environ);
  if (rc == ENOENT || rc == EACCES || rc == ENOTDIR) throw GnuplotMissing();
  if (rc != 0) throw GnuplotFailed(std::string("cannot start gnuplot: ") + std::strerror(rc));

  int status = 0;
  waitFor(pid, status);
  // posix_spawnp reports a program it could not run as an exit status 127 of
  // the child on some systems rather than an error of its own.
  std::error_code ec;
  const auto drawn = [&] { return fs::exists(outputPath, ec) && fs::file_size(outputPath, ec) > 0; };
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && !drawn() && readFile(errorPath).empty()) {
    throw GnuplotMissing();
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string how = WIFEXITED(status) ? "gnuplot failed with status " + std::to_string(WEXITSTATUS(status))
                                        : "gnuplot was killed by signal " + std::to_string(WTERMSIG(status));
    throw GnuplotFailed(how + lastWords(readFile(errorPath)));
  }
  if (!drawn()) {
    throw GnuplotFailed("gnuplot drew nothing" + lastWords(readFile(errorPath)));
  }
  return readFile(outputPath);
}

}  // namespace ph
