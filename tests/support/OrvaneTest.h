#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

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

// Steps a test binary adds to every test's set-up and tear-down (the window tests reset what the windows
// and the settings keep).
struct FixtureSteps {
    std::function<void()> setUp;
    std::function<void()> tearDown;
};
void setFixtureSteps(FixtureSteps steps);

// The entry of every test binary: offscreen unless told otherwise, one locale whatever the machine's, the
// application object named as the program names it and gtest's flags read; then `run` runs the tests.
int runTestBinary(int argc, char** argv, const std::function<int()>& run);

// The base of every test: a fresh temporary preferences folder, Globals at their values at load, no
// windows left from the test before, message boxes and beeps captured instead of shown. A test that expects a
// box reads it with takeMessages(): one left unread at the end fails the test.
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
template <class T> T* child(QWidget* window, const char* name)
{
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        ADD_FAILURE() << "no control " << name << " in " << (window ? qPrintable(window->objectName()) : "null");
    return found;
}

// Reads a whole file, or an empty array when it is missing, once the writer thread is done with it.
QByteArray readFile(const QString& path);
