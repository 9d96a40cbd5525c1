#!/usr/bin/env python3
"""The widget-free line, read from the sources: what a core, the widget-free platform, the local service and the
state may include. Usage: check_includes.py <source root>. Prints each include that crosses the line and exits 1."""

import re
import sys
from pathlib import Path

QUOTED = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
ANGLED = re.compile(r'^[ \t]*#[ \t]*include[ \t]*<([^>]+)>', re.M)

STATE = re.compile(r"state/[^/]+$")
PLATFORM = re.compile(r"platform/[^/]+$")  # the widget-free platform: no subfolder
CORE = re.compile(r"[a-z]+/core/[^/]+$")
LOCALSERVICE = re.compile(r"localservice/[^/]+$")
# Qt's widget modules, should one be named by its folder (the folder-less form doesn't compile without them).
WIDGET_MODULES = re.compile(r"Qt(Widgets|PrintSupport)/")

# Includes that are on their way out, by file: each entry goes when its file no longer needs it (the check
# says so).
PENDING = {}

# Which files, and what each may include besides Qt and the standard library.
AREAS = [
    ("src/*/core/*", "a core", [STATE, PLATFORM, CORE]),
    ("src/platform/*", "the widget-free platform", [STATE, PLATFORM]),
    ("src/localservice/*", "the local service", [STATE, PLATFORM, LOCALSERVICE]),
    ("src/state/*", "the state", [STATE]),
]


def sources(root, pattern):
    return sorted(p for p in root.glob(pattern) if p.is_file() and p.suffix in (".h", ".cpp", ".in"))


def main():
    root = Path(sys.argv[1]).resolve()
    faults = []
    pending_used = set()
    for pattern, area, allowed in AREAS:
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
                if WIDGET_MODULES.match(match.group(1)):
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{name}:{line}: {area} includes <{match.group(1)}>")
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
