/*
 * Builds the chat request's JSON from the conversation entries and globals. collectBody gathers
 * the escaped model, the system prompt (InitialPrompt), the messages that have a role, and the
 * temperature. assemble writes them as one line, passing each message's content through a
 * converter: UTF-8, or proxyText for the proxy under a script charset. FormatPrompt does the JSON
 * string escaping and jsonNumber makes the temperature a valid JSON number. The current* helpers
 * take their snapshot from the globals at the moment of the call.
 */
#include "chat/core/RequestBody.h"

#include "state/Globals.h"
#include "chat/core/Charsets.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Text.h"

#include <QList>
#include <QRegularExpression>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Message {
    QString role;
    QString content; // escaped
};

struct Body {
    QString model;  // escaped
    QString system; // escaped
    QList<Message> messages;
    QString temperature;
};

// Entries with no role or no body are skipped. Entries user then assistant give the trace "3
// sys+u+a": the count adds one for the system message.
Body collectBody(const QString& model, const chat::ChatMessages& messages, QString* trace_)
{
    using namespace Globals;
    Body body{FormatPrompt(model), FormatPrompt(InitialPrompt), {}, chat::jsonNumber(Temperature)};
    QString trace = u"sys"_s;
    for (const QString& entry : messages.entries) {
        const QString role = ConversationEntryRole(entry);
        if (role.isEmpty())
            continue;
        const QString text = ConversationEntryBody(entry);
        if (text.isEmpty())
            continue;
        body.messages.append({role, FormatPrompt(text)});
        // Any role other than "user" is traced as "+a".
        trace += role == u"user" ? u"+u"_s : u"+a"_s;
    }
    // Send has escaped the prompt already.
    if (body.messages.isEmpty() && !messages.prompt.isEmpty()) {
        // Only when no entry contributed; with no entries and an empty prompt the body holds just
        // the system message and the trace is "1 sys".
        body.messages.append({u"user"_s, messages.prompt});
        trace += u"+u"_s;
    }
    if (trace_)
        *trace_ = QString::number(body.messages.size() + 1) + u" "_s + trace;
    return body;
}

// One line, no white space. `content` turns a message's escaped text into the bytes it travels as.
QByteArray assemble(const Body& body, const std::function<QByteArray(const QString&)>& content)
{
    // The model and the system prompt always go as UTF-8, whatever content does; role text is
    // inserted unescaped, and the temperature goes unquoted as a JSON number.
    QByteArray out = "{\"model\":\"" + body.model.toUtf8() + "\",\"messages\":[{\"role\":\"system\",\"content\":\"" +
                     body.system.toUtf8() + "\"}";
    for (const Message& m : body.messages)
        out += ",{\"role\":\"" + m.role.toUtf8() + "\",\"content\":\"" + content(m.content) + "\"}";
    out += "],\"temperature\":" + body.temperature.toUtf8() + "}";
    return out;
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

} // namespace

namespace chat {

// A true OverridePOST sends to a standard service, anything else to the proxy.
Peer currentPeer() { return Text::isTrue(Globals::OverridePOST) ? Peer::Standard : Peer::Proxy; }

ChatMessages currentMessages() { return {Globals::ConversationArray, Globals::ChatPrompt}; }

ChatSend currentSend()
{
    return {currentMessages(), Globals::CurrentPrompt, Globals::ConversationNumber, Globals::CurrentConversation};
}

QByteArray requestBody(Peer peer, const QString& model, QString* trace)
{
    return requestBody(peer, model, currentMessages(), trace);
}

QByteArray requestBody(Peer peer, const QString& model, const ChatMessages& messages, QString* trace)
{
    const Body body = collectBody(model, messages, trace);
    // A standard peer always gets UTF-8, as does the proxy under a charset that is not a script
    // charset.
    if (peer == Peer::Proxy && isScriptCharset(Globals::UserCharset))
        return assemble(body, proxyText);
    return assemble(body, utf8);
}

QByteArray proxyText(const QString& escapedText)
{
    if (!isScriptCharset(Globals::UserCharset))
        return escapedText.toUtf8();
    const TextEncoding::Encoding encoding = charset(Globals::UserCharset).encoding;
    QByteArray out;
    out.reserve(escapedText.size() * 2);
    qsizetype i = 0;
    // Walks alternating runs of ASCII and non-ASCII UTF-16 units. Surrogates are at or above 0x80,
    // so both halves of a pair land in the same run and are encoded together.
    while (i < escapedText.size()) {
        if (escapedText[i].unicode() < 0x80) {
            // A run of ASCII goes over as it is.
            qsizetype end = i;
            while (end < escapedText.size() && escapedText[end].unicode() < 0x80)
                ++end;
            // Below 0x80, Latin-1 and the Mac encodings agree, so these units map one to one onto
            // bytes.
            out += QStringView(escapedText).mid(i, end - i).toLatin1();
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < escapedText.size() && escapedText[end].unicode() >= 0x80)
            ++end;
        // Escaping is done on the bytes the proxy reads: a Shift JIS trail byte (or the yen sign) can be 0x5C.
        const QByteArray encoded = TextEncoding::encode(escapedText.mid(i, end - i), encoding);
        // Only the encoded bytes are escaped here: e.g. 0x83 0x5C becomes 0x83 0x5C 0x5C. The
        // text's own backslashes are ASCII and were already doubled by FormatPrompt.
        for (const char b : encoded) {
            if (b == '\\')
                out += '\\';
            out += b;
        }
        i = end;
    }
    return out;
}

QString proxyReplyText(const QByteArray& bytes) { return Globals::ConvertMacScriptToUTF8(bytes, Globals::UserCharset); }

QString jsonNumber(const QString& temperature)
{
    // A text already in JSON number grammar goes back unchanged, e.g. "0.7" or "-1e3".
    static const QRegularExpression number(u"^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"_s);
    if (number.match(temperature).hasMatch())
        return temperature;
    static const QRegularExpression leading(u"^[ \\t]*([+-]?)([0-9]*)(?:\\.([0-9]*))?"_s);
    // Every part of this pattern is optional, so it always matches and missing groups capture as
    // empty text. For "  +007.50abc" it gives sign "+", whole "007" and fraction "50", which the
    // steps below turn into "7.50".
    const auto m = leading.match(temperature);
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // Nothing usable, as with "abc" or "-", falls back to 0.2.
    if (whole.isEmpty() && fraction.isEmpty())
        return u"0.2"_s;
    // Leading zeros go but one digit stays: "000" gives "0".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = u"0"_s;
    // Only a minus survives: "-.5" gives "-0.5", and a plus sign is dropped.
    return (m.captured(1) == u"-" ? u"-"_s : QString()) + whole + (fraction.isEmpty() ? QString() : u"."_s + fraction);
}

} // namespace chat

namespace Globals {

// Escapes text for use inside a JSON string; characters at or above 0x20, other than backslash and
// quote, are copied unchanged in runs.
QString FormatPrompt(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // The text between two characters that need escaping goes over in one piece.
    const QStringView view(text);
    qsizetype run = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t c = view[i].unicode();
        if (c >= 0x20 && c != u'\\' && c != u'"')
            continue;
        // Flushes the unescaped run before this character's escape.
        out += view.mid(run, i - run);
        run = i + 1;
        switch (c) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'"':
            out += u"\\\""_s;
            break;
        case u'\n':
        case u'\r':
            // CR and LF each become \n, so a CRLF pair turns into two.
            out += u"\\n"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        default:
            // Any other control character would make the body invalid JSON.
            out += u"\\u00"_s + QString::number(c, 16).rightJustified(2, u'0').toUpper();
        }
    }
    // Copies the run left after the last escaped character, or the whole text when nothing needed
    // escaping.
    out += view.mid(run);
    return out;
}

} // namespace Globals

namespace chat {

QString messagesJson(const QString& model, QString* trace)
{
    // Always the UTF-8 form, whatever the current peer and charset, built from the conversation as
    // it stands now.
    return QString::fromUtf8(assemble(collectBody(model, currentMessages(), trace), utf8));
}

} // namespace chat
