#pragma once

#include "platform/widgets/Window.h"
#include "service/core/EndpointStages.h"

class ModeTimer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Shape;

// "Debug Tools": the image allowance reset, the staged endpoint test, the conversation counters and the
// retry of the HTTPS probe. Hidden when created; shown by the Debug Tools command.
class DebugTools : public Window<DebugTools> {
    Q_OBJECT
public:
    DebugTools();
    // Without its window no reply counts for the endpoint test any more.
    ~DebugTools() override;

    QGroupBox* GroupBox1{};
    QPushButton* PushButton1{};
    QLabel* StaticText2{};
    QLineEdit* TokenPassword{};
    Shape* TokenIndicator{};
    QPushButton* Testbutton{};
    QGroupBox* GroupBox2{};
    QLabel* StaticText1{};
    QLabel* StaticText3{};
    QLabel* StaticText4{};
    QLabel* StaticText5{};
    QLabel* StaticText6{};
    QLabel* StatusHTTP{};
    QLabel* StatusHTTPS{};
    QLabel* StatusUpdates{};
    QLabel* StatusDalle{};
    QLabel* StatusDate{};
    ModeTimer* StatusUpdateTimer{};
    ModeTimer* RequestTimer{};
    QLabel* StaticText7{};
    QLabel* AttemptLabel{};
    QGroupBox* GroupBox3{};
    QCheckBox* DebugTrimConvo{};
    QLabel* StaticText8{};
    QLabel* DebugMaxTokens{};
    QLabel* DebugTotalTokensLabel{};
    QLabel* DebugTotalTokens{};
    QLabel* DebugMessagesLable{};
    QLabel* DebugMessages{};
    QPushButton* PushButton2{};

    // The endpoint test's state.
    QString ResponseDate;
    QString ResponseUpdates;
    QString ResponseHTTPS;
    QString ResponseHTTP;
    QString ResponseDalle;
    QString CurrentTest;
    int Retries{0};
    bool TestCompleteDalle{false};
    bool TestCompleteDate{false};
    bool TestCompleteHTTP{false};
    bool TestCompleteHTTPS{false};
    bool TestCompleteUpdates{false};

    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;

    void PushButton1_Action();
    void PushButton2_Action();
    void Testbutton_Action();
    void StatusUpdateTimer_Action();
    void RequestTimer_Action();
    void ResetTestState();

    // The timers' periods; tests may change them.
    struct Timing {
        int watcherMs{endpointtest::WatcherPeriodMs};
        int firstRequestMs{endpointtest::FirstRequestPeriodMs};
        int retryMs{endpointtest::RetryPeriodMs};
        int imageRetryMs{endpointtest::ImageRetryPeriodMs};
    };
    static void setTimingForTests(const Timing& timing);

    // The result property, label and done flag of a stage.
    QString& result(endpointtest::Stage stage);
    QLabel* label(endpointtest::Stage stage);
    bool& done(endpointtest::Stage stage);

private:
    void showResult(endpointtest::Stage stage, const QString& text, const QColor& colour);
    bool m_started[5]{};
};
