#pragma once

#include <QList>
#include <QString>

// The chat models the settings window offers.
namespace chat {

struct ChatModel {
    QString menuName;
    QString id;
    qint32 defaultReplyLimit;
    qint32 replyCap;
};

// In the order of the model menu; the first is the default and the fallback.
const QList<ChatModel>& chatModels();
const ChatModel& defaultModel();

// Whether an id is one of the table's (custom ids are not).
bool isTableModelId(const QString& id);
// The reply-token cap of a model id: 4096 for the two Luna models, 8192 for every other id.
qint32 replyCap(const QString& id);
// The default reply limit of a menu name; 4096 for a name outside the table.
qint32 defaultReplyLimit(const QString& menuName);

} // namespace chat
