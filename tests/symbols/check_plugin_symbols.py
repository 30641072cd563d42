#!/usr/bin/env python3
"""Fails unless a plug-in file would load in the host it was built for.

A host resolves a plug-in's imports against its own libraries and looks up
its exports by name, so the file must export exactly the expected names and
import from the host exactly the operations the plug-in is written against.
It must also load where MATLAB runs: on glibc 2.17 (Red Hat Enterprise
Linux 7 and the clusters built on it), beside the C++ runtime of GCC 4.9
that MATLAB loads first in releases from 2017b on.  The loader refuses a
file that names a symbol version its libraries lack, so the versions in the
file's version-needs section are held against those ceilings.  A library
search path outside the file's own folder would tie the file to the machine
it was built on, or search the current folder.

A Windows file (.mexw64) names the library of every import: the host's
operations must come from libmx.dll (mx...) and libmex.dll (mex...), and the
rest only from Windows' kernel and C runtime, so that no C++ runtime or
thread library has to be shipped beside it.
"""
import argparse
import re
import subprocess
import sys

CEILINGS = {"GLIBC": (2, 17), "GLIBCXX": (3, 4, 20), "CXXABI": (1, 3, 8)}
WINDOWS_LIBRARIES = {"kernel32.dll", "msvcrt.dll"}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def dynamic_symbols(path, which):
    symbols = []
    for line in run("nm", "-D", which, path).splitlines():
        fields = line.split()
        if fields:
            symbols.append(fields[-1])
    return symbols


def needed_versions(path):
    """Version names the file needs, e.g. {"GLIBC_2.14", "CXXABI_1.3.8"}."""
    return set(re.findall(r"Name: (\S+)", run("readelf", "-V", "--wide", path)))


def spelled(family, version):
    return family + "_" + ".".join(map(str, version))


def version_problems(path, undefined):
    problems, highest = [], {}
    for name in sorted(needed_versions(path)):
        family, _, number = name.partition("_")
        if family not in CEILINGS:
            continue
        if not re.fullmatch(r"\d+(\.\d+)*", number):
            problems.append("needs %s, which only the build machine's library has" % name)
            continue
        version = tuple(int(part) for part in number.split("."))
        highest[family] = max(highest.get(family, version), version)
        if version > CEILINGS[family]:
            users = sorted(s.split("@")[0] for s in undefined if s.endswith("@" + name))
            problems.append("needs %s (for %s), newer than %s" %
                            (name, ", ".join(users) or "the file itself",
                             spelled(family, CEILINGS[family])))
    return problems, highest


def search_path_problems(path):
    problems = []
    for tag, value in re.findall(r"\((RUNPATH|RPATH)\)\s+Library \w+: \[(.*)\]",
                                 run("readelf", "-d", "--wide", path)):
        for entry in value.split(":"):
            if not (entry.startswith("$ORIGIN") or entry.startswith("${ORIGIN}")):
                problems.append("%s entry %r is not relative to the file's folder%s" %
                                (tag, entry, " (empty: the current folder)" if not entry else ""))
    return problems


def pe_tables(path, objdump):
    """The export names and, per imported library, the names it provides."""
    exports, imports, library, section = set(), {}, None, None
    for line in run(objdump, "-p", path).splitlines():
        if "[Ordinal/Name Pointer] Table" in line:
            section = "exports"
        elif line.strip().startswith("DLL Name:"):
            library = line.split(":", 1)[1].strip()
            imports[library] = set()
            section = "imports"
        elif not line.strip():
            section = None
        elif section == "exports":
            exports.add(line.split()[-1])
        elif section == "imports" and re.match(r"\s+[0-9a-f]+\s+\d+\s+\S+", line):
            imports[library].add(line.split()[-1])
    return exports, imports


def host_import_problems(host, expected):
    if host == set(expected):
        return []
    return ["host imports differ: unexpected %s, missing %s"
            % (sorted(host - set(expected)), sorted(set(expected) - host))]


def export_problems(exported, expected):
    if exported == set(expected):
        return []
    return ["exports %s, expected exactly %s" % (sorted(exported), sorted(expected))]


def check_elf(args):
    exported = {s.split("@")[0] for s in dynamic_symbols(args.plugin, "--defined-only")}
    undefined = dynamic_symbols(args.plugin, "--undefined-only")
    host = {s.split("@")[0] for s in undefined if re.match(r"(mx|mex)[A-Z]", s)}
    problems = export_problems(exported, args.exports) + host_import_problems(host, args.imports)
    found, highest = version_problems(args.plugin, undefined)
    problems += found + search_path_problems(args.plugin)
    return problems, "needs at most " + ", ".join(
        spelled(f, highest[f]) for f in CEILINGS if f in highest)


def check_pe(args):
    exported, imports = pe_tables(args.plugin, args.objdump)
    problems = export_problems(exported, args.exports)
    host = set()
    for library, names in sorted(imports.items()):
        for name in sorted(names):
            kind = re.match(r"(mex|mx)[A-Z]", name)
            if kind:
                host.add(name)
                if library.lower() != "lib%s.dll" % kind.group(1):
                    problems.append("imports %s from %s, not from lib%s.dll"
                                    % (name, library, kind.group(1)))
        if library.lower() not in WINDOWS_LIBRARIES | {"libmx.dll", "libmex.dll"}:
            problems.append("imports from %s; a plug-in may import only from the host's "
                            "libmx.dll and libmex.dll and from %s"
                            % (library, ", ".join(sorted(WINDOWS_LIBRARIES))))
    problems += host_import_problems(host, args.imports)
    return problems, "imports from " + ", ".join(sorted(imports))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("plugin")
    parser.add_argument("--exports", nargs="+", required=True)
    parser.add_argument("--imports", nargs="+", required=True)
    parser.add_argument("--objdump", default="objdump", help="reads Windows files")
    args = parser.parse_args()

    with open(args.plugin, "rb") as f:
        windows = f.read(2) == b"MZ"
    problems, summary = check_pe(args) if windows else check_elf(args)

    for problem in problems:
        print("%s: %s" % (args.plugin, problem))
    if not problems:
        print("%s: exports and imports as expected; %s" % (args.plugin, summary))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
