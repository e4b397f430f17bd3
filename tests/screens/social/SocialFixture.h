// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice signed in on the fake server with her socket and chat store up, other accounts to meet,
// and the friend tables of the fake server at hand.

#include "ChatDetailFixture.h"
#include "QmlHarness.h"
#include "core/Log.h"
#include "endpoints/FriendEndpoints.h"
#include "services/api/info/FeatureFlags.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/realtime/PresenceService.h"
#include "shell/alerts/SnackbarService.h"

#include <QAbstractItemModelTester>

namespace pm::test {

// Prepares the shared services for the social tests and gives them short ways to plant data at the
// fake server and read models, snackbar and log. Most services here are process-wide singletons,
// so SetUp resets what an earlier test could have left, and TearDown repairs the store's scope
// before the base class uses it. The helpers that change contacts or presence return only once the
// client has taken the change in, which lets a test check its models straight away. Waiting always
// turns the event loop, since the server runs in the same process.
class SocialTest : public ChatDetailTest {
protected:
    void SetUp() override
    {
        ChatDetailTest::SetUp();
        // The tests compare English texts, so the language is fixed.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        // Clears the last message; a text left by an earlier test would satisfy waitSnackbar() at
        // once.
        SnackbarService::instance().show(QString());
        PresenceService::instance().attach(session());
        PresenceService::instance().start();
        // Kept for TearDown, which needs the address after a test has signed out.
        m_baseUrl = session().baseUrl;
    }
    void TearDown() override
    {
        // A test that signed out leaves the store without its scope; the teardown reads it.
        if (!AuthState::instance().uid())
            LocalMessageStore::instance().setScope(m_baseUrl, uid());
        ChatDetailTest::TearDown();
    }

    fake::FakeServer &server() { return *fake.server; }
    // The password is "pw-" plus the name. The peer process signs in as bob with "pw-bob", so the
    // two must change together.
    qint64 addUser(const QString &name) { return server().state().addAccount(name, QStringLiteral("pw-") + name); }
    void block(qint64 blocker, qint64 target)
    {
        Json &t = server().state().table(QStringLiteral("blocks"));
        // The table holds an object that maps the blocker's uid, as text, to a list: block(7, 9)
        // adds 9 under "7". It is made an object first if it is not one yet.
        if (!t.is_object())
            t = Json::object();
        t[std::to_string(blocker)].push_back(target);
    }
    [[nodiscard]] qsizetype callsTo(const char *path) const
    {
        return fake.server->requestsTo(QString::fromLatin1(path)).size();
    }
    // Gives a null value if the path was never called or its last call has no inner body.
    [[nodiscard]] Json lastBody(const char *path) const
    {
        const auto calls = fake.server->requestsTo(QString::fromLatin1(path));
        return calls.isEmpty() || !calls.last().inner ? Json() : *calls.last().inner;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    static bool waitSnackbar(const QString &text)
    {
        return waitUntil([&] { return snackbar() == text; }, 20'000);
    }
    // Compares only the start of each recent entry, so variable details at the end of a message do
    // not matter.
    static bool logged(const QString &start)
    {
        for (const LogEntry &e : Logger::instance().recent())
            if (e.message.startsWith(start))
                return true;
        return false;
    }
    /// The chat list at the server holds these friends (uid and name), then loaded.
    void serveContacts(const QList<QPair<qint64, QString>> &friends)
    {
        Json entries = Json::array();
        for (const auto &[peer, name] : friends)
            entries.push_back(fake::ChatRooms::directEntry(peer, name));
        chats().setChatList(uid(), entries);
        // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
        // carries on.
        ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
        processEvents();
    }
    /// The server tells alice's socket that uid is online or offline.
    void presence(qint64 peer, const char *status)
    {
        const bool online = QByteArray(status) == "online";
        rt().push(uid(), Json{{"type", "presence.update"}, {"uid", peer}, {"status", status}});
        // An unknown user already reads as offline, so waiting for "not online" alone would pass
        // before the packet came. hasEntry() makes sure it has arrived.
        ASSERT_TRUE(waitUntil(
            [&] {
                return PresenceService::instance().hasEntry(peer)
                    && PresenceService::instance().isOnline(peer) == online;
            },
            20'000));
    }
    // Changes three flags and keeps the others as they are. A call with two arguments switches
    // presence on.
    static void features(bool friendRequest, bool privateChat, bool presenceOn = true)
    {
        ServerFeatures f = FeatureFlags::instance().features();
        f.friendRequest = friendRequest;
        f.privateChat = privateChat;
        f.presence = presenceOn;
        FeatureFlags::instance().update(f);
    }
    // Every value comes back as text, so a flag reads "true" or "false" and a missing value is
    // empty. An unknown role name falls back to role 0, the display role.
    static QString role(const QAbstractItemModel &model, int row, const char *name)
    {
        const QHash<int, QByteArray> roles = model.roleNames();
        return model.index(row, 0).data(roles.key(name)).toString();
    }
    static QStringList column(const QAbstractItemModel &model, const char *name)
    {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << role(model, i, name);
        return out;
    }

private:
    QString m_baseUrl;
};

} // namespace pm::test
