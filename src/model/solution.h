// The closed-form solution of the half-space under a rectangular flux pulse,
// in dimensionless time tau = t / p1 for one depth. x0 is the pulse length
// in the same units; every function is pure for a given x0.
#pragma once

#include "model/calc_state.h"

namespace ph {

// Complementary error function by a polynomial approximation (absolute
// error below 3e-7); 0 from 5 up.
Real erfcp(Real x);
// First integral of erfc, built on erfcp; 0 from 3.465 up.
Real ierfc(Real x);

// Temperature rise over q0*z/k.
Real tfun(Real tau, Real x0);
// Rate of change over 2*q0*a/(k*z*sqrt(pi)); negative while cooling.
Real vfun(Real tau, Real x0);
// Depth gradient over q0/k.
Real gfun(Real tau, Real x0);

// The three functions with the pulse length bound, so that the searches call
// them with tau alone.
struct Tfun {
  Real x0;
  Real operator()(Real tau) const { return tfun(tau, x0); }
};
struct Vfun {
  Real x0;
  Real operator()(Real tau) const { return vfun(tau, x0); }
};
struct Gfun {
  Real x0;
  Real operator()(Real tau) const { return gfun(tau, x0); }
};

}  // namespace ph
