// Arbitrary terminal input with pauses at arbitrary places: the key decoder
// never crashes, never delivers DEL, delivers a 0 only as the start of a
// known extended key, and holds nothing back once the keyboard is quiet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

class FuzzClock : public ph::KeyDecoder::Clock {
 public:
  std::int64_t nowMs() const override { return now; }
  std::int64_t now = 0;
};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzClock clock;
  ph::KeyDecoder decoder(clock);
  std::vector<std::uint8_t> out;
  const auto take = [&] {
    while (decoder.hasKey()) out.push_back(decoder.nextKey());
  };
  // The first byte places the pauses, so the fuzzer can move them without
  // any structure in the rest of the input.
  const unsigned pauses = size > 0 ? data[0] : 0;
  for (std::size_t i = 0; i < size; ++i) {
    if ((i * 7 + pauses) % 13 == 0) {
      clock.now += ph::KeyDecoder::kEscTimeoutMs + (pauses & 7);
      decoder.expire();
    } else {
      clock.now += pauses & 3;
    }
    const int wait = decoder.msUntilTimeout();
    check(wait >= -1 && wait <= ph::KeyDecoder::kEscTimeoutMs);
    decoder.feed(data[i]);
    take();
  }
  clock.now += ph::KeyDecoder::kEscTimeoutMs;
  decoder.expire();
  take();
  check(decoder.msUntilTimeout() == -1);

  for (std::size_t i = 0; i < out.size(); ++i) {
    check(out[i] != 0x7F);
    if (out[i] == 0) {
      check(i + 1 < out.size() && ph::KeyDecoder::isExtendedCode(out[i + 1]));
      ++i;
    }
  }
  return 0;
}
