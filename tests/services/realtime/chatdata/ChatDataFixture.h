// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "FakeServer.h"
#include "TestApp.h"
#include "TestLog.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"

#include <QStringList>

#include <memory>

namespace pm::test {

// Sets up the ground the chat data tests share: a fresh fake server per test, settings loaded, the
// message database open for uid 7, and the process-wide chat store attached to that same server
// and user. The static helpers then build messages, rooms and metadata with fixed defaults, or
// read back what the store lists and what the database holds. The services are singletons, so a
// test reaches them through their accessors and not through members. Setup ends by draining the
// event loop and the log, which lets a test count notices and log lines from zero.
inline constexpr qint64 kMe = 7;

/// The chat store attached for uid 7 on a fake server, over a real message database.
class ChatDataTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        server = std::make_unique<fake::FakeServer>();
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        auto &store = LocalMessageStore::instance();
        // The scope must be set first, since the server key for opening the database is read back
        // from it.
        store.setScope(base(), kMe);
        // Opened before the test, so every write and read queues on the store thread in call order.
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, kMe)).value_or(nullptr));
        data().attach(context(kMe));
        // Runs whatever attaching left queued, so that a notice from setup isn't counted by a
        // test's own listener.
        processEvents();
        appLogger().clearRecent();
    }
    void TearDown() override
    {
        // The base teardown runs while the server still exists; only then is the server destroyed.
        AppTest::TearDown();
        server.reset();
    }

    [[nodiscard]] QString base() const { return server->httpUrl(); }
    [[nodiscard]] SessionContext context(qint64 uid) const
    {
        SessionContext c;
        c.baseUrl = base();
        c.uid = uid;
        return c;
    }
    static ChatDataService &data() { return ChatDataService::instance(); }

    static void setSetting(const QString &key, const QVariant &value)
    {
        // A fatal assertion ends this helper only, so the calling test records the failure and
        // carries on.
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, value)).value_or(false));
    }

    /// A message from `sender`; a numeric id doubles as the server mid.
    static ChatMessage message(const QString &id, qint64 timestampMs, const QString &text = {},
                               std::optional<qint64> sender = 42)
    {
        ChatMessageData d;
        d.id = id;
        // The id "3" gives mid 3, while a non-numeric id leaves the mid unset.
        bool numeric = false;
        const qint64 mid = id.toLongLong(&numeric);
        if (numeric)
            d.mid = mid;
        d.senderUid = sender;
        // A message without a sender compares unequal to 7 and so is not the user's own.
        d.isMe = sender == kMe;
        d.text = text.isEmpty() ? QStringLiteral("text ") + id : text;
        d.timestampMs = timestampMs;
        return ChatMessage(std::move(d));
    }
    static ChatMessage withFile(const ChatMessage &m, const QString &hash)
    {
        MessageMedia media;
        media.path = hash;
        media.fileHash = hash;
        return m.copyWith({.type = MessageType::file, .media = media});
    }
    static ChatRoomSummary room(const QString &key, std::optional<qint64> lastTimeMs = std::nullopt,
                                std::optional<qint64> lastMid = std::nullopt, bool pinned = false)
    {
        ChatRoomSummary r;
        r.key = key;
        r.name = key;
        r.type = isGroupRoomKey(key) ? ChatType::group : ChatType::direct;
        r.lastTimeMs = lastTimeMs;
        r.lastMid = lastMid;
        r.isPinned = pinned;
        return r;
    }
    static RoomMeta aliased(const QString &alias)
    {
        RoomMeta meta;
        meta.alias = alias;
        return meta;
    }
    static MessagePreview quoteOf(qint64 mid, qint64 senderUid)
    {
        MessagePreview p;
        p.mid = mid;
        p.senderUid = senderUid;
        return p;
    }
    static QStringList roomKeys()
    {
        QStringList keys;
        for (const ChatRoomSummary &r : data().rooms())
            keys << r.key;
        return keys;
    }
    // Gives null when no row has the key; tests that dereference the result directly rely on the
    // row being listed.
    static const ChatRoomSummary *listed(const QString &key)
    {
        for (const ChatRoomSummary &r : data().rooms())
            if (r.key == key)
                return &r;
        return nullptr;
    }
    static QStringList texts(const ChatMessageList &messages)
    {
        QStringList out;
        for (const ChatMessage &m : messages)
            out << m.text();
        return out;
    }
    // Reads the database and not the cache. A load that yields no value looks the same as a room
    // with nothing stored: an empty list.
    static QList<ChatMessage> stored(const QString &roomKey)
    {
        return awaitTask(LocalMessageStore::instance().loadMessages(roomKey)).value_or(QList<ChatMessage>{});
    }

    std::unique_ptr<fake::FakeServer> server;
};

} // namespace pm::test
