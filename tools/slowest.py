#!/usr/bin/env python3
"""Prints the slowest compile units and the slowest tests of a build folder.

The compile times come from ninja's own log (<build>/.ninja_log; its object
files and precompiled headers), with the sum of the links beside them, the test
times from CTest's log of its last run (<build>/Testing/Temporary/
LastTest.log), or, when that is missing, from CTest's running averages
(CTestCostData.txt). Either part is skipped when its log is missing, so the
script never fails a run that has not built or tested yet.

    tools/slowest.py [BUILD_DIR] [--top N]
"""

import argparse
import os
import re
import sys


def is_compile_output(output):
    return output.endswith(".o") or output.endswith(".gch")


def is_link_output(output):
    """A program, a shared library or a static library's archive."""
    folder = output.split("/", 1)[0]
    return folder in ("bin", "lib") and not is_compile_output(output)


def step_times(build_dir, wanted):
    """(seconds, output) per step of ninja's log whose output `wanted` takes,
    the latest entry of each.

    The log (format v5 and later) has one tab-separated line per output:
    start ms, end ms, mtime, output path, command hash. An output built again
    appends a new line; the last one wins."""
    path = os.path.join(build_dir, ".ninja_log")
    latest = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            for line in log:
                if line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                if len(fields) < 5:
                    continue
                try:
                    start, end = int(fields[0]), int(fields[1])
                except ValueError:
                    continue
                if wanted(fields[3]):
                    latest[fields[3]] = (end - start) / 1000.0
    except OSError:
        return None
    return [(seconds, output) for output, seconds in latest.items()]


def compile_times(build_dir):
    """(seconds, object file or precompiled header) per compile unit."""
    return step_times(build_dir, is_compile_output)


TEST_START = re.compile(r"^\d+/\d+ Test: (.+)$")
TEST_TIME = re.compile(r"^Test time =\s*([0-9.]+) sec")


def last_run_test_times(build_dir):
    """(seconds, test) per test of CTest's last run, from LastTest.log.

    Each test's block starts with "<i>/<n> Test: <name>" and holds one
    "Test time = <s> sec" line; blocks of parallel tests do not interleave."""
    path = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    times = []
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            name = None
            for line in log:
                start = TEST_START.match(line)
                if start:
                    name = start.group(1).strip()
                    continue
                time = TEST_TIME.match(line)
                if time and name is not None:
                    times.append((float(time.group(1)), name))
                    name = None
    except OSError:
        return None
    return times


def average_test_times(build_dir):
    """(seconds, test) per test from CTestCostData.txt: "<name> <runs> <cost>"
    lines up to a "---" line (the failed tests follow it)."""
    path = os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")
    times = []
    try:
        with open(path, encoding="utf-8", errors="replace") as data:
            for line in data:
                if line.startswith("---"):
                    break
                fields = line.split()
                if len(fields) != 3:
                    continue
                try:
                    times.append((float(fields[2]), fields[0]))
                except ValueError:
                    continue
    except OSError:
        return None
    return times


def print_top(title, times, top, build_dir):
    times = sorted(times, reverse=True)
    total = sum(seconds for seconds, _ in times)
    print(f"{title} ({len(times)} in all, {total:.1f} s summed):")
    for seconds, name in times[:top]:
        if os.path.isabs(name) and name.startswith(build_dir + os.sep):
            name = os.path.relpath(name, build_dir)
        print(f"  {seconds:8.2f} s  {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("build_dir", nargs="?", default=os.path.join(here, "build-asan"))
    parser.add_argument("--top", type=int, default=15, help="how many of each to print (15)")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)

    compiled = compile_times(build_dir)
    if compiled:
        print_top("Slowest compile units (ninja)", compiled, args.top, build_dir)
        # Each step's own time: on a machine with few cores the build's wall
        # time is about the sum over the number of jobs.
        linked = step_times(build_dir, is_link_output) or []
        print(f"Links and archives: {len(linked)}, {sum(seconds for seconds, _ in linked):.1f} s summed.")
    else:
        print(f"No ninja log in {build_dir}.")

    tested = last_run_test_times(build_dir)
    source = "CTest's last run"
    if not tested:
        tested = average_test_times(build_dir)
        source = "CTest's averages"
    if tested:
        print_top(f"Slowest tests ({source})", tested, args.top, build_dir)
    else:
        print(f"No CTest log in {build_dir}.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
