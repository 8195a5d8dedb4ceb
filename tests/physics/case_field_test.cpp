// A case's power history and body, and the surface's peak they give, held to
// closed forms written here apart from the code: the rectangle's sum of
// square roots at the surface of a half-space, the plate's image series in
// 50 digits (conduction_oracle.h), and a schedule's steps as rectangles.
#include "physics/case_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/materials.h"
#include "conduction_oracle.h"

namespace ph::physics {
namespace {

Case c45() {
  Case c;
  const Material* m = findMaterial("c45");
  c.material = m->name;
  c.density = m->density;
  c.heatCapacity = m->heatCapacity;
  c.conductivity = m->conductivity;
  c.builtIn = false;
  return c;
}

// The surface of a half-space under rectangles of flux q from each start
// for `length` seconds: 2q·sqrt(a/π)/k·Σ (sqrt(t - s) - sqrt(t - s - length)).
double surfaceUnderRectangles(const Case& c, double q, double length, const std::vector<double>& starts,
                              double t) {
  double sum = 0;
  for (const double s : starts) {
    if (t > s) sum += std::sqrt(t - s);
    if (t > s + length) sum -= std::sqrt(t - s - length);
  }
  return 2 * q * std::sqrt(c.diffusivity() / std::numbers::pi) / c.conductivity * sum;
}

TEST(CaseField, ATrainsSurfacePeaksAtTheEndOfItsLastPulse) {
  // C45, a 5 ms pulse heating the surface to 1350 °C, ten of them at 10 Hz.
  Case c = c45();
  c.pulseMs = 5;
  c.surfaceMax = 1350;
  c.pulses = 10;
  c.periodMs = 100;
  std::vector<double> starts;
  for (int n = 0; n < 10; ++n) starts.push_back(n * 0.1);
  const double q = c.flux();
  // The flux of one pulse's 1350 °C, from the same closed form.
  EXPECT_NEAR(surfaceUnderRectangles(c, q, 5e-3, {0.0}, 5e-3), 1330, 1e-9);
  const SurfacePeak p = surfacePeak(c);
  const double want = surfaceUnderRectangles(c, q, 5e-3, starts, 0.905);
  EXPECT_NEAR(p.rise, want, 1e-10 * want);
  EXPECT_NEAR(p.seconds, 0.905, 1e-12);
  EXPECT_NEAR(c.ambient + p.rise, 2046, 0.5);
  // The surface maximum stays the single pulse's.
  EXPECT_DOUBLE_EQ(c.surfaceMaxCelsius(), 1350);
}

TEST(CaseField, APlatesRectanglePeaksAtItsEndAsTheImagesSay) {
  Case c = c45();
  c.pulseMs = 5;
  c.powerDensity = 2e4;
  c.thicknessMm = 0.2;
  const oracle::Body body{c.diffusivity(), c.conductivity, 0.2e-3};
  const double want = 2e8 * static_cast<double>(oracle::stepResponse(body, 0, 5e-3));
  EXPECT_NEAR(c.surfaceRise(), want, 1e-12 * want);
  EXPECT_NEAR(surfacePeak(c).rise, want, 1e-12 * want);
  // A surface maximum asks for the flux that gives it.
  Case bySurface = c;
  bySurface.powerDensity.reset();
  bySurface.surfaceMax = c.ambient + want;
  EXPECT_NEAR(bySurface.flux(), 2e8, 1e-6);
  // The plate's history is the rectangle; its body the plate.
  EXPECT_TRUE(pulseHistory(c).isRectangle());
  EXPECT_TRUE(depthKernel(c, 1e-4).isPlate());
  EXPECT_DOUBLE_EQ(*thicknessMetres(c), 0.2e-3);
}

TEST(CaseField, AScheduleOfStepsPeaksAsItsRectangles) {
  // Up to full power in two steps: a quarter for 2 ms, then full to 5 ms,
  // is a rectangle of 0.25 over 0 to 5 ms and one of 0.75 over 2 to 5 ms;
  // the surface heats throughout, so its peak is at 5 ms.
  Case c = c45();
  c.schedule = {{0, 0.25}, {2, 0.25}, {2, 1}, {5, 1}};
  c.pulseMs = 5;
  c.powerDensity = 3e4;
  const double q = 3e8;
  const double want = surfaceUnderRectangles(c, 0.25 * q, 5e-3, {0.0}, 5e-3) +
                      surfaceUnderRectangles(c, 0.75 * q, 3e-3, {2e-3}, 5e-3);
  EXPECT_NEAR(c.surfaceRise(), want, 1e-12 * want);
  // Down in two steps: the surface cools from the first step on at first,
  // then heats again under the second power, so the peak is the hotter of
  // the two ends of power (here, with a tenth after 2 ms, the first).
  Case down = c45();
  down.schedule = {{0, 1}, {2, 1}, {2, 0.1}, {30, 0.1}};
  down.pulseMs = 30;
  down.powerDensity = 3e4;
  const auto rise = [&](double t) {
    return surfaceUnderRectangles(down, 0.9 * q, 2e-3, {0.0}, t) + surfaceUnderRectangles(down, 0.1 * q, 30e-3, {0.0}, t);
  };
  EXPECT_GT(rise(2e-3), rise(30e-3));
  EXPECT_NEAR(down.surfaceRise(), rise(2e-3), 1e-12 * rise(2e-3));
  EXPECT_NEAR(surfacePeak(down).seconds, 2e-3, 1e-15);
  // With a third after 2 ms the end wins.
  down.schedule = {{0, 1}, {2, 1}, {2, 1.0 / 3}, {30, 1.0 / 3}};
  const auto third = [&](double t) {
    return surfaceUnderRectangles(down, 2 * q / 3, 2e-3, {0.0}, t) + surfaceUnderRectangles(down, q / 3, 30e-3, {0.0}, t);
  };
  EXPECT_GT(third(30e-3), third(2e-3));
  EXPECT_NEAR(down.surfaceRise(), third(30e-3), 1e-12 * third(30e-3));
}

TEST(CaseField, ARampPeaksWhereItsIntegralSays) {
  // A ramp down from full power to 0 over 4 ms: the surface's rise as the
  // integral of the fraction against the surface's impulse response, by
  // Simpson's rule; its maximum by scanning.
  Case c = c45();
  c.schedule = {{0, 1}, {4, 0}};
  c.pulseMs = 4;
  c.powerDensity = 1e4;
  const double a = c.diffusivity(), k = c.conductivity, q = 1e8;
  // T(t) = ∫0^t q·f(s)·sqrt(a/π)/(k·sqrt(t - s)) ds, with u = sqrt(t - s).
  const auto rise = [&](double t) {
    const int n = 40;  // Simpson is exact here: f(t - u²) is a polynomial in u
    const double top = std::sqrt(t);
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
      const double u = top * i / n;
      const double s = t - u * u;
      const double f = std::max(0.0, 1 - s / 4e-3);
      sum += (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2)) * f;
    }
    return 2 * q * std::sqrt(a / std::numbers::pi) / k * sum * top / n / 3;
  };
  double best = 0, at = 0;
  for (int i = 1; i <= 4000; ++i) {
    const double t = 4e-3 * i / 4000;
    if (const double r = rise(t); r > best) best = r, at = t;
  }
  EXPECT_NEAR(c.surfaceRise(), best, 1e-6 * best);
  EXPECT_NEAR(surfacePeak(c).seconds, at, 2e-6);
}

}  // namespace
}  // namespace ph::physics
