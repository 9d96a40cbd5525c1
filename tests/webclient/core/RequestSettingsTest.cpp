// What a request takes from the program's state and from its owner's windows when its connection is up.
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "webclient/core/RequestFraming.h"
#include "webclient/core/RequestSettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class RequestSettingsTest : public OrvaneTest {};

} // namespace

// An image takes the windows' prompt and size, a chat their model; without windows an image goes without them
// and a chat names the model in force. Kinds that need neither never ask, so no window is made for them.
TEST_F(RequestSettingsTest, WindowInputsOnlyWhereTheKindNeedsThem)
{
    QStringList asked;
    const auto answer = [&asked](const QString& what, const QString& value) {
        return [&asked, what, value] {
            asked.append(what);
            return value;
        };
    };
    const webclient::WindowInputs windows{.imagePrompt = answer(u"prompt"_s, u"a \"fox\""_s),
                                          .imageSize = answer(u"size"_s, u"64x64"_s),
                                          .chatModel = answer(u"model"_s, u"gpt-5"_s)};
    struct Row {
        const char* name;
        RequestKind kind;
        bool withWindows;
        bool testRequest; // the endpoint test's own request
        QString prompt, size, model;
        QStringList asked;
    };
    const Row rows[] = {
        {"image", RequestKind::Image, true, false, u"a \"fox\""_s, u"64x64"_s, {}, {u"size"_s, u"prompt"_s}},
        {"image without windows", RequestKind::Image, false, false, {}, {}, {}, {}},
        {"image of the endpoint test", RequestKind::Image, true, true, u"A cute cat"_s, u"64x64"_s, {}, {u"size"_s}},
        {"chat", RequestKind::Post, true, false, {}, {}, u"gpt-5"_s, {u"model"_s}},
        {"chat without windows", RequestKind::Post, false, false, {}, {}, u"gpt-5.1"_s, {}},
        {"notice file", RequestKind::Get, true, false, {}, {}, {}, {}},
        {"date", RequestKind::Date, true, false, {}, {}, {}, {}},
        {"token", RequestKind::TokenPw, true, false, {}, {}, {}, {}},
        {"usage alert", RequestKind::UsageAlert, true, false, {}, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        asked.clear();
        Globals::CurrentAiModel = u"gpt-5.1"_s;
        // A test runs throughout: only the request's own mark chooses the test's picture.
        Globals::TestingInProgress = true;
        RequestFraming::Request request;
        request.kind = row.kind;
        webclient::FillRequestSettings(request, row.withWindows ? windows : webclient::WindowInputs{}, row.testRequest);
        EXPECT_EQ(request.imagePrompt, row.prompt);
        EXPECT_EQ(request.imageSize, row.size);
        EXPECT_EQ(request.model, row.model);
        EXPECT_EQ(asked, row.asked);
        if (!row.model.isEmpty()) {
            EXPECT_EQ(Globals::CurrentAiModel, row.model);
            EXPECT_TRUE(request.chatBody.contains("\"model\":\"" + row.model.toUtf8() + '"'));
        }
        if (!row.prompt.isEmpty()) {
            EXPECT_EQ(request.imagePromptEscaped, QString(row.prompt).replace(u"\""_s, u"\\\""_s));
        }
    }
}
