#pragma once

#include "platform/widgets/Window.h"

#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The settings window "Settings": four tab pages above a placard with Cancel and Save. It holds the editing
// copy of the settings; the settings themselves live in Globals.
class PreferencesWindow : public Window<PreferencesWindow> {
    Q_OBJECT
public:
    PreferencesWindow();
    ~PreferencesWindow() override;

    void Event_Open() override;
    void ApplyCurrentState() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;

    // Tab panel and page "General".
    QTabWidget* PrefTabs{};
    QLabel* StaticText1{};
    QComboBox* ThemeDropDown{};
    QLabel* ThemeDescription{};
    QLabel* StaticText4{};
    QLabel* FontSizeLabel{};
    QComboBox* ConversationFontMenu{};
    QLineEdit* FontSizeInput{};
    QCheckBox* SpeakResponsesCheckbox{};
    QCheckBox* EnterSendsCheck{};
    QLabel* LangLabel{};
    QLabel* StaticText14{};
    QComboBox* LangMenu{};
    QComboBox* CharsetMenu{};
    QLabel* LangNote{};

    // Page "AI Settings".
    QLabel* TempLabel{};
    QLineEdit* TempValue{};
    QLabel* aiModelLabel{};
    QLabel* AiModelDescription{};
    QComboBox* aiModelInput{};
    QLabel* PersonalityLabel{};
    QComboBox* PersonalityMenu{};
    QPushButton* CustomPromptButton{};
    QLabel* ConvoManagementLabel{};
    QLabel* StaticText2{};
    QRadioButton* TrimConvoRadio{};
    QRadioButton* ShortConvoRadio{};
    QLabel* MaxTokensLabel{};
    QLineEdit* TokensValue{};
    QLabel* ContextTokensLabel{};
    QLineEdit* ContextTokensValue{};
    // The two token fields' texts in the form.
    static inline const QString TokensFormText = QStringLiteral("1000");
    static inline const QString ContextTokensFormText = QStringLiteral("4096");

    // Page "Proxy".
    QLabel* StaticText6{};
    QLabel* ProxyNote{};
    QLabel* ProxyServerLabel{};
    QLineEdit* proxyServerInput{};
    QLabel* StaticText5{};
    QLineEdit* customHttpsEndpoint{};
    QLabel* StaticText7{};
    QLineEdit* customDalleEndpoint{};
    QLabel* APIKeyLabel{};
    QLineEdit* APIKeyInput{};
    QLabel* StaticText3{};
    QLineEdit* CustomAIModel{};
    QCheckBox* OverridePOSTCheckbox{};
    QLabel* StaticText8{};

    // Page "Misc.".
    QLabel* UserEmailILabel{};
    QLineEdit* UserEmailInput{};
    QFrame* Separator1{};
    QLabel* StaticText9{};
    QLabel* Canvas1{};
    QLabel* StaticText10{};
    QLabel* StaticText12{};
    QToolButton* BevelButton1{};
    QLabel* Canvas2{};
    QLabel* StaticText11{};
    QLabel* StaticText13{};
    QToolButton* BevelButton2{};
    QPushButton* PushButton1{};

    // Below the pages.
    QFrame* Placard1{};
    QPushButton* preferencesCancel{};
    QPushButton* preferencesSave{};

    // Handlers.
    void PrefTabs_Open();
    void aiModelInput_Change();
    bool TokensValue_KeyDown(QKeyEvent* key);
    bool ContextTokensValue_KeyDown(QKeyEvent* key);
    bool FontSizeInput_KeyDown(QKeyEvent* key);
    bool TempValue_KeyDown(QKeyEvent* key);
    void preferencesSave_Action();
    void preferencesCancel_Action();
    bool TrimConvoRadio_MouseDown();
    bool ShortConvoRadio_MouseDown();
    void proxyServerInput_TextChange();
    void CharsetMenu_Change();
    void CustomPromptButton_Action();
    void PushButton1_Action();
    void BevelButton1_Action();
    void BevelButton2_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Page { General, AiSettings, Proxy, Misc, PageCount };
    static constexpr int OnWindow = PageCount; // a control below the pages, on the window itself
    struct FormRow;
    static std::vector<FormRow> formRows();
    void buildForm();
    void buildPages();
    void placeControl(const FormRow& row);
    void setInitialStates();
    void dressControls();
    void connectHandlers();
    void showPage(int index);
    bool closesOnCtrlW(QKeyEvent* key);

    // Each page's controls sit on a transparent layer over the tab panel's page area, so their frames stay
    // in window coordinates whatever the style makes of the tab bar.
    std::array<QWidget*, PageCount> m_pages{};
    QButtonGroup* m_trimGroup{};
};
