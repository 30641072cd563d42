#!/usr/bin/env python3
"""Fails unless a plug-in file would load in the host it was built for.

A host resolves a plug-in's imports against its own libraries and looks up
its exports by name, so the file must export exactly the expected names,
import from the host exactly the operations the plug-in is written against,
and ask for no C++ runtime newer than the oldest one MATLAB still loads.
"""
import argparse
import re
import subprocess
import sys

# MATLAB R2024a ships GLIBCXX up to 3.4.28; a file that needs more does not load.
NEWEST_GLIBCXX = (3, 4, 28)


def dynamic_symbols(path, which):
    out = subprocess.run(["nm", "-D", which, path], check=True,
                         capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        fields = line.split()
        if fields:
            symbols.append(fields[-1])
    return symbols


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("plugin")
    parser.add_argument("--exports", nargs="+", required=True)
    parser.add_argument("--imports", nargs="+", required=True)
    args = parser.parse_args()
    problems = []

    exported = {s.split("@")[0] for s in dynamic_symbols(args.plugin, "--defined-only")}
    if exported != set(args.exports):
        problems.append("exports %s, expected exactly %s"
                        % (sorted(exported), sorted(args.exports)))

    undefined = dynamic_symbols(args.plugin, "--undefined-only")
    host = {s.split("@")[0] for s in undefined if re.match(r"(mx|mex)[A-Z]", s)}
    if host != set(args.imports):
        extra = sorted(host - set(args.imports))
        missing = sorted(set(args.imports) - host)
        problems.append("host imports differ: unexpected %s, missing %s" % (extra, missing))

    for symbol in undefined:
        match = re.search(r"@GLIBCXX_(\d+)\.(\d+)(?:\.(\d+))?", symbol)
        if match:
            version = tuple(int(g or 0) for g in match.groups())
            if version > NEWEST_GLIBCXX:
                problems.append("needs %s, newer than GLIBCXX_%s" %
                                (symbol, ".".join(map(str, NEWEST_GLIBCXX))))

    for problem in problems:
        print("%s: %s" % (args.plugin, problem))
    if not problems:
        print("%s: exports and imports as expected" % args.plugin)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
