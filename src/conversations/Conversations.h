#pragma once

#include "platform/widgets/Window.h"

class QPushButton;
class QTreeWidget;

// The browser of stored conversations: one row per conversation, newest first, in pages.
class Conversations : public Window<Conversations> {
    Q_OBJECT
public:
    Conversations();

    QTreeWidget* FileList{};
    QPushButton* DeleteAll{};
    QPushButton* ExportAll{};

    void FileList_DoubleClick();
    void DeleteAll_Action();
    void ExportAll_Action();

    void HandleLanguage();
    void Event_Open() override;
    void ApplyCurrentState() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;

protected:
    // Return and Enter on a row open it, as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deleteEverything();
};
