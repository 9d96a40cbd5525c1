// Random bytes as a stored conversation and as a chat the user imports (File > Load Chat): reading never
// faults or keeps an LF, in every charset, and importing a chat saved from a text gives back that text as a
// stored conversation reads it.
#include "conversations/core/SavedChat.h"
#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString CHARSETS[] = {u"Western"_s, u"Japanese"_s, u"Cyrillic"_s, u"Central European"_s};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the charset; the rest is the file.
    const QString& charset = CHARSETS[data[0] % 4];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString stored = conversations::storedConversationText(bytes, charset);
    const QString imported = conversations::savedChatTranscript(bytes, charset);
    if (stored.contains(u'\n') || imported.contains(u'\n') || (!imported.isEmpty() && bytes.count('\r') < 4))
        __builtin_trap();

    const QByteArray saved = conversations::savedChatBytes(stored, u"12/16/26 3:15 PM"_s, charset);
    const QString expected =
        conversations::storedConversationText(TextEncoding::encodeForCharset(stored, charset), charset);
    if (conversations::savedChatTranscript(saved, charset) != expected)
        __builtin_trap();
    return 0;
}
