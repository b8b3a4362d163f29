"""Estimates and their standard errors: one format (value ± stderr [95%
interval], digits from the standard error), exactly 0 for runs that all
agree, and R with its standard error in the curves."""
import json
import math
import re
import statistics
from decimal import Decimal

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import netstrain
from conftest import DATA
from netstrain_tools import (Network, dismantle, dismantle_edges, efficiency,
                             efficiency_under_attack, read_edge_list, robustness_curves,
                             score_network)
from netstrain_tools.dismantling import EDGE_STRATEGIES, NODE_STRATEGIES
from netstrain_tools.uncertainty import Z_95, format_estimate
from test_cli import KARATE, run

NAN = math.nan


@pytest.mark.parametrize("value, stderr, expected", [
    # two digits of the standard error, the estimate to the same decimal
    (0.2099832, 0.00171, "0.2100 ± 0.0017 [0.2066, 0.2133]"),
    (0.06236, 0.000134, "0.06236 ± 0.00013 [0.06210, 0.06262]"),
    (0.0655868, 1.0e-6, "0.0655868 ± 0.0000010 [0.0655848, 0.0655888]"),
    # rounding the standard error carries into a new digit
    (0.2099832, 0.00996, "0.210 ± 0.010 [0.190, 0.230]"),
    (0.5, 0.0995, "0.50 ± 0.10 [0.30, 0.70]"),
    # standard errors of 1 and more: no decimals, or rounded to tens
    (3.25, 1.0, "3.2 ± 1.0 [1.3, 5.2]"),
    (12345.678, 123.0, "12350 ± 120 [12100, 12590]"),
    # a bound that rounds to zero from below is 0, not -0
    (0.0001, 0.0000511, "0.000100 ± 0.000051 [0.000000, 0.000200]"),
    # every run the same: the estimate with six digits, no interval
    (0.000816993, 0.0, "0.000816993 ± 0"),
    (1.0, 0.0, "1.00000 ± 0"),
    (0.35074, 0.0, "0.350740 ± 0"),
    (123456.0, 0.0, "123456 ± 0"),
    # one run: no standard error
    (0.25, NAN, "0.250000 ± n/a"),
    (0.25, None, "0.250000 ± n/a"),
    (NAN, NAN, "nan"),
    # a standard error far below the estimate, or a huge estimate
    (0.2, 1e-17, "2.00000000000000011e-01 ± 1.0e-17 "
                 "[1.99999999999999983e-01, 2.00000000000000039e-01]"),
    (3e16, 1e14, "3.000e+16 ± 1.0e+14 [2.980e+16, 3.020e+16]"),
])
def test_format_estimate(value, stderr, expected):
    assert format_estimate(value, stderr) == expected
    assert format_estimate(value, stderr, with_interval=False) == expected.split(" [")[0]


@settings(max_examples=300, deadline=None)
@given(st.floats(-1e6, 1e6), st.floats(1e-9, 1e4))
def test_format_estimate_digits_follow_the_stderr(value, stderr):
    """Against Decimal: the stderr shown has two significant digits and is
    the stderr rounded; the estimate and bounds have its decimals."""
    text = format_estimate(value, stderr)
    match = re.fullmatch(r"(\S+) ± (\S+) \[(\S+), (\S+)\]", text)
    assert match, text
    shown_value, shown_error, low, high = match.groups()
    error = Decimal(shown_error)
    digits = error.normalize().as_tuple()
    assert len(digits.digits) <= 2 and error > 0, text
    unit = Decimal(1).scaleb(error.adjusted() - 1)   # the stderr's second digit
    assert abs(error - Decimal(stderr)) <= unit / 2, text
    for shown, exact in ((shown_value, value), (low, value - Z_95 * stderr),
                         (high, value + Z_95 * stderr)):
        assert abs(Decimal(shown) - Decimal(exact)) <= unit / 2, text
        if unit < 1:
            assert len(shown.split(".")[1]) == -unit.as_tuple().exponent, text


# --------------------------------------------------------------------------
# Runs that all agree: every function that reports a standard error gives 0.

def karate():
    return read_edge_list(KARATE)


def cycle(n):
    return Network(n, [[i, (i + 1) % n] for i in range(n)], None, range(n))


def stderrs_of_equal_runs():
    """(what, standard errors) of calls whose runs are all the same run:
    seed 0 makes every run seed 0, and every source of a cycle has the
    same harmonic sum."""
    network = karate()
    scores = score_network(network, 20, seed=0, scores=[
        "critical_fraction_random", "critical_fraction_targeted",
        "size_largest_component_random", "size_largest_component_targeted"])
    yield "score_network", [getattr(scores, f"{name}_stderr") for name in scores.computed]
    curves = robustness_curves(network, 20, seed=0)
    yield "robustness_curves", [curves.critical_fraction_random_stderr,
                                curves.critical_fraction_targeted_stderr,
                                curves.robustness_random_stderr,
                                curves.robustness_targeted_stderr]
    for strategy in NODE_STRATEGIES:
        order = np.arange(34) if strategy == "order" else None
        result = dismantle(network, strategy, 20, seed=0, order=order)
        yield f"dismantle {strategy}", [result.robustness_stderr,
                                        result.dismantling_fraction_stderr]
    for strategy in EDGE_STRATEGIES:
        order = np.arange(78) if strategy == "order" else None
        result = dismantle_edges(network, strategy, 20, seed=0, order=order)
        yield f"dismantle_edges {strategy}", [result.robustness_stderr,
                                              result.dismantling_fraction_stderr]
    for strategy in ("random", "degree", "coreHD"):
        attack = efficiency_under_attack(network, strategy, [0.1, 0.3, 0.5], 10, seed=0)
        yield f"efficiency_under_attack {strategy}", attack.stderr.tolist()
    for n, k in ((6, 2), (7, 3), (40, 20)):
        yield f"efficiency of a {n}-cycle from {k} sources", [
            efficiency(cycle(n), sources=k, seed=1).stderr]


@pytest.mark.parametrize("what, stderrs", list(stderrs_of_equal_runs()),
                         ids=lambda x: x if isinstance(x, str) else "")
def test_equal_runs_have_a_standard_error_of_exactly_zero(what, stderrs):
    assert stderrs and all(value == 0.0 for value in stderrs), (what, stderrs)


def test_unequal_runs_keep_a_positive_standard_error():
    # The special case of equal runs leaves the rest alone.
    network = karate()
    assert dismantle(network, "random", 20).robustness_stderr > 0
    assert all(efficiency_under_attack(network, "random", [0.3], 10).stderr > 0)
    assert efficiency(network, sources=10).stderr > 0


@pytest.mark.parametrize("seed, simulations", [(12345, 30), (7, 2), (3, 1)])
def test_curve_r_stderr_against_per_run_curves(seed, simulations):
    """The standard error of R against statistics.stdev of R per run, from
    the per-run curves of the compiled module."""
    network = read_edge_list(DATA / "power.edges")
    curves = robustness_curves(network, simulations, seed=seed)
    n = network.num_nodes
    for strategy in ("random", "targeted"):
        rows = netstrain.run_curves(strategy, n, network.num_edges, network.edges, 1,
                                    simulations, seed, 1)
        per_run = [float(np.rint(row[1:] * n).sum()) / n / n for row in rows]
        stderr = getattr(curves, f"robustness_{strategy}_stderr")
        if simulations == 1:
            assert math.isnan(stderr)
            continue
        expected = statistics.stdev(per_run) / math.sqrt(simulations)
        assert stderr == pytest.approx(expected, rel=1e-9)
        assert getattr(curves, f"robustness_{strategy}") == pytest.approx(
            statistics.fmean(per_run), rel=1e-12)
    if simulations > 1:
        # Dismantling's random and degree runs are the curves' runs.
        assert curves.robustness_random_stderr == pytest.approx(
            dismantle(network, "random", simulations, seed).robustness_stderr, rel=1e-9)


def test_curve_json_gives_r_and_the_critical_fractions_with_stderr_and_interval():
    result = run("curve", KARATE, "--simulations", 10, "--json")
    assert result.returncode == 0, result.stderr
    record = json.loads(result.stdout)
    curves = robustness_curves(karate(), 10)
    for name in ("robustness_random", "robustness_targeted", "critical_fraction_random",
                 "critical_fraction_targeted"):
        value, stderr = getattr(curves, name), getattr(curves, f"{name}_stderr")
        assert record[name] == value and record[f"{name}_stderr"] == stderr, name
        assert record[f"{name}_interval"] == [value - Z_95 * stderr, value + Z_95 * stderr]


def test_dismantle_json_gives_intervals_beside_the_stderr():
    result = run("dismantle", KARATE, "--strategy", "random", "--simulations", 10, "--json")
    assert result.returncode == 0, result.stderr
    (record,) = json.loads(result.stdout)["results"]
    for name in ("robustness", "dismantling_fraction"):
        value, stderr = record[name], record[f"{name}_stderr"]
        assert record[f"{name}_interval"] == [value - Z_95 * stderr, value + Z_95 * stderr]


# --------------------------------------------------------------------------
# Every table says ± stderr and shows the standard error, not the half-width.

def table_cells(text, label):
    line = next(line for line in text.splitlines() if line.startswith(label))
    return re.findall(r"(\S+ ± \S+(?: \[\S+, \S+\])?)", line)


@pytest.mark.parametrize("args, label, value_of", [
    (["score", KARATE, "--simulations", 10], "critical_fraction_random",
     lambda: [(s.critical_fraction_random, s.critical_fraction_random_stderr)
              for s in [score_network(karate(), 10)]]),
    (["score", KARATE, KARATE, "--simulations", 10,
      "--scores", "size_largest_component_random"], KARATE,
     lambda: [(s.size_largest_component_random, s.size_largest_component_random_stderr)
              for s in [score_network(karate(), 10)]]),
    (["curve", KARATE, "--simulations", 10, "--csv", "{tmp}/k.csv"],
     "R (Schneider et al. 2011), random",
     lambda: [(c.robustness_random, c.robustness_random_stderr)
              for c in [robustness_curves(karate(), 10)]]),
    (["dismantle", KARATE, "--strategy", "random", "--simulations", 10], "random",
     lambda: [(d.robustness, d.robustness_stderr)
              for d in [dismantle(karate(), "random", 10)]]),
    (["efficiency", KARATE, "--sources", 10], "efficiency",
     lambda: [(e.value, e.stderr) for e in [efficiency(karate(), sources=10)]]),
])
def test_tables_show_the_standard_error(args, label, value_of, tmp_path):
    result = run(*(arg.replace("{tmp}", str(tmp_path)) for arg in map(str, args)))
    assert result.returncode == 0, result.stderr
    expected = [format_estimate(value, stderr) for value, stderr in value_of()]
    assert table_cells(result.stdout, label)[:1] == expected
    if args[0] != "efficiency":
        assert "± stderr [95% interval]" in result.stdout
