#include "OrvaneTest.h"

#include "localservice/ServiceSettings.h"
#include "platform/Files.h"
#include "platform/ServiceEndpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using localservice::ServiceSettings;

namespace {
// Only the owner may read and write it.
bool isPrivate(const QString& path)
{
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & Files::PrivateFile) == Files::PrivateFile && !(p & others);
}
} // namespace

// The template reads back as the defaults, and its port is the one the program's addresses use.
TEST(ServiceSettingsTest, TemplateReadsAsTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"orvane-localservice.conf"_s);
    QStringList notes;
    EXPECT_EQ(ServiceSettings::load(path, &notes).port, ServiceEndpoints::DefaultPort);
    ASSERT_EQ(ServiceSettings::writeTemplate(path), QString());
    EXPECT_TRUE(isPrivate(path));
    const ServiceSettings s = ServiceSettings::load(path, &notes);
    EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
    EXPECT_EQ(s.port, ServiceEndpoints::DefaultPort);
    EXPECT_TRUE(s.upstreamUrl.isEmpty());
    EXPECT_EQ(s.upstreamTokenField, u"max_tokens"_s);
}

// Values are read, unusable lines are reported, and a file that holds a key is made private.
TEST(ServiceSettingsTest, ReadsValuesAndKeepsTheKeyPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"orvane-localservice.conf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# comment\n"
               "port = 48001\n"
               "upstreamUrl=https://chat.example.test/v1/chat/completions\n"
               "UPSTREAMKEY=sk-secret-value\n"
               "upstreamModel=small\n"
               "noticeFile=/srv/notice.txt\n"
               "remoteToken=Token of the month\n"
               "port=99999\n"
               "colour=blue\n");
    file.close();
    ASSERT_TRUE(QFile::setPermissions(path, Files::PrivateFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QStringList notes;
    const ServiceSettings s = ServiceSettings::load(path, &notes);
    EXPECT_EQ(s.port, 48001);
    EXPECT_EQ(s.upstreamUrl, u"https://chat.example.test/v1/chat/completions"_s);
    EXPECT_EQ(s.upstreamKey, "sk-secret-value");
    EXPECT_EQ(s.upstreamModel, u"small"_s);
    EXPECT_EQ(s.noticeFile, u"/srv/notice.txt"_s);
    EXPECT_EQ(s.remoteToken, "Token of the month");
    EXPECT_TRUE(isPrivate(path));
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[0].contains(u"line 8"_s));
    EXPECT_TRUE(notes[1].contains(u"unknown key \"colour\""_s));
    EXPECT_TRUE(notes[2].contains(u"made private"_s));
    for (const QString& note : notes)
        EXPECT_FALSE(note.contains(u"sk-secret"_s) || note.contains(u"Token of"_s));
}

// The user's own file may be a link into a folder of his (his dotfiles): it is read where the link leads, and
// made private there; a link to something that is not a regular file is refused, and told.
TEST(ServiceSettingsTest, ALinkedFileIsReadWhereItLeads)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(u"dotfiles-service.conf"_s);
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("port=48002\nupstreamKey=sk-linked\n");
    }
    ASSERT_TRUE(QFile::setPermissions(kept, Files::PrivateFile | QFileDevice::ReadOther));
    const QString path = dir.filePath(u"orvane-localservice.conf"_s);
    ASSERT_TRUE(QFile::link(kept, path));

    QStringList notes;
    const ServiceSettings s = ServiceSettings::load(path, &notes);
    EXPECT_EQ(s.port, 48002);
    EXPECT_EQ(s.upstreamKey, "sk-linked");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(isPrivate(kept));

    const QString folderLink = dir.filePath(u"folder.conf"_s);
    ASSERT_TRUE(QFile::link(dir.path(), folderLink));
    notes.clear();
    EXPECT_EQ(ServiceSettings::load(folderLink, &notes).port, ServiceEndpoints::DefaultPort);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(folderLink));
}
