#!/usr/bin/env python3
"""How far the plug-ins' outputs depend on the C library's log and exp.

korval computes its edge weights with exp and its gains with log, whose last
bits differ between C libraries and between the code paths one library picks
for a processor; pimbrel and fennick use only arithmetic and square roots,
which IEEE 754 fixes.  This runs output_digests (one digest per call on the
bundled photos and on generated images) and compares:

  1. the Linux build on glibc's default paths against the same build on its
     paths without FMA and AVX2 (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA);
  2. with --windows, the Windows build under Wine against the Linux build.

For each it prints how many log and exp values and how many calls differ,
and names the calls.  It fails when a call that does not depend on korval's
outputs differs, when
korval's outputs differ between glibc's own paths (the Linux files would then
give different labels on different processors).  Differences of
korval's outputs between C libraries are reported, not failed: they follow
from the libraries' log and exp and are listed in the summary.

Usage: compare_output_digests.py LINUX_BUILD [--windows WINDOWS_BUILD]
                                 [--jobs N] [--quick]
"""
import argparse
import os
import subprocess
import sys
import tempfile
from array import array

GLIBC_WITHOUT_FMA = "glibc.cpu.hwcaps=-AVX2,-FMA"


def run_digests(command, directory, name, jobs, quick, env=None):
    table = os.path.join(directory, name + ".txt")
    values = os.path.join(directory, name + ".values")
    extra = ["--quick"] if quick else []
    subprocess.run(command + [table, "--jobs", str(jobs), "--libm-values", values] + extra,
                   check=True, env=env, stdout=subprocess.DEVNULL)
    with open(table, newline=None) as f:
        lines = [line.rstrip("\n") for line in f]
    numbers = array("Q")
    with open(values, "rb") as f:
        numbers.frombytes(f.read())
    return lines, numbers


def differing_values(a, b):
    half = len(a) // 2
    log = sum(1 for x, y in zip(a[:half], b[:half]) if x != y)
    exp = sum(1 for x, y in zip(a[half:], b[half:]) if x != y)
    return log, exp, half


def calls(lines):
    """Call -> digest, without the first line (log and exp themselves).  A
    line may end with fennick's call on the labels just computed."""
    table = {}
    for line in lines[1:]:
        call, _, digests = line.partition("  ")
        digest, _, fennick = digests.partition("  fennick ")
        table[call] = digest
        if fennick:
            table["fennick on " + call] = fennick
    return table


def compare(title, reference, other):
    (ref_lines, ref_values), (lines, values) = reference, other
    log, exp, count = differing_values(ref_values, values)
    ref_calls, new_calls = calls(ref_lines), calls(lines)
    if set(ref_calls) != set(new_calls):
        raise SystemExit("%s: the two runs made different calls" % title)
    differ = sorted(c for c in ref_calls if ref_calls[c] != new_calls[c])
    print("%s:" % title)
    print("  log differs in %d and exp in %d of %d values each" % (log, exp, count))
    by_plugin = {}
    for call in ref_calls:
        by_plugin.setdefault(call.split()[0], [0, 0])[0] += 1
    for call in differ:
        by_plugin[call.split()[0]][1] += 1
    print("  %d calls compared, %d differ (%s)" % (
        len(ref_calls), len(differ),
        ", ".join("%s %d of %d" % (p, n[1], n[0]) for p, n in sorted(by_plugin.items()))))
    for call in differ:
        print("    differs: %s" % call)
    return log + exp, differ


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("linux_build")
    parser.add_argument("--windows", metavar="WINDOWS_BUILD")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--quick", action="store_true", help="generated images only")
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        linux = [os.path.join(args.linux_build, "bin", "output_digests")]
        reference = run_digests(linux, scratch, "linux", args.jobs, args.quick)

        env = dict(os.environ, GLIBC_TUNABLES=GLIBC_WITHOUT_FMA)
        without_fma = run_digests(linux, scratch, "linux-without-fma", args.jobs, args.quick, env)
        changed, differ = compare("Linux, glibc without FMA and AVX2 (%s)" % GLIBC_WITHOUT_FMA,
                                  reference, without_fma)
        if changed == 0:
            print("  SKIPPED: the tunable changed no log or exp value (a processor without "
                  "FMA takes the other path anyway), so nothing was compared")
        if differ:
            failures.append("outputs differ between glibc's own code paths")

        if args.windows:
            wine = os.path.join(args.windows, "run-under-wine")
            subprocess.run([wine, "wineboot", "--init"], check=True)
            program = [wine, os.path.join(args.windows, "bin", "output_digests.exe")]
            windows = run_digests(program, scratch, "windows", args.jobs, args.quick)
            _, differ = compare("Windows build under Wine against Linux", reference, windows)
            beyond_libm = [c for c in differ
                           if not (c.startswith("korval ") or c.startswith("fennick on korval "))]
            if beyond_libm:
                failures.append("outputs that use no log or exp differ on Windows")

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
