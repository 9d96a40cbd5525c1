#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"
#include "platform/HttpRequestSocket.h"
#include "service/core/AllowanceReset.h"
#include "service/core/EndpointStages.h"
#include "service/core/TestRequests.h"
#include "state/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class AllowanceResetTest : public OrvaneTest {
protected:
    void writeSettings(const QByteArray& text, QFileDevice::Permissions permissions)
    {
        QFile file(allowancereset::settingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(permissions);
    }
};

} // namespace

// The first reset makes the settings file from the shipped defaults, readable by the user alone; a file
// others can read is made private; an empty or missing value gives no password.
TEST_F(AllowanceResetTest, PasswordComesFromAPrivateSettingsFile)
{
    EXPECT_EQ(allowancereset::resetPassword(), u"Rusty Kettle"_s);
    EXPECT_EQ(allowancereset::resetPassword(), u"Rusty Kettle"_s); // while the new file is still on its way
    BackgroundWrites::settle();
    QFile file(allowancereset::settingsFilePath());
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(readFile(file.fileName()).contains("allowanceResetPassword=Rusty Kettle\n"));

    const auto readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    writeSettings("# mine\n  allowanceResetPassword =  Open Sesame \n", readable);
    EXPECT_EQ(allowancereset::resetPassword(), u"Open Sesame"_s);
    EXPECT_FALSE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    for (const QByteArray& text : {QByteArray("allowanceResetPassword=\n"), QByteArray("# nothing here\n")}) {
        writeSettings(text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(allowancereset::resetPassword(), QString()) << text.constData();
    }
}

// A settings file the user links in from elsewhere is read through the link, and the file it leads to is
// made private; the link stays.
TEST_F(AllowanceResetTest, ALinkedSettingsFileIsReadThroughItsLink)
{
    const QString kept = prefsFolder() + u"/kept.conf"_s;
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("allowanceResetPassword=Open Sesame\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    }
    ASSERT_TRUE(QFile::link(kept, allowancereset::settingsFilePath()));

    EXPECT_EQ(allowancereset::resetPassword(), u"Open Sesame"_s);
    EXPECT_TRUE(QFileInfo(allowancereset::settingsFilePath()).isSymLink());
    EXPECT_FALSE(QFile::permissions(kept) & QFileDevice::ReadOther);
}

// A link to a file not made yet is made from the shipped default where it leads, private, and the link
// stays. What can't be read (where a link leads, or in the file's own place) gives no password and the
// reason, and is left as it was.
TEST_F(AllowanceResetTest, AFileThatCantBeReadSaysWhy)
{
    const QString path = allowancereset::settingsFilePath();
    const QString dotfiles = prefsFolder() + u"/dotfiles"_s;
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    ASSERT_TRUE(QFile::link(dotfiles + u"/diagnostics.conf"_s, path));
    QString unreadable;
    EXPECT_EQ(allowancereset::resetPassword(&unreadable), u"Rusty Kettle"_s);
    BackgroundWrites::settle();
    EXPECT_EQ(unreadable, QString());
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(readFile(dotfiles + u"/diagnostics.conf"_s).contains("allowanceResetPassword=Rusty Kettle\n"));
    EXPECT_EQ(QFile::permissions(dotfiles + u"/diagnostics.conf"_s) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(QFile::remove(path));

    const QString elsewhere = prefsFolder() + u"/elsewhere"_s;
    const auto linkTo = [&](const QString& target) { ASSERT_TRUE(QFile::link(target, path)); };
    const struct {
        const char* name;
        std::function<void()> plant;
        QString reason;
    } cases[] = {
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
             linkTo(elsewhere);
         },
         u"it is not a regular file"_s},
        {"a link to a device", [&] { linkTo(u"/dev/zero"_s); }, u"it is not a regular file"_s},
        {"a link to a folder", [&] { linkTo(dotfiles); }, u"it is a folder, not a file"_s},
        {"a loop",
         [&] {
             linkTo(elsewhere);
             ASSERT_TRUE(QFile::link(path, elsewhere));
         },
         u"Too many levels of symbolic links"_s},
        {"a file over the bound",
         [&] {
             QFile huge(path);
             ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
             ASSERT_TRUE(huge.resize(qint64(1024) * 1024));
         },
         u"it is larger than 65536 bytes, more than such a file ever holds"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        unreadable.clear();
        EXPECT_EQ(allowancereset::resetPassword(&unreadable), QString());
        EXPECT_EQ(unreadable, c.reason);
        BackgroundWrites::settle();
        EXPECT_FALSE(BackgroundWrites::intended(path)) << "nothing is written in its place";
        ASSERT_TRUE(QFile::remove(path));
        QFile::remove(elsewhere);
    }
}

// The typed text allows the reset when it equals the password or a remote token of 7 bytes or more,
// ignoring case; an empty password matches nothing, not even an empty field.
TEST(AllowanceResetRulesTest, WhoMayReset)
{
    const QString password = u"Rusty Kettle"_s;
    const struct {
        QString typed, password, token;
        bool allowed;
    } cases[] = {
        {u""_s, password, u""_s, false},
        {u"rusty KETTLE"_s, password, u""_s, true},
        {u"Rusty Kettle "_s, password, u""_s, false},
        {u""_s, u""_s, u""_s, false},
        {u"anything"_s, u""_s, u""_s, false},
        {u"abcdefg"_s, u""_s, u"ABCDEFG"_s, true},
        {u"abcdef"_s, password, u"abcdef"_s, false},
        {u"abcdef\n"_s, password, u"abcdef\n"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowancereset::allows(c.typed, c.password, c.token), c.allowed)
            << c.typed.toStdString() << " / " << c.token.toStdString();
}

// Only a whole status-200 answer is a token; its text is kept as it came.
TEST(AllowanceResetRulesTest, TokenFromTheFetch)
{
    const struct {
        TimedGetResult result;
        QString token;
    } cases[] = {
        {{200, "abcdef\n", 0}, u"abcdef\n"_s},
        {{404, "<html>Not Found</html>", 0}, u""_s},
        {{200, "abcdefgh", 102}, u""_s}, // cut off by the time-out
        {{0, "", 102}, u""_s},
        {{200, QByteArray(5000, 'x'), 0}, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowancereset::tokenFrom(c.result), c.token) << c.result.status;
    EXPECT_FALSE(allowancereset::isToken(u"abcdef"_s));
    EXPECT_TRUE(allowancereset::isToken(u"abcdefg"_s));
}

// A reply counts for the test only when its request was marked by the stage that is still waiting.
TEST(TestRequestsTest, OnlyTheWaitingStagesRequestsCount)
{
    using namespace testrequests;
    testEnded();
    markNextRequest(RequestKind::Date);
    EXPECT_FALSE(takeTag(RequestKind::Date).isTest()) << "no stage waits";

    stageStarted(u"date"_s);
    EXPECT_FALSE(takeTag(RequestKind::Date).isTest()) << "nothing marked";
    markNextRequest(RequestKind::Date);
    EXPECT_FALSE(takeTag(RequestKind::Post).isTest()) << "another kind";
    EXPECT_TRUE(pendingTag(RequestKind::Date).isTest());
    const Tag first = takeTag(RequestKind::Date);
    EXPECT_TRUE(isCurrent(first));
    EXPECT_FALSE(takeTag(RequestKind::Date).isTest()) << "the mark is used up";

    stageStarted(u"updates"_s);
    EXPECT_FALSE(isCurrent(first)) << "its stage is over";
    markNextRequest(RequestKind::Get);
    const Tag second = takeTag(RequestKind::Get);
    EXPECT_TRUE(isCurrent(second));
    testEnded();
    EXPECT_FALSE(isCurrent(second)) << "the test ended";
    EXPECT_FALSE(isCurrent(Tag{}));
}

// What counts as an answer, and how each answer is shown.
TEST(EndpointStagesTest, AnswersAndHowTheyShow)
{
    using endpointtest::Shown;
    using endpointtest::Stage;
    using K = Shown::Kind;
    const struct {
        Stage stage;
        QString result;
        bool answer;
        K kind;
        QString shown;
    } cases[] = {
        {Stage::Date, u"FAIL"_s, false, K::Unchanged, {}},
        {Stage::Date, u"20261216"_s, true, K::Good, u"OK"_s},
        {Stage::Date, u"19991231"_s, true, K::Unchanged, {}},
        {Stage::Updates, u"currentX: "_s + Version::Text, true, K::Good, u"OK"_s},
        {Stage::Updates, u"CurrentX: "_s + Version::Text, true, K::Good, u"OK"_s},
        {Stage::Updates, u"<html>"_s, true, K::Unchanged, {}},
        {Stage::Http, u""_s, false, K::Good, u""_s},
        {Stage::Http, u"FAIL"_s, true, K::Fail, u"FAIL"_s},
        {Stage::Https, u"OK"_s, true, K::Good, u"OK"_s},
        {Stage::Dalle, u"OK"_s, true, K::Good, u"OK"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(endpointtest::nameOf(c.stage).toStdString() + ' ' + c.result.toStdString());
        EXPECT_EQ(endpointtest::hasAnswer(c.stage, c.result), c.answer);
        if (c.answer) {
            const Shown shown = endpointtest::shownFor(c.stage, c.result);
            EXPECT_EQ(shown.kind, c.kind);
            EXPECT_EQ(shown.text, c.shown);
        }
    }
    EXPECT_EQ(endpointtest::stageNamed(u"HTTPS"_s), Stage::Https);
}
