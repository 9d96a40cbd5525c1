#include "OrvaneTest.h"

#include "platform/ServiceEndpoints.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return runTestBinary<QGuiApplication>(argc, argv, [] {
        // No window shows what the services file reports: the test reads it as a message.
        setFixtureSteps({
            .setUp =
                [](Captured captured) {
                    ServiceEndpoints::setProblemReporter(
                        [&messages = captured.messages](const QString& text) { messages.append(text); });
                },
            .tearDown = {},
            .cleanUp = [] { ServiceEndpoints::setProblemReporter({}); },
        });
        return RUN_ALL_TESTS();
    });
}
