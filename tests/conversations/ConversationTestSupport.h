#pragma once

#include "core/ConversationFixture.h"

#include "conversations/ConversationsGlobals.h"
#include "platform/BackgroundWrites.h"

// What the chat does with one message: the entry goes to the file first, then onto the transcript. Returns
// the characters the file got as "?".
inline QString addEntry(const QString& label, const QString& text)
{
    const QString entry = label + u"    \r"_s + text + u"\r\r"_s;
    const QString lost = Globals::UpdateConversation(entry);
    Globals::ConversationHistory += QString(entry).replace(u"<br>"_s, u"\r"_s);
    return lost;
}
