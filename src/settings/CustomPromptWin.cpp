#include "settings/CustomPromptWin.h"

using namespace Qt::Literals::StringLiterals;

CustomPromptWin::CustomPromptWin() : Window<CustomPromptWin>({300, 180})
{
    setObjectName(u"CustomPromptWin"_s);
    setWindowTitle(u"Custom Prompt"_s);
    setVisibleWhenCreated(true);
    setCloseButtonOnly();
}
