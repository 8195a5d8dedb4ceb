"""Type stubs of the pulseheat module (its extension pulseheat._core)."""

import os
from typing import Any, Mapping, Sequence, TypedDict, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Number = Union[int, float, np.floating[Any], np.integer[Any]]
_Thresholds = Union[str, Sequence[str], Mapping[str, _Number]]
_Grid = Union[str, tuple[_Number, _Number, int], Sequence[_Number]]
_Path = Union[str, "os.PathLike[str]"]
_ArrayLike = npt.ArrayLike

class Material(TypedDict):
    density_kg_m3: float
    heat_capacity_J_kgK: float
    conductivity_W_mK: float
    melting_C: float | None
    boiling_C: float | None
    ac1_C: float | None
    ac3_C: float | None
    critical_cooling_rate_K_s: float | None
    source: str

class Cooling(TypedDict):
    from_C: float
    time_ms: float
    mean_rate_K_s: float

class Numerical(TypedDict):
    found_error: float | None
    estimated_error: float
    tolerance: float
    converged: bool

class Solution(TypedDict):
    solved_for: str
    target_threshold: str
    target_temperature_C: float
    target_depth_mm: float
    pulse_ms: float
    power_density_W_cm2: float
    surface_peak_C: float
    surface_limit_C: float | None
    margin_K: float | None
    checked_depth_mm: float | None
    depth_error: float | None
    critical_rate_K_s: float | None
    min_time_above_ms: float | None
    cooling_at_target: Cooling | None
    time_above_at_target_ms: float | None
    numerical: Numerical | None
    run: dict[str, Any]

class Window(TypedDict):
    pulse_ms: npt.NDArray[np.float64]
    power_density_W_cm2: npt.NDArray[np.float64]
    surface_peak_C: npt.NDArray[np.float64]
    melts: npt.NDArray[np.bool_]
    melting_margin_K: npt.NDArray[np.float64]
    hardened_depth_mm: npt.NDArray[np.float64]
    hardening: npt.NDArray[np.str_]
    cooling_from_C: npt.NDArray[np.float64]
    mean_cooling_rate_K_s: npt.NDArray[np.float64]
    t8_5_ms: npt.NDArray[np.float64]
    estimated_error: npt.NDArray[np.float64]
    converged: npt.NDArray[np.bool_]
    depth_reached_mm: dict[str, npt.NDArray[np.float64]]
    thresholds: list[dict[str, Any]]
    target_threshold: str
    target_temperature_C: float
    critical_rate_K_s: float | None
    min_time_above_ms: float | None
    surface_limit_C: float
    boiling_C: float | None
    tolerance: float | None
    past_limit_tolerance: float | None
    threads_used: int

def run(
    *,
    case: _Path | None = ...,
    material: str | None = ...,
    density: _Number | None = ...,
    heat_capacity: _Number | None = ...,
    conductivity: _Number | None = ...,
    boiling: _Number | None = ...,
    pulse: _Number | None = ...,
    power_density: _Number | None = ...,
    surface_max: _Number | None = ...,
    pulses: int | None = ...,
    period: _Number | None = ...,
    thickness: _Number | None = ...,
    spot: str | None = ...,
    power: _Number | None = ...,
    absorptivity: _Number | None = ...,
    speed: _Number | None = ...,
    offset: _Number | None = ...,
    ambient: _Number | None = ...,
    first_level: _Number | None = ...,
    level_step: _Number | None = ...,
    depth: _Number | None = ...,
    points: int | None = ...,
    error: _Number | None = ...,
    threshold: _Thresholds | None = ...,
    properties: str | None = ...,
    latent_heat: _Number | None = ...,
    solidus: _Number | None = ...,
    liquidus: _Number | None = ...,
    convection: _Number | None = ...,
    emissivity: _Number | None = ...,
    solver: str | None = ...,
    lang: str | None = ...,
    depths: str | Sequence[_Number] | npt.NDArray[np.float64] | None = ...,
    target_threshold: str | None = ...,
    min_time_above: _Number | None = ...,
) -> dict[str, Any]:
    """The case calculated as Compute calculates it; what --json writes, as Python objects."""

def temperature(
    case: Mapping[str, Any] | None,
    depth_mm: _ArrayLike,
    time_ms: _ArrayLike,
    *,
    threads: int | None = ...,
) -> Any:
    """The field in °C at depths (mm) and times (ms) broadcast together; a float for scalars."""

def solve(
    *,
    case: _Path | None = ...,
    material: str | None = ...,
    density: _Number | None = ...,
    heat_capacity: _Number | None = ...,
    conductivity: _Number | None = ...,
    boiling: _Number | None = ...,
    pulse: _Number | None = ...,
    power_density: _Number | None = ...,
    pulses: int | None = ...,
    period: _Number | None = ...,
    thickness: _Number | None = ...,
    spot: str | None = ...,
    power: _Number | None = ...,
    absorptivity: _Number | None = ...,
    speed: _Number | None = ...,
    offset: _Number | None = ...,
    ambient: _Number | None = ...,
    first_level: _Number | None = ...,
    level_step: _Number | None = ...,
    depth: _Number | None = ...,
    points: int | None = ...,
    error: _Number | None = ...,
    threshold: _Thresholds | None = ...,
    properties: str | None = ...,
    latent_heat: _Number | None = ...,
    solidus: _Number | None = ...,
    liquidus: _Number | None = ...,
    convection: _Number | None = ...,
    emissivity: _Number | None = ...,
    solver: str | None = ...,
    lang: str | None = ...,
    depths: str | Sequence[_Number] | npt.NDArray[np.float64] | None = ...,
    target_depth: _Number,
    surface_limit: _Number | None = ...,
    target_threshold: str | None = ...,
    min_time_above: _Number | None = ...,
) -> Solution:
    """The pulse or power density (whichever is not given) that brings a threshold to a depth."""

def window(
    *,
    case: _Path | None = ...,
    material: str | None = ...,
    density: _Number | None = ...,
    heat_capacity: _Number | None = ...,
    conductivity: _Number | None = ...,
    boiling: _Number | None = ...,
    pulses: int | None = ...,
    period: _Number | None = ...,
    thickness: _Number | None = ...,
    spot: str | None = ...,
    power: _Number | None = ...,
    absorptivity: _Number | None = ...,
    speed: _Number | None = ...,
    offset: _Number | None = ...,
    ambient: _Number | None = ...,
    threshold: _Thresholds | None = ...,
    properties: str | None = ...,
    latent_heat: _Number | None = ...,
    solidus: _Number | None = ...,
    liquidus: _Number | None = ...,
    convection: _Number | None = ...,
    emissivity: _Number | None = ...,
    solver: str | None = ...,
    window_pulse: _Grid,
    window_power_density: _Grid,
    surface_limit: _Number | None = ...,
    target_threshold: str | None = ...,
    min_time_above: _Number | None = ...,
    threads: int | None = ...,
) -> Window:
    """A process window: one 2-D array per answer, shaped (pulses, power densities)."""

def materials() -> dict[str, Material]:
    """The material presets by name, builtin first."""
