/*
 * Table tests for answer decoding. They cover ParseNonProxiedResponse pulling the content string
 * out of a chat-completions document and unescaping it, FindJSONStringEnd finding a string's
 * closing quote, and PrepareResponseText choosing between the JSON path and the proxy's
 * charset-encoded text. The last test feeds the decoder documents written by Python's and node's
 * JSON encoders in several layouts. That checks the hand-written scanner against real encoder
 * output as well as hand-written strings. Both python and node must be runnable.
 */
#include "OrvaneTest.h"
#include "Python.h"

#include "state/Globals.h"
#include "chat/core/AnswerDecoding.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

class AnswerDecodingTest : public OrvaneTest {};

// The decoder returns CR line ends, so expected texts written with LF are converted before
// comparing.
QString cr(QString text) { return text.replace(u'\n', u'\r'); }

} // namespace

// The first content string of a chat-completions document, decoded; the think block cut; CR line ends.
TEST_F(AnswerDecodingTest, ContentStringTable)
{
    struct Case {
        const char* name;
        QString json;
        QString text;
    };
    // The key matches in any case, with white space allowed around the colon, and the spaced form
    // wins even when it comes after a compact one. CRLF becomes one CR, an unknown escape keeps
    // its backslash, and a lone surrogate becomes U+FFFD. A think block is cut only when it is
    // closed, and two leading line ends are dropped only once, so four give two CRs. Null, empty,
    // unclosed or missing content gives an empty string.
    const Case cases[] = {
        {"spaced", uR"({"choices":[{"message":{"content": "Hello"}}]})"_s, u"Hello"_s},
        {"compact", uR"({"choices":[{"message":{"content":"Hello"}}]})"_s, u"Hello"_s},
        {"spaced wins behind a compact one", uR"({"content":"first","x":{"content": "second"}})"_s, u"second"_s},
        {"white space around the colon", u"{\"content\" :\n\t \"pretty\"}"_s, u"pretty"_s},
        {"key in capitals", uR"({"CONTENT": "loud"})"_s, u"loud"_s},
        {"escaped quotes", uR"({"content":"say \"hi\" now"})"_s, u"say \"hi\" now"_s},
        {"escaped backslash before n", uR"({"content":"a\\nb"})"_s, u"a\\nb"_s},
        {"line ends", uR"({"content":"1\n2\r3\r\n4\t5"})"_s, u"1\r2\r3\r4\t5"_s},
        {"slash, backspace, form feed", uR"({"content":"http:\/\/x \b\f"})"_s, u"http://x \u0008\u000c"_s},
        {"unicode escapes", uR"({"content":"caf\u00e9 \u65E5\u672c a \u003c b \u0026"})"_s, u"café 日本 a < b &"_s},
        {"surrogate pair", uR"({"content":"\ud83d\ude00!"})"_s, u"\U0001F600!"_s},
        {"lone high surrogate", uR"({"content":"x\ud83dy"})"_s, u"x\uFFFDy"_s},
        {"lone low surrogate", uR"({"content":"x\ude00y"})"_s, u"x\uFFFDy"_s},
        {"unknown escape kept", uR"({"content":"a\qb \u12G4"})"_s, u"a\\qb \\u12G4"_s},
        {"raw UTF-8", uR"({"content":"žluťoučký 日本"})"_s, u"žluťoučký 日本"_s},
        {"think block cut", uR"({"content":"\u003cthink\u003eHmm \"x\"\u003c/think\u003e\n\nAnswer"})"_s, u"Answer"_s},
        {"think block without its end stays", uR"({"content":"\u003cthink\u003eHmm\n\nAnswer"})"_s,
         u"<think>Hmm\r\rAnswer"_s},
        {"two leading line ends dropped once", uR"({"content":"\n\n\n\nx"})"_s, u"\r\rx"_s},
        {"null", uR"({"choices":[{"message":{"content":null}}]})"_s, QString()},
        {"empty string", uR"({"content":""})"_s, QString()},
        {"never closed", uR"({"content":"abc)"_s, QString()},
        {"no content", uR"({"choices":[]})"_s, QString()},
        {"reasoning_content is another key", uR"({"reasoning_content":"no","content":"yes"})"_s, u"yes"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Globals::ParseNonProxiedResponse(c.json), c.text);
    }
}

// A backslash skips the next character, a quote ends the string; running off the end gives 0.
TEST_F(AnswerDecodingTest, StringEnd)
{
    // Positions count from 1 and 0 means not found. In "ab\"c" the quote is the third character,
    // so the result is 3. In the second case the escaped quote at 3 is skipped and the final quote
    // at 5 is returned.
    EXPECT_EQ(Globals::FindJSONStringEnd(u"ab\"c"_s, 1), 3);
    EXPECT_EQ(Globals::FindJSONStringEnd(u"a\\\"b\""_s, 1), 5);
    EXPECT_EQ(Globals::FindJSONStringEnd(u"abc\\"_s, 1), 0);
    EXPECT_EQ(Globals::FindJSONStringEnd(u"abc"_s, 1), 0);
    // The start position itself is examined, so a quote right at the start is returned at once.
    EXPECT_EQ(Globals::FindJSONStringEnd(u"\""_s, 1), 1);
}

// The JSON path is taken when Force standard POST is on or the body names the three words; otherwise the
// body is the proxy's text in the charset's Mac encoding.
TEST_F(AnswerDecodingTest, PrepareResponseText)
{
    struct Case {
        const char* name;
        QString overridePost;
        QByteArray body;
        QString charset;
        QString text;
    };
    const QByteArray doc = R"({"choices":[{"message":{"content": "hi"}}]})";
    // A proxy body is decoded in the charset unless all three words appear quoted, in any case. A
    // missing word, or a word lacking its closing quote, keeps the proxy path. In forced mode a
    // body with no usable content is shown whole, decoded as UTF-8.
    const Case cases[] = {
        {"proxy text in Mac Roman", u"False"_s, "caf\x8e<br>ok", u"Western"_s, u"café<br>ok"_s},
        {"proxy text in Shift JIS", u"False"_s, "\x93\xfa\x96\x7b", u"Japanese"_s, u"日本"_s},
        {"proxy body that looks like a document", u"False"_s, doc, u"Western"_s, u"hi"_s},
        {"forced, document", u"true"_s, doc, u"Western"_s, u"hi"_s},
        {"forced, not a document: shown whole", u"True"_s, "Bad gateway", u"Western"_s, u"Bad gateway"_s},
        {"forced, null content: shown whole", u"True"_s, R"({"content":null})", u"Western"_s, uR"({"content":null})"_s},
        {"forced, UTF-8 kept whatever the charset", u"True"_s, R"({"content":"日本 é"})", u"Western"_s, u"日本 é"_s},
        {"empty proxy body", u"False"_s, {}, u"Japanese"_s, QString()},
        {"three words in capitals", u"False"_s, R"({"CHOICES":[{"MESSAGE":{"CONTENT":"up"}}]})", u"Western"_s, u"up"_s},
        {"a word missing: proxy text", u"False"_s, R"({"choices":[{"message":{}}]})", u"Western"_s,
         uR"({"choices":[{"message":{}}]})"_s},
        {"a word cut at the end: proxy text", u"False"_s, R"(""choices" "Message" "conTENT)", u"Western"_s,
         uR"(""choices" "Message" "conTENT)"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::OverridePOST = c.overridePost;
        EXPECT_EQ(Globals::PrepareResponseText(c.body, c.charset), c.text);
    }
}

// Documents written by independent encoders decode to the text they were given.
TEST_F(AnswerDecodingTest, IndependentEncoders)
{
    // The texts cover quotes, backslashes, line breaks, tabs, several scripts, emoji,
    // HTML-sensitive characters, slashes and control characters.
    const QStringList texts = {
        u"plain words"_s,
        u"quotes \" and 'single' and \\ backslash \\n not a break"_s,
        u"two\nlines\n\nand a tab\there"_s,
        u"café, 日本語, Привет, emoji \U0001F600\U0001F44D"_s,
        u"<b>bold</b> & ampersand </script>"_s,
        u"slash / and http://example.com/a?b=c"_s,
        u"control \u0001 and \u001f"_s,
    };
    // Each line: hex of a UTF-8 document. Python writes with ensure_ascii on and off, compact and indented;
    // the HTML-safe variant escapes <, > and & the way Go's encoder does, with "\/" for slashes.
    const QString python = uR"(
import json, sys
for h in sys.argv[1:]:
    t = bytes.fromhex(h).decode('utf-8')
    for ascii in (True, False):
        for indent, seps in ((None, (',', ':')), (2, (',', ': ')), (None, (', ', ': '))):
            d = {"id": "x", "choices": [{"index": 0, "message": {"role": "assistant", "content": t}}]}
            s = json.dumps(d, ensure_ascii=ascii, indent=indent, separators=seps)
            print(s.encode('utf-8').hex())
    d = {"choices": [{"message": {"content": t}}]}
    s = json.dumps(d).replace('<', '\\u003c').replace('>', '\\u003e').replace('&', '\\u0026').replace('/', '\\/')
    print(s.encode('utf-8').hex())
)"_s;
    const QString node = uR"(
for (const h of process.argv.slice(1)) {
  const t = Buffer.from(h, 'hex').toString('utf8');
  const d = {choices: [{message: {role: 'assistant', content: t}}]};
  console.log(Buffer.from(JSON.stringify(d)).toString('hex'));
  console.log(Buffer.from(JSON.stringify(d, null, 2)).toString('hex'));
}
)"_s;
    QStringList args;
    for (const QString& t : texts)
        args << QString::fromLatin1(t.toUtf8().toHex());

    const QStringList pythonDocs = runPythonText(python, args).split(u'\n');
    // Seven documents per text: two ASCII modes times three layouts, plus the HTML-safe variant.
    ASSERT_EQ(pythonDocs.size(), texts.size() * 7);
    QProcess nodeRun;
    nodeRun.start(u"node"_s, QStringList{u"-e"_s, node} + args);
    ASSERT_TRUE(nodeRun.waitForFinished(ProgramDeadlineMs)) << "node did not finish";
    const QStringList nodeDocs = QString::fromLatin1(nodeRun.readAllStandardOutput()).trimmed().split(u'\n');
    // Two documents per text from node, one compact and one indented; stderr is shown when the
    // count is off.
    ASSERT_EQ(nodeDocs.size(), texts.size() * 2) << nodeRun.readAllStandardError().toStdString();

    // Forced mode takes the JSON path for every document, and as the table above shows, it decodes
    // UTF-8 whatever the charset.
    Globals::OverridePOST = u"True"_s;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QStringList docs = pythonDocs.mid(i * 7, 7) + nodeDocs.mid(i * 2, 2);
        for (const QString& hex : docs) {
            const QByteArray doc = QByteArray::fromHex(hex.toLatin1());
            SCOPED_TRACE(doc.toStdString());
            EXPECT_EQ(Globals::PrepareResponseText(doc, u"Western"_s), cr(texts[i]));
        }
    }
}
