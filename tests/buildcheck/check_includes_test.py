#!/usr/bin/env python3
"""The include check finds every crossing in a small tree of its own, and only those."""

import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
result = subprocess.run([sys.executable, str(here / "check_includes.py"), str(here / "fixture")],
                        capture_output=True, text=True, timeout=60)
faults = [line for line in result.stdout.splitlines() if line.startswith("src/")]
expected = [
    'src/demo/core/Demo.cpp:4: a core includes "demo/DemoGlobals.h"',
    'src/demo/core/Demo.cpp:6: a core includes "platform/widgets/Fields.h"',
    "src/demo/core/Demo.cpp:9: a core includes <QtWidgets/QPushButton>",
    "src/demo/core/Demo.cpp:10: a core includes <QtNetwork/QTcpSocket>",
    'src/platform/Thing.cpp:3: the widget-free platform includes "demo/core/Demo.h"',
    'src/platform/widgets/Bare.h: a header of the platform\'s widgets that doesn\'t include '
    '"platform/widgets/NotInCores.h"',
]
if result.returncode != 1 or faults != expected:
    print(f"exit {result.returncode}, expected 1\n--- found\n" + "\n".join(faults) + "\n--- expected\n" +
          "\n".join(expected) + "\n--- output\n" + result.stdout + result.stderr)
    sys.exit(1)
print("the include check finds what crosses the line")
