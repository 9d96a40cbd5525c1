// The text helpers and the header list.
#include "webclient/core/HTTPHeaders.h"
#include "webclient/core/HTTPModule.h"

#include <gtest/gtest.h>

using namespace HTTPModule;

// The cut is made at the first match, ignoring case, so "type:" matches "TYPE:"; with no match,
// both sides are empty rather than the whole text.
TEST(HTTPModule, CutsAtTheFirstSeparatorIgnoringCase)
{
    struct Row {
        const char* text;
        const char* separator;
        const char* after;
        const char* before;
    };
    for (const Row& row :
         {Row{"name: value", ":", " value", "name"}, Row{"a=b=c", "=", "b=c", "a"}, Row{"no separator", ";", "", ""},
          Row{"Content-TYPE: x", "type:", " x", "Content-"}, Row{"", ":", "", ""}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(GetAfter(row.text, row.separator), QByteArray(row.after));
        EXPECT_EQ(GetBefore(row.text, row.separator), QByteArray(row.before));
    }
}

TEST(HTTPModule, UnquoteAndIsIP)
{
    // Only a matched pair of quotes is removed; a single quote character counts as both ends and
    // leaves nothing.
    EXPECT_EQ(Unquote("\"quoted\""), "quoted");
    EXPECT_EQ(Unquote("\""), "");
    EXPECT_EQ(Unquote("\"open"), "\"open");
    EXPECT_EQ(Unquote("plain"), "plain");

    struct Row {
        const char* text;
        bool ip;
    };
    // Exactly four dot-separated decimal parts are needed; "00" is refused while a single "0"
    // passes.
    for (const Row& row :
         {Row{"192.168.1.20", true}, Row{"0.0.0.0", true}, Row{"10.0.0", false}, Row{"1.2.3.4.5", false},
          Row{"1..2.3", false}, Row{"1.00.2.3", false}, Row{"a1.2.3.4", false}, Row{"www.example.com", false}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IsIP(row.text), row.ip);
    }
}

// A line starting with a space or tab continues the previous value, joined with one space after
// trimming; such a line before any header is dropped. Only the first colon splits, so a URL keeps
// its own colons. A line without a colon becomes a field with an empty value, and an empty line an
// empty entry.
TEST(HTTPHeaders, ParsesABlockWithFoldingColonsAndOddLines)
{
    struct Row {
        const char* text;
        const char* separator;
        std::vector<std::pair<const char*, const char*>> headers;
    };
    const Row rows[] = {
        {"A: 1\r\n continued  \r\nB: 2", "\r\n", {{"A", "1 continued"}, {"B", "2"}}},
        {"\tleading fold\nA: 1", "\n", {{"A", "1"}}},
        {"Location: http://h.example:8080/x", "\r", {{"Location", "http://h.example:8080/x"}}},
        {"NoColon\r\n\r\nName :  spaced ", "\r\n", {{"NoColon", ""}, {"", ""}, {"Name ", "spaced"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        HTTPHeaders headers;
        headers.Parse(row.text, row.separator);
        ASSERT_EQ(headers.Count(), qsizetype(row.headers.size()));
        for (qsizetype i = 0; i < headers.Count(); ++i) {
            EXPECT_EQ(headers.Field(i), QByteArray(row.headers[size_t(i)].first));
            EXPECT_EQ(headers.Value(i), QByteArray(row.headers[size_t(i)].second));
        }
    }
    // The field keeps its trailing space, and Get compares whole fields ignoring only case.
    HTTPHeaders spaced;
    spaced.Parse("Name : v", "\r\n");
    EXPECT_EQ(spaced.Get("Name"), "");
    EXPECT_EQ(spaced.Get("name "), "v");
}

TEST(HTTPHeaders, LooksUpRemovesAndWritesInOrder)
{
    HTTPHeaders headers;
    EXPECT_EQ(headers.Data(), "");
    EXPECT_EQ(headers.Get("x"), "");
    // Add trims field and value; Get returns the first match.
    headers.Add("  Set-Cookie ", " a=1 ");
    headers.Add("Set-Cookie", "b=2");
    headers.Add("Content-Type", "text/plain");
    EXPECT_EQ(headers.Get("CONTENT-type"), "text/plain");
    EXPECT_EQ(headers.Get("set-cookie"), "a=1");
    // Only the first matching header is removed, which leaves "b=2" visible.
    headers.Remove("set-cookie");
    EXPECT_EQ(headers.Get("Set-Cookie"), "b=2");
    // Combining with itself appends a copy of its current entries once, doubling the list.
    headers.Combine(headers);
    EXPECT_EQ(headers.Data(),
              "Set-Cookie: b=2\r\nContent-Type: text/plain\r\nSet-Cookie: b=2\r\nContent-Type: text/plain\r\n");
    headers.Clear();
    // CR and LF are removed from the value, so it cannot start a new header line in Data().
    headers.Add("X-Evil", "a\r\nInjected: 1");
    EXPECT_EQ(headers.Data(), "X-Evil: aInjected: 1\r\n");
}
