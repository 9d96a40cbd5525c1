#pragma once

#include "conversations/core/ConversationFiles.h"
#include "platform/widgets/Window.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// One stored conversation, opened from the browser, to load into the chat, export or delete.
class ConversationWindow : public Window<ConversationWindow> {
    Q_OBJECT
public:
    ConversationWindow();

    QLabel* ConversationTitle{};
    QPlainTextEdit* ConversationField{};
    QPushButton* PushButton3{}; // Delete
    QPushButton* PushButton2{}; // Export
    QPushButton* PushButton1{}; // Load

    // What the browser opened: the conversation's own file name and the whole conversation as read (the field
    // may show a shortened copy).
    void ShowConversation(const QString& fileName, conversations::StoredConversation whole, const QString& shownText);
    // The whole conversation opened, decoded on the first call.
    QString wholeText();

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

    void HandleLanguage();
    void Event_Open() override;
    void ApplyCurrentState() override;
    bool Event_KeyDown(QKeyEvent* event) override;

private:
    QString m_fileName;
    conversations::StoredConversation m_whole;
    std::optional<QString> m_wholeText;
};
