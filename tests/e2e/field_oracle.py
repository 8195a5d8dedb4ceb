"""The field the end-to-end tests hold the binary's figures to, written apart
from the program: the textbook rise of a rectangular flux pulse,
T - To = 2·q0/k·[sqrt(a·t)·ierfc(z/(2·sqrt(a·t))) - the same at t - to], the
moment of a point's peak as the root of dT/dt = 0, every crossing by
bisection in time, the depth a peak temperature reaches and the hardened
depth by bisection in depth."""

import math


def ierfc(x):
    return math.exp(-x * x) / math.sqrt(math.pi) - x * math.erfc(x)


class Field:
    """SI inside: z in m, t in s from the start of the pulse."""

    def __init__(self, density, heat_capacity, conductivity, pulse_ms, power_density, ambient=20.0):
        self.a = conductivity / (density * heat_capacity)
        self.k = conductivity
        self.q = power_density * 1e4
        self.to = pulse_ms * 1e-3
        self.ambient = ambient

    def rise(self, z, t):
        def step(x):
            return 0.0 if x <= 0 else math.sqrt(self.a * x) * ierfc(z / (2 * math.sqrt(self.a * x)))
        return 2 * self.q / self.k * (step(t) - step(t - self.to))

    def celsius(self, z, t):
        return self.ambient + self.rise(z, t)

    def surface_peak(self):
        """At the end of the pulse: To + 2·q0·sqrt(a·to/π)/k."""
        return self.ambient + 2 * self.q * math.sqrt(self.a * self.to / math.pi) / self.k

    def peak_time(self, z):
        if z == 0:
            return self.to
        # dT/dt = 0 after the pulse: exp(-c/t)/sqrt(t) = exp(-c/s)/sqrt(s),
        # t = s + to; bisected in log s, where it is well conditioned.
        c = z * z / (4 * self.a)
        g = lambda s: c * self.to / (s * (s + self.to)) - 0.5 * math.log1p(self.to / s)
        lo, hi = self.to * 1e-15, self.to * 1e6
        for _ in range(200):
            mid = math.sqrt(lo * hi)
            lo, hi = (mid, hi) if g(mid) > 0 else (lo, mid)
        return self.to + math.sqrt(lo * hi)

    def peak(self, z):
        return self.celsius(z, self.peak_time(z))

    def crossing_before(self, z, tp, level):
        """The moment before the peak at tp when the point passes `level`."""
        lo, hi = 0.0, tp
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if self.celsius(z, mid) < level else (lo, mid)
        return 0.5 * (lo + hi)

    def crossing_after(self, z, tp, level):
        """The moment after the peak at tp when the point falls to `level`."""
        lo, span = tp, self.to * 1e-6
        while self.celsius(z, tp + span) > level:
            span *= 2
        hi = tp + span
        for _ in range(200):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if self.celsius(z, mid) > level else (lo, mid)
        return 0.5 * (lo + hi)

    def mean_rate(self, z):
        """The mean cooling rate from min(800 °C, peak) to 500 °C."""
        tp = self.peak_time(z)
        top = self.celsius(z, tp)
        start = self.crossing_after(z, tp, 800.0) if top > 800 else tp
        return (min(800.0, top) - 500.0) / (self.crossing_after(z, tp, 500.0) - start)

    def depth_reached(self, level):
        lo, hi = 0.0, 0.1
        for _ in range(80):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if self.peak(mid) > level else (lo, mid)
        return 0.5 * (lo + hi)

    def hardened_depth(self, level, rate):
        """The deepest point that passes `level` and cools at `rate` or faster."""
        lo, hi = 0.0, self.depth_reached(level)
        for _ in range(60):
            mid = 0.5 * (lo + hi)
            lo, hi = (mid, hi) if self.mean_rate(mid) >= rate else (lo, mid)
        return 0.5 * (lo + hi)
