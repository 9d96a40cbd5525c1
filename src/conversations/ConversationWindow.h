#pragma once

#include "platform/widgets/Window.h"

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

    // What the browser opened: the conversation's own file name and its whole text (the field may show a
    // shortened copy).
    void ShowConversation(const QString& fileName, const QString& wholeText, const QString& shownText);

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

    void HandleLanguage();
    void Event_Open() override;
    bool Event_KeyDown(QKeyEvent* event) override;

private:
    QString m_fileName;
    QString m_wholeText;
};
