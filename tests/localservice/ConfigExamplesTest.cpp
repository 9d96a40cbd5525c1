/*
 * Checks that the README's configuration examples load exactly as printed into both the local
 * service's settings file and the endpoints file, and that lines with unusable text are reported
 * by line number. The fixture writes the given text to a file's path with Files::writeAtomically
 * and then loads it back. The two files report problems differently: the service settings return
 * notes through a list, while the endpoints file shows its problems as messages read with
 * takeMessages.
 */
#include "OrvaneTest.h"

#include "localservice/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/ServiceEndpoints.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;
using localservice::ServiceSettings;

namespace {

class ConfigExamplesTest : public OrvaneTest {
protected:
    QString servicePath() const { return prefsFolder() + u"/orvane-localservice.conf"_s; }
    ServiceSettings loadService(const QByteArray& text, QStringList* notes) const
    {
        // An empty error string from writeAtomically means the write worked; a failed write is
        // reported but the load still runs.
        EXPECT_EQ(Files::writeAtomically(servicePath(), text, Files::PrivateFile), QString());
        return ServiceSettings::load(servicePath(), notes);
    }
    const ServiceEndpoints::Addresses& loadAddresses(const QByteArray& text) const
    {
        EXPECT_EQ(Files::writeAtomically(ServiceEndpoints::settingsFilePath(), text, Files::PrivateFile), QString());
        return ServiceEndpoints::current();
    }
};

// The README's indented example block that holds `line`, as the user would copy it (indent removed).
QByteArray readmeExample(const QByteArray& line)
{
    QFile readme(QStringLiteral(ORVANE_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    QByteArray block;
    bool found = false;
    // An indented line joins the current block with its four-space indent cut off, and a blank
    // line leaves the block open. Any other line ends the block: it is returned if one of its
    // lines started with `line`, and dropped otherwise.
    for (const QByteArray& raw : readme.readAll().split('\n')) {
        if (raw.startsWith("    ")) {
            block += raw.mid(4) + '\n';
            // Once one line of the block matches, found stays true until the block ends.
            found = found || raw.mid(4).startsWith(line);
        } else if (!raw.isEmpty()) {
            if (found)
                return block;
            // For example, a block "port=1" followed by prose is dropped here when the search is
            // for "proxyHost=".
            block.clear();
        }
    }
    ADD_FAILURE() << "no example in the README with " << line.toStdString();
    return {};
}

} // namespace

// The README's example lines, comments after the values included, work as they stand in both files.
TEST_F(ConfigExamplesTest, TheReadmeExamplesWorkVerbatim)
{
    QStringList notes;
    const ServiceSettings s = loadService(readmeExample("upstreamUrl="), &notes);
    EXPECT_EQ(notes, QStringList());
    EXPECT_EQ(s.port, 47880);
    EXPECT_EQ(s.upstreamUrl, u"https://chat.example.com/v1/chat/completions"_s);
    EXPECT_EQ(s.upstreamKey, "...");
    EXPECT_EQ(s.upstreamModel, u"..."_s);
    EXPECT_EQ(s.upstreamTokenField, u"max_tokens"_s);
    // Placeholder paths stay commented out: copied as they are, they would stop the service from starting.
    EXPECT_EQ(s.tlsCertificate, QString());
    EXPECT_EQ(s.tlsKey, QString());
    EXPECT_EQ(s.noticeFile, QString());

    const ServiceEndpoints::Addresses& a = loadAddresses(readmeExample("proxyHost="));
    EXPECT_EQ(takeMessages(), QStringList());
    EXPECT_EQ(a.chatProxy, u"http://proxy.example.com"_s + QLatin1StringView(ServicePaths::ChatProxy));
    EXPECT_EQ(a.imageTest, u"http://proxy.example.com"_s + QLatin1StringView(ServicePaths::ImageTest));
    EXPECT_EQ(a.httpsProbe, u"https://proxy.example.com"_s + QLatin1StringView(ServicePaths::HttpsProbe));
    EXPECT_EQ(a.noticeFile, u"http://www.example.com"_s + QLatin1StringView(ServicePaths::NoticeFile));
}

// A comment starts at "#" after a blank only; what is left and still can't be used is refused with its line,
// and never kept as a value.
TEST_F(ConfigExamplesTest, UnusableValuesAreReportedByTheirLine)
{
    QStringList notes;
    const ServiceSettings s = loadService("upstreamModel=small#2\t# the model\n"
                                          "port=47999 (the port)\n"
                                          "upstreamUrl=chat.example.com  # no scheme\n"
                                          "upstreamKey=sk-abc used when Orvane sends none\n"
                                          "noticeFile=/srv/notice#1.txt\n",
                                          &notes);
    EXPECT_EQ(s.upstreamModel, u"small#2"_s);
    EXPECT_EQ(s.noticeFile, u"/srv/notice#1.txt"_s);
    // The refused port line leaves the default 47880 in place.
    EXPECT_EQ(s.port, 47880);
    EXPECT_EQ(s.upstreamUrl, QString());
    EXPECT_EQ(s.upstreamKey, QByteArray());
    ASSERT_EQ(notes.size(), 3) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes[0].endsWith(u"line 2: the port must be a number from 1 to 65535"_s));
    EXPECT_TRUE(notes[1].contains(u"line 3: "_s));
    EXPECT_TRUE(notes[2].contains(u"line 4: "_s));
    // The note for the key's line must not repeat the key itself.
    EXPECT_FALSE(notes.join(u' ').contains(u"sk-abc"_s));

    const ServiceEndpoints::Addresses& a = loadAddresses("chatProxy=http://chat.example.test/proxy/#top\n"
                                                         "proxyHost=http://proxy.example.test chat proxy\n");
    // Here "#" follows no blank, so "#top" stays part of the address.
    EXPECT_EQ(a.chatProxy, u"http://chat.example.test/proxy/#top"_s);
    // serverDate is not set in this file, and the proxyHost line is refused, so serverDate keeps
    // its default.
    EXPECT_EQ(a.serverDate, ServiceEndpoints::defaults().serverDate);
    // Problems in the endpoints file come back as one message each.
    const QStringList boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(
        boxes[0].contains(u"line 2: \"http://proxy.example.test chat proxy\" is not an http or https address"_s));
}
