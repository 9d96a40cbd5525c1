#pragma once

#include <QList>
#include <QString>

#include <optional>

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

// The model id a request names: the custom id with a custom endpoint, else the model menu's choice
// (`menuText`, or the current model's menu name while there is no settings window; the default model for a
// choice shorter than 2 characters).
QString requestModel(const std::optional<QString>& menuText = std::nullopt);

} // namespace chat
