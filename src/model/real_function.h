// A borrowed function from one single-precision real to another: what the
// searches are handed (a solution function with its pulse length bound, or
// a test's probe). It refers to the callable, so the callable must outlive
// the call it is passed to.
#pragma once

#include <type_traits>

#include "model/calc_state.h"

namespace ph {

class RealFunction {
 public:
  using Plain = Real (*)(Real);

  RealFunction(Plain f)  // NOLINT: implicit, as a function argument
      : plain_(f), call_([](const RealFunction& self, Real x) { return self.plain_(x); }) {}

  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RealFunction> &&
                                        !std::is_function_v<F>>>
  RealFunction(const F& f)  // NOLINT: implicit, as a function argument
      : object_(&f), call_([](const RealFunction& self, Real x) -> Real {
          return (*static_cast<const F*>(self.object_))(x);
        }) {}

  Real operator()(Real x) const { return call_(*this, x); }

 private:
  const void* object_ = nullptr;
  Plain plain_ = nullptr;
  Real (*call_)(const RealFunction&, Real);
};

}  // namespace ph
