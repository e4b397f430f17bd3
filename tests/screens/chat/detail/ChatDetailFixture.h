// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// alice signed in on the fake server with her socket up, the chat store attached over a real
// message database, and chat screens opened the way the route opens them.

#include "SocketFixture.h"
#include "core/Json.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/SyncRooms.h"
#include "screens/chat/ChatDetailState.h"
#include "screens/chat/MessageScrollController.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsStore.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <memory>

namespace pm::test {

/// Counts the first-page loads of one screen that ended (in success or failure).
struct LoadWatch {
    explicit LoadWatch(ChatDetailState &state)
    {
        connection = QObject::connect(&state, &ChatDetailState::changed, &state, [this, s = &state] {
            if (s->loadingMessages())
                running = true;
            else if (running) {
                running = false;
                ++ended;
            }
        });
    }
    ~LoadWatch() { QObject::disconnect(connection); }
    LoadWatch(const LoadWatch &) = delete;
    LoadWatch &operator=(const LoadWatch &) = delete;
    QMetaObject::Connection connection;
    bool running = false;
    int ended = 0;
};

class ChatDetailTest : public SocketTest {
protected:
    void SetUp() override
    {
        SocketTest::SetUp();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
        auto &store = LocalMessageStore::instance();
        store.setScope(session().baseUrl, uid());
        ASSERT_TRUE(awaitTask(store.openDatabase(store.scope().serverKey, uid())).value_or(nullptr));
        data().attach(session());
        ASSERT_TRUE(connectNow());
        settleStartup();
        Logger::instance().clearRecent();
    }
    void TearDown() override
    {
        screens.clear();
        // Writes the loads started must not meet a store being torn down.
        (void)awaitTask(LocalMessageStore::instance().loadMessages(QStringLiteral("U1")));
        SocketTest::TearDown();
    }

    /// The sign-in's own chat-list load and catch-up, out of the way before a test starts.
    void settleStartup()
    {
        (void)awaitVoid(data().loadContactsAndRooms(), 20'000);
        processEvents();
    }

    static ChatDataService &data() { return ChatDataService::instance(); }
    static MessageSyncService &sync() { return MessageSyncService::instance(); }
    fake::ChatRooms &chats() { return fake::ChatRooms::of(*fake.server); }
    fake::SyncRooms &history() { return fake::SyncRooms::of(*fake.server); }

    static void setSetting(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(awaitTask(SettingsStore::instance().setVariant(key, value)).value_or(false));
    }

    /// A screen for the route id, opened as the route opens it; it lives until the test ends
    /// unless the test closes it.
    ChatDetailState &open(const QString &routeId)
    {
        auto state = std::make_unique<ChatDetailState>();
        state->setRoomId(routeId);
        state->initialise();
        screens.push_back(std::move(state));
        return *screens.back();
    }
    void close(ChatDetailState &state)
    {
        std::erase_if(screens, [&](const std::unique_ptr<ChatDetailState> &s) { return s.get() == &state; });
    }
    /// Opened, with its first page in and every fill-up page after it.
    ChatDetailState &openLoaded(const QString &routeId)
    {
        ChatDetailState &state = open(routeId);
        EXPECT_TRUE(waitLoaded(state));
        return state;
    }
    static bool waitLoaded(ChatDetailState &state, int loads = 1)
    {
        LoadWatch watch(state);
        const bool first = waitUntil([&] { return watch.ended >= loads; }, 20'000);
        return first && waitIdle(state);
    }
    /// No page of the screen is loading, and no fill-up is queued.
    static bool waitIdle(ChatDetailState &state)
    {
        for (int i = 0; i < 3; ++i) {
            if (!waitUntil([&] { return !state.loadingMessages() && !state.loadingOlder(); }, 20'000))
                return false;
            processEvents();
        }
        return true;
    }

    /// Where the test's list stands: pixels from the newest message and the oldest one's offset.
    static void place(ChatDetailState &state, double offset, double maxExtent)
    {
        MessageScrollController *c = state.roomStateNotifier()->scrollController();
        c->setMaxExtent(maxExtent);
        c->setHasPosition(true);
        c->setOffset(offset);
    }

    /// The "message.read" packets the server got, as room and mid.
    QList<QPair<QString, qint64>> reads()
    {
        QList<QPair<QString, qint64>> out;
        for (const Json &p : rt().received()) {
            if (p.value("type", std::string()) == "message.read")
                out << qMakePair(QString::fromStdString(p.value("room_id", std::string())),
                                 p.value("last_mid", qint64(-1)));
        }
        return out;
    }
    /// Waits for the reads to reach count; then nothing more may come in the meantime.
    bool waitReads(qsizetype count)
    {
        return waitUntil([&] { return reads().size() >= count; }, 20'000);
    }

    /// The mid of the room's newest message at the server.
    qint64 newestMid(const QString &room)
    {
        const auto &messages = history().room(room).messages;
        return messages.rbegin()->second.at("mid").get<qint64>();
    }
    QList<Json> historyCallsFor(const QString &room)
    {
        QList<Json> out;
        for (const Json &call : chats().historyCalls())
            if (historyRoom(call) == room)
                out << call;
        return out;
    }
    /// The room a history call asked for, in room-key form.
    static QString historyRoom(const Json &call)
    {
        if (call.contains("group_id") && call.at("group_id").is_number_integer()
            && call.at("group_id").get<qint64>() > 0)
            return QStringLiteral("G") + QString::number(call.at("group_id").get<qint64>());
        if (call.contains("target_uid") && call.at("target_uid").is_number_integer())
            return QStringLiteral("U") + QString::number(call.at("target_uid").get<qint64>());
        return {};
    }

    std::vector<std::unique_ptr<ChatDetailState>> screens;
};

} // namespace pm::test
