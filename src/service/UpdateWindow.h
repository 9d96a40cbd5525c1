#pragma once

#include "platform/Window.h"

// Offers a newer version; hidden when created.
class UpdateWindow : public Window<UpdateWindow> {
    Q_OBJECT
public:
    UpdateWindow();
};
