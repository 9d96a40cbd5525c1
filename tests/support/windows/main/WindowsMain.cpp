#include "LiveRequests.h"
#include "WidgetSteps.h"

#include "app/App.h"
#include "chat/RequestSockets.h"
#include "settings/Preferences.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return runTestBinary<QApplication>(argc, argv, [] {
        App orvane; // the application object, as the program's entry creates it
        setFixtureSteps(widgetSteps({
            .setUp =
                [&orvane](Captured) {
                    orvane.AppInitialised = false;
                    settings::resetForTests();
                },
            .tearDown =
                [] {
                    // A request still in flight must not answer into the next test.
                    for (RequestSocket* socket : liveRequests())
                        delete socket;
                    settings::resetForTests();
                },
            .cleanUp = {},
        }));
        return RUN_ALL_TESTS();
    });
}
