#pragma once

#include <QList>
#include <QString>

// Preset system prompts with the label their answers carry.
namespace chat {

struct Personality {
    QString menuName;
    QString label;  // for "Default" it depends on the chat address (see defaultLabel)
    QString prompt; // empty for "Custom", whose prompt is the user's own
};

// In the order of the personality menu, "Custom" last.
const QList<Personality>& personalities();

// The Default personality's label: "ChatGPT:" while chats go to the maker's own chat proxy, else "AI:".
QString defaultLabel(const QString& hiddenProxyServer);

} // namespace chat
