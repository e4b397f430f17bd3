// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestLog.h"
#include "endpoints/MessageCenter.h"
#include "endpoints/SyncRooms.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"
#include "screens/chat/ForwardTargetPickerState.h"
#include "services/api/ApiTestSupport.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "shell/alerts/SnackbarService.h"

#include <QList>

#include <ostream>

// Readies the forward tests: three accounts on a fake server, alice attached as the current user
// with a message database opened for her uid, and a chat list made of four rooms and two contacts.
// SetUp takes the uids the server hands out and derives the direct room keys from them, so tests
// compare with those members and not with fixed keys. A picker built or given ports() sends as
// alice, and sendBodies() then reads back what reached the server. Printing a QString as quoted
// text keeps gtest's failure messages readable.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {

using fake::LoggedRequest;
using fake::SecretCall;
using fake::SecretReply;

/// Alice signed in on the fake server, her chat store attached over a real message database,
/// and a chat list of two friends and two groups.
class ForwardTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        // The active language is shared by the whole process, and the test of the three languages
        // leaves it on its last one. The view tests compare with English texts, so it is set anew
        // for each test.
        L10n::instance().setActive(&AppLocalizationsEn::instance());
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        bob = server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        carol = server->state().addAccount(QStringLiteral("carol"), QStringLiteral("pw-carol"));
        bobKey = userRoomKey(bob);
        carolKey = userRoomKey(carol);
        fake::MessageCenter::of(*server).setGroupRole(5, uid, QStringLiteral("member"));
        fake::MessageCenter::of(*server).setGroupRole(12, uid, QStringLiteral("member"));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        auto &store = LocalMessageStore::instance();
        // The scope goes first because the open below takes its server key from it.
        store.setScope(base(), uid);
        // A task that gives no result and one that gives null end up the same here: both stop the
        // setup.
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid)).value_or(nullptr));
        SessionContext c;
        c.baseUrl = base();
        c.uid = uid;
        data().attach(c); // no saved password: the attach's own chat-list load stays out of the way
        processEvents();
        // Bob and Carol are friends; the stranger's chat is no contact's.
        data().replaceRoomList(
            {room(bobKey, "Bob"), room("G5", "Hiking club"), room("U999", "Stranger"), room("G12", "Work")},
            {{bobKey, QStringLiteral("Bob"), std::nullopt},
             {carolKey, QStringLiteral("Carol"), QStringLiteral("http://a/c.png")}});
    }
    void TearDown() override
    {
        // Writes the forwards started must not meet a store being torn down.
        (void)awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U21")));
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    [[nodiscard]] QString base() const { return server->httpUrl(); }
    static ChatDataService &data() { return ChatDataService::instance(); }

    /// The picker's account and the live request.
    [[nodiscard]] ForwardPickerPorts ports() const
    {
        ForwardPickerPorts p;
        // The lambda holds a copy of uid and not the fixture, so a picker that keeps these ports
        // has no pointer back to the test object.
        p.sender = [uid = uid] {
            return std::optional(ForwardSender{uid, QStringLiteral("secret"), QStringLiteral("alice")});
        };
        return p;
    }

    static ChatRoomSummary room(const QString &key, const char *name)
    {
        ChatRoomSummary r;
        r.key = key;
        r.name = QString::fromUtf8(name);
        // The type follows from the key, so a summary cannot contradict itself: G5 becomes a
        // group, Bob's key a direct chat.
        r.type = isGroupRoomKey(key) ? ChatType::group : ChatType::direct;
        return r;
    }
    static ForwardTarget target(const QString &key, const QString &name)
    {
        return {key, name, std::nullopt, isGroupRoomKey(key)};
    }

    /// A text message of Bob's in his chat with alice.
    [[nodiscard]] ChatMessage textMessage(qint64 mid = 900, const QString &text = QStringLiteral("see you at 8")) const
    {
        // The number serves twice: 900 gives the mid 900 and the id "900". Passing 0 still sets a
        // mid, so a test that wants an unsent message has to reset that field itself.
        ChatMessageData d;
        d.id = QString::number(mid);
        d.mid = mid;
        d.senderUid = bob;
        d.senderName = QStringLiteral("Bob");
        d.text = text;
        d.timestampMs = 1'700'000'000'000;
        return ChatMessage(std::move(d));
    }
    static ChatMessage withMedia(const ChatMessage &m, MessageType type, const QString &hash,
                                 const QString &fileName = QStringLiteral("photo.jpg"))
    {
        MessageMedia media;
        media.path = hash;
        media.fileHash = hash;
        media.fileName = fileName;
        return m.copyWith({.type = type, .media = media});
    }

    /// The bodies /message/send received, in order.
    [[nodiscard]] QList<Json> sendBodies() const
    {
        QList<Json> out;
        // A request without a readable inner body still adds an empty entry, so the size of the
        // list equals the number of requests.
        for (const LoggedRequest &r : server->requestsTo(QStringLiteral("/message/send")))
            out << r.inner.value_or(Json());
        return out;
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }

    qint64 uid = 0;
    qint64 bob = 0;
    qint64 carol = 0;
    QString bobKey;
    QString carolKey;
};

} // namespace pm::test
