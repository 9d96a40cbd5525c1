// The entries of the message list: the user's label, and the role and text of an entry.
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Test texts write CR as "|" so the tables read like the transcript.
QString cr(const char* text) { return QString::fromUtf8(text).replace(u'|', u'\r'); }

class EntriesTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        Globals::Language = u"English"_s;
        Globals::AIResponder = u"AI:"_s;
    }
};

} // namespace

// The user's label follows the interface language.
TEST_F(EntriesTest, UserLabelFollowsTheLanguage)
{
    for (const auto& [language, label] :
         {std::pair{"English", "You:"}, {"Slovenian", "Ti:"}, {"slovenian", "Ti:"}, {"German", "You:"}, {"", "You:"}}) {
        Globals::Language = QString::fromUtf8(language);
        EXPECT_EQ(Globals::LocalisedID(), QString::fromUtf8(label)) << language;
    }
}

// Role and text of live and rebuilt entries: any of the user labels in either language, the current
// assistant label, and nothing for other labels.
TEST_F(EntriesTest, ReadsRoleAndBodyOfAnEntry)
{
    struct Case {
        const char* entry;
        const char* language;
        const char* role;
        const char* body;
    };
    const Case cases[] = {
        {"You:    |  word  ||", "English", "user", "word"},
        {"You::   |word|", "English", "user", "word"},
        {"YOU:    |shout", "English", "user", "shout"},
        {"Ti:    |zdravo||", "English", "user", "zdravo"},
        {"You:    |hello||", "Slovenian", "user", "hello"},
        {"User:    |marked||", "English", "user", "marked"},
        {"You:    |\tindented\t||", "English", "user", "\tindented\t"},
        {"AI:    |Hello<br>there||", "English", "assistant", "Hello|there"},
        {"ai:    |lower||", "English", "assistant", "lower"},
        {"ChatGPT:    |old label||", "English", "", "ChatGPT:    |old label"},
        {"You:    |||", "English", "user", ""},
        {"", "English", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Globals::Language = QString::fromUtf8(c.language);
        EXPECT_EQ(Globals::ConversationEntryRole(cr(c.entry)), QString::fromUtf8(c.role));
        EXPECT_EQ(Globals::ConversationEntryBody(cr(c.entry)), cr(c.body));
    }
}
