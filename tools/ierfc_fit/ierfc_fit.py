#!/usr/bin/python3
"""The table of ierfc(x)·exp(x²) on [0, 6) that physics/exact_solution.cpp
evaluates, from 50-digit values: 24 pieces of 0.25, on each the Chebyshev fit
of degree 12 in x less the piece's middle, its coefficients from the
constant up, each the double nearest it (Python's repr reads back to it).

    python3 tools/ierfc_fit/ierfc_fit.py > table.txt

Run by hand (a few seconds); needs mpmath (Debian python3-mpmath). Prints
the table's rows and, on standard error, the fit's worst relative error.
"""

import sys

import mpmath as mp

mp.mp.dps = 50
PIECES, WIDTH, DEGREE = 24, mp.mpf(1) / 4, 12


def scaled(x):
    """ierfc(x)·exp(x²) = 1/sqrt(pi) - x·exp(x²)·erfc(x)."""
    return 1 / mp.sqrt(mp.pi) - x * mp.exp(x * x) * mp.erfc(x)


worst = mp.mpf(0)
for k in range(PIECES):
    middle = k * WIDTH + WIDTH / 2
    poly, error = mp.chebyfit(lambda t: scaled(middle + t), [-WIDTH / 2, WIDTH / 2], DEGREE + 1,
                              error=True)
    worst = max(worst, error / scaled(middle + WIDTH / 2))
    print("    {" + ", ".join(repr(float(c)) for c in reversed(poly)) + "},")
print(f"worst relative error of the fits: {mp.nstr(worst, 3)}", file=sys.stderr)
