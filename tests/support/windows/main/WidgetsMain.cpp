#include "WidgetSteps.h"

#include <QApplication>

// The entry of a test binary of the platform's widgets: an application object for widgets, and nothing of
// the program's.
int main(int argc, char** argv)
{
    return runTestBinary<QApplication>(argc, argv, [] {
        setFixtureSteps(widgetSteps());
        return RUN_ALL_TESTS();
    });
}
