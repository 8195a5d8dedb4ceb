#pragma once

// Gauss-Legendre nodes on [-1, 1], computed once by each rule that needs
// them. The rules of the exact field are small and fixed, so their nodes are
// found here by Newton's method on the Legendre polynomial rather than taken
// from a table: the same steps give the same bits everywhere they are used.

#include <cmath>
#include <numbers>

namespace ph::physics {

struct LegendreNode {
  double x = 0;       // the node
  double weight = 0;  // its weight
};

// The i-th node of the n-point rule (0 <= i < n), from Tricomi's first guess
// cos(π(i + 3/4)/(n + 1/2)): i = 0 is the largest, and i and n - 1 - i are
// mirror images (each found from its own guess).
inline LegendreNode legendreNode(int n, int i) {
  double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5));
  double dp = 1;
  for (int it = 0; it < 100; ++it) {
    double p0 = 1, p1 = x;
    for (int j = 2; j <= n; ++j) {
      const double p2 = ((2.0 * j - 1) * x * p1 - (j - 1.0) * p0) / j;
      p0 = p1;
      p1 = p2;
    }
    dp = n * (x * p1 - p0) / (x * x - 1);
    const double dx = p1 / dp;
    x -= dx;
    if (std::fabs(dx) < 1e-17) break;
  }
  return {x, 2.0 / ((1 - x * x) * dp * dp)};
}

}  // namespace ph::physics
