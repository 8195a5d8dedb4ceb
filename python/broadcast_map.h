// A function of two arrays' elements over their broadcast shape, as numpy
// broadcasts: the arrays are read in place through their strides, the result
// is written C-ordered, and a large one is shared among threads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ph::python {

// An array of doubles read in place: its shape and its strides in bytes.
struct StridedArray {
  const char* data = nullptr;
  std::vector<std::ptrdiff_t> shape;
  std::vector<std::ptrdiff_t> strides;
};

// The shape `a` and `b` broadcast to; none when they do not.
std::optional<std::vector<std::ptrdiff_t>> broadcastShape(const std::vector<std::ptrdiff_t>& a,
                                                          const std::vector<std::ptrdiff_t>& b);

// A stretch of the result along its last axis: n elements, from `a` and `b`
// at their strides in bytes (0 where an array is broadcast) into `out`.
struct Stretch {
  const char* a;
  std::ptrdiff_t aStride;
  const char* b;
  std::ptrdiff_t bStride;
  double* out;
  std::ptrdiff_t n;
};

// Calls `fill` on stretches covering the whole result `out` of `shape`
// (broadcastShape's), on up to `threads` threads (0: every core; an array too
// small to be worth a thread stays on the caller's). `fill` must be safe to
// call from several threads at once; the first exception it throws is thrown
// here once every thread has stopped.
void mapBroadcast(const StridedArray& a, const StridedArray& b,
                  const std::vector<std::ptrdiff_t>& shape, double* out, unsigned threads,
                  const std::function<void(const Stretch&)>& fill);

// Whether `x` varies along the last axis of the broadcast `shape` alone,
// being broadcast along every other: the place of an element of the result
// on that axis then says which of x's elements it takes, in every stretch.
bool alongLastAxisOnly(const StridedArray& x, const std::vector<std::ptrdiff_t>& shape);

// The threads mapBroadcast uses for `elements` with `threads` asked for.
unsigned threadsFor(std::size_t elements, unsigned threads);

}  // namespace ph::python
