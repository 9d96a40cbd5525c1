#pragma once

#include "OrvaneTest.h"

#include "state/Globals.h"

#include <QString>

// Message-list entries as the transcript keeps them.
inline QString userEntry(const QString& text)
{
    using namespace Qt::Literals::StringLiterals;
    return u"You:    \r"_s + text + u"\r\r"_s;
}
inline QString answerEntry(const QString& text)
{
    using namespace Qt::Literals::StringLiterals;
    return u"ChatGPT:    \r"_s + text + u"\r\r"_s;
}

// The state the expected request bodies are written for: English, the usual system prompt and responder,
// temperature 0.2.
class RequestBodyFixture : public OrvaneTest {
protected:
    void SetUp() override
    {
        using namespace Qt::Literals::StringLiterals;
        OrvaneTest::SetUp();
        Globals::Language = u"English"_s;
        Globals::InitialPrompt = u"You are a helpful assistant."_s;
        Globals::AIResponder = u"ChatGPT:"_s;
        Globals::Temperature = u"0.2"_s;
    }
};
