#pragma once

#include "OrvaneTest.h"

// The fixture steps of a binary whose tests use widgets, around the binary's own `more` (which come last in the
// set-up and first in the tear-down): no window left from the test before, the modifier keys released, boxes
// and beeps captured for the test, and loud stand-ins for the desktop's dialogs and pages.
FixtureSteps widgetSteps(FixtureSteps more = {});
