#!/usr/bin/env python3
"""Laser hardening of C45 with pulseheat: the temperature map of one pulse,
the depth each pulse length hardens to within the melting limit, and the
process window.

    python3 examples/python/hardening.py [OUTPUT_FOLDER]

Writes hardening.png into OUTPUT_FOLDER (the working folder by default) and
prints a few figures. Needs the module (PYTHONPATH=build/python after a build,
or cmake --install) and python3-matplotlib.
"""

import sys
from pathlib import Path

import matplotlib
import matplotlib.pyplot as plt
import numpy as np

import pulseheat


def main(folder):
    steel = pulseheat.materials()["c45"]
    case = dict(material="c45", pulse=5, power_density=20000)

    # The whole map in one call: a column of depths against a row of times.
    depth = np.linspace(0, 0.6, 241)[:, None]
    time = np.linspace(0, 25, 401)
    field = pulseheat.temperature(case, depth, time)

    # The case's answers as the program gives them.
    result = pulseheat.run(**case)
    ac3 = next(t for t in result["answers"]["thresholds"] if t["name"] == "Ac3")
    print(f"surface peak {result['points'][0]['max_temperature_C']:.0f} °C, "
          f"Ac3 reached down to {ac3['depth_reached_mm']:.3f} mm")

    # The power density that hardens 0.3 mm with a 20 ms pulse, if any can.
    try:
        found = pulseheat.solve(material="c45", pulse=20, target_depth=0.3, surface_limit=1400)
        print(f"0.3 mm in 20 ms takes {found['power_density_W_cm2']:.0f} W/cm², "
              f"the surface {found['surface_peak_C']:.0f} °C")
    except ValueError as refusal:
        print(refusal)

    window = pulseheat.window(material="c45", window_pulse=(0.5, 200, 60),
                              window_power_density=(1e3, 2e5, 60))
    hardened = np.where(window["melts"], np.nan, window["hardened_depth_mm"])
    best = np.unravel_index(np.nanargmax(hardened), hardened.shape)
    print(f"deepest without melting: {hardened[best]:.3f} mm at "
          f"{window['pulse_ms'][best[0]]:.3g} ms and "
          f"{window['power_density_W_cm2'][best[1]]:.3g} W/cm²")

    figure, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8), constrained_layout=True)
    levels = np.arange(0, field.max() + 100, 100)
    filled = left.contourf(time, depth[:, 0], field, levels=levels, cmap="inferno")
    left.contour(time, depth[:, 0], field, levels=[steel["ac3_C"]], colors="cyan")
    left.invert_yaxis()
    left.set(xlabel="time, ms", ylabel="depth, mm",
             title="C45, 5 ms at 20 kW/cm²: T (°C), Ac3 in cyan")
    figure.colorbar(filled, ax=left)

    mesh = right.pcolormesh(window["power_density_W_cm2"], window["pulse_ms"], hardened,
                            shading="nearest", cmap="viridis")
    right.contour(window["power_density_W_cm2"], window["pulse_ms"],
                  window["melts"].astype(float), levels=[0.5], colors="red")
    right.set(xscale="log", yscale="log", xlabel="power density, W/cm²",
              ylabel="pulse, ms", title="hardened depth (mm); melting beyond the red line")
    figure.colorbar(mesh, ax=right)

    out = Path(folder) / "hardening.png"
    figure.savefig(out, dpi=90)
    print(f"wrote {out} ({matplotlib.get_backend()})")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
