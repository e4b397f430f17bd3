// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/SearchEngines.h"
#include "services/browser/SuggestionReply.h"

#include <gtest/gtest.h>

using namespace pm;

// Checks how typed text becomes a search address and how a suggestion reply becomes a list of
// texts. Most tests walk a table of inputs and expected results, and a failing row names itself in
// the message. The engine table is tested for its order too, because the default engine is its
// first entry. PrintTo lets gtest show a QString as readable text; it stands in the global
// namespace with QString, where gtest's lookup by argument type finds it.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

TEST(SearchEngines, QueryComponentEncoding)
{
    // A space becomes a plus, so a literal plus has to become %2B. Other text goes out as its
    // UTF-8 bytes in upper-case hex: é is the bytes C3 A9 and gives %C3%A9. A tab is not treated
    // as a space.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("cats & dogs"), QStringLiteral("cats+%26+dogs")},
        {QStringLiteral("a-b.c_d~e"), QStringLiteral("a-b.c_d~e")},
        {QStringLiteral("天气"), QStringLiteral("%E5%A4%A9%E6%B0%94")},
        {QStringLiteral("é/?#=+%"), QStringLiteral("%C3%A9%2F%3F%23%3D%2B%25")},
        {QStringLiteral("tab\there"), QStringLiteral("tab%09here")},
        {QStringLiteral("😀"), QStringLiteral("%F0%9F%98%80")},
        {QString(), QString()},
    };
    for (const auto &[query, encoded] : cases)
        EXPECT_EQ(encodeQueryComponent(query), encoded) << query.toStdString();
}

TEST(SearchEngines, AddressOrSearch)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"example.com", true},
        {"192.168.0.1", true},
        {"https://a.test/x", true},
        {"word", false},
        {"two words", false},
        {"a.b c", false},
        {"localhost:8080", false},
        {"a.b\tc", true},
        {"1.5", true},
        {"http://localhost", false},
    };
    for (const auto &[text, address] : cases)
        EXPECT_EQ(looksLikeAddress(QString::fromUtf8(text)), address) << text;
}

TEST(SearchEngines, TableOrderAndSearchAddresses)
{
    const SearchEngines &engines = SearchEngines::instance();
    const QList<SearchEngine> all = engines.all();
    // Fatal on purpose, as the lines below index up to 2.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, QStringLiteral("bing"));
    EXPECT_EQ(all[1].id, QStringLiteral("duckduckgo"));
    EXPECT_EQ(all[2].id, QStringLiteral("baidu"));
    for (const SearchEngine &e : all) {
        for (const QString &url : {e.searchUrlPrefix, e.suggestUrlPrefix, e.privacyUrl})
            EXPECT_TRUE(url.startsWith(QLatin1String("https://"))) << url.toStdString();
    }
    // The prefix ends right at the parameter's equals sign, so the encoded query can simply be
    // appended.
    EXPECT_TRUE(all[0].suggestUrlPrefix.endsWith(QLatin1String("/osjson.aspx?query=")));
    EXPECT_TRUE(all[2].searchUrlPrefix.endsWith(QLatin1String("/s?wd=")));
    EXPECT_STREQ(all[2].displayName.zh, "百度");

    EXPECT_EQ(engines.searchUrlFor(QStringLiteral("duckduckgo"), QStringLiteral("a b")),
              all[1].searchUrlPrefix + QStringLiteral("a+b"));
    // An id that names no engine searches with the default one; ids are exact.
    EXPECT_EQ(engines.searchUrlFor(QStringLiteral("Bing "), QStringLiteral("x")), all[0].searchUrlPrefix + "x");
    // Unlike the search above, the lookup does not fall back to the default engine, so a caller
    // can tell that an id is unknown.
    EXPECT_EQ(engines.byId(QStringLiteral("BING")), std::nullopt);
}

TEST(SuggestionReply, EveryShapeAndEveryRefusal)
{
    struct Case {
        const char *name;
        const char *reply;
        // No value means the reply was refused; an empty list means it was understood and held no
        // suggestions.
        std::optional<QStringList> items;
    };
    // Texts are trimmed and blank ones dropped, but duplicates stay: " cat ", "", "car", "cat"
    // gives cat, car, cat. One element of the wrong type refuses the whole reply. After a
    // wrapper's closing bracket white space is accepted, a semicolon is not.
    const Case cases[] = {
        {"query and list", R"(["ca", [" cat ", "", "car", "cat"]])", QStringList{"cat", "car", "cat"}},
        {"extra members after the list", R"(["ca", ["cat"], [], {"x":1}])", QStringList{"cat"}},
        {"phrases", R"([{"phrase":"cat "}, {"phrase":"  "}, {"phrase":"car","score":2}])", QStringList{"cat", "car"}},
        {"no phrases", "[]", QStringList{}},
        {"object with s", R"({"q":"ca","p":false,"s":["cat","car"]})", QStringList{"cat", "car"}},
        {"wrapped with a line break", "window.baidu.sug({\"q\":\"ca\",\"s\":[\"cat\"]})\n", QStringList{"cat"}},
        {"wrapped list", "cb([\"ca\",[\"cat\"]]) \t", QStringList{"cat"}},
        {"wrapped over lines", "cb(\n[{\"phrase\":\"cat\"}]\n)", QStringList{"cat"}},
        {"blank", "  \n ", QStringList{}},
        {"not JSON", "<html>rate limited</html>", std::nullopt},
        {"wrapped junk", "cb({not json})", std::nullopt},
        {"text after the wrapper", "cb([]);", std::nullopt},
        {"a number", "42", std::nullopt},
        {"object without s", R"({"results":["cat"]})", std::nullopt},
        {"s not a list", R"({"s":"cat"})", std::nullopt},
        {"item not a text", R"(["ca", ["cat", 3]])", std::nullopt},
        {"element not an object", R"([{"phrase":"cat"}, "car"])", std::nullopt},
        {"phrase not a text", R"([{"phrase":1}])", std::nullopt},
        {"single text", R"(["ca"])", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseSuggestionReply(QString::fromUtf8(c.reply)), c.items) << c.name;
}
