#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QtGlobal>

// The bytes of a chat request, by the peer that receives them.
//
// The maker's proxy takes the user's words in the Mac encoding of a script charset ("Japanese", "Cyrillic",
// "Central European"): there each message's content, and the "Current-Prompt" header, are those bytes,
// JSON-escaped byte by byte (a Shift JIS trail byte 0x5C is written "\\" like any backslash). The system
// prompt, the model and the JSON around them stay UTF-8. Read as Latin-1, such a body is plain JSON whose
// strings give back the bytes. Every other charset, and every standard service, gets UTF-8 throughout.
namespace chat {

enum class Peer {
    Proxy,    // the maker's chat proxy (Force standard POST off)
    Standard, // a chat-completions service (Force standard POST on)
};

// What a chat request takes from the conversation, as it stood when the user sent it: a request that waits
// (for start-up to settle) is built from what its Send saw, not from what the chat holds when it goes.
struct ChatMessages {
    QStringList entries; // the message list's entries
    QString prompt;      // the escaped request text: the body's only message when no entry has a role
};
// The message list and the request text (`Globals::ChatPrompt`) as they stand now.
ChatMessages currentMessages();

// A chat as Send made it: its messages, the prompt as typed (the proxy's "Current-Prompt"), and the
// conversation it was made in, whose answer it is. What only start-up settles (the key, the address, the
// model) is read when it goes.
struct ChatSend {
    ChatMessages messages;
    QString currentPrompt;
    quint64 conversation = 0; // Globals::ConversationNumber at the Send
    QString conversationFile; // Globals::CurrentConversation once the prompt was written
};
// A chat of the conversation as it stands now.
ChatSend currentSend();

// The chat request's JSON for `model`, in UTF-8 throughout. `trace`, when given, gets the messages it
// holds for the debug window ("3 sys+u+a").
QString messagesJson(const QString& model, QString* trace = nullptr);
// The same body as the peer takes it, for the current `UserCharset`: of the conversation as it stands now,
// or of the messages a Send took.
QByteArray requestBody(Peer peer, const QString& model, QString* trace = nullptr);
QByteArray requestBody(Peer peer, const QString& model, const ChatMessages& messages, QString* trace = nullptr);
// The peer the current settings send to.
Peer currentPeer();

// An already escaped text (from `Globals::FormatPrompt`) as the proxy takes it, for the current charset.
QByteArray proxyText(const QString& escapedText);
// A proxy reply's bytes read in the current charset's Mac encoding.
QString proxyReplyText(const QByteArray& bytes);

// The temperature as a JSON number: the text itself when it is one, else its leading decimal written
// properly (".5" gives 0.5, "1." gives 1), else 0.2.
QString jsonNumber(const QString& temperature);

} // namespace chat
