#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

class FakeKeychain;

// gtest prints Qt text as text.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& b, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
QT_END_NAMESPACE

// Where the running test collects what the user would have seen.
struct Captured {
    QStringList& messages;
    int& beeps;
};

// Steps a test binary adds to every test: the core tests catch what the service addresses report, the window
// tests reset what the windows and the settings keep and catch their boxes and beeps. `setUp` runs first in a
// test's set-up; `tearDown` first in its tear-down, once unread boxes are checked; `cleanUp` once requests
// still in flight are dropped, before the preferences folder and Globals go.
struct FixtureSteps {
    std::function<void(Captured)> setUp;
    std::function<void()> tearDown;
    std::function<void()> cleanUp;
};
void setFixtureSteps(FixtureSteps steps);

namespace detail {
// Before the application object exists: offscreen unless told otherwise, one locale whatever the machine's.
void prepareTestProcess();
// After: the application named as the program names it, numbers in the C locale, gtest's flags read.
void startTests(int& argc, char** argv);
} // namespace detail

// The entry of every test binary, with the application object its tests need (QGuiApplication below the
// windows, QApplication for them); then `run` runs the tests.
template <class Application> int runTestBinary(int argc, char** argv, const std::function<int()>& run)
{
    detail::prepareTestProcess();
    Application application(argc, argv);
    detail::startTests(argc, argv);
    return run();
}

// The base of every test: a fresh temporary preferences folder, Globals at their values at load, an empty
// working keyring, loud stand-ins for speech, and (through the binary's fixture steps) no windows left from
// the test before, message boxes and beeps captured instead of shown. A test that expects a box reads it with
// takeMessages(): one left unread at the end fails the test.
class OrvaneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString prefsFolder() const { return m_prefs.path(); }
    QString tempFolder() const { return m_temp.path(); }

    QStringList messages; // every box shown and not yet taken, in order
    QStringList takeMessages();
    int beeps = 0;
    FakeKeychain* keychain = nullptr; // the keyring every test starts with: empty and working

private:
    QTemporaryDir m_prefs;
    QTemporaryDir m_temp;
};

// How long a test waits for an event before it fails. A deadline, not an expectation: the event normally comes
// far sooner, but the tests also run on a machine that is busy with other work.
inline constexpr int WaitDeadlineMs = 60000;
// The same for an outside program a test runs (Python, openssl, node): the exhaustive codec checks take most of
// a minute on a quiet machine.
inline constexpr int ProgramDeadlineMs = 600000;

// Pumps events until the predicate holds; false (and a failure) when `timeoutMs` passes first.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = WaitDeadlineMs);

// Drains deferred deletes and pending events.
void drainEvents();

// The named control of a window, or a test failure that names it.
template <class T> T* child(QObject* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        ADD_FAILURE() << "no control " << name << " in " << (window ? qPrintable(window->objectName()) : "null");
    return found;
}

// Reads a whole file, or an empty array when it is missing, once the writer thread is done with it.
QByteArray readFile(const QString& path);
