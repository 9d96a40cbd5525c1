// The request text of each kind of request.
#include "webclient/core/RequestFraming.h"
#include "state/Version.h"
#include "platform/ServicePaths.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using RequestFraming::Build;
using RequestFraming::Request;

namespace {

Request imageRequest()
{
    Request r;
    r.kind = RequestKind::Image;
    r.path = ServicePaths::ImageProxy;
    r.host = "127.0.0.1:48017";
    r.apiKey = u"sk-key"_s;
    r.overridePOST = u"False"_s;
    r.theme = u"Dark"_s;
    r.speechEnabled = u"False"_s;
    r.email = u"null"_s;
    r.usageLevel = u"Low"_s;
    r.imagePrompt = u"A \"cute\" cat\tin caf\u00e9"_s;
    r.imagePromptEscaped = u"A \\\"cute\\\" cat\\tin caf\u00e9"_s;
    r.imageSize = u"256x256"_s;
    return r;
}

} // namespace

TEST(RequestFraming, ImageRequestBySettings)
{
    const QByteArray body = "{\"prompt\": \"A \\\"cute\\\" cat\\tin caf\xc3\xa9\", \"n\": 1, \"size\": \"256x256\"}";
    const QByteArray head = "POST " + QByteArray(ServicePaths::ImageProxy) +
                            " HTTP/1.1\r\nHost: 127.0.0.1:48017\r\n"
                            "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\nApp-Version: " + Version::Text.toUtf8() +
                            "\r\nApp-Client: UB\r\n";
    const QByteArray tail = "Prompt: A \"cute\" cat\tin caf\xc3\xa9\r\nSize: 256x256\r\nNumber: 1\r\n\r\n" + body;
    struct Row {
        const char* name;
        QString proxy;
        bool keyAllowed;
        bool credentialsAllowed;
        QByteArray middle;
    };
    const Row rows[] = {
        {"no proxy", u""_s, true, true,
         "API-Key: sk-key\r\nTheme: Dark\r\nSpeech-Enabled: False\r\nEmail: null\r\nUsage-Level: Low\r\n"},
        {"short proxy", u"abc"_s, true, true, "API-Key: sk-key\r\n"},
        {"proxy", u"http://x.example"_s, true, true, "API-Key: sk-key\r\nStandard-POST: False\r\n"},
        {"key not in clear", u""_s, false, true,
         "API-Key: \r\nTheme: Dark\r\nSpeech-Enabled: False\r\nEmail: null\r\nUsage-Level: Low\r\n"},
        {"after a redirect elsewhere", u""_s, true, false,
         "Theme: Dark\r\nSpeech-Enabled: False\r\nUsage-Level: Low\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Request r = imageRequest();
        r.currentProxyServer = row.proxy;
        r.keyAllowed = row.keyAllowed;
        r.credentialsAllowed = row.credentialsAllowed;
        EXPECT_EQ(Build(r), head + row.middle + tail);
    }
}

TEST(RequestFraming, LineBreaksInValuesNeverStartAHeader)
{
    Request r = imageRequest();
    r.imagePrompt = u"a\r\nX-Evil: 1\r\n\r\nbody"_s;
    r.email = u"me@x\nY: 2"_s;
    const QByteArray text = Build(r);
    const QByteArray header = text.first(text.indexOf("\r\n\r\n"));
    EXPECT_EQ(header.count("\r\n"), 13);
    EXPECT_TRUE(header.contains("\r\nPrompt: a X-Evil: 1  body\r\n"));
    EXPECT_TRUE(header.contains("\r\nEmail: me@x Y: 2\r\n"));
}

TEST(RequestFraming, GetShapesCarryFormDataAndExtras)
{
    Request r;
    r.kind = RequestKind::Date;
    r.path = "/x";
    r.host = "a.b";
    r.client = "BasicHTTP/1.0";
    r.formData = "a=1";
    r.extras.Add("Range", "bytes=5-");
    EXPECT_EQ(Build(r), "GET /x?a=1 HTTP/1.1\r\nUser-Agent: BasicHTTP/1.0\r\nHost: a.b\r\nConnection: close\r\n"
                        "Range: bytes=5-\r\n\r\n");
    EXPECT_TRUE(r.formData.isEmpty());
    r.headRequest = true;
    r.formData = "b=2";
    r.sendFormAfter = true;
    EXPECT_TRUE(Build(r).startsWith("HEAD /x?a=1 HTTP/1.1\r\n"));
    EXPECT_EQ(r.formData, "b=2");

    r.kind = RequestKind::UsageAlert;
    r.headRequest = false;
    EXPECT_EQ(Build(r), "POST /x?a=1 HTTP/1.1\r\nHost: a.b\r\nContent-Type: application/json; charset=utf-8\r\n"
                        "Content-Length: 2\r\nConnection: close\r\nRange: bytes=5-\r\n\r\n{}");
}

TEST(RequestFraming, ChatShape)
{
    Request r;
    r.kind = RequestKind::Post;
    r.path = "/p";
    r.host = "a.b";
    r.client = "BasicHTTP/1.0";
    r.apiKey = u"k"_s;
    r.overridePOST = u"True"_s;
    r.theme = u"Default"_s;
    r.speechEnabled = u"False"_s;
    r.email = u"me@x.y"_s;
    r.usageLevel = u"High"_s;
    r.chatBody = "{\"m\":\"\xc3\xa9\"}";
    r.model = u"gpt-4o"_s;
    r.maxTokens = 900;
    r.initialPromptEscaped = u"Be brief."_s;
    r.temperature = u"0.7"_s;
    r.charset = u"Greek"_s;
    EXPECT_EQ(Build(r),
              "POST /p HTTP/1.1\r\nHost: a.b\r\nContent-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 10\r\nUser-Agent: BasicHTTP/1.0\r\nConnection: close\r\nAI-Model: gpt-4o\r\n"
              "App-Version: " +
                  Version::Text.toUtf8() +
                  "\r\nApp-Client: UB\r\nAPI-Key: k\r\nURL-Encoded: false\r\nTokens: 900\r\n"
                  "Initial-Prompt: Be brief.\r\nTemperature: 0.7\r\nText-Encoding: mac_greek\r\nTheme: Default\r\n"
                  "Speech-Enabled: False\r\nEmail: me@x.y\r\nUsage-Level: High\r\n\r\n{\"m\":\"\xc3\xa9\"}");
    r.currentProxyServer = u"http://p.example"_s;
    r.model = u"GPT-5.6-luna"_s;
    r.charset = u"Klingon"_s;
    const QByteArray proxied = Build(r);
    EXPECT_FALSE(proxied.contains("Temperature:"));
    EXPECT_FALSE(proxied.contains("Text-Encoding:"));
    EXPECT_TRUE(
        proxied.contains("Theme: Hidden\r\nSpeech-Enabled: Hidden\r\nEmail: Hidden\r\nStandard-POST: True\r\n\r\n"));
    r.chatBody.clear();
    EXPECT_EQ(Build(r), "");

    struct Row {
        const char* charset;
        const char* encoding;
    };
    for (const Row& row : {Row{"", "mac_roman"}, Row{"western", "mac_roman"}, Row{"Japanese", "mac_japanese"},
                           Row{"Cyrillic", "mac_cyrillic"}, Row{"Central European", "mac_centeuro"},
                           Row{"Turkish", "mac_turkish"}, Row{"Icelandic", "mac_iceland"}, Row{"Other", ""}})
        EXPECT_EQ(RequestFraming::TextEncodingOf(QString::fromUtf8(row.charset)), QByteArray(row.encoding));
    for (const char* model : {"gpt-5", "gpt-5.1", "gpt-5.4-mini", "gpt-5.6-luna", "GPT-6-LUNA"})
        EXPECT_FALSE(RequestFraming::SendsTemperature(QString::fromUtf8(model)));
    EXPECT_TRUE(RequestFraming::SendsTemperature(u"gpt-5.2"_s));
}
