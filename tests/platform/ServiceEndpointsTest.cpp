#include "OrvaneTest.h"

#include "platform/Files.h"
#include "platform/ServiceEndpoints.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {
class ServiceEndpointsTest : public OrvaneTest {};

QStringList listed(const ServiceEndpoints::Addresses& a)
{
    return {a.chatProxy,  a.imageProxy, a.imageTest,  a.usageAlert,
            a.serverDate, a.httpsProbe, a.noticeFile, a.remoteTokenFile};
}
} // namespace

// Without a settings file every address points at the local service, with the paths the program expects.
// The paths are spelled out here, not taken from ServicePaths: this is the check of what goes on the wire.
TEST_F(ServiceEndpointsTest, DefaultsPointAtTheLocalService)
{
    EXPECT_EQ(listed(ServiceEndpoints::current()), (QStringList{
                                                       u"http://127.0.0.1:47880/orvane/openai-proxy/"_s,
                                                       u"http://127.0.0.1:47880/orvane/image-proxy/"_s,
                                                       u"http://127.0.0.1:47880/orvane/image-test/"_s,
                                                       u"http://127.0.0.1:47880/orvane/usage-alert/"_s,
                                                       u"http://127.0.0.1:47880/date/"_s,
                                                       u"https://127.0.0.1:47880/https/"_s,
                                                       u"http://127.0.0.1:47880/updates/orvane-remote.txt"_s,
                                                       u"http://127.0.0.1:47880/remote/0001.txt"_s,
                                                   }));
    EXPECT_TRUE(messages.isEmpty());
}

// The settings file beside the preferences file moves the two hosts and single addresses; lines that can't
// be used are reported once and the rest still applies.
TEST_F(ServiceEndpointsTest, TheSettingsFileOverridesAddresses)
{
    ASSERT_EQ(Files::writeAtomically(ServiceEndpoints::settingsFilePath(),
                                     "# addresses\n"
                                     "chatProxy = http://chat.example.test:8080/proxy/\n"
                                     "PROXYHOST=http://proxy.example.test/\n"
                                     "webHost=http://www.example.test:81\n"
                                     "serverDate=file:///etc/passwd\n"
                                     "colour=blue\n"
                                     "no equals sign\n"),
              QString());
    const auto& a = ServiceEndpoints::current();
    EXPECT_EQ(a.chatProxy, u"http://chat.example.test:8080/proxy/"_s);
    EXPECT_EQ(a.imageTest, u"http://proxy.example.test"_s + QLatin1StringView(ServicePaths::ImageTest));
    EXPECT_EQ(a.serverDate, u"http://proxy.example.test"_s + QLatin1StringView(ServicePaths::ServerDate));
    EXPECT_EQ(a.httpsProbe, u"https://proxy.example.test"_s + QLatin1StringView(ServicePaths::HttpsProbe));
    EXPECT_EQ(a.noticeFile, u"http://www.example.test:81"_s + QLatin1StringView(ServicePaths::NoticeFile));
    EXPECT_EQ(a.remoteTokenFile, u"http://www.example.test:81"_s + QLatin1StringView(ServicePaths::RemoteTokenFile));

    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"line 5"_s));
    EXPECT_TRUE(messages[0].contains(u"line 6: unknown key \"colour\""_s));
    EXPECT_TRUE(messages[0].contains(u"line 7: no \"=\""_s));
    ServiceEndpoints::current();
    EXPECT_EQ(messages.size(), 1); // read once
    messages.clear();
}

// The user may keep the file with his other settings elsewhere and link it in: the addresses are read through
// the link.
TEST_F(ServiceEndpointsTest, ALinkedSettingsFileIsRead)
{
    const QString kept = prefsFolder() + u"/dotfiles/services.conf"_s;
    ASSERT_TRUE(QDir().mkpath(prefsFolder() + u"/dotfiles"_s));
    ASSERT_EQ(Files::writeAtomically(kept, "chatProxy=http://chat.example.test/proxy/\n"), QString());
    ASSERT_TRUE(QFile::link(kept, ServiceEndpoints::settingsFilePath()));

    EXPECT_EQ(ServiceEndpoints::current().chatProxy, u"http://chat.example.test/proxy/"_s);
    EXPECT_TRUE(messages.isEmpty());
}

// Problems are listed in the order of their lines, whichever pass found them.
TEST_F(ServiceEndpointsTest, ProblemsAreListedByLine)
{
    QStringList problems;
    ServiceEndpoints::detail::parseSettings(u"no equals\n"
                                            "chatProxy=ftp://x\n"
                                            "proxyHost=file:///p\n"
                                            "colour=blue\n"
                                            "webHost=javascript:x\n"
                                            "also no equals\n"_s,
                                            ServiceEndpoints::defaults(), &problems);
    QStringList lines;
    for (const QString& p : std::as_const(problems))
        lines.append(p.section(u':', 0, 0));
    EXPECT_EQ(lines, (QStringList{u"line 1"_s, u"line 2"_s, u"line 3"_s, u"line 4"_s, u"line 5"_s, u"line 6"_s}));
}

// A test's override holds while it lives and the file-based addresses come back after it.
TEST_F(ServiceEndpointsTest, ScopedOverrideRestoresWhatItReplaced)
{
    const QString before = ServiceEndpoints::chatProxy();
    {
        ServiceEndpoints::ScopedOverride outer(
            ServiceEndpoints::forHosts(u"http://127.0.0.1:1"_s, u"http://127.0.0.1:2"_s));
        {
            ServiceEndpoints::ScopedOverride inner(
                ServiceEndpoints::forHosts(u"http://127.0.0.1:3"_s, u"http://127.0.0.1:4"_s));
            EXPECT_EQ(ServiceEndpoints::noticeFile(),
                      u"http://127.0.0.1:4"_s + QLatin1StringView(ServicePaths::NoticeFile));
        }
        EXPECT_EQ(ServiceEndpoints::chatProxy(), u"http://127.0.0.1:1"_s + QLatin1StringView(ServicePaths::ChatProxy));
        EXPECT_EQ(ServiceEndpoints::httpsProbe(),
                  u"https://127.0.0.1:1"_s + QLatin1StringView(ServicePaths::HttpsProbe));
    }
    EXPECT_EQ(ServiceEndpoints::chatProxy(), before);
}
