// The image window's form, its texts and its Close and KeyDown events.
#include "imagegen/ImageGenerateWin.h"

#include "app/MainWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "imagegen/core/ImageRequest.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "platform/widgets/Shape.h"
#include "platform/Text.h"
#include "state/Globals.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text format is set before the text, so a label's text is never read as rich-text markup. The
// label is returned so the call can wrap place(...).
QLabel* plainLabel(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace

// Each control is placed with a rectangle in content coordinates and an anchor string.
// CanvasBackground, ImageCanvas and DummyCanvas share the anchors "LTRB", so they resize together.
ImageGenerateWin::ImageGenerateWin() : Window<ImageGenerateWin>({297, 338})
{
    setObjectName(u"ImageGenerateWin"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Image Generation"_s);
    setPlacement(Placement::CentredOnScreen);
    setCarriesMenuBar(true);
    setContentMinimumSize({64, 64});
    setContentMaximumSize({32000, 32000});

    QWidget* c = content();
    const QFont chicago9 = Fonts::font(u"Chicago"_s, 9);
    const QFont chicago12 = Fonts::font(u"Chicago"_s, 12);
    const QFont system9 = Fonts::font(u"System"_s, 9);
    const QFont system12 = Fonts::font(u"System"_s, 12);

    PromptLabel =
        plainLabel(place(new QLabel(c), u"PromptLabel"_s, {13, 9, 89, 15}, chicago9, anchorsFrom("")), u"Prompt:"_s);
    ImagePrompt = place(new QLineEdit(c), u"ImagePrompt"_s, {13, 27, 176, 22}, system12, anchorsFrom("LR"));
    // The prompt and Generate start disabled. The allowance step run by InitialiseImageGenWin
    // turns them on once images are left or the allowance is lifted.
    ImagePrompt->setEnabled(false);
    GenerateImageButton = place(new QPushButton(u"Generate"_s, c), u"GenerateImageButton"_s, {199, 28, 80, 20},
                                chicago12, anchorsFrom("R"));
    // As the default button, Generate is what Return presses; Event_KeyDown also clicks it, and a
    // disabled button ignores the click.
    GenerateImageButton->setDefault(true);
    GenerateImageButton->setEnabled(false);
    // A plain rectangle: the theme sets its fill.
    CanvasBackground =
        place(new Shape(Shape::Rectangle, c), u"CanvasBackground"_s, {13, 76, 270, 220}, anchorsFrom("LTRB"));
    CanvasBackground->setBorder(Qt::black, 1);
    SaveImageButton = place(new QPushButton(u"Save Image"_s, c), u"SaveImageButton"_s, {13, 305, 98, 20}, chicago12,
                            anchorsFrom("LB"));
    SaveImageButton->setEnabled(false);
    // Two lines between the prompt and the canvas: the longest of the program's own messages wraps into them.
    ImageGenerationStatus =
        place(new FittedLabel(c), u"ImageGenerationStatus"_s, {112, 50, 171, 25}, system9, anchorsFrom("LTR"));
    ImageGenerationStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The canvas sits inside CanvasBackground with a margin: 43 to 248 across, within 13 to 283.
    ImageCanvas = place(new PictureCanvas(c), u"ImageCanvas"_s, {43, 83, 205, 205}, anchorsFrom("LTRB"));
    TokensRemainingLabel =
        plainLabel(place(new QLabel(c), u"TokensRemainingLabel"_s, {175, 8, 97, 15}, chicago9, anchorsFrom("R")),
                   u"Tokens Remaining:"_s);
    ImageGenTokens =
        plainLabel(place(new QLabel(c), u"ImageGenTokens"_s, {265, 10, 18, 9}, system9, anchorsFrom("R")), u"0"_s);
    ImageGenTokens->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // DummyCanvas has the same rectangle and anchors as ImageCanvas, so after any resize both
    // report the same size to RenderGeneratedImage.
    DummyCanvas = place(new PictureCanvas(c), u"DummyCanvas"_s, {43, 83, 205, 205}, anchorsFrom("LTRB"));
    DummyCanvas->hide();
    RestorePreviousButton = place(new QPushButton(u"Restore Previous"_s, c), u"RestorePreviousButton"_s,
                                  {118, 305, 122, 20}, system12, anchorsFrom("LB"));
    // The test button stays hidden, though its click is still connected to TestImage_Action.
    TestImage =
        place(new QPushButton(u"Generate Test Image"_s, c), u"TestImage"_s, {59, 7, 109, 16}, system9, anchorsFrom(""));
    TestImage->hide();
    sizeMenu = place(new QComboBox(c), u"sizeMenu"_s, {40, 53, 71, 20}, system9, anchorsFrom(""));
    // Row 0 starts selected, and SetImageSize reads the menu's current text when a request is
    // built.
    sizeMenu->addItems(imagegen::sizeRows());
    sizeMenu->setCurrentIndex(0);
    StaticText1 =
        plainLabel(place(new QLabel(c), u"StaticText1"_s, {13, 54, 24, 20}, system9, anchorsFrom("")), u"Size:"_s);

    // The canvases never take keyboard focus, so key presses stay with the prompt and the buttons.
    ImageCanvas->setFocusPolicy(Qt::NoFocus);
    DummyCanvas->setFocusPolicy(Qt::NoFocus);

    connect(ImagePrompt, &QLineEdit::textChanged, this, &ImageGenerateWin::ImagePrompt_TextChange);
    connect(GenerateImageButton, &QPushButton::clicked, this, &ImageGenerateWin::GenerateImageButton_Action);
    connect(SaveImageButton, &QPushButton::clicked, this, &ImageGenerateWin::SaveImageButton_Action);
    connect(RestorePreviousButton, &QPushButton::clicked, this, &ImageGenerateWin::RestorePreviousButton_Action);
    connect(TestImage, &QPushButton::clicked, this, &ImageGenerateWin::TestImage_Action);
    // Watching the content widget is what lets eventFilter see its Resize events and refit the
    // picture.
    content()->installEventFilter(this);
}

void ImageGenerateWin::HandleLanguage()
{
    // Only Slovenian has its own texts here; any other language keeps the English ones set in the
    // constructor.
    if (!Text::equals(Globals::Language, u"Slovenian"_s))
        return;
    setWindowTitle(u"Ustvarjalec slik"_s);
    PromptLabel->setText(u"Besedilni poziv:"_s);
    // As the program has always stored it.
    TokensRemainingLabel->setText(u"Preostali klju\u00cbi:"_s);
    GenerateImageButton->setText(u"Ustvari"_s);
    SaveImageButton->setText(u"Shrani sliko "_s);
}

void ImageGenerateWin::Event_Close()
{
    // Unchecking the main window's image button keeps it in step with this window being closed.
    MainWin::instance().ImageGenerateButton->setChecked(false);
    // Only this window shows the picture, and the largest holds over a hundred megabytes: it is let go now, not
    // when the next opening decodes the stored one beside it.
    ImageCanvas->clear();
    Globals::GeneratedImage = QImage();
}

bool ImageGenerateWin::Event_KeyDown(QKeyEvent* event)
{
    // Ctrl+W closes the window, and the steps below still run after close() returns.
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        close();
    MainWin::instance().ImageGenerateButton->setChecked(false);
    // Return and Enter press Generate (a disabled button ignores them).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        GenerateImageButton->click();
    return false;
}

void ImageGenerateWin::changeEvent(QEvent* event)
{
    Window<ImageGenerateWin>::changeEvent(event);
    // The picture is redrawn each time the window becomes active, via Event_Activate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

bool ImageGenerateWin::eventFilter(QObject* watched, QEvent* event)
{
    // The form has been laid out for the new size first: the canvases have their new sizes.
    const bool handled = Window<ImageGenerateWin>::eventFilter(watched, event);
    // Only the content widget's Resize calls Event_Resized; every other event just passes through
    // the base filter.
    if (watched == content() && event->type() == QEvent::Resize)
        Event_Resized();
    return handled;
}
