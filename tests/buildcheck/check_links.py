#!/usr/bin/env python3
"""The widget-free line, read from the binaries: none of those named links Qt Widgets or printing directly.
Usage: check_links.py <binary>... Prints each binary that does and exits 1."""

import re
import subprocess
import sys

WIDGETS = re.compile(r"\[(libQt6(?:Widgets|PrintSupport)\.so[^\]]*)\]")


def main():
    faults = []
    for binary in sys.argv[1:]:
        dynamic = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True,
                                 timeout=60).stdout
        needed = []
        for line in dynamic.splitlines():
            match = WIDGETS.search(line)
            if "(NEEDED)" in line and match:
                needed.append(match.group(1))
        if needed:
            faults.append(f"{binary} links {', '.join(needed)}")
    for fault in faults:
        print(fault)
    if faults:
        print("a widget-free binary links a widget library: look for what its link line pulls in")
        return 1
    print(f"{len(sys.argv) - 1} binaries link no widget")
    return 0


if __name__ == "__main__":
    sys.exit(main())
