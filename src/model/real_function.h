// A borrowed function from one single-precision real to another: what the
// searches are handed (a solution function with its pulse length bound, or
// a test's probe). It refers to the callable, so the callable must outlive
// the call it is passed to.
#pragma once

#include <type_traits>

#include "driver/records.h"

namespace ph {

class RealFunction {
 public:
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RealFunction>>>
  RealFunction(const F& f)  // NOLINT: implicit, as a function argument
      : object_(&f), call_([](const void* o, Real x) -> Real {
          return (*static_cast<const F*>(o))(x);
        }) {}

  Real operator()(Real x) const { return call_(object_, x); }

 private:
  const void* object_;
  Real (*call_)(const void*, Real);
};

}  // namespace ph
