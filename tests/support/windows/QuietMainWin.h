#pragma once

#include "app/MainWin.h"
#include "platform/ModeTimer.h"

// The main window with its one-shot start-up timers held, so a test that pumps events drives the chain
// itself instead of racing it. The chain's repeating timers keep their modes and periods, but a tick of the
// real clock (which comes early or late on a busy machine) does nothing: the test calls each step's action.
inline MainWin& quietMainWin()
{
    MainWin& w = MainWin::instance();
    w.UpdateCheckTimer->setMode(ModeTimer::Off);
    w.StartupTimer->setMode(ModeTimer::Off);
    for (ModeTimer* timer : {w.RequestCheck, w.DateCheckTimer, w.HTTPSTimer})
        timer->setAction({});
    return w;
}
