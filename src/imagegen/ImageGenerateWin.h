#pragma once

#include "platform/widgets/Window.h"

#include <atomic>
#include <memory>

class PictureCanvas;
class QComboBox;
class Shape;
class QLabel;
class QLineEdit;
class QPushButton;

// The image window: a prompt, a size, Generate, the status line, the images left this month, the canvas
// with the latest (or previous) image and the buttons to save it or switch to the other one. Hidden when
// created; the main window's image button shows it.
class ImageGenerateWin : public Window<ImageGenerateWin> {
    Q_OBJECT
public:
    ImageGenerateWin();

    QLabel* PromptLabel{};
    QLineEdit* ImagePrompt{};
    QPushButton* GenerateImageButton{};
    Shape* CanvasBackground{};
    QPushButton* SaveImageButton{};
    QLabel* ImageGenerationStatus{};
    PictureCanvas* ImageCanvas{};
    QLabel* TokensRemainingLabel{};
    QLabel* ImageGenTokens{};
    PictureCanvas* DummyCanvas{}; // never shown: its size is the area a picture is fitted into
    QPushButton* RestorePreviousButton{};
    QPushButton* TestImage{};
    QComboBox* sizeMenu{};
    QLabel* StaticText1{};

    void HandleLanguage();
    void RestoreImage();

    void ImagePrompt_TextChange();
    void GenerateImageButton_Action();
    void SaveImageButton_Action();
    void RestorePreviousButton_Action();
    void TestImage_Action();

    void Event_Open() override;
    void ApplyCurrentState() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;
    void Event_Activate();
    void Event_Resized();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Restore Previous presses whose picture is still being decoded, and which image the last of them shows.
    int m_switchesOnTheirWay{};
    std::shared_ptr<std::atomic<bool>> m_latestShownAfterSwitches;
};
