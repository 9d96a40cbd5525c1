/*
 * Builds the set-up, tear-down and clean-up steps for widget tests and wraps a binary's own `more`
 * steps inside them. Set-up clears windows and pending events, fixes the modifier keys, routes
 * boxes and beeps into `captured`, installs the fakes, and only then runs `more`. Tear-down and
 * clean-up run in the opposite order.
 */
#include "WidgetSteps.h"

#include "DesktopFakes.h"

#include "platform/widgets/Keyboard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Window.h"

FixtureSteps widgetSteps(FixtureSteps more)
{
    return {
        .setUp =
            [more](Captured captured) {
                WindowRegistry::destroyAll();
                // Runs the events still queued by the destroyed windows, so none of them reaches
                // the next test.
                drainEvents();
                Keyboard::setNowForTests(Qt::NoModifier);
                Ui::setMessageSink([&messages = captured.messages](const QString& text) { messages.append(text); });
                Ui::setBeepSink([&beeps = captured.beeps] { ++beeps; });
                installLoudDesktopFakes();
                if (more.setUp)
                    more.setUp(captured);
            },
        .tearDown =
            [more] {
                WindowRegistry::destroyAll();
                drainEvents();
                if (more.tearDown)
                    more.tearDown();
            },
        .cleanUp =
            [more] {
                // The binary's own clean-up runs first, while boxes and beeps are still captured.
                if (more.cleanUp)
                    more.cleanUp();
                Ui::setMessageSink({});
                Ui::setBeepSink({});
                Keyboard::setNowForTests(std::nullopt);
            },
    };
}
