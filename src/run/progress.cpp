/*
 * Keeps a progress line on a stream from a ticker thread, which wakes once a period and draws what
 * step() and advance() last stored. One mutex guards the step's fields, the flags and the writes
 * made here to the stream. The run calls clear() before its own output, and the destructor stops
 * the thread.
 */
#include "run/progress.h"

#include <system_error>
#include <utility>

#include "texts/catalogue.h"

namespace ph {

ProgressLine::ProgressLine(std::ostream& err, bool shown, Language language, std::chrono::milliseconds delay,
                           std::chrono::milliseconds period)
    : err_(err), shown_(shown), language_(language), start_(std::chrono::steady_clock::now()), delay_(delay),
      period_(period) {
  if (!shown_) return;
  try {
    ticker_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to spare: the run goes on without its line.
  }
}

ProgressLine::~ProgressLine() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    // Erased under the same lock that sets ending_, so the ticker cannot draw the line again
    // afterwards.
    eraseLocked();
  }
  wake_.notify_all();
  // The lock must be released by now: the ticker needs the mutex to return from its wait, and
  // joining while holding it would deadlock.
  if (ticker_.joinable()) ticker_.join();
}

void ProgressLine::step(std::string what, std::size_t total, std::string unit) {
  std::lock_guard lock(mutex_);
  what_ = std::move(what);
  unit_ = std::move(unit);
  total_ = total;
  done_ = 0;
  active_ = true;
}

void ProgressLine::advance(std::size_t done) {
  std::lock_guard lock(mutex_);
  done_ = done;
}

void ProgressLine::clear() {
  std::lock_guard lock(mutex_);
  active_ = false;
  eraseLocked();
}

std::string ProgressLine::text(const std::string& what, std::size_t done, std::size_t total, const std::string& unit,
                               long seconds, Language language) {
  namespace p = texts::progress;
  std::string s = std::string(texts::message::kProgram) + what;
  if (total > 0) {
    // Truncated, not rounded, so 199 of 200 shows 99. The caller's test keeps a total of 0 out of
    // the division.
    const auto percent = static_cast<unsigned>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
    s += texts::fill(unit.empty() ? p::kDone : p::kDoneOf, language,
                     {{"percent", std::to_string(percent)},
                      {"done", std::to_string(done)},
                      {"total", std::to_string(total)},
                      {"unit", unit}});
  }
  return s + texts::fill(p::kSeconds, language, {{"seconds", std::to_string(seconds)}});
}

void ProgressLine::run() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    // Waiting releases the mutex, which lets step() and advance() in. An early wake-up does no
    // harm beyond an extra redraw.
    wake_.wait_for(lock, period_);
    if (ending_) break;
    // The delay counts from construction, not from step(), so a step begun later shows at the next
    // tick.
    if (active_ && std::chrono::steady_clock::now() - start_ >= delay_) drawLocked();
  }
}

void ProgressLine::drawLocked() {
  const long seconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count());
  // Back to the line's start, the text, and the rest of the old line gone.
  err_ << '\r' << text(what_, done_, total_, unit_, seconds, language_) << "\x1b[K" << std::flush;
  drawn_ = true;
}

void ProgressLine::eraseLocked() {
  // Keeps control characters off a stream on which no line was drawn.
  if (!drawn_) return;
  err_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
}

}  // namespace ph
