// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestSupport.h"
#include "core/Json.h"

#include "services/api/ServerArgument.h"

using namespace pm;
using namespace pm::test;

namespace {

// Checks the saved server list: the JSON form of an entry, loading and clamping, migration of the
// older list, and the --server argument. store() writes raw texts into the preferences and text()
// makes valid ones, so a test can mix good and broken elements. serverstore::load() and
// api().selectedServerEntry() both read those preferences and have to agree on the selected
// server. The argument tests change the list through applyServerArgument() and load it again to
// see the result.
class ServerEntryTest : public ApiTest {
protected:
    static void store(const QStringList &texts, std::optional<int> index = std::nullopt)
    {
        prefs()->setValue(serverkeys::kServersV2, texts);
        // Without an index the stored one stays as it was.
        if (index)
            prefs()->setValue(serverkeys::kSelectedIndex, qint64(*index));
    }
    static QString text(const QString &address) { return json::dumpString(entry(address, 1).toJson()); }
};

TEST(ServerEntryJson, ReadsDefaultsAndRejectsWrongTypes)
{
    // A null value is treated like a missing key and takes the default. Only autoDetectTcpPort
    // defaults to true.
    const auto minimal = ServerEntry::fromJson(Json::parse(R"({"address":"a","useHttps":null})"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->address, QStringLiteral("a"));
    EXPECT_EQ(minimal->apiPort, QString());
    EXPECT_FALSE(minimal->useHttps);
    EXPECT_FALSE(minimal->tryWss);
    EXPECT_TRUE(minimal->autoDetectTcpPort);

    // One value of the wrong type rejects the whole entry; nothing is converted, not even 1 to
    // true. An array in place of an object is rejected as well.
    for (const char *bad : {R"({"apiPort":7001})", R"({"useHttps":"true"})", R"({"autoDetectTcpPort":1})", "[]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ServerEntry::fromJson(Json::parse(bad)));
    }

    const ServerEntry full{QStringLiteral("Home 家"),
                           QStringLiteral("chat.example"),
                           QStringLiteral("8443"),
                           QStringLiteral("9000"),
                           true,
                           true,
                           false};
    // The comparison is on text, so it fixes the key order and that non-ASCII characters are
    // written unescaped.
    EXPECT_EQ(
        json::dumpString(full.toJson()),
        QStringLiteral(
            R"({"displayName":"Home 家","address":"chat.example","apiPort":"8443","tcpPort":"9000","useHttps":true,"tryWss":true,"autoDetectTcpPort":false})"));
    EXPECT_EQ(ServerEntry::fromJson(full.toJson()), full);
}

TEST_F(ServerEntryTest, SelectedEntryClampsTheIndex)
{
    EXPECT_EQ(api().selectedServerEntry(), std::nullopt);
    store({});
    EXPECT_EQ(api().selectedServerEntry(), std::nullopt);
    // With no entry to select, the base URL falls back to a default server instead of failing.
    EXPECT_EQ(await(api().baseUrl(), 1000), QStringLiteral("http://chat.pellmar.net:7001"));

    // Index 5 with three entries is clamped to 2, so "c" is selected. The -1 further down is
    // clamped to 0, which is "a".
    store({text(QStringLiteral("a")), text(QStringLiteral("b")), text(QStringLiteral("c"))}, 5);
    EXPECT_EQ(api().selectedServerEntry()->address, QStringLiteral("c"));
    store({text(QStringLiteral("a")), text(QStringLiteral("b")), text(QStringLiteral("c"))}, -1);
    EXPECT_EQ(api().selectedServerEntry()->address, QStringLiteral("a"));
    EXPECT_EQ(prefs()->value(serverkeys::kSelectedIndex).toInt(), -1); // not written back
}

TEST_F(ServerEntryTest, AnUnreadableSelectedEntryFailsTheBaseUrl)
{
    // The numeric port makes the entry unreadable, since apiPort has to be text.
    store({QStringLiteral(R"({"address":"x","apiPort":7001})")}, 0);
    // An unreadable selection throws instead of falling back, so requests do not quietly go to a
    // different server.
    EXPECT_THROW((void)api().selectedServerEntry(), std::exception);
    EXPECT_THROW((void)await(api().baseUrl(), 1000), std::exception);
}

TEST_F(ServerEntryTest, LoadingSkipsOneBrokenEntryAndKeepsTheRest)
{
    // Element 1 is not JSON at all, and element 2 is JSON with a port of the wrong type. Both are
    // skipped in the same way.
    store({text(QStringLiteral("a")), QStringLiteral("{not json"), QStringLiteral(R"({"apiPort":1})"),
           text(QStringLiteral("d"))},
          1);
    const StoredServers loaded = serverstore::load(prefs());
    ASSERT_EQ(loaded.entries.size(), 2);
    EXPECT_EQ(loaded.entries[0].address, QStringLiteral("a"));
    EXPECT_EQ(loaded.entries[1].address, QStringLiteral("d"));
    EXPECT_TRUE(loaded.fromStore);
    // The logged positions count the stored elements, not the ones that were kept.
    EXPECT_TRUE(logged(LogLevel::Warning, QStringLiteral("skipped an unreadable entry at 1")));
    EXPECT_TRUE(logged(LogLevel::Warning, QStringLiteral("skipped an unreadable entry at 2")));

    // The lambda is called on the spot, so the key is gone before the list is loaded.
    const StoredServers none = [] {
        prefs()->remove(serverkeys::kServersV2);
        return serverstore::load(prefs());
    }();
    EXPECT_FALSE(none.fromStore);
    EXPECT_EQ(none.entries, builtInServerList());
    EXPECT_FALSE(prefs()->contains(serverkeys::kServersV2)); // the built-in list is not written
}

TEST_F(ServerEntryTest, TheListShowsTheSameSelectionTheClientUses)
{
    // A skipped element before the selected one must not move the selection onto another server.
    store(
        {text(QStringLiteral("a")), QStringLiteral("{not json"), text(QStringLiteral("c")), text(QStringLiteral("d"))},
        2);
    const StoredServers loaded = serverstore::load(prefs());
    ASSERT_EQ(loaded.entries.size(), 3);
    // The stored index 2 counts the broken element. Loading leaves a, c and d, so the same server
    // is now at 1.
    EXPECT_EQ(loaded.entries.at(loaded.selectedIndex).address, QStringLiteral("c"));
    EXPECT_EQ(api().selectedServerEntry()->address, QStringLiteral("c"));
    // Index 9 is first clamped to 2 in the stored list, which is "c", and then becomes 1 once the
    // broken element is left out.
    store({text(QStringLiteral("a")), QStringLiteral("{not json"), text(QStringLiteral("c"))}, 9);
    EXPECT_EQ(serverstore::load(prefs()).selectedIndex, 1); // clamped to the last, "c"
}

TEST_F(ServerEntryTest, TheOlderUrlListIsMigratedOnce)
{
    prefs()->setValue(serverkeys::kLegacyServers,
                      QStringList{QStringLiteral("https://chat.example:8080/"), QStringLiteral("http://10.0.0.5")});
    const StoredServers loaded = serverstore::load(prefs());
    EXPECT_TRUE(loaded.migrated);
    ASSERT_EQ(loaded.entries.size(), 2);
    EXPECT_EQ(loaded.selectedIndex, 0);
    EXPECT_EQ(loaded.entries[0].displayName, QStringLiteral("chat.example:8080"));
    EXPECT_EQ(loaded.entries[0].address, QStringLiteral("chat.example"));
    EXPECT_EQ(loaded.entries[0].apiPort, QStringLiteral("8080"));
    // Migration takes only host and port from the old URL; its https scheme does not set useHttps.
    EXPECT_FALSE(loaded.entries[0].useHttps);
    EXPECT_TRUE(loaded.entries[0].autoDetectTcpPort);
    EXPECT_EQ(loaded.entries[1].address, QStringLiteral("10.0.0.5"));
    // A URL without a port gives an empty apiPort, with no default filled in.
    EXPECT_EQ(loaded.entries[1].apiPort, QString());

    EXPECT_EQ(prefs()->value(serverkeys::kServersV2).toStringList().size(), 2);
    EXPECT_EQ(prefs()->value(serverkeys::kSelectedIndex).toInt(), 0);
    EXPECT_TRUE(prefs()->contains(serverkeys::kLegacyServers)); // left in place
    // The new list now exists and takes precedence, so the old key that stays behind does not
    // start a second migration.
    EXPECT_FALSE(serverstore::load(prefs()).migrated);
}

TEST_F(ServerEntryTest, ServerArgumentAddsAndSelectsAnEntry)
{
    const QStringList args{QStringLiteral("pellmar_client"), QStringLiteral("--server"), server->httpUrl()};
    ASSERT_TRUE(applyServerArgument(args));
    StoredServers saved = serverstore::load(prefs());
    ASSERT_EQ(saved.entries.size(), 2); // the built-in server stays in the list
    // The new entry goes after the built-in one and is selected at once.
    EXPECT_EQ(saved.selectedIndex, 1);
    EXPECT_EQ(saved.entries[1].address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.entries[1].apiPort, QString::number(server->httpPort()));
    EXPECT_EQ(await(api().baseUrl()), server->httpUrl());

    // The value may also be joined to the option with an equals sign.
    ASSERT_TRUE(applyServerArgument({QStringLiteral("x"), QStringLiteral("--server=") + server->httpUrl()}));
    EXPECT_EQ(serverstore::load(prefs()).entries.size(), 2); // the same server is not added twice

    ASSERT_TRUE(
        applyServerArgument({QStringLiteral("x"), QStringLiteral("--server"), QStringLiteral("https://chat.example")}));
    saved = serverstore::load(prefs());
    EXPECT_EQ(saved.selectedIndex, 2);
    EXPECT_TRUE(saved.entries[2].useHttps);
    // Here the scheme's default port is written out, unlike in the migration, where a missing port
    // stays empty.
    EXPECT_EQ(saved.entries[2].apiPort, QStringLiteral("443"));
    EXPECT_FALSE(api().cachedBaseUrl()); // the switch forgot the old base URL

    // False means that nothing was applied: the option is absent here, and the scheme is
    // unsupported in the next call.
    EXPECT_FALSE(applyServerArgument({QStringLiteral("x")}));
    EXPECT_FALSE(applyServerArgument({QStringLiteral("x"), QStringLiteral("--server"), QStringLiteral("ftp://h")}));
}

TEST_F(ServerEntryTest, ANamedServerThatMovedReplacesItsEntryInPlace)
{
    auto run = [](const QString &url) {
        return applyServerArgument({QStringLiteral("x"), QStringLiteral("--server"), url,
                                    QStringLiteral("--server-name"), QStringLiteral("Demo server")});
    };
    // Adds an entry without a name on the same host, which the named runs below must leave alone.
    ASSERT_TRUE(applyServerArgument(
        {QStringLiteral("x"), QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:4000")}));
    ASSERT_TRUE(run(QStringLiteral("http://127.0.0.1:5000")));
    ASSERT_TRUE(run(QStringLiteral("http://127.0.0.1:6000"))); // the same name on new ports
    ASSERT_TRUE(run(QStringLiteral("http://127.0.0.1:6000"))); // and again unchanged
    StoredServers saved = serverstore::load(prefs());
    // The built-in server, the one on port 4000 and the named one. The move from 5000 to 6000
    // changed the third entry instead of adding a fourth.
    ASSERT_EQ(saved.entries.size(), 3);
    EXPECT_EQ(saved.entries[1].apiPort, QStringLiteral("4000")) << "an unnamed entry is never taken over";
    EXPECT_EQ(saved.entries[2].displayName, QStringLiteral("Demo server"));
    EXPECT_EQ(saved.entries[2].apiPort, QStringLiteral("6000"));
    EXPECT_EQ(saved.selectedIndex, 2);

    // The name also lands on an entry that already had the address.
    ASSERT_TRUE(applyServerArgument({QStringLiteral("x"), QStringLiteral("--server"),
                                     QStringLiteral("http://127.0.0.1:4000"), QStringLiteral("--server-name=Office")}));
    saved = serverstore::load(prefs());
    ASSERT_EQ(saved.entries.size(), 3);
    // The address matched entry 1, so that entry was given the name and selected, and "Demo
    // server" keeps its own place.
    EXPECT_EQ(saved.entries[1].displayName, QStringLiteral("Office"));
    EXPECT_EQ(saved.selectedIndex, 1);
}

} // namespace
