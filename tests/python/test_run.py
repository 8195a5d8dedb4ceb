"""run() against the program's own --json: the same document, key for key,
for cases that take every path of the input (presets, flux either way,
thresholds, case files, the ladder, the languages) and the built-in case's
original method."""

import shutil

import pytest

import pulseheat
from conftest import SOURCE_DIR, options

CASES = {
    "built-in": {},
    "c45 to a surface maximum": dict(material="c45", pulse=5, surface_max=1400),
    "c45 by power density, own thresholds": dict(
        material="c45", pulse=2.5, power_density=30000, threshold=["HAZ=600", "Ac3=810"]),
    "copper, few points, deep": dict(material="copper", pulse=50, power_density=1e5,
                                     depth=2.0, points=5, ambient=-20),
    "user material, fine ladder": dict(density=4430, heat_capacity=526, conductivity=6.7,
                                       pulse=0.2, surface_max=1600, first_level=150,
                                       level_step=7.5, error=1e-5),
    "built-in values named: the original method": dict(material="builtin", pulse=1),
    "Russian warnings": dict(material="c45", pulse=5, surface_max=1600, lang="ru"),
    "hardening by an own threshold, a least time above it": dict(
        material="42crmo4", pulse=20, surface_max=1450, threshold="HAZ=700",
        target_threshold="HAZ", min_time_above=3),
    "a least time above Ac3, Russian": dict(material="c45", pulse=5, power_density=25000,
                                            min_time_above=0.5, lang="ru"),
    "past an own boiling point": dict(material="al6061", pulse=2, surface_max=2400, boiling=2200),
    "chosen depths": dict(material="c45", pulse=5, surface_max=1400, depths=[0, 0.05, 0.2, 0.5]),
    "a train of ten pulses": dict(material="c45", pulse=5, surface_max=1350, pulses=10, period=100),
    "a plate": dict(material="c45", pulse=5, power_density=20000, thickness=1, depth=1),
    "a disc spot standing still": dict(material="c45", pulse=5, power=300, absorptivity=0.6, spot="disc:0.6"),
    "a real material: tables, latent heat, losses": dict(
        material="c45", pulse=5, power_density=20000, properties="tables", latent_heat=2.7e5,
        solidus=1420, liquidus=1480, convection=50, emissivity=0.3),
    "constant properties by the numerical solver": dict(material="42crmo4", pulse=10,
                                                        surface_max=1300, solver="numerical"),
}


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_run_gives_the_command_lines_json(program, case):
    args = options(**case)
    if "lang" not in case:
        args.append("--lang=en")
    assert pulseheat.run(**case) == program.json(args)


def test_a_case_file_and_keywords_over_it_as_on_the_command_line(program, tmp_path):
    job = tmp_path / "job.toml"
    job.write_text('material = "42crmo4"\npulse = 8\npower-density = 15000\n'
                   'threshold = { soft = 650 }\n', encoding="utf-8")
    expected = program.json(["--case", str(job), "--surface-max", "1300", "--lang", "en"])
    assert pulseheat.run(case=job, surface_max=1300) == expected
    assert pulseheat.run(case=str(job), surface_max=1300) == expected


def test_a_case_files_keys_as_tomllib_reads_them():
    tomllib = pytest.importorskip("tomllib")
    text = 'material = "c45"\npulse = 5\nsurface-max = 1400.0\nheat-capacity = 470\n' \
           'threshold = ["X=900"]\n'
    assert pulseheat.run(**tomllib.loads(text)) == pulseheat.run(
        material="c45", pulse=5, surface_max=1400.0, heat_capacity=470, threshold="X=900")


def test_thresholds_as_a_list_a_dict_or_one_string_are_the_same_case():
    by_list = pulseheat.run(material="c45", pulse=5, threshold=["A=700", "B=900.5"])
    assert by_list == pulseheat.run(material="c45", pulse=5, threshold={"A": 700, "B": 900.5})
    names = [t["name"] for t in by_list["case"]["thresholds"]]
    assert names[:2] == ["A", "B"]
    one = pulseheat.run(material="c45", pulse=5, threshold="A=700")
    assert [t["name"] for t in one["case"]["thresholds"]][0] == "A"


def test_none_is_a_keyword_not_given():
    assert pulseheat.run(material="c45", pulse=5, power_density=None, surface_max=1400) == \
        pulseheat.run(material="c45", pulse=5, surface_max=1400)


def test_depths_as_text_a_list_or_an_array_are_the_same_case():
    np = pytest.importorskip("numpy")
    by_text = pulseheat.run(material="c45", pulse=5, depths="0,0.1,0.25")
    assert by_text == pulseheat.run(material="c45", pulse=5, depths=(0, 0.1, 0.25))
    assert by_text == pulseheat.run(material="c45", pulse=5, depths=np.array([0, 0.1, 0.25]))
    assert [p["depth_mm"] for p in by_text["points"]] == [0, 0.1, 0.25]


def test_numpy_scalars_are_numbers():
    np = pytest.importorskip("numpy")
    assert pulseheat.run(material="c45", pulse=np.float64(5), points=np.int64(8)) == \
        pulseheat.run(material="c45", pulse=5.0, points=8)


def test_run_reads_no_data_inp_and_writes_no_report(tmp_path, monkeypatch):
    # A Russian data.inp in the working folder would make the program's
    # batch run Russian; run() is English unless told, and leaves the folder
    # as it was.
    shutil.copy(SOURCE_DIR / "examples" / "russian" / "data.inp", tmp_path / "data.inp")
    monkeypatch.chdir(tmp_path)
    def cyrillic(r):
        return any("\u0400" <= ch <= "\u04ff" for w in r["warnings"] for ch in w)

    assert not cyrillic(pulseheat.run(material="c45", pulse=5, surface_max=1600))
    assert cyrillic(pulseheat.run(material="c45", pulse=5, surface_max=1600, lang="ru"))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["data.inp"]


def test_the_result_is_plain_python_objects():
    r = pulseheat.run(material="c45", pulse=5)

    def plain(x):
        if isinstance(x, dict):
            return all(isinstance(k, str) and plain(v) for k, v in x.items())
        if isinstance(x, list):
            return all(plain(v) for v in x)
        return x is None or type(x) in (bool, int, float, str)

    assert plain(r)
    assert list(r) == ["program", "case", "points", "answers", "warnings"]
    assert r["program"]["version"] == pulseheat.__version__


def test_materials_are_the_presets_of_list_materials(program):
    presets = pulseheat.materials()
    assert next(iter(presets)) == "builtin"
    table = program.run(["--list-materials"]).stdout.splitlines()
    head = table[0].split()
    assert head[:4] == ["name", "density", "heat", "cap."] and "boiling" in head
    rows = {line.split()[0]: line.split()[1:] for line in table[2:] if line and line[0] != " "
            and len(line.split()) == 9}
    assert set(rows) == set(presets)
    for name, m in presets.items():
        density, capacity, conductivity, melting, boiling, ac1, ac3, rate = rows[name]
        assert float(density) == m["density_kg_m3"]
        assert float(conductivity) == m["conductivity_W_mK"]
        assert (None if melting == "-" else float(melting)) == m["melting_C"]
        assert (None if boiling == "-" else float(boiling)) == m["boiling_C"]
        assert (None if ac3 == "-" else float(ac3)) == m["ac3_C"]
        assert (None if rate == "-" else float(rate)) == m["critical_cooling_rate_K_s"]
        assert m["source"]
