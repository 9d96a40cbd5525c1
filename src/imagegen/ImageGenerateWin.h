#pragma once

#include "platform/Window.h"

class QLabel;
class QPushButton;

// The image window: hidden when created, shown by the main window's image button.
// Skeleton: the form and its open step only; the request, drawing and saving come with image generation.
class ImageGenerateWin : public Window<ImageGenerateWin> {
    Q_OBJECT
public:
    ImageGenerateWin();

    QLabel* ImageGenerationStatus{};
    QLabel* ImageGenTokens{};
    QPushButton* GenerateImageButton{};
    QLabel* ImageCanvas{};
    QLabel* DummyCanvas{};
    QPushButton* TestImage{};

    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;
};
