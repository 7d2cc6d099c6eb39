#!/usr/bin/env python3
"""Checks that every #include of the tree goes the right way between layers.

Each file belongs to a part (a library's public headers, its internals, test
support, the tests, benchmarks and fuzz targets); each part may include only
the parts listed for it in ALLOWED. Tests, benchmarks and fuzz targets reach a
library's internals only where their CMake files declare it by linking the
library's static build (<library>_static) or its internal headers
(<library>_internal_headers), and no CMake file outside a library points an
include path at its internals. Prints one line per violation and
exits 1 if there is any.

Usage: scripts/layers.py [repository root]
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))

# Include roots of angle-bracket includes, and the part their headers belong to.
ANGLE_ROOTS = [
    ("native/include", "native-public"),
    ("native/testing/include", "native-testing"),
    ("logging/include", "logging-public"),
    ("runtime/include", "runtime-public"),
    ("DarOzaZuv/include", "genapi-public"),
    ("KestravonNET/include", "object-public"),
    ("KestravonNET/internal", "object-shared"),
]

# Roots of quoted includes besides the including file's folder, per library.
QUOTE_ROOTS = {
    "native": ["native"],
    "logging": ["logging/src"],
    "runtime": ["runtime/src"],
    "DarOzaZuv": ["DarOzaZuv/src"],
    "KestravonNET": ["KestravonNET/src", "DarOzaZuv/src"],
}
# Quoted roots a test, benchmark or fuzz target may reach (through a static build).
INTERNAL_ROOTS = ["native", "logging/src", "runtime/src", "DarOzaZuv/src", "KestravonNET/src"]

# The object layer's node access layer may use only the error model (the
# error codes and both exception families), the text helpers and the managed
# logger of the public objects.
NODE_LAYER_USES = {
    "KestravonNET/Error.h",
    "KestravonNET/KestravonException.h",
    "KestravonNET/Base/Exceptions.h",
    "KestravonNET/Base/Exceptions.def",
    "KestravonNET/StringTools.h",
    "KestravonNET/ManagedLogger.h",
    "KestravonNET/ManagedLoggingLevel.h",
}

LIBRARY_INTERNALS = {"native-internal", "logging-internal", "runtime-internal", "genapi-internal",
                     "object-internal", "object-shared"}

# What each part may include (besides headers from outside the tree).
ALLOWED = {
    "native-public": {"native-public"},
    "native-internal": {"native-public", "native-internal"},
    "native-testing": {"native-public", "native-testing"},
    "logging-public": {"logging-public"},
    "logging-internal": {"logging-public", "logging-internal", "native-public"},
    "runtime-public": {"runtime-public"},
    "runtime-internal": {"runtime-public", "runtime-internal"},
    "genapi-public": {"runtime-public", "genapi-public", "native-public", "object-public"},
    "genapi-internal": {"runtime-public", "genapi-public", "genapi-internal", "native-public", "object-public",
                        "object-shared"},
    "object-public": {"runtime-public", "genapi-public", "object-public", "native-public"},
    "object-shared": {"runtime-public", "genapi-public", "object-public", "object-shared", "native-public"},
    "object-internal": {"runtime-public", "genapi-public", "object-public", "object-shared", "object-internal",
                        "native-public", "logging-public"},
    "application": {"runtime-public", "genapi-public", "object-public", "application"},
    # Tests also call the applications' own functions (the tool's camera choice).
    "test": {"native-public", "native-testing", "logging-public", "runtime-public", "genapi-public",
             "object-public", "application", "test"},
}

# What linking a static build gives access to (it links the static builds below
# it), and what the internal headers alone give.
STATIC_BUILDS = {
    "Kestravon_z120_static": {"native-internal"},
    "CPPLogger_static": {"logging-internal"},
    "KestravonNET_static": {"runtime-internal", "genapi-internal", "object-internal", "object-shared",
                            "native-internal", "logging-internal"},
    "Kestravon_z120_internal_headers": {"native-internal"},
    "CPPLogger_internal_headers": {"logging-internal"},
    "KestravonNET_internal_headers": {"runtime-internal", "genapi-internal", "object-internal", "object-shared"},
}

TEST_AREAS = ("tests", "bench", "fuzz")
APPLICATION_AREAS = ("tools", "examples")
SOURCE = re.compile(r"\.(h|hpp|cpp|cc|c|def)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(path):
    """The part a repository path belongs to, or None for files outside the parts."""
    top = path.split("/", 1)[0]
    if path.startswith("native/include/"):
        return "native-public"
    if path.startswith("native/testing/"):
        return "native-testing"
    if top == "native":
        return "native-internal"
    if path.startswith("logging/include/"):
        return "logging-public"
    if top == "logging":
        return "logging-internal"
    if path.startswith("runtime/include/"):
        return "runtime-public"
    if top == "runtime":
        return "runtime-internal"
    if path.startswith("DarOzaZuv/include/"):
        return "genapi-public"
    if top == "DarOzaZuv":
        return "genapi-internal"
    if path.startswith("KestravonNET/include/"):
        return "object-public"
    if path.startswith("KestravonNET/internal/"):
        return "object-shared"
    if top == "KestravonNET":
        return "object-internal"
    if top in TEST_AREAS:
        return "test"
    if top in APPLICATION_AREAS:
        return "application"
    return None


def exists(path):
    return os.path.isfile(os.path.join(ROOT, path))


def normal(path):
    return os.path.normpath(path).replace(os.sep, "/")


def resolve(including, kind, name, files):
    """The repository path an include names, or None for a header from outside the tree."""
    if kind == "<":
        for root, _ in ANGLE_ROOTS:
            if exists(f"{root}/{name}"):
                return normal(f"{root}/{name}")
        return None
    here = os.path.dirname(including)
    if exists(f"{here}/{name}"):
        return normal(f"{here}/{name}")
    top = including.split("/", 1)[0]
    if top in TEST_AREAS:
        # The test's own include folders, then the internals a static build exposes.
        area = including.split("/")[:2]
        for root in ["tests/support", "/".join(area)] + INTERNAL_ROOTS + list(APPLICATION_AREAS):
            if exists(f"{root}/{name}"):
                return normal(f"{root}/{name}")
        matches = [f for f in files if f.startswith(top + "/") and f.endswith("/" + name)]
        return matches[0] if matches else ""
    # The library's own roots, then another library's internals (which it may not reach).
    for root in QUOTE_ROOTS.get(top, []) + INTERNAL_ROOTS:
        if exists(f"{root}/{name}"):
            return normal(f"{root}/{name}")
    return ""


def declarations(cmake_files):
    """Folder -> the internal parts its CMake files declare by linking static builds."""
    declared = {}

    def add(folder, text):
        for build, parts in STATIC_BUILDS.items():
            if re.search(r"\b" + build + r"\b", text):
                declared.setdefault(folder, set()).update(parts)

    for path in cmake_files:
        if path.split("/", 1)[0] not in TEST_AREAS:
            continue
        text = open(os.path.join(ROOT, path)).read()
        folder = os.path.dirname(path)
        # kestravon_test_executable(<name> <folder> <libraries>...) declares for tests/<folder>.
        for name, sub, libraries in re.findall(r"kestravon_test_executable\(\s*(\S+)\s+(\S+)([^)]*)\)", text):
            add(f"{folder}/{sub}", libraries)
        add(folder, re.sub(r"kestravon_test_executable\([^)]*\)", "", text))
    return declared


def declared_for(path, declared):
    parts = set()
    folder = os.path.dirname(path)
    while folder:
        parts |= declared.get(folder, set())
        folder = os.path.dirname(folder)
    return parts


# Include paths that point into a library's internals, and the folders allowed to write them.
INTERNAL_PATHS = [
    (re.compile(r"/native/?(\)|\s|$)"), ("native/",)),
    (re.compile(r"logging/src\b"), ("logging/",)),
    (re.compile(r"runtime/src\b"), ("runtime/", "KestravonNET/")),
    (re.compile(r"DarOzaZuv/src\b"), ("DarOzaZuv/", "KestravonNET/")),
    (re.compile(r"KestravonNET/(src|internal)\b"), ("KestravonNET/",)),
]


def main():
    files = subprocess.run(["git", "-C", ROOT, "ls-files", "--cached", "--others", "--exclude-standard"],
                           capture_output=True, text=True, check=True).stdout.split()
    files = [f for f in files if exists(f)]
    cmake_files = [f for f in files if f.endswith("CMakeLists.txt") or f.endswith(".cmake")]
    declared = declarations(cmake_files)
    problems = []

    for path in files:
        if not SOURCE.search(path):
            continue
        part = part_of(path)
        if part is None:
            continue
        with open(os.path.join(ROOT, path), errors="replace") as source:
            for number, line in enumerate(source, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                close = ">" if kind == "<" else '"'
                where = f"{path}:{number}: {kind}{name}{close}"
                target = resolve(path, kind, name, files)
                if target is None:
                    continue
                if target == "":
                    problems.append(f"{where}: names no file of the tree")
                    continue
                if kind == '"' and ".." in name.split("/"):
                    if target.split("/", 1)[0] != path.split("/", 1)[0]:
                        problems.append(f"{where}: climbs into {target.split('/', 1)[0]}/; include it by its own path")
                        continue
                target_part = part_of(target)
                if target_part is None:
                    continue
                allowed = set(ALLOWED[part])
                if part == "test":
                    allowed |= declared_for(path, declared)
                if target_part not in allowed:
                    if part == "test" and target_part in LIBRARY_INTERNALS:
                        problems.append(f"{where}: reaches {target_part} without declaring it "
                                        f"(link the library's static build in this folder's CMake file)")
                    else:
                        problems.append(f"{where}: {part} may not include {target_part}")
                elif part in ("genapi-public", "genapi-internal") and target_part == "object-public":
                    relative = target.split("/include/", 1)[1]
                    if relative not in NODE_LAYER_USES:
                        problems.append(f"{where}: the node layer uses only the error model, text helpers and "
                                        f"managed logger of the public objects")

    for path in cmake_files:
        with open(os.path.join(ROOT, path)) as text:
            for number, line in enumerate(text, 1):
                code = line.split("#", 1)[0]
                for pattern, owners in INTERNAL_PATHS:
                    if pattern.search(code) and not path.startswith(owners):
                        problems.append(f"{path}:{number}: points at a library's internal headers; "
                                        f"link its static build (<library>_static) instead")

    for problem in problems:
        print(problem)
    if problems:
        print("layers: includes above cross the layers the wrong way")
        return 1
    print("layers: every include goes the right way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
