// Holds the field editor against its printf form (printf_reference.h), which
// wrote every report until the digits came from std::to_chars:
//
//   pulseheat_field_edit_check digits   every one of the 2^32 float bit
//                                       patterns: the same 16 digits,
//                                       exponent, sign and finiteness
//   pulseheat_field_edit_check fields [N]
//                                       N (default 400 000) floats and N
//                                       doubles, random bit patterns and
//                                       decimal-looking values with their
//                                       neighbours: the same text from every
//                                       I, F, E and G field of widths 1..24,
//                                       0..12 decimals, with and without 1P,
//                                       and the free-form field
//
// Prints what it compared and the first differences; exits 1 when there is
// one. Runs on 8 threads. Not run by ctest: the digits check takes minutes.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "printf_reference.h"
#include "records/field_edit.h"

namespace {

constexpr int kThreads = 8;
constexpr int kShownDifferences = 10;

std::mutex outputLock;
std::atomic<long> differences{0};

void report(const std::string& what) {
  if (differences.fetch_add(1) >= kShownDifferences) return;
  const std::lock_guard<std::mutex> lock(outputLock);
  std::printf("DIFFERENT %s\n", what.c_str());
}

bool sameDecimal(const ph::edit::Decimal& now, const reference::Decimal& was) {
  if (now.finite != was.finite || now.negative != was.negative) return false;
  if (!was.finite) return true;
  return now.e10 == was.e10 && now.digits() == was.digits;
}

void checkDigits(std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t bits = from; bits < to; ++bits) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!sameDecimal(ph::edit::decimalOf(f), reference::decimalOf(f))) {
      char text[64];
      std::snprintf(text, sizeof text, "float 0x%08x %.9g", static_cast<unsigned>(bits), f);
      report(text);
    }
  }
}

template <typename Real>
std::string describe(Real x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(x));
  return text;
}

// Every field of every width and decimal count for one value.
template <typename Real>
long checkFields(Real x) {
  long compared = 0;
  const double xd = x;
  const ph::edit::Decimal now = ph::edit::decimalOf(xd);
  const reference::Decimal was = reference::decimalOf(xd);
  if (!sameDecimal(now, was)) report("digits of " + describe(x));
  for (int w = 1; w <= 24; ++w) {
    for (int d = 0; d <= 12; ++d) {
      for (int scale = 0; scale <= 1; ++scale) {
        const auto expect = [&](const std::string& a, const std::string& b, char kind) {
          ++compared;
          if (a != b) {
            report(std::string(1, kind) + std::to_string(w) + "." + std::to_string(d) +
                   (scale ? " after 1P" : "") + " of " + describe(x) + ": \"" + a +
                   "\" was \"" + b + "\"");
          }
        };
        expect(ph::edit::editF(now, w, d, scale), reference::editF(was, w, d, scale), 'F');
        expect(ph::edit::editE(now, w, d, scale), reference::editE(was, w, d, scale), 'E');
        expect(ph::edit::editG(now, w, d, scale), reference::editG(was, w, d, scale), 'G');
      }
    }
  }
  if constexpr (sizeof(Real) == sizeof(float)) {
    ++compared;
    if (ph::edit::editFreeReal(x) != reference::editFreeReal(x)) report("free form of " + describe(x));
    const auto i = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(x));
    for (int w = 1; w <= 12; ++w) {
      ++compared;
      if (ph::edit::editI(i, w) != reference::editI(i, w)) {
        report("I" + std::to_string(w) + " of " + std::to_string(i));
      }
    }
  }
  return compared;
}

// Values whose digits end in 4, 5 or 9 at some place are where rounding
// and carries happen: a random integer of 1..9 digits times a power of ten,
// and its nearest neighbours.
template <typename Real, typename Bits>
long checkValues(std::uint64_t seed, long count) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> digitCount(1, 9);
  std::uniform_int_distribution<int> exponent(sizeof(Real) == 4 ? -45 : -320, sizeof(Real) == 4 ? 38 : 308);
  long compared = 0;
  for (long n = 0; n < count; ++n) {
    Real x;
    if (n % 2 == 0) {
      x = std::bit_cast<Real>(static_cast<Bits>(random()));
    } else {
      long m = 0;
      for (int k = digitCount(random); k > 0; --k) m = m * 10 + static_cast<long>(random() % 10);
      if (random() % 3 == 0) m = m * 10 + 5;  // a half at the last place
      x = static_cast<Real>(static_cast<double>(m) * std::pow(10.0, exponent(random)));
      if (random() % 2) x = -x;
      const int step = static_cast<int>(random() % 3) - 1;
      if (step != 0) x = std::nextafter(x, step > 0 ? Real(INFINITY) : Real(-INFINITY));
    }
    compared += checkFields(x);
  }
  return compared;
}

int runDigits() {
  std::vector<std::thread> threads;
  const std::uint64_t all = std::uint64_t{1} << 32;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back(checkDigits, all / kThreads * t, all / kThreads * (t + 1));
  }
  for (std::thread& t : threads) t.join();
  std::printf("digits: %llu float bit patterns compared, %ld different\n",
              static_cast<unsigned long long>(all), differences.load());
  return differences.load() == 0 ? 0 : 1;
}

int runFields(long count) {
  std::vector<std::thread> threads;
  std::atomic<long> compared{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&compared, count, t] {
      const long share = count / kThreads;
      compared += checkValues<float, std::uint32_t>(2 * t + 1, share);
      compared += checkValues<double, std::uint64_t>(2 * t + 2, share);
    });
  }
  for (std::thread& t : threads) t.join();
  std::printf("fields: %ld floats and %ld doubles, %ld fields compared, %ld different\n",
              count / kThreads * kThreads, count / kThreads * kThreads, compared.load(),
              differences.load());
  return differences.load() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "digits" && argc == 2) return runDigits();
  if (mode == "fields" && argc <= 3) return runFields(argc == 3 ? std::atol(argv[2]) : 400000);
  std::fputs("usage: pulseheat_field_edit_check digits | fields [COUNT]\n", stderr);
  return 64;
}
