#include "OrvaneTest.h"

#include "app/App.h"
#include "chat/RequestSockets.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // Every test runs in the same locale, whatever the machine's.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    QLocale::setDefault(QLocale::c());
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
                const auto inFlight =
                    QCoreApplication::instance()->findChildren<RequestSocket*>(Qt::FindDirectChildrenOnly);
                for (RequestSocket* socket : inFlight)
                    delete socket;
                settings::resetForTests();
            },
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
