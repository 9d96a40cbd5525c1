#pragma once

#include "platform/Window.h"

class QTreeWidget;

// The conversations browser.
class Conversations : public Window<Conversations> {
    Q_OBJECT
public:
    Conversations();

    QTreeWidget* FileList{};

    void Event_Open() override;
};
