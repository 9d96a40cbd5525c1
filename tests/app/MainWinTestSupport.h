#pragma once

#include "app/MainWin.h"
#include "platform/ModeTimer.h"

// The main window with its one-shot start-up timers held, so a test that pumps events drives the chain
// itself instead of racing it.
inline MainWin& quietMainWin()
{
    MainWin& w = MainWin::instance();
    w.UpdateCheckTimer->setMode(ModeTimer::Off);
    w.StartupTimer->setMode(ModeTimer::Off);
    return w;
}
