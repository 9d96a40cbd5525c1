// The charset's font on the fields that show conversations and take the prompt.
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "platform/widgets/Fields.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

class CharsetFontsTest : public OrvaneTest {};

QString familyOf(const QWidget* w) { return w->font().family(); }

} // namespace

// The conversation fields of every window take the charset's font (or the user's), keeping their size; the
// browser and the viewer get it when they are built, not built for it.
TEST_F(CharsetFontsTest, ConversationFieldsTakeTheCharsetFont)
{
    struct Case {
        const char* conversationFont;
        const char* charset;
        const char* family;
    };
    const Case cases[] = {
        {"", "Japanese", "Osaka"},
        {"Default", " cyrillic ", "Bastion"},
        {"default", "Central European", "Geneva CE"},
        {"", "Western", "Geneva"},
        {"", "western", "Geneva"},
        {"", "", "Geneva"},
        {"", "Greek", "Geneva"},
        {"Monaco", "Japanese", "Monaco"},
        {"Monaco", "Western", "Monaco"},
    };
    MainWin& main = MainWin::instance();
    const int size = main.ConversationField->font().pixelSize();
    bool built = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.conversationFont) + "/" + c.charset + (built ? " (built)" : " (built later)"));
        // The browser and the viewer take the font at once when they exist, and when they are first built
        // otherwise.
        if (!built) {
            delete Conversations::existing();
            delete ConversationWindow::existing();
        }
        Globals::ConversationFont = QString::fromUtf8(c.conversationFont);
        Globals::UserCharset = QString::fromUtf8(c.charset); // the program always applies the charset in force
        Globals::ApplyConversationFieldCharset(Globals::UserCharset);
        EXPECT_EQ(Conversations::existing() != nullptr, built);
        const QString family = QString::fromUtf8(c.family);
        EXPECT_EQ(familyOf(main.ConversationField), family);
        EXPECT_EQ(familyOf(main.ChatPromptInput), family);
        EXPECT_EQ(familyOf(Conversations::instance().FileList), family);
        EXPECT_EQ(familyOf(ConversationWindow::instance().ConversationField), family);
        EXPECT_EQ(main.ConversationField->font().pixelSize(), size);
        EXPECT_FALSE(Conversations::existing()->isVisible());
        EXPECT_FALSE(ConversationWindow::existing()->isVisible());
        built = !built;
    }
}

// The prompt field keeps its font for "Western" and the empty value, and takes the charset's otherwise;
// its text and caret stay as they were.
TEST_F(CharsetFontsTest, PromptFieldTakesTheCharsetFontAndKeepsItsText)
{
    struct Case {
        const char* conversationFont;
        const char* charset;
        const char* family; // nullptr: unchanged
    };
    const Case cases[] = {
        {"", "Western", nullptr},         {"", " western ", nullptr}, {"", "", nullptr},
        {"Monaco", "Western", nullptr},   {"", "Japanese", "Osaka"},  {"", "Greek", "Geneva"},
        {"Monaco", "Cyrillic", "Monaco"},
    };
    const QString text = u"\u65e5\u672c\u8a9e \U0001F600 caf\u00e9"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.conversationFont) + "/" + c.charset);
        MainWin& main = MainWin::instance();
        QFont original = main.ChatPromptInput->font();
        original.setFamily(u"Chicago"_s);
        main.ChatPromptInput->setFont(original);
        main.ChatPromptInput->setPlainText(text);
        Ui::SetCaret(main.ChatPromptInput, 4);

        Globals::ConversationFont = QString::fromUtf8(c.conversationFont);
        Globals::ApplyChatPromptInputCharset(QString::fromUtf8(c.charset));
        EXPECT_EQ(familyOf(main.ChatPromptInput), c.family ? QString::fromUtf8(c.family) : u"Chicago"_s);
        EXPECT_EQ(main.ChatPromptInput->toPlainText(), text);
        EXPECT_EQ(main.ChatPromptInput->textCursor().position(), 4);
        EXPECT_EQ(main.ChatPromptInput->font().pixelSize(), original.pixelSize());
    }
}
