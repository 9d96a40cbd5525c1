/*
 * Checks the saved-chat format from both ends. savedChatBytes turns a transcript, a date text and
 * a charset name into file bytes, and savedChatTranscript reads such bytes back into a transcript,
 * so the round-trip cases hold the two functions to one format. Other cases pin down how reading
 * treats files of other shapes, how a date becomes part of a file name, and which notice is given
 * for characters a charset can't hold.
 */
#include "conversations/core/SavedChat.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Three header lines and a blank one, each ended by CR LF, make four CRs in all; reading starts
// the transcript right after the fourth.
const QByteArray HEADER = "---------------------------------\r\n"
                          "Orvane Chat: 15/12/2026 15:30:00\r\n"
                          "---------------------------------\r\n"
                          "\r\n";
} // namespace

// The exact bytes: the header with CR LF, the transcript with its own CRs in Mac Roman, nothing after it.
TEST(SavedChatTest, FileBytes)
{
    const QString transcript = u"You:    \rCaf\u00e9?\r\rAssistant:    \rOui.\r\r"_s;
    EXPECT_EQ(conversations::savedChatBytes(transcript, u"15/12/2026 15:30:00"_s, u"Western"_s),
              HEADER + "You:    \rCaf\x8e?\r\rAssistant:    \rOui.\r\r");
    // An empty transcript adds no bytes after the header, even with an empty charset name.
    EXPECT_EQ(conversations::savedChatBytes({}, u"15/12/2026 15:30:00"_s, u""_s), HEADER);
}

// Saved and read back, a transcript is the same, CR for CR, in every charset.
TEST(SavedChatTest, RoundTrip)
{
    const struct {
        const char* charset;
        QString transcript;
    } cases[] = {
        {"Western", u"You:    \rCaf\u00e9\r\rAI:    \rline\rbreak\r\r"_s},
        {"Western", u""_s},
        {"Western", u"\r"_s},
        {"Japanese", u"You:    \r\u65e5\u672c\u8a9e\r\r"_s},
        {"Cyrillic", u"Ti:    \r\u041f\u0440\u0438\u0432\u0435\u0442\r\r"_s},
        {"Central European", u"Ti:    \r\u0160\u010d\u017e\r\r"_s},
    };
    // The empty and lone-CR transcripts check that nothing is lost or added at the edge just after
    // the header's fourth CR.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        const QString charset = QString::fromLatin1(c.charset);
        const QByteArray bytes = conversations::savedChatBytes(c.transcript, u"15/12/2026 15:30:00"_s, charset);
        EXPECT_EQ(conversations::savedChatTranscript(bytes, charset), c.transcript);
    }
}

// Reading counts CRs only: a file with no CR, or whose bytes end at or before the fourth CR, gives
// an empty transcript. The header text is never checked, and every LF is dropped, so CR LF reads
// as CR.
TEST(SavedChatTest, ReadingFilesOfOtherShapes)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* transcript;
    } cases[] = {
        {"LF line ends only", "---\nOrvane Chat: x\n---\n\nYou:\nhi\n", ""},
        {"fewer than four CRs", "a\rb\rc\r", ""},
        {"ends at its fourth CR", "a\rb\rc\rd\r", ""},
        {"header not checked", "1\r2\r3\r4\rYou:    \rhi", "You:    \rhi"},
        {"LF dropped everywhere", "1\r\n2\r\n3\r\n\r\nhi\r\nthere", "hi\rthere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conversations::savedChatTranscript(c.bytes, u"Western"_s), QString::fromUtf8(c.transcript));
    }
}

TEST(SavedChatTest, DateSlugAndDefaultName)
{
    EXPECT_EQ(Globals::SlugifyDate(u"12/15/26"_s), u"12/15/26"_s);
    EXPECT_EQ(Globals::SlugifyDate(u"15. 12. 26"_s), u"15.-12.26"_s);
    EXPECT_EQ(Globals::SlugifyDate(u"15 12:30 x y"_s), u"15-12-30x y"_s);
    // Unlike SlugifyDate, which keeps slashes, the default name turns them into hyphens and wraps
    // the result in OVX- and .txt.
    EXPECT_EQ(conversations::savedChatDefaultName(u"15/12/2026"_s), u"OVX-15-12-2026.txt"_s);
}

// The notice names what was lost and where it is kept; nothing lost, nothing to say.
TEST(SavedChatTest, LostCharactersNotice)
{
    // Lost characters are listed in the order they occur, with a blank between each, even when
    // they stood side by side.
    EXPECT_EQ(conversations::lostCharactersNotice(u"arrow \u2192 han \u4e2d\u6587 end"_s, u"Western"_s),
              u"Some characters can't be kept with the Western character set and were written as \"?\": "
              u"\u2192 \u4e2d \u6587\r\rChoosing the Japanese character set in Settings keeps them."_s);
    // An empty charset name is treated as Western; because no single charset holds all of these
    // characters, none is suggested.
    EXPECT_EQ(conversations::lostCharactersNotice(u"\u4e2d \u010d"_s, u""_s),
              u"Some characters can't be kept with the Western character set and were written as \"?\": "
              u"\u4e2d \u010d\r\rNo character set in Settings keeps all of them."_s);
    // Japanese holds both the arrow and the Han characters, so nothing is lost and the notice is
    // empty.
    EXPECT_EQ(conversations::lostCharactersNotice(u"arrow \u2192 han \u4e2d\u6587 end"_s, u"Japanese"_s), QString());
}
