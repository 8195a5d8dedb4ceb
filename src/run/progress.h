// A line on standard error that shows a long run is alive: nothing for a run
// that ends within about a second, then what the run does and how far it
// has got, redrawn in place a few times a second, and erased before the
// run's own output; only when the stream is a terminal, so that a log or a
// pipe gets no control characters.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "base/language.h"

namespace ph {

class ProgressLine {
 public:
  // `shown`: whether `err` is a terminal; a line not shown writes nothing
  // and starts no thread. The line appears `delay` after construction.
  ProgressLine(std::ostream& err, bool shown, Language language,
               std::chrono::milliseconds delay = std::chrono::seconds(1),
               std::chrono::milliseconds period = std::chrono::milliseconds(200));
  // Erases the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // What the run does now ("computing the window"), with the count it goes
  // to and the unit of its count ("cells"), or total 0 for a step without
  // one.
  void step(std::string what, std::size_t total = 0, std::string unit = {});
  // How far the step has got; from any thread.
  void advance(std::size_t done);
  // Erases the line until the next step(), so that the run may write.
  void clear();

  // The line's text for a step at `done` of `total` after `seconds`.
  static std::string text(const std::string& what, std::size_t done, std::size_t total, const std::string& unit,
                          long seconds, Language language);

 private:
  void run();
  void drawLocked();
  void eraseLocked();

  std::ostream& err_;
  const bool shown_;
  const Language language_;
  const std::chrono::steady_clock::time_point start_;
  const std::chrono::milliseconds delay_, period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string what_, unit_;
  std::size_t done_ = 0, total_ = 0;
  bool active_ = false;  // a step is on and not cleared
  bool drawn_ = false;   // the line is on the terminal
  bool ending_ = false;
  std::thread ticker_;
};

}  // namespace ph
