// The terminal platform is tried on a real terminal by the end-to-end tests;
// here only what needs no terminal.
#include "terminal/terminal_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/run_ended.h"
#include "terminal/system_clock.h"

namespace ph {
namespace {

// EXPECT_EXIT runs the block in a child process, so replacing stdin and stdout there leaves the
// test runner's own descriptors alone. 12 is the one passing exit code: 10 means the setup failed,
// 11 that open() returned without throwing, 13 a wrong status, signal or message, and 14 that a
// byte reached the pipe standing in for the output.
TEST(TerminalPlatform, RefusesInputAndOutputThatAreNotTerminals) {
  EXPECT_EXIT(
      {
        const int null = ::open("/dev/null", O_RDONLY);
        int out[2];
        if (null < 0 || pipe(out) != 0) std::_Exit(10);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        int code = 11;
        try {
          TerminalPlatform::open();
        } catch (const RunEnded& e) {
          const bool named = e.message().find("must be a terminal") != std::string::npos;
          code = e.status() == 2 && e.signal() == 0 && named ? 12 : 13;
        }
        close(out[1]);
        close(STDOUT_FILENO);
        fcntl(out[0], F_SETFL, O_NONBLOCK);
        char byte;
        if (read(out[0], &byte, 1) > 0) code = 14;  // nothing may reach the output
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(12), "");
}

TEST(SystemClock, TicksAt18Point2PerSecond) {
  // At 18.2 ticks a second, 86399.9 s is 1572478.18 and counts as 1572478. A negative time must
  // give 0, not wrap round in the unsigned count.
  const struct {
    double seconds;
    std::uint32_t ticks;
  } cases[] = {
      {0.0, 0}, {-1.0, 0}, {1.0, 18}, {10.0, 182}, {12 * 3600.0, 786240}, {86399.9, 1572478},
  };
  for (const auto& c : cases) EXPECT_EQ(ticksForSecondsOfDay(c.seconds), c.ticks) << c.seconds;
}

}  // namespace
}  // namespace ph
