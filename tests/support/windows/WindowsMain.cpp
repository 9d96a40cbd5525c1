#include "LiveRequests.h"
#include "OrvaneTest.h"

#include "app/App.h"
#include "chat/RequestSockets.h"
#include "settings/Preferences.h"

int main(int argc, char** argv)
{
    return runTestBinary(argc, argv, [] {
        App orvane; // the application object, as the program's entry creates it
        setFixtureSteps({
            .setUp =
                [&orvane] {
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
        });
        return RUN_ALL_TESTS();
    });
}
