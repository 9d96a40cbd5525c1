// A chat answer read out of its reply body.
#include "chat/core/AnswerDecoding.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Text.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reasoning models put their thoughts first; the markers are matched while the text is still escaped.
const QString THINK_OPEN = u"\\u003cthink\\u003e"_s;
const QString THINK_CLOSE = u"\\u003c/think\\u003e"_s;

// The code unit of a "\uXXXX" escape starting at `at` (the backslash), or -1.
int unicodeEscape(QStringView text, qsizetype at)
{
    if (at + 6 > text.size() || text[at] != u'\\' || text[at + 1] != u'u')
        return -1;
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = Text::hexDigit(text[i].unicode());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Every JSON escape decoded in one pass; an escape JSON doesn't know stays as written.
QString decodeEscapes(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        // The run up to the next backslash goes in whole: a long answer is mostly plain text.
        const qsizetype slash = raw.indexOf(u'\\', i);
        const qsizetype runEnd = slash < 0 ? raw.size() : slash;
        if (runEnd > i) {
            out += raw.sliced(i, runEnd - i);
            i = runEnd;
            continue;
        }
        if (i + 1 >= raw.size()) {
            out += raw[i];
            ++i;
            continue;
        }
        const QChar e = raw[i + 1];
        switch (e.unicode()) {
        case u'"':
            out += u'"';
            break;
        case u'\\':
            out += u'\\';
            break;
        case u'/':
            out += u'/';
            break;
        case u'b':
            out += QChar(0x08);
            break;
        case u'f':
            out += QChar(0x0C);
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'u': {
            const int unit = unicodeEscape(raw, i);
            if (unit < 0)
                break;
            if (QChar::isHighSurrogate(char16_t(unit))) {
                const int low = unicodeEscape(raw, i + 6);
                if (low >= 0 && QChar::isLowSurrogate(char16_t(low))) {
                    out += QChar(char16_t(unit));
                    out += QChar(char16_t(low));
                    i += 12;
                    continue;
                }
                out += QChar(QChar::ReplacementCharacter);
            } else if (QChar::isLowSurrogate(char16_t(unit))) {
                out += QChar(QChar::ReplacementCharacter);
            } else {
                out += QChar(char16_t(unit));
            }
            i += 6;
            continue;
        }
        default:
            break;
        }
        if (e == u'u' || !QStringView(u"\"\\/bfnrt").contains(e))
            out += raw.mid(i, 2); // not an escape JSON knows: kept as written
        i += 2;
    }
    return out;
}

// The program's line end is CR: a CR LF pair is one line end.
QString withCrLineEnds(QString text)
{
    // A one-line answer is left alone: the character search is far quicker than a replace that finds nothing.
    if (text.contains(u'\r'))
        text.replace(u"\r\n"_s, Globals::CR);
    if (text.contains(u'\n'))
        text.replace(QChar(u'\n'), QChar(u'\r'));
    return text;
}

// Whether `needle`, lower-case and starting with a quote, stands in the text in any ASCII letter case; found
// from the quotes, without a lower-case copy of a long reply.
bool containsAsciiAnyCase(QByteArrayView text, QByteArrayView needle)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype at = text.indexOf(needle[0]); at >= 0 && at + needle.size() <= text.size();
         at = text.indexOf(needle[0], at + 1)) {
        qsizetype i = 1;
        while (i < needle.size() && lower(text[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return true;
    }
    return false;
}

// Where the first "content" string starts (0-based), or -1. The form with one blank after the colon comes
// first wherever it stands; then the key with any white space around its colon.
qsizetype contentStart(const QString& json)
{
    const QString spaced = u"\"content\": \""_s;
    const qsizetype at = Text::indexOf(json, spaced);
    if (at >= 0)
        return at + spaced.size();
    static const QRegularExpression key(u"\"content\"[ \\t\\r\\n]*:[ \\t\\r\\n]*\""_s,
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(json);
    return m.hasMatch() ? m.capturedEnd() : -1;
}

} // namespace

namespace Globals {

// Text stays Unicode in memory: the Mac encodings apply where it leaves the program (the conversation
// file), so an answer from a standard service keeps every character it came with.
QString PrepareResponseText(const QByteArray& content, const QString& charset)
{
    if (!IsProxiedMacByteResponse() || CheckChatCompletion(content)) {
        const QString json = QString::fromUtf8(content);
        const QString text = ParseNonProxiedResponse(json);
        return text.isEmpty() ? json : text;
    }
    if (content.isEmpty())
        return {};
    return ConvertMacScriptToUTF8(content, charset);
}

bool IsProxiedMacByteResponse() { return !Text::isTrue(OverridePOST); }

bool CheckChatCompletion(const QByteArray& text)
{
    return containsAsciiAnyCase(text, "\"choices\"") && containsAsciiAnyCase(text, "\"message\"") &&
           containsAsciiAnyCase(text, "\"content\"");
}

qsizetype FindJSONStringEnd(const QString& text, qsizetype start)
{
    qsizetype at = start;
    while (at >= 1 && at <= text.size()) {
        const QChar c = text[at - 1];
        if (c == u'\\')
            at += 2;
        else if (c == u'"')
            return at;
        else
            ++at;
    }
    return 0;
}

QString ParseNonProxiedResponse(const QString& json)
{
    const qsizetype start = contentStart(json);
    if (start < 0)
        return {};
    const qsizetype end = FindJSONStringEnd(json, start + 1); // positions from 1
    if (end <= start + 1)
        return {};
    // Read in place: a long answer is copied once, by the decoding.
    QStringView raw = QStringView(json).mid(start, end - 1 - start);
    QString withoutThoughts;
    const qsizetype open = Text::indexOf(raw, THINK_OPEN);
    if (open >= 0) {
        const qsizetype close = Text::indexOf(raw, THINK_CLOSE, open);
        if (close > open) {
            withoutThoughts = raw.toString().remove(open, close + THINK_CLOSE.size() - open);
            raw = withoutThoughts;
        }
    }

    QString text = withCrLineEnds(decodeEscapes(raw));
    if (text.startsWith(CR + CR))
        text.remove(0, 2);
    return text;
}

} // namespace Globals
