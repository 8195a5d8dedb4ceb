// erfcp's power p^16 as a real power (std::pow) against faster forms, over
// every float argument the model can give it: 0 and every positive float
// below the cut-off 5 (1 084 227 584 of them; larger ones return 0 before
// any arithmetic, and the arguments are reciprocals of square roots, never
// negative). A form may replace std::pow only if every result is the same
// float, bit for bit.
//
//   pulseheat_erfcp_power_check
//
// Compares, on 8 threads:
//   squares in double       p2 = p*p, p4 = p2*p2, p8, p16 in double
//   squares in long double  the same in the x87's 64-bit mantissa, rounded
//                           once to double before 1/p16
//   the model's erfcp       as it is built now
// and prints, for each, how many results differ and the first arguments
// that do. Exits 1 when the model's erfcp differs. Not run by ctest (about
// a minute on 8 threads).
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "model/solution.h"

namespace {

constexpr int kThreads = 8;
constexpr int kShown = 8;

// The polynomial of erfcp, as the model evaluates it.
double base(float x) {
  const double xd = x;
  const double s =
      ((((((4.30638f * xd + 27.65672f) * xd + 15.20143f) * xd + 927.05272f) * xd + 4228.2f) * xd +
        7052.30784f) *
       xd);
  return 1.0 + static_cast<double>(0.00001f) * s;
}

float withPow(float x) {
  return static_cast<float>(1.0 / std::pow(base(x), static_cast<double>(16.0f)));
}

float squaredInDouble(float x) {
  const double p = base(x);
  const double p2 = p * p;
  const double p4 = p2 * p2;
  const double p8 = p4 * p4;
  return static_cast<float>(1.0 / (p8 * p8));
}

float squaredInLongDouble(float x) {
  const long double p = base(x);
  const long double p2 = p * p;
  const long double p4 = p2 * p2;
  const long double p8 = p4 * p4;
  return static_cast<float>(1.0 / static_cast<double>(p8 * p8));
}

float model(float x) {
  return ph::erfcp(x);
}

struct Form {
  const char* name;
  float (*f)(float);
  std::atomic<long> different{0};
  std::mutex lock;
  std::vector<std::uint32_t> first;
};

Form forms[] = {
    {"squares in double", squaredInDouble, {}, {}, {}},
    {"squares in long double", squaredInLongDouble, {}, {}, {}},
    {"the model's erfcp", model, {}, {}, {}},
};

constexpr std::uint32_t kEnd = 0x40a00000;  // 5.0f: the first argument cut off

void check(std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t bits = from; bits < to; ++bits) {
    const float x = std::bit_cast<float>(bits);
    const std::uint32_t want = std::bit_cast<std::uint32_t>(withPow(x));
    for (Form& form : forms) {
      if (std::bit_cast<std::uint32_t>(form.f(x)) == want) continue;
      if (form.different.fetch_add(1) < kShown) {
        const std::lock_guard<std::mutex> guard(form.lock);
        form.first.push_back(bits);
      }
    }
  }
}

}  // namespace

int main() {
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back(check, static_cast<std::uint32_t>(std::uint64_t{kEnd} * t / kThreads),
                         static_cast<std::uint32_t>(std::uint64_t{kEnd} * (t + 1) / kThreads));
  }
  for (std::thread& t : threads) t.join();
  std::printf("erfcp: %u float arguments in [0, 5) against 1 / pow(p, 16)\n", kEnd);
  for (Form& form : forms) {
    std::printf("  %-24s %ld different", form.name, form.different.load());
    for (const std::uint32_t bits : form.first) {
      const float x = std::bit_cast<float>(bits);
      std::printf("; x = %.9g (%.9g, pow %.9g)", x, form.f(x), withPow(x));
    }
    std::printf("\n");
  }
  return forms[2].different.load() == 0 ? 0 : 1;
}
