#!/usr/bin/env python3
"""Checks that the program's folders form layers, each building only on those below it:

    text < fs < diag < settings < gif < toolkit < app

and that the rekko-gif command (tools/rekko-gif) builds on no more than gif and what is below.

From the sources: every #include "folder/..." line names the file's own layer or one below,
and the headers of one folder do not include each other in a circle.
From the object files of the build folders given (read with nm): no file of a layer calls
into another file of the same layer that calls back into it, directly or round a longer circle,
so that each folder can be read bottom-up, file by file.

Usage: tools/check-layers.py [BUILD_FOLDER...]   (exit status 1 when anything is out of place)
"""
import os
import re
import shutil
import subprocess
import sys

LAYERS = ["text", "fs", "diag", "settings", "gif", "toolkit", "app"]
# Programs outside the layers, and the highest layer each may build on.
PROGRAMS = {"tools/rekko-gif": "gif"}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def rank(folder):
    return LAYERS.index(folder) if folder in LAYERS else None


def source_files(folder):
    path = os.path.join(ROOT, folder)
    for name in sorted(os.listdir(path)):
        if name.endswith((".h", ".cpp")):
            yield name, os.path.join(path, name)


def circles(graph):
    """The strongly connected parts of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph.get(node, ())):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            part = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                part.append(other)
                if other == node:
                    break
            if len(part) > 1:
                found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def check_includes():
    faults = []
    for folder in LAYERS + list(PROGRAMS):
        own = rank(folder) if folder in LAYERS else rank(PROGRAMS[folder])
        headers = {}
        for name, path in source_files(folder):
            with open(path, encoding="utf-8") as f:
                included = INCLUDE.findall(f.read())
            for target in included:
                target_folder = os.path.dirname(target)
                if target_folder == folder:
                    if name.endswith(".h"):
                        headers.setdefault(name, set()).add(os.path.basename(target))
                    continue
                target_rank = rank(target_folder)
                if target_rank is not None and target_rank > own:
                    faults.append(f"{folder}/{name} includes {target}, a layer above its own")
                elif target_rank is None and target_folder and target_folder not in PROGRAMS:
                    faults.append(f"{folder}/{name} includes {target}, outside the layers")
        for part in circles(headers):
            faults.append(f"{folder}: headers include each other in a circle: {', '.join(part)}")
    return faults


def object_symbols(nm, path):
    """The symbols an object file defines and those it needs from elsewhere."""
    out = subprocess.run([nm, "-C", path], capture_output=True, text=True, check=True).stdout
    defined, needed = set(), set()
    for line in out.splitlines():
        fields = line.split(None, 2)
        if len(fields) == 2 and fields[0] == "U":
            needed.add(fields[1])
        elif len(fields) == 3 and fields[1] in "TDBRVW":
            defined.add(fields[2])
    return defined, needed


def check_objects(build):
    faults = []
    for folder in LAYERS + list(PROGRAMS):
        objects = {}
        for dirpath, _, names in os.walk(os.path.join(build, folder, "CMakeFiles")):
            for name in names:
                if name.endswith((".o", ".obj")):
                    objects[name.split(".")[0]] = os.path.join(dirpath, name)
        if not objects:
            continue
        windows = any(path.endswith(".obj") for path in objects.values())
        nm = shutil.which("x86_64-w64-mingw32-nm" if windows else "nm")
        symbols = {name: object_symbols(nm, path) for name, path in objects.items()}
        # Inline functions and templates stand in every file that uses them: no call between
        # files.
        owners = {}
        for name, (defined, _) in symbols.items():
            for symbol in defined:
                owners.setdefault(symbol, []).append(name)
        calls, why = {}, {}
        for name, (_, needed) in symbols.items():
            for symbol in needed:
                owner = owners.get(symbol, [])
                if len(owner) == 1:
                    calls.setdefault(name, set()).add(owner[0])
                    why.setdefault((name, owner[0]), symbol)
        for part in circles(calls):
            steps = [f"{a} -> {b} ({why[(a, b)]})" for a in part for b in part if (a, b) in why]
            faults.append(f"{build}: {folder} files call into each other: " + "; ".join(steps))
    return faults


def main():
    faults = check_includes()
    for build in sys.argv[1:]:
        faults += check_objects(build)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers hold: " + " < ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
