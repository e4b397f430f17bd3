// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestLog.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/SyncRooms.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/ApiTestSupport.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pm::test {

/// The chat store signed in as alice on the fake server, over a real message database, on the
/// fake clock. attach() starts the session's load as sign-in does; the sync mode is browsing
/// unless a test says otherwise, so a load asks nothing of /message/sync by itself.
class LoadingTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        setSetting(QStringLiteral("syncMode"), QStringLiteral("browsing"));
        auto &store = LocalMessageStore::instance();
        store.setScope(base(), uid);
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid)).value_or(nullptr));
        MessageSyncService::instance().setSources({[this] { return std::optional<qint64>(uid); },
                                                   [] { return std::optional<QString>(QStringLiteral("secret")); }});
        data().setPasswordSource([] { return std::optional<QString>(QStringLiteral("secret")); });
    }
    void TearDown() override
    {
        // Writes the loads started must not meet a store being torn down.
        if (data().attachedUid())
            (void)awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U1")));
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    [[nodiscard]] QString base() const { return server->httpUrl(); }
    static ChatDataService &data() { return ChatDataService::instance(); }
    fake::ChatRooms &chats() { return fake::ChatRooms::of(*server); }
    fake::SyncRooms &history() { return fake::SyncRooms::of(*server); }

    /// Signs the store in and waits for its chat-list load.
    void attach()
    {
        SessionContext c;
        c.baseUrl = base();
        c.uid = uid;
        data().attach(c);
        ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 10'000));
    }
    void load() { ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 10'000)); }

    static void setSetting(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, value)).value_or(false));
    }
    [[nodiscard]] QString prefsKey() const
    {
        return QStringLiteral("chat_room_prefs_") + ChatDataService::roomPrefsScope(base(), uid);
    }
    static QVariant pref(const QString &key) { return prefs()->value(key); }

    static const ChatRoomSummary *listed(const QString &key)
    {
        for (const ChatRoomSummary &r : data().rooms())
            if (r.key == key)
                return &r;
        return nullptr;
    }
    static QStringList roomKeys()
    {
        QStringList keys;
        for (const ChatRoomSummary &r : data().rooms())
            keys << r.key;
        return keys;
    }
    static QList<qint64> mids(const ChatMessageList &messages)
    {
        QList<qint64> out;
        for (const ChatMessage &m : messages)
            out << m.mid().value_or(-1);
        return out;
    }
    static QList<qint64> range(qint64 first, qint64 last)
    {
        QList<qint64> out;
        for (qint64 n = first; n <= last; ++n)
            out << n;
        return out;
    }
    /// The server's message at seq, read as the client reads it.
    ChatMessage serverMessage(const QString &room, qint64 seq)
    {
        return *ChatMessage::fromServerJson(history().message(room, seq).value_or(Json::object()), uid);
    }
    /// The server's mid of the message at seq.
    qint64 midAt(const QString &room, qint64 seq) { return history().message(room, seq)->at("mid").get<qint64>(); }

    qint64 uid = 0;
};

} // namespace pm::test
