#pragma once

#include "OrvaneTest.h"
#include "Python.h"

#include "state/Globals.h"
#include "conversations/core/ConversationFiles.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <QDir>

#include <linux/capability.h>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A temporary preferences folder and the clock fixed at 15 December 2026, 15:30:00.
class ConversationTest : public OrvaneTest {
protected:
    static QDateTime start() { return QDateTime(QDate(2026, 12, 15), QTime(15, 30, 0)); }
    static QString startName() { return u"15-12-2026_15+30+00"_s; }

    static QString conversationPath(const QString& name)
    {
        return conversations::conversationsFolder() + QChar(u'/') + name;
    }
    static QString previewPath(const QString& name) { return conversations::previewsFolder() + QChar(u'/') + name; }
    static QStringList conversationNames()
    {
        return QDir(conversations::conversationsFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    }

    // A data folder of its own and fresh Globals, for one row of a table.
    void startRow()
    {
        Paths::setPreferencesFolderForTests(prefsFolder() + u"/row%1"_s.arg(++m_row));
        Globals::ResetForTests();
        messages.clear();
    }

    ScopedClock clock{start()};

private:
    int m_row = 0;
};

// The bytes Python's own codec gives for the text.
inline QByteArray pythonEncode(const QString& text, const char* codec)
{
    return runPython(u"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8')"
                     ".encode(sys.argv[1], errors='replace'))"_s,
                     {QLatin1String(codec)}, text.toUtf8());
}

// While it lives, file modes bind this thread even when it runs as root (which normally writes anywhere).
class FileModesBind {
public:
    FileModesBind()
    {
        if (::geteuid() != 0) {
            m_binds = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_binds = m_dropped;
    }
    ~FileModesBind()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;

    bool binds() const { return m_binds; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped{false};
    bool m_binds{false};
};
