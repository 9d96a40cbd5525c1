#pragma once

#include <QStringList>

class OrvaneWindow;
class QLabel;
class QWidget;

// What a user sees of a window: its own title and background, and every named control's text, font,
// colours and state, one sorted line per control (so a difference reads as a diff).
QStringList looks(OrvaneWindow& window);

// The label's text reads whole at its frame: on one line, or (a label that wraps) on the lines its frame holds.
bool readsWhole(const QLabel& label);
// The named controls of `window` shown beside `control` whose frames overlap its frame.
QStringList overlapping(OrvaneWindow& window, const QWidget& control);
