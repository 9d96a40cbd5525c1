#!/usr/bin/env python3
"""The widget-free line, read from the sources: what a core, the widget-free platform, the local service and the
state may include, and that every header of the platform's widgets refuses a core. Usage: check_includes.py <source
root>. Prints each include that crosses the line and exits 1."""

import re
import sys
from pathlib import Path

QUOTED = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
ANGLED = re.compile(r'^[ \t]*#[ \t]*include[ \t]*<([^>]+)>', re.M)

STATE = re.compile(r"state/[^/]+$")
PLATFORM = re.compile(r"platform/[^/]+$")  # the widget-free platform: no subfolder
CORE = re.compile(r"[a-z]+/core/[^/]+$")
LOCALSERVICE = re.compile(r"localservice/[^/]+$")
# Qt's modules by their folders, which every target sees (the folder-less form doesn't compile without the
# module): the widget modules are refused everywhere below the line, the network module in a core too, whose
# sockets only the platform drives.
WIDGET_MODULES = re.compile(r"Qt(Widgets|PrintSupport)/")
CORE_MODULES = re.compile(r"Qt(Widgets|PrintSupport|Network)/")

# The header that refuses to compile in a core.
REFUSAL = "platform/widgets/NotInCores.h"

# Includes that are on their way out, by file: each entry goes when its file no longer needs it (the check
# says so).
PENDING = {}

# Which files, what each may include besides Qt and the standard library, and which of Qt's modules it may not.
AREAS = [
    ("src/*/core/*", "a core", [STATE, PLATFORM, CORE], CORE_MODULES),
    ("src/platform/*", "the widget-free platform", [STATE, PLATFORM], WIDGET_MODULES),
    ("src/localservice/*", "the local service", [STATE, PLATFORM, LOCALSERVICE], WIDGET_MODULES),
    ("src/state/*", "the state", [STATE], WIDGET_MODULES),
]


def sources(root, pattern):
    return sorted(p for p in root.glob(pattern) if p.is_file() and p.suffix in (".h", ".cpp", ".in"))


def main():
    root = Path(sys.argv[1]).resolve()
    faults = []
    pending_used = set()
    for pattern, area, allowed, refused_modules in AREAS:
        for path in sources(root, pattern):
            name = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8")
            for match in QUOTED.finditer(text):
                header = match.group(1)
                if any(rule.match(header) for rule in allowed):
                    continue
                if header in PENDING.get(name, ()):
                    pending_used.add((name, header))
                    continue
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f'{name}:{line}: {area} includes "{header}"')
            for match in ANGLED.finditer(text):
                if refused_modules.match(match.group(1)):
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{name}:{line}: {area} includes <{match.group(1)}>")
    # Every header of the platform's widgets refuses a core, whether or not it names a widget itself.
    refusal = f'"{REFUSAL}"'
    for path in sources(root, "src/platform/widgets/*.h"):
        name = path.relative_to(root).as_posix()
        if name != "src/" + REFUSAL and refusal not in path.read_text(encoding="utf-8"):
            faults.append(f"{name}: a header of the platform's widgets that doesn't include {refusal}")
    for name, headers in sorted(PENDING.items()):
        for header in sorted(headers):
            if (name, header) not in pending_used and (root / name).exists():
                faults.append(f'{name}: no longer includes "{header}": remove it from PENDING in {Path(__file__).name}')
    for fault in faults:
        print(fault)
    if faults:
        print("only state/, the widget-free platform/ and <subsystem>/core/ headers may be included here: "
              "return what to show and let the window code show it")
        return 1
    print(f"the widget-free line holds in {root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
