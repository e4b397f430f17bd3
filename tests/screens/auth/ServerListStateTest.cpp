// SPDX-License-Identifier: GPL-3.0-or-later
// The server list behind the login screen's server card and picker.
#include "screens/auth/serverpicker/ServerListState.h"
#include "../../services/api/session/TestKeys.h"
#include "LoginTestSupport.h"
#include "services/api/session/PasswordLogin.h"
#include "services/api/session/RsaKeyStore.h"
#include "services/api/session/RsaKeyTrustService.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pm;
using namespace pm::test;

namespace {

// Checks the port and authority rules as plain functions, then drives a ServerListState through
// load, select, add, edit and delete. Most fixture tests save a list first and load it into a
// fresh state, and those that need a session sign in after that, because signing in goes to the
// selected server. The effects are read back from shared places outside the state: the saved
// preferences, the AuthState session, the RSA key store and the DomainTrust host. Changes run as
// tasks that are awaited with a time limit, while effects that may come later, such as a probe
// result, are polled with waitUntil.
ServerEntry named(const QString &name)
{
    ServerEntry e;
    e.displayName = name;
    // named("a") gets the address a.example; its port and HTTPS flag keep the ServerEntry
    // defaults.
    e.address = name + QStringLiteral(".example");
    return e;
}

class ServerListStateTest : public LoginTest {
protected:
    // A fatal assertion in a helper ends the helper, not the test that called it, so a failed load
    // is reported and the test still goes on.
    void load(ServerListState &state) { ASSERT_TRUE(awaitVoid(state.loadServers(), 10'000)); }
    void signInAlice()
    {
        // The sign-in goes to whatever server is selected at this moment, so the list must be
        // saved and loaded before this is called.
        const auto outcome = awaitTask(
            passwordLogin(selectedBaseUrl(), QStringLiteral("alice"), QStringLiteral("pw-alice")), 15'000);
        // Two layers are checked: the outer optional is the awaited result, the inner one holds
        // the sign-in error, and nullopt there means success. The outer one has to be tested
        // before it is dereferenced.
        ASSERT_TRUE(outcome.has_value());
        ASSERT_EQ(*outcome, std::nullopt);
        ASSERT_TRUE(AuthState::instance().uid().has_value());
    }
};

TEST(ServerPickerRules, PortsAreWholeNumbersFromOneTo65535)
{
    // A blank port counts as valid, since it stands for the default, and spaces around a number
    // are ignored.
    for (const char *valid : {"", "  ", "1", "80", "7001", " 8080 ", "65535"})
        EXPECT_TRUE(serverpicker::isValidPort(QString::fromLatin1(valid))) << valid;
    // The text must be plain digits: a sign, a hex prefix or a decimal point is refused even where
    // a lenient parser would find a number. The last value does not fit in 32 bits and must not
    // wrap round into the valid range.
    for (const char *invalid : {"0", "65536", "70000", "-1", "+80", "8o", "80.5", "0x50", "99999999999"})
        EXPECT_FALSE(serverpicker::isValidPort(QString::fromLatin1(invalid))) << invalid;
}

TEST(ServerPickerRules, LivePortErrors)
{
    // An empty apiError or tcpError means that field shows no error.
    struct Case {
        const char *api, *tcp;
        bool autoDetect;
        const char *apiError, *tcpError;
    };
    // Equal ports mark both fields "same", while a malformed port marks its own field alone. Ports
    // are compared without surrounding spaces, so "7001" and " 7001 " clash. Being invalid comes
    // before being equal, so abc / abc gives "invalid" twice, and two blank fields do not count as
    // equal.
    const Case cases[] = {
        {"7001", "7001", false, "same", "same"},
        {"7001", "7001", true, "", ""}, // auto-detect ignores the TCP field
        {"70000", "", true, "invalid", ""},
        {"", "", false, "", ""},
        {"", "9090", false, "", ""},
        {"7001", "abc", false, "", "invalid"},
        {"abc", "abc", false, "invalid", "invalid"},
        {"7001", " 7001 ", false, "same", "same"},
    };
    for (const Case &c : cases) {
        const auto e = serverpicker::validatePorts(QString::fromLatin1(c.api), QString::fromLatin1(c.tcp),
                                                   c.autoDetect);
        EXPECT_EQ(e.api, QString::fromLatin1(c.apiError)) << c.api << " / " << c.tcp;
        EXPECT_EQ(e.tcp, QString::fromLatin1(c.tcpError)) << c.api << " / " << c.tcp;
    }
}

TEST(ServerPickerRules, AuthoritiesFollowTheClientsBaseUrls)
{
    auto entry = [](const char *address, const char *port, bool https) {
        ServerEntry e;
        e.address = QString::fromLatin1(address);
        e.apiPort = QString::fromLatin1(port);
        e.useHttps = https;
        return e;
    };
    // A blank port without HTTPS becomes 7001, and it is written out because it is not the default
    // of the scheme.
    EXPECT_EQ(serverpicker::entryAuthorities(entry("chat.test", "", false)), QStringList{"chat.test:7001"});
    // Port 80 is the default for plain HTTP, so it drops out of the authority once the spaces are
    // trimmed.
    EXPECT_EQ(serverpicker::entryAuthorities(entry(" chat.test ", " 80 ", false)), QStringList{"chat.test"});
    // HTTPS on 443 yields two spellings, with and without the port. A key bound to such an entry
    // is stored under both, as the bound key test below relies on.
    EXPECT_EQ(serverpicker::entryAuthorities(entry("chat.test", "443", true)),
              (QStringList{"chat.test", "chat.test:443"}));
    EXPECT_EQ(serverpicker::entryAuthorities(entry("chat.test", "8443", true)), QStringList{"chat.test:8443"});
    // A blank address falls back to the built-in host.
    EXPECT_EQ(serverpicker::entryAuthorities(entry("", "", false)), QStringList{kDefaultServerHost + ":7001"});
}

TEST_F(ServerListStateTest, FirstStartShowsTheBuiltInServerAndWritesNothing)
{
    // With neither key present the state has no saved list to read and must supply an entry of its
    // own.
    prefs().remove(serverkeys::kServersV2);
    prefs().remove(serverkeys::kSelectedIndex);
    ServerListState state;
    // A new state reports loading from construction until loadServers() has finished.
    EXPECT_TRUE(state.loading());
    load(state);
    EXPECT_FALSE(state.loading());
    ASSERT_EQ(state.entries().size(), 1);
    EXPECT_EQ(state.selectedName(), kDefaultServerHost);
    // isValid() is false only while the key is absent, so this also catches an empty list or a
    // zero index being written. The built-in entry exists in memory alone.
    EXPECT_FALSE(prefs().value(serverkeys::kServersV2).isValid());
    EXPECT_FALSE(prefs().value(serverkeys::kSelectedIndex).isValid());
}

TEST_F(ServerListStateTest, OlderUrlListIsMigratedOnceAndSaved)
{
    // The old list is read when there is no list in the new format, so that key has to go first.
    prefs().remove(serverkeys::kServersV2);
    prefs().setValue(serverkeys::kLegacyServers, QStringList{"https://one.example/", "http://two.example:8080"});
    ServerListState state;
    load(state);
    ASSERT_EQ(state.entries().size(), 2);
    EXPECT_EQ(state.selectedIndex(), 0);
    // Each URL is split into fields: the scheme and the trailing slash are dropped, and 8080 moves
    // from the second URL into apiPort.
    EXPECT_EQ(state.entries()[0].displayName, QStringLiteral("one.example"));
    EXPECT_EQ(state.entries()[1].address, QStringLiteral("two.example"));
    EXPECT_EQ(state.entries()[1].apiPort, QStringLiteral("8080"));
    // The converted entries and the selected index are written back in the current format as part
    // of loading.
    EXPECT_EQ(savedServerTexts().size(), 2);
    EXPECT_EQ(prefs().value(serverkeys::kSelectedIndex).toInt(), 0);
}

TEST_F(ServerListStateTest, DeletingKeepsTheSameServerSelected)
{
    saveServerList({named("a"), named("b"), named("c"), named("d")}, 2);
    ServerListState state;
    load(state);
    // The selection is held as an index, so it must shift when an earlier row goes: c stands at 2
    // in a, b, c, d and at 1 in a, c, d.
    ASSERT_TRUE(awaitVoid(state.deleteServer(1), 10'000));
    EXPECT_EQ(state.selectedIndex(), 1);
    EXPECT_EQ(state.selectedName(), QStringLiteral("c"));
    EXPECT_EQ(savedServerTexts().size(), 3);
    EXPECT_EQ(prefs().value(serverkeys::kSelectedIndex).toInt(), 1);
    // The last entry selected and removed: the new last one is selected.
    ASSERT_TRUE(awaitVoid(state.selectServer(2), 10'000));
    // This removes d from a, c, d while it is selected. Index 2 no longer exists, so the selection
    // falls back to 1, which is c.
    ASSERT_TRUE(awaitVoid(state.deleteServer(2), 10'000));
    EXPECT_EQ(state.selectedName(), QStringLiteral("c"));
    // The only entry is never removed.
    ASSERT_TRUE(awaitVoid(state.deleteServer(0), 10'000));
    ASSERT_TRUE(awaitVoid(state.deleteServer(0), 10'000));
    EXPECT_EQ(state.entries().size(), 1);
}

TEST_F(ServerListStateTest, SwitchingServersSignsOutFirstAndSendsNoCredentialToTheNewOne)
{
    // A second running server is needed so that its request log can show what it was sent after
    // the switch.
    fake::FakeServer other;
    ASSERT_TRUE(other.start());
    saveServerList({loopbackEntry(*server, QStringLiteral("first")), loopbackEntry(other, QStringLiteral("second"))});
    ServerListState state;
    load(state);
    signInAlice();
    // The token is copied now because the switch clears the session, and the copy is what the
    // requests are searched for later.
    const QString token = *AuthState::instance().token();
    other.clearLog();

    // Counts the signal to show that one switch announces itself once, with the sign-out inside it
    // adding no second one.
    int changes = 0;
    QObject::connect(&state, &ServerListState::serverChanged, [&] { ++changes; });
    ASSERT_TRUE(awaitVoid(state.selectServer(1), 10'000));
    EXPECT_FALSE(AuthState::instance().uid().has_value());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(prefs().value(serverkeys::kSelectedIndex).toInt(), 1);
    // The token is revoked at the server that issued it; the new server sees none of it.
    EXPECT_TRUE(waitUntil([&] { return server->count(QStringLiteral("/auth/logout")) == 1; }, 10'000));
    // Waiting for the probe of the new server to succeed makes sure its log holds requests;
    // otherwise the loop below could pass over an empty list.
    EXPECT_TRUE(waitUntil([&] { return state.probeStatus() == ServerListState::Connected; }, 10'000));
    for (const auto &r : other.requests()) {
        EXPECT_FALSE(r.request.body.contains(token.toUtf8())) << r.request.path.toStdString();
        // Not each request has an inner part, so it is tested before use. In it the key names
        // themselves are barred, whatever their values.
        if (r.inner) {
            EXPECT_FALSE(r.inner->contains("token")) << r.request.path.toStdString();
            EXPECT_FALSE(r.inner->contains("password")) << r.request.path.toStdString();
        }
    }
}

TEST_F(ServerListStateTest, LegacySessionIsSignedOutToo)
{
    // The plain "True" reply makes the login succeed without handing out a token. The route has to
    // be in place before the sign-in below.
    server->secretRoute(QStringLiteral("/auth/login"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    saveServerList({loopbackEntry(*server, QStringLiteral("first")), named("second")});
    ServerListState state;
    load(state);
    signInAlice();
    ASSERT_FALSE(AuthState::instance().token().has_value()); // a uid and a password, no token
    // Adding an entry also selects it, so this is a server switch. The sign-out must therefore
    // depend on the uid and not on a token being there.
    ASSERT_TRUE(awaitVoid(state.addServer(named("third")), 10'000));
    EXPECT_FALSE(AuthState::instance().uid().has_value());
    EXPECT_EQ(state.selectedIndex(), 2);
}

TEST_F(ServerListStateTest, DeletingTheSelectedServerSignsOutDeletingAnotherDoesNot)
{
    saveServerList({loopbackEntry(*server, QStringLiteral("first")), named("second"), named("third")});
    ServerListState state;
    load(state);
    signInAlice();
    // Row 2 is not the selected one, so its removal leaves the session alone. Removing row 0, the
    // server alice is signed in to, ends the session and moves the selection to "second".
    ASSERT_TRUE(awaitVoid(state.deleteServer(2), 10'000));
    EXPECT_TRUE(AuthState::instance().uid().has_value());
    ASSERT_TRUE(awaitVoid(state.deleteServer(0), 10'000));
    EXPECT_FALSE(AuthState::instance().uid().has_value());
    EXPECT_EQ(state.selectedName(), QStringLiteral("second"));
}

TEST_F(ServerListStateTest, EditingAnotherEntryKeepsTheSession)
{
    saveServerList({loopbackEntry(*server, QStringLiteral("first")), named("second")});
    ServerListState state;
    load(state);
    signInAlice();
    ServerEntry renamed = named("second");
    renamed.displayName = QStringLiteral("renamed");
    // Entry 1 is not selected, so the edit is stored and saved without touching the session.
    ASSERT_TRUE(awaitVoid(state.editServer(1, renamed), 10'000));
    EXPECT_TRUE(AuthState::instance().uid().has_value());
    EXPECT_EQ(state.entries()[1].displayName, QStringLiteral("renamed"));
    EXPECT_TRUE(savedServerTexts()[1].contains(QStringLiteral("renamed")));
    // Starts from the stored entry so that the display name is the sole difference: saving the
    // selected entry signs out even when its address stays the same.
    ServerEntry first = state.entries()[0];
    first.displayName = QStringLiteral("first again");
    ASSERT_TRUE(awaitVoid(state.editServer(0, first), 10'000));
    EXPECT_FALSE(AuthState::instance().uid().has_value());
}

TEST_F(ServerListStateTest, RowsShowAViewsChangeAtOnceAndFollowTheEntries)
{
    saveServerList({loopbackEntry(*server, QStringLiteral("first")), named("second"), named("third")});
    ServerListState state;
    // The tester watches the model's signals and ends the run on the first inconsistent one, so
    // row inserts and removals are checked throughout this test.
    QAbstractItemModelTester tester(state.servers(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(state.servers(), &QAbstractItemModel::dataChanged);
    // Both spies exist before the load, so the final count of zero resets covers the filling of
    // the model too.
    QSignalSpy resets(state.servers(), &QAbstractItemModel::modelReset);
    load(state);
    signInAlice();
    // Reads through the model and not through entries(), because the two may differ while a change
    // is still running.
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < state.servers()->count(); ++r)
            out.append(state.servers()->get(r).value(QStringLiteral("displayName")).toString());
        return out;
    };
    ASSERT_EQ(names(), (QStringList{"first", "second", "third"}));
    EXPECT_EQ(state.servers()->get(1), serverpicker::entryToMap(named("second")));

    // Removing the selected server waits for the sign-out; the row goes at once.
    changed.clear();
    // remove() returns without a task to await. The names are read straight after it, with no
    // event processing in between, so the row must already be gone by then.
    state.remove(0);
    EXPECT_EQ(names(), (QStringList{"second", "third"}));
    // The entries follow once the sign-out is done, and the rows must not change a second time
    // when they catch up.
    ASSERT_TRUE(waitUntil([&] { return state.entries().size() == 2; }, 10'000));
    EXPECT_EQ(names(), (QStringList{"second", "third"}));
    EXPECT_EQ(changed.count(), 0); // the rows had it already

    // A rename is one row's name.
    QVariantMap renamed = serverpicker::entryToMap(named("third"));
    renamed.insert(QStringLiteral("displayName"), QStringLiteral("renamed"));
    // Row 1 is "third" now that "first" is gone.
    state.edit(1, renamed, {});
    ASSERT_EQ(changed.count(), 1);
    // In the recorded signal, argument 0 is the top left index and argument 2 the list of changed
    // roles. A single role means a view need not refresh the rest of the row.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{ServerEntryModel::DisplayNameRole});
    ASSERT_TRUE(waitUntil([&] { return state.entries().at(1).displayName == QStringLiteral("renamed"); }, 10'000));

    // The last entry stays, in the rows too.
    ASSERT_TRUE(awaitVoid(state.deleteServer(0), 10'000));
    // "renamed" is the one entry left, so the refusal must hold for the row as well, which
    // otherwise goes ahead of the entries.
    state.remove(0);
    EXPECT_EQ(names(), QStringList{"renamed"});
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ServerListStateTest, OnlyTheLatestProbeSetsTheStatus)
{
    fake::FakeServer silent;
    ASSERT_TRUE(silent.start());
    silent.route("GET", QStringLiteral("/info"), [](fake::FakeServer &, const fake::Request &) {
        fake::Response r;
        // The request is accepted but never answered, so a probe of this server can end only by
        // its timeout.
        r.hang = true;
        return r;
    });
    saveServerList({loopbackEntry(*server, QStringLiteral("live")), loopbackEntry(silent, QStringLiteral("silent"))});
    ServerListState state;
    load(state);
    EXPECT_TRUE(waitUntil([&] { return state.probeStatus() == ServerListState::Connected; }, 10'000));

    (void)state.selectServer(1); // its probe waits for an answer that never comes
    processEvents();
    EXPECT_EQ(state.probeStatus(), ServerListState::Loading);
    ASSERT_TRUE(awaitVoid(state.selectServer(0), 10'000));
    EXPECT_TRUE(waitUntil([&] { return state.probeStatus() == ServerListState::Connected; }, 10'000));
    // Moves the clock past the probe's limit. The late failure of the older probe must not
    // overwrite the Connected set by the newer one.
    advance(PmApiClient::kProbeTimeoutMs + 1000); // the older probe gives up now
    processEvents();
    EXPECT_EQ(state.probeStatus(), ServerListState::Connected);

    // The counterpart: with the silent server still selected, the same clock step does produce
    // Failed, which shows that the step above really reached the timeout.
    ASSERT_TRUE(awaitVoid(state.selectServer(1), 10'000));
    advance(PmApiClient::kProbeTimeoutMs + 1000);
    EXPECT_TRUE(waitUntil([&] { return state.probeStatus() == ServerListState::Failed; }, 10'000));
}

TEST_F(ServerListStateTest, BoundKeyIsTheKeyRequestsAreSealedWith)
{
    ServerEntry entry = loopbackEntry(*server, QStringLiteral("pinned"));
    ServerListState state;
    load(state);
    ASSERT_TRUE(awaitVoid(state.addServer(entry, server->publicKeyPem()), 10'000));
    const QString base = *awaitTask(PmApiClient::instance().baseUrl(), 5'000);
    // The key is looked up by the authority of the client's current base URL, the same name
    // requests go out under, so a mismatch between storing and sending would show here.
    const auto sealing = RsaKeyTrustService::instance().sealingKeyFor(PmApiClient::authorityOf(base));
    ASSERT_TRUE(sealing.has_value());
    // The store holds the normalised PEM, so the expected text has to be normalised before
    // comparing.
    EXPECT_EQ(*sealing, normalizePem(server->publicKeyPem()));
    EXPECT_EQ(state.boundKeyFor(serverpicker::entryToMap(entry)), normalizePem(server->publicKeyPem()));
    // Sealed with the bound key, the sign-in goes through without fetching the server's key.
    server->clearLog();
    signInAlice();
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 0);

    // An emptied key field on save removes the binding.
    ASSERT_TRUE(awaitVoid(state.editServer(state.selectedIndex(), entry, QString()), 10'000));
    EXPECT_EQ(state.boundKeyFor(serverpicker::entryToMap(entry)), QString());
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(authority()).has_value());

    // Bound over HTTPS on the default port, removed with HTTPS switched off: nothing is left.
    ServerEntry secure;
    secure.displayName = QStringLiteral("secure");
    secure.address = QStringLiteral("secure.example");
    secure.apiPort = QStringLiteral("443");
    secure.useHttps = true;
    ASSERT_TRUE(awaitVoid(state.addServer(secure, server->publicKeyPem()), 10'000));
    // HTTPS on 443 has two authorities, and the key is saved under each of them.
    EXPECT_TRUE(RsaKeyStore::instance().getSaved(QStringLiteral("secure.example")).has_value());
    EXPECT_TRUE(RsaKeyStore::instance().getSaved(QStringLiteral("secure.example:443")).has_value());
    ServerEntry plain = secure;
    plain.useHttps = false;
    // The bare secure.example belongs to the old entry, through HTTPS on 443. Clearing only what
    // the new entry yields would leave that key behind, so the old entry's names have to be
    // cleared as well.
    ASSERT_TRUE(awaitVoid(state.editServer(state.selectedIndex(), plain, QString()), 10'000));
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(QStringLiteral("secure.example")).has_value());
    EXPECT_FALSE(RsaKeyStore::instance().getSaved(QStringLiteral("secure.example:443")).has_value());
}

TEST_F(ServerListStateTest, KeyFieldAcceptsBlankOrARealPublicKey)
{
    ServerListState state;
    // A key is optional, so a blank field, or one with white space only, is valid.
    EXPECT_TRUE(state.isValidKey(QString()));
    EXPECT_TRUE(state.isValidKey(QStringLiteral("  \n")));
    EXPECT_TRUE(state.isValidKey(server->publicKeyPem()));
    // Proper PEM header and footer lines are not enough; the content has to decode to a key.
    EXPECT_FALSE(state.isValidKey(QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")));
    EXPECT_FALSE(state.isValidKey(QStringLiteral("hello")));
    EXPECT_EQ(state.keyFingerprint(server->publicKeyPem()), keyFingerprint(server->publicKeyPem()));
    // Text that is no key yields an empty fingerprint rather than an error.
    EXPECT_EQ(state.keyFingerprint(QStringLiteral("hello")), QString());

    // What the field says is wrong.
    L10n::instance().setActive(&AppLocalizationsEn::instance());
    const QString weak = QStringLiteral("The key must be an RSA key of at least 2048 bits");
    // An elliptic curve key is a readable public key but gets the same text as a 1024-bit RSA key,
    // since neither is RSA of 2048 bits or more.
    const QList<QPair<QString, QString>> cases = {
        {QString(), QString()},
        {server->publicKeyPem(), QString()},
        {QStringLiteral("hello"), QStringLiteral("Invalid RSA public key (PEM format)")},
        {newPublicKeyPem(1024), weak},
        {newEcPublicKeyPem(), weak},
    };
    for (const auto &[text, error] : cases) {
        EXPECT_EQ(state.keyError(text), error) << text.left(60).toStdString();
        // The two checks must agree: a key is valid exactly when there is no error text for it.
        EXPECT_EQ(state.isValidKey(text), error.isEmpty()) << text.left(60).toStdString();
    }
}

} // namespace

TEST_F(ServerListStateTest, TheTrustedServerHostFollowsEveryChangeOfTheList)
{
    auto plain = [](const char *name) {
        ServerEntry e = named(QString::fromLatin1(name));
        e.useHttps = false; // the base URL then needs no probe
        return e;
    };
    saveServerList({plain("a"), plain("b"), plain("c")}, 0);
    ServerListState state;
    load(state);
    DomainTrust &trust = DomainTrust::instance();
    // The host is refreshed after a change of the list, and this signal tells when that has
    // happened.
    QSignalSpy refreshed(&trust, &DomainTrust::changed);
    // Tasks start at once: each change is made inside, after the count is taken.
    auto after = [&](const std::function<QCoro::Task<void>()> &change, const char *host) {
        const qsizetype before = refreshed.size();
        ASSERT_TRUE(awaitVoid(change(), 10'000)) << host;
        // A new signal is expected after each change, including the edit that leaves the host as
        // it was.
        ASSERT_TRUE(waitUntil([&] { return refreshed.size() > before; })) << host;
        // The outer optional is the awaited result and the inner one the host itself, which may be
        // absent.
        EXPECT_EQ(awaitTask(trust.serverHost()), std::optional<std::optional<QString>>(QString::fromLatin1(host)));
    };
    // The list starts as a, b, c with a selected. Adding d selects index 3, which the next edit
    // turns into e. Editing index 0 leaves the selection alone, and deleting index 3 falls back to
    // the new last entry, c.
    after([&] { return state.selectServer(1); }, "b.example");
    after([&] { return state.addServer(plain("d")); }, "d.example");
    after([&] { return state.editServer(3, plain("e")); }, "e.example");
    after([&] { return state.editServer(0, plain("f")); }, "e.example"); // another entry: the host stays
    after([&] { return state.deleteServer(3); }, "c.example");
}
