"""Pulsed surface heating of a semi-infinite body: the pulseheat program's
cases, answers, solver, process window and temperature field on numpy arrays.

    import pulseheat
    r = pulseheat.run(material="c45", pulse=5, surface_max=1400)
    T = pulseheat.temperature(dict(material="c45", pulse=5, power_density=2e4),
                              depth_mm[:, None], time_ms)

See help(pulseheat.run) and the other functions, and the README's Python section.
"""

from ._core import __version__, materials, run, solve, temperature, window

__all__ = ["run", "temperature", "solve", "window", "materials", "__version__"]
