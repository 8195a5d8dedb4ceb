#include "broadcast_map.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace ph::python {
namespace {

// Below this many elements a thread costs more to start than it saves (one
// element of the field is some 50 ns).
constexpr std::size_t kElementsPerThread = 16384;

// The strides of an array against the result's shape: 0 along an axis it
// lacks or has once.
std::vector<std::ptrdiff_t> alignedStrides(const StridedArray& x,
                                           const std::vector<std::ptrdiff_t>& shape) {
  std::vector<std::ptrdiff_t> s(shape.size(), 0);
  const std::size_t offset = shape.size() - x.shape.size();
  for (std::size_t i = 0; i < x.shape.size(); ++i) {
    s[offset + i] = x.shape[i] == 1 ? 0 : x.strides[i];
  }
  return s;
}

}  // namespace

std::optional<std::vector<std::ptrdiff_t>> broadcastShape(const std::vector<std::ptrdiff_t>& a,
                                                          const std::vector<std::ptrdiff_t>& b) {
  const std::size_t n = std::max(a.size(), b.size());
  std::vector<std::ptrdiff_t> shape(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::ptrdiff_t x = i < n - a.size() ? 1 : a[i - (n - a.size())];
    const std::ptrdiff_t y = i < n - b.size() ? 1 : b[i - (n - b.size())];
    if (x != y && x != 1 && y != 1) return std::nullopt;
    shape[i] = x == 1 ? y : x;
  }
  return shape;
}

bool alongLastAxisOnly(const StridedArray& x, const std::vector<std::ptrdiff_t>& shape) {
  if (x.shape.empty() || shape.empty() || x.shape.back() != shape.back() || shape.back() < 2) return false;
  return std::all_of(x.shape.begin(), x.shape.end() - 1, [](std::ptrdiff_t n) { return n == 1; });
}

unsigned threadsFor(std::size_t elements, unsigned threads) {
  const unsigned asked = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t worth = std::max<std::size_t>(1, elements / kElementsPerThread);
  return static_cast<unsigned>(std::min<std::size_t>(asked, worth));
}

void mapBroadcast(const StridedArray& a, const StridedArray& b,
                  const std::vector<std::ptrdiff_t>& shape, double* out, unsigned threads,
                  const std::function<void(const Stretch&)>& fill) {
  std::size_t total = 1;
  for (const std::ptrdiff_t n : shape) total *= static_cast<std::size_t>(n);
  if (total == 0) return;
  const std::vector<std::ptrdiff_t> sa = alignedStrides(a, shape);
  const std::vector<std::ptrdiff_t> sb = alignedStrides(b, shape);
  const std::size_t axes = shape.size();
  const std::ptrdiff_t inner = axes ? shape[axes - 1] : 1;
  const std::ptrdiff_t innerA = axes ? sa[axes - 1] : 0;
  const std::ptrdiff_t innerB = axes ? sb[axes - 1] : 0;

  // The elements [begin, end) of the C-ordered result, a stretch of the last
  // axis at a time.
  const auto range = [&](std::size_t begin, std::size_t end) {
    std::vector<std::ptrdiff_t> index(axes);
    std::size_t rest = begin;
    for (std::size_t d = axes; d-- > 0;) {
      index[d] = static_cast<std::ptrdiff_t>(rest % static_cast<std::size_t>(shape[d]));
      rest /= static_cast<std::size_t>(shape[d]);
    }
    for (std::size_t k = begin; k < end;) {
      std::ptrdiff_t offsetA = 0, offsetB = 0;
      for (std::size_t d = 0; d < axes; ++d) {
        offsetA += index[d] * sa[d];
        offsetB += index[d] * sb[d];
      }
      const std::ptrdiff_t column = axes ? index[axes - 1] : 0;
      const std::ptrdiff_t n =
          std::min<std::ptrdiff_t>(inner - column, static_cast<std::ptrdiff_t>(end - k));
      fill({a.data + offsetA, innerA, b.data + offsetB, innerB, out + k, n});
      k += static_cast<std::size_t>(n);
      if (axes) {
        index[axes - 1] += n;
        for (std::size_t d = axes - 1; d > 0 && index[d] == shape[d]; --d) {
          index[d] = 0;
          ++index[d - 1];
        }
      }
    }
  };

  const unsigned used = threadsFor(total, threads);
  if (used <= 1) {
    range(0, total);
    return;
  }
  // The cost of an element varies over the field (long after the pulse the
  // closed form integrates), so the threads take small chunks from a shared
  // counter rather than one equal share each.
  const std::size_t chunk = std::clamp<std::size_t>(total / (used * 16), 1024, 65536);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstLock;
  const auto work = [&] {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        const std::size_t begin = next.fetch_add(chunk);
        if (begin >= total) return;
        range(begin, std::min(total, begin + chunk));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(firstLock);
      if (!first) first = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(used - 1);
  for (unsigned t = 1; t < used; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads already started, and this one, share the rest
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  if (first) std::rethrow_exception(first);
}

}  // namespace ph::python
