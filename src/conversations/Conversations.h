#pragma once

#include "platform/Window.h"

class QTreeWidget;

// The conversations browser.
// Skeleton: the list control only; listing, paging and the row actions come with the browser.
class Conversations : public Window<Conversations> {
    Q_OBJECT
public:
    Conversations();

    QTreeWidget* FileList{};

    void Event_Open() override;
};
