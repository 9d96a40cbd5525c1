#pragma once

#include <QStringList>

class OrvaneWindow;

// What a user sees of a window: its own title and background, and every named control's text, font,
// colours and state, one sorted line per control (so a difference reads as a diff).
QStringList looks(OrvaneWindow& window);
