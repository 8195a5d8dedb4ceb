// Lines of constant value through a grid of samples (marching squares), for
// the heat map's lines of constant depth and its melting boundary.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ph {

// A point in the grid's own coordinates: x = i and y = j at sample (i, j),
// fractions in between.
struct GridPoint {
  double x = 0;
  double y = 0;
};

using Polyline = std::vector<GridPoint>;

// The lines where the samples pass `level`, nx by ny samples with value(i, j)
// for i < nx, j < ny, linear between neighbours. A square with a sample that
// is not a number has no line through it, so a line ends where the samples
// do. Each line is joined end to end from the squares it crosses (closed
// lines end where they start); `tolerance` (grid units) drops the points that
// a straight line between their neighbours passes closer than that.
std::vector<Polyline> contourLines(std::size_t nx, std::size_t ny,
                                   const std::function<double(std::size_t i, std::size_t j)>& value, double level,
                                   double tolerance = 0);

// Levels for lines of constant value between 0 and `top`: multiples of 1, 2
// or 5 times a power of ten, about `count` of them, all above 0 and below top.
std::vector<double> niceLevels(double top, int count = 6);

}  // namespace ph
