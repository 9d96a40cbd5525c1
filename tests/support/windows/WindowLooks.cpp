/*
 * Describes a window as sorted text lines so tests can compare its appearance: one line for the
 * title and background, then one per named control. Each control line gives its font, six palette
 * colours, visibility and enabled state, plus text, check state, combo choice, fill and border
 * when the control type has them. Also checks whether a label shows its whole text, and lists the
 * named, visible direct children of the content area whose frames overlap a given control.
 */
#include "WindowLooks.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Shape.h"
#include "platform/widgets/Window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

QStringList looks(OrvaneWindow& window)
{
    QStringList lines{window.windowTitle() + u' ' + QString::number(window.hasBackColor()) + u' ' +
                      window.backColor().name(QColor::HexArgb)};
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // Skips unnamed controls and Qt's own internal children, whose names start with "qt_", so
        // only the program's named controls appear.
        if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_"_s))
            continue;
        QString line = control->objectName() + u' ' + control->font().toString();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                               QPalette::Button, QPalette::ButtonText})
            line += u' ' + control->palette().color(role).name(QColor::HexArgb);
        // isVisibleTo is measured against the window, so the result does not depend on whether the
        // window itself is on screen.
        line += u" shown:%1 enabled:%2"_s.arg(control->isVisibleTo(&window)).arg(control->isEnabled());
        if (const auto* label = qobject_cast<QLabel*>(control))
            line += u" text:"_s + label->text();
        if (const auto* button = qobject_cast<QAbstractButton*>(control))
            line += u" text:%1 checked:%2"_s.arg(button->text()).arg(button->isChecked());
        if (const auto* field = qobject_cast<QLineEdit*>(control))
            line += u" text:"_s + field->text();
        if (const auto* field = qobject_cast<QPlainTextEdit*>(control))
            line += u" text:"_s + field->toPlainText();
        if (const auto* menu = qobject_cast<QComboBox*>(control))
            line += u" choice:%1 of %2"_s.arg(menu->currentText()).arg(menu->count());
        // Only controls that set a "fillColor" property get a fill entry.
        if (const QVariant fill = control->property("fillColor"); fill.isValid())
            line += u" fill:"_s + fill.value<QColor>().name(QColor::HexArgb);
        if (const auto* shape = qobject_cast<Shape*>(control))
            line += u" border:%1 %2"_s.arg(shape->borderColor().name(QColor::HexArgb)).arg(shape->borderWidth());
        lines.append(line);
    }
    // Sorting makes the result independent of the order findChildren returns, so two runs compare
    // line by line.
    lines.sort();
    return lines;
}

bool readsWhole(const QLabel& label)
{
    // A FittedLabel reports for itself. Any other label passes only if its text has no line break
    // and its single-line width fits inside the contents rectangle.
    if (const auto* fitted = dynamic_cast<const FittedLabel*>(&label))
        return fitted->showsWholeText();
    const QRect area = label.contentsRect();
    const QFontMetrics metrics(label.font());
    return !label.text().contains(u'\n') && metrics.horizontalAdvance(label.text()) <= area.width();
}

QStringList overlapping(OrvaneWindow& window, const QWidget& control)
{
    QStringList names;
    // Only direct children of the content area are checked, so controls nested in containers are
    // not compared here.
    for (QWidget* other : window.content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == &control || other->objectName().isEmpty() || !other->isVisibleTo(&window))
            continue;
        // QRect::intersects needs a shared area, so frames that only touch at an edge do not count
        // as overlapping.
        if (other->geometry().intersects(control.geometry()))
            names.append(other->objectName());
    }
    return names;
}
