// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/browser/AddressBarState.h"

#include "AwaitTask.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "services/browser/SearchEngines.h"
#include "services/settings/SettingsStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;

// Drives the address bar through typing, suggestion replies, submitting and choosing, with one
// local server answering for three search engines. Text goes in through onAddressChanged, the test
// clock is moved past the pause, a request reaches the server and its reply appears in
// suggestionTexts, while addresses to open come out through the loadRequested spy. Tests that call
// fetchSuggestions directly skip the pause. The printer makes GoogleTest show a QString as
// readable text; it stands outside the anonymous namespace because it is found by
// argument-dependent lookup in QString's own namespace.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

/// The address bar against the fake server standing in for every engine's host.
class AddressSuggestionsTest : public test::AppTest {
protected:
    fake::FakeServer server;
    std::unique_ptr<AddressBarState> bar;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> loads;

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        // The engines' suggestion hosts are outside the chat server: they keep their own rules.
        for (const char *path : {"/osjson.aspx", "/ac/", "/su"})
            server.addOutsidePath(QString::fromLatin1(path));
        // All three addresses of an engine become the same local one, so engines are told apart by
        // path alone. The server has to be started before its URL is handed out.
        for (const char *id : {"bing", "duckduckgo", "baidu"})
            SearchEngines::instance().setHosts(QString::fromLatin1(id),
                                               {server.httpUrl(), server.httpUrl(), server.httpUrl()});
        ASSERT_TRUE(test::awaitVoid(SettingsStore::instance().ensureLoaded()));
        // Drops what was logged during set-up, so tests count only their own lines.
        appLogger().clearRecent();
        bar = std::make_unique<AddressBarState>();
        // In Fatal mode a broken model contract aborts the run, so each change of the list in
        // these tests also checks the model's rows and signals.
        tester = std::make_unique<QAbstractItemModelTester>(bar->suggestions(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        loads = std::make_unique<QSignalSpy>(bar.get(), &AddressBarState::loadRequested);
        // Replies are dropped once editing has ended, so a test that wants suggestions needs this
        // on.
        bar->setEditing(true);
    }
    void TearDown() override
    {
        // The spy and the tester watch the bar's objects, so they go first. Left to the fixture's
        // destructor, all three would still exist while the base TearDown runs.
        loads.reset();
        tester.reset();
        bar.reset();
        AppTest::TearDown();
    }
    void useEngine(const char *id)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(test::awaitVoid(
            SettingsStore::instance().set(settings::browserSearchEngine.key.toString(), QString::fromLatin1(id))));
    }
    void script(const QString &query, const Json &reply)
    {
        // Keyed by the query text, so one query's reply can be scripted without touching others.
        // Queries with no entry get "<query> one" and "<query> two".
        server.state().table("suggest_replies")[query.toStdString()] = reply;
    }
    int served(const char *path) { return server.count(QString::fromLatin1(path)); }
    /// Types the text and lets the pause pass; true once the server answered that many requests.
    bool typeAndWait(const QString &text, const char *path, int requests)
    {
        // The count is the running total for the path, not an increase: a second search on the
        // same path has to pass 2. Because it is compared for equality, one request too many fails
        // as well.
        bar->onAddressChanged(text);
        advance(AddressBarState::kSuggestDelayMs);
        return test::waitUntil([&] { return served(path) == requests; });
    }
    /// One request, awaited until its reply was dealt with.
    bool fetch(const QString &query) { return test::awaitVoid(bar->fetchSuggestions(query), 10'000); }
    bool showing(const QStringList &items)
    {
        return test::waitUntil([&] { return bar->suggestionTexts() == items; });
    }
    QString lastQuery(const char *path, const char *key)
    {
        // The value is returned still percent-encoded, so a test can check how the query was
        // escaped and not just what it means. No request gives an empty string.
        const auto requests = server.requestsTo(QString::fromLatin1(path));
        return requests.isEmpty()
            ? QString()
            : requests.back().request.query.queryItemValue(QString::fromLatin1(key), QUrl::FullyEncoded);
    }
};

} // namespace

TEST_F(AddressSuggestionsTest, EachEngineIsAskedInItsOwnShape)
{
    struct Case {
        const char *engine;
        const char *path;
        const char *key;
    };
    const Case cases[] = {{"bing", "/osjson.aspx", "query"}, {"duckduckgo", "/ac/", "q"}, {"baidu", "/su", "wd"}};
    int n = 0;
    for (const Case &c : cases) {
        useEngine(c.engine);
        // The number makes the text differ in each round, so suggestions left over from the
        // previous engine cannot satisfy the check. The spaces added around it when typing must be
        // gone from the request.
        const QString query = QStringLiteral("cat & 狗 %1").arg(++n);
        ASSERT_TRUE(typeAndWait(QStringLiteral("  ") + query + QStringLiteral(" "), c.path, 1)) << c.engine;
        EXPECT_TRUE(showing({query + QStringLiteral(" one"), query + QStringLiteral(" two")})) << c.engine;
        EXPECT_EQ(lastQuery(c.path, c.key), encodeQueryComponent(query)) << c.engine;
    }
}

TEST_F(AddressSuggestionsTest, TwoChangesWithinThePauseSendOneRequestForTheLaterText)
{
    bar->onAddressChanged(QStringLiteral("ca"));
    // One millisecond short of the pause. The second change restarts it, so after almost two full
    // pauses nothing has been sent, and the single millisecond further down releases the request
    // for "cat".
    advance(AddressBarState::kSuggestDelayMs - 1);
    bar->onAddressChanged(QStringLiteral("cat"));
    advance(AddressBarState::kSuggestDelayMs - 1);
    EXPECT_EQ(served("/osjson.aspx"), 0);
    advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return served("/osjson.aspx") == 1; }));
    EXPECT_TRUE(showing({"cat one", "cat two"}));
    EXPECT_EQ(lastQuery("/osjson.aspx", "query"), QStringLiteral("cat"));
    // Long enough for a request for "ca" to show up if it had only been postponed.
    advance(10'000);
    EXPECT_EQ(served("/osjson.aspx"), 1);
}

TEST_F(AddressSuggestionsTest, AddressesNeverAskAndClearTheList)
{
    ASSERT_TRUE(typeAndWait(QStringLiteral("news"), "/osjson.aspx", 1));
    ASSERT_TRUE(showing({"news one", "news two"}));
    // A pending search is cancelled by typing an address.
    bar->onAddressChanged(QStringLiteral("news site"));
    // The dot without a space makes this an address, while "news site" was still a search waiting
    // for its pause.
    bar->onAddressChanged(QStringLiteral("news.test"));
    // Looked at before the clock moves, so it is the change itself that empties the list, not a
    // timer.
    EXPECT_TRUE(bar->suggestionTexts().isEmpty());
    advance(10'000);
    bar->onAddressChanged(QStringLiteral("   "));
    advance(10'000);
    test::AppTest::processEvents();
    // Still the one request for "news" from the start of the test.
    EXPECT_EQ(served("/osjson.aspx"), 1);
}

TEST_F(AddressSuggestionsTest, FailedAndOddRepliesLeaveTheListAsItWas)
{
    ASSERT_TRUE(fetch(QStringLiteral("base")));
    // This list is the baseline that each bad reply below has to leave in place.
    ASSERT_EQ(bar->suggestionTexts(), (QStringList{"base one", "base two"}));
    struct Case {
        const char *query;
        Json reply;
        bool logged;
    };
    // The 503 carries a well-formed body, so only its status can reject it, and it leaves no log
    // line. The others fail on their content and log one line each: text that is no JSON, an
    // object in place of the array, and a list holding a number, which discards the usable "x"
    // along with it.
    const Case cases[] = {
        {"status", Json{{"status", 503}, {"body", R"(["status",["x"]])"}}, false},
        {"junk", Json{{"body", "<html>busy</html>"}}, true},
        {"shape", Json{{"body", R"({"results":[]})"}}, true},
        {"item", Json{{"body", R"(["item",["x",1]])"}}, true},
    };
    const QString line = QStringLiteral("Autocomplete failed for ") + server.httpUrl() + "/osjson.aspx";
    for (const Case &c : cases) {
        appLogger().clearRecent();
        script(QString::fromLatin1(c.query), c.reply);
        ASSERT_TRUE(fetch(QString::fromLatin1(c.query))) << c.query;
        EXPECT_EQ(test::countLogged(LogLevel::Debug, line), c.logged ? 1 : 0) << c.query;
        EXPECT_EQ(bar->suggestionTexts(), (QStringList{"base one", "base two"})) << c.query;
    }
    // An empty reply is a real answer: no completions. A charset other than UTF-8 is honoured.
    script(QStringLiteral("empty"), Json{{"body", ""}});
    ASSERT_TRUE(fetch(QStringLiteral("empty")));
    EXPECT_TRUE(bar->suggestionTexts().isEmpty());
    // The byte E9 is "é" in ISO-8859-1 but not valid UTF-8 on its own, so "café" comes out only if
    // the charset in the content type is used.
    script(QStringLiteral("latin"),
           Json{{"body", "[\"latin\",[\"caf\xe9\"]]"}, {"contentType", "application/json; charset=ISO-8859-1"}});
    ASSERT_TRUE(fetch(QStringLiteral("latin")));
    EXPECT_EQ(bar->suggestionTexts(), QStringList{QStringLiteral("café")});
}

TEST_F(AddressSuggestionsTest, AReplyLaterThanThreeSecondsIsGivenUpAndTheLogKeepsNoQuery)
{
    ASSERT_TRUE(typeAndWait(QStringLiteral("base"), "/osjson.aspx", 1));
    ASSERT_TRUE(showing({"base one", "base two"}));
    script(QStringLiteral("secret words"), Json{{"hang", true}});
    ASSERT_TRUE(typeAndWait(QStringLiteral("secret words"), "/osjson.aspx", 2));
    // typeAndWait has already used up the pause, so the time now counts against the request. Ten
    // milliseconds before the limit nothing may be logged; the next ten reach it.
    advance(AddressBarState::kSuggestTimeoutMs - 10);
    EXPECT_EQ(test::countLoggedStartingWith(LogLevel::Debug, QStringLiteral("Autocomplete failed for ")), 0);
    advance(10);
    ASSERT_TRUE(test::waitUntil([&] {
        return test::countLogged(LogLevel::Debug,
                                 QStringLiteral("Autocomplete failed for ") + server.httpUrl() + "/osjson.aspx")
            == 1;
    }));
    // The failure line ends at the path, and the typed words must not slip in through the error
    // text either, so both fields of every entry are searched.
    for (const LogEntry &e : appLogger().recent())
        EXPECT_FALSE(e.message.contains(QLatin1String("secret")) || e.error.contains(QLatin1String("secret")))
            << e.message.toStdString() << " / " << e.error.toStdString();
    EXPECT_EQ(bar->suggestionTexts(), (QStringList{"base one", "base two"}));
}

TEST_F(AddressSuggestionsTest, RepliesToAnOlderQueryOrAfterEditingEndedAreDropped)
{
    // The older query's reply comes well after the newer one's.
    script(QStringLiteral("old"), Json{{"body", R"(["old",["old result"]])"}, {"delayMs", 500}});
    // A QCoro task starts running when it is called, so the delayed request for "old" is already
    // on its way when "new" is asked for.
    QCoro::Task<void> older = bar->fetchSuggestions(QStringLiteral("old"));
    ASSERT_TRUE(fetch(QStringLiteral("new")));
    ASSERT_EQ(bar->suggestionTexts(), (QStringList{"new one", "new two"}));
    // Waits until the old reply has been handled; otherwise the next check could pass simply
    // because it had not arrived yet.
    ASSERT_TRUE(test::awaitVoid(std::move(older), 10'000));
    EXPECT_EQ(bar->suggestionTexts(), (QStringList{"new one", "new two"}));

    // Editing ended (the address was submitted) before the reply came.
    QCoro::Task<void> late = bar->fetchSuggestions(QStringLiteral("late"));
    bar->submitAddress(QStringLiteral("late"));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_TRUE(bar->suggestionTexts().isEmpty());
    ASSERT_TRUE(test::awaitVoid(std::move(late), 10'000));
    // Old, new and late make three: the last request did reach the server, so it was its reply
    // that got dropped.
    EXPECT_EQ(served("/osjson.aspx"), 3);
    EXPECT_TRUE(bar->suggestionTexts().isEmpty());
}

TEST_F(AddressSuggestionsTest, SubmittingOpensAddressesAsTheyAreAndSearchesEverythingElse)
{
    // These prefixes contain the local server's address from SetUp, so the expected texts are
    // built from them instead of being written out.
    const QString bing = SearchEngines::instance().byId(QStringLiteral("bing"))->searchUrlPrefix;
    const QString ddg = SearchEngines::instance().byId(QStringLiteral("duckduckgo"))->searchUrlPrefix;
    struct Case {
        const char *engine;
        const char *typed;
        QString loaded;
    };
    // A space turns even "a.b c" into a search, and "localhost:8080" has no dot and is searched
    // too, its colon sent as %3A. In a search, spaces become "+" and "é" becomes its two UTF-8
    // bytes, %C3%A9.
    const Case cases[] = {
        {"bing", " example.com/a ", QStringLiteral("example.com/a")},
        {"bing", "10.0.0.1", QStringLiteral("10.0.0.1")},
        {"bing", "word", bing + "word"},
        {"bing", "a.b c", bing + "a.b+c"},
        {"bing", "localhost:8080", bing + "localhost%3A8080"},
        {"duckduckgo", "café & co", ddg + "caf%C3%A9+%26+co"},
        {"nosuch", "word", bing + "word"}, // an unknown engine searches with the default
    };
    for (const Case &c : cases) {
        useEngine(c.engine);
        loads->clear();
        // Each submit ends editing, so it is switched on again for every round; otherwise the
        // isEditing check would prove nothing after the first.
        bar->setEditing(true);
        bar->submitAddress(QString::fromUtf8(c.typed));
        ASSERT_EQ(loads->size(), 1) << c.typed;
        EXPECT_EQ(loads->at(0).at(0).toString(), c.loaded) << c.typed;
        EXPECT_FALSE(bar->isEditing()) << c.typed;
    }
    // Nothing typed: editing ends, nothing loads.
    loads->clear();
    bar->setEditing(true);
    bar->submitAddress(QStringLiteral("  "));
    EXPECT_TRUE(loads->isEmpty());
    EXPECT_FALSE(bar->isEditing());
}

TEST_F(AddressSuggestionsTest, AChosenSuggestionAlwaysSearchesAndAnUnknownEngineAsksNothing)
{
    ASSERT_TRUE(typeAndWait(QStringLiteral("pick"), "/osjson.aspx", 1));
    ASSERT_TRUE(showing({"pick one", "pick two"}));
    // Typed and submitted, this text would open as an address because of its dot. As a chosen
    // suggestion it goes to the search engine.
    bar->chooseSuggestion(QStringLiteral("pick.example"));
    ASSERT_EQ(loads->size(), 1);
    EXPECT_EQ(loads->at(0).at(0).toString(),
              SearchEngines::instance().byId(QStringLiteral("bing"))->searchUrlPrefix + "pick.example");
    EXPECT_FALSE(bar->isEditing());
    EXPECT_TRUE(bar->suggestionTexts().isEmpty());

    // Submitting with an unknown engine falls back to the default, but suggestions do not: no
    // request goes out.
    useEngine("nosuch");
    bar->setEditing(true);
    bar->onAddressChanged(QStringLiteral("anything"));
    advance(10'000);
    test::AppTest::processEvents();
    // Counted over all paths, since there is no telling which one a wrong request would use. The
    // one request is for "pick".
    EXPECT_EQ(server.requests().size(), 1);
}
