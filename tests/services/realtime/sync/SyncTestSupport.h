// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestLog.h"
#include "core/Detached.h"
#include "endpoints/SyncRooms.h"
#include "services/api/ApiTestSupport.h"
#include "services/store/LocalMessageStore.h"
#include "services/store/MessageSyncService.h"

#include <QSet>

#include <gtest/gtest.h>

namespace pm::test {

/// The sync service against the fake server's rooms on the fake clock, with the store scoped to
/// the signed-in account. Deliveries are recorded and saved the way the chat store's seam does.
class SyncTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        uid = server->state().addAccount(QStringLiteral("alice"), QStringLiteral("secret"));
        rooms().setClock([] { return nowMs(); });
        LocalMessageStore::instance().setScope(server->httpUrl(), uid);
        signIn();
    }
    void TearDown() override
    {
        // The store must not be torn down under a write still waiting for its file.
        EXPECT_TRUE(waitUntil([this] { return savesInFlight == 0; }, 30'000));
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    /// (Re)wires the current service instance: sources and the delivery seam.
    void signIn()
    {
        sync().setSources({[this] { return std::optional<qint64>(uid); },
                           [] { return std::optional<QString>(QStringLiteral("secret")); }});
        QObject::connect(&sync(), &MessageSyncService::syncedMessagesReady, &sync(),
                         [this](const QString &room, const QList<ChatMessage> &messages) {
                             deliveries.append({room, messages});
                             save(room, messages);
                         });
    }

    /// Saves through the store as the chat store's seam does, counting the writes on their way.
    void save(const QString &room, const QList<ChatMessage> &messages)
    {
        auto saving = [](QString r, QList<ChatMessage> m, int *inFlight) -> QCoro::Task<void> {
            ++*inFlight;
            QCoro::Task<void> writing = LocalMessageStore::instance().saveMessages(r, m);
            std::exception_ptr failure;
            try {
                co_await writing;
            } catch (...) {
                failure = std::current_exception();
            }
            --*inFlight;
            if (failure)
                std::rethrow_exception(failure);
        };
        runDetached(saving(room, messages, &savesInFlight), QStringLiteral("test.save"));
    }

    static MessageSyncService &sync() { return MessageSyncService::instance(); }
    fake::SyncRooms &rooms() { return fake::SyncRooms::of(*server); }

    /// The server's message at seq as the socket would have brought it.
    ChatMessage live(const QString &room, qint64 seq)
    {
        const auto json = rooms().message(room, seq);
        EXPECT_TRUE(json.has_value()) << "no message " << seq;
        return *ChatMessage::fromServerJson(json.value_or(Json::object()), uid);
    }
    /// A live message that only carries a number.
    static ChatMessage withSeq(qint64 seq)
    {
        ChatMessageData d;
        d.id = QStringLiteral("live-%1").arg(seq);
        d.roomSeq = seq;
        return ChatMessage(std::move(d));
    }

    /// Runs the event loop until no sync of the room is on the network, waiting out each pause
    /// between pages on the fake clock; false when a request never came back.
    bool settle(const QString &room, int maxPauses = 10'000)
    {
        for (int i = 0; i < maxPauses; ++i) {
            const bool quiet = waitUntil([&] { return sync().runningSyncs(room) == sync().syncsBetweenPages(room); },
                                         20'000);
            if (!quiet)
                return false;
            if (sync().syncsBetweenPages(room) == 0)
                return true;
            advance(MessageSyncService::kPagePauseMs);
        }
        return false;
    }
    template <typename T>
    T run(const QString &room, QCoro::Task<T> task)
    {
        auto finished = [](QCoro::Task<T> t, bool *done) -> QCoro::Task<T> {
            T value = co_await t;
            *done = true;
            co_return value;
        };
        bool done = false;
        QCoro::Task<T> wrapped = finished(std::move(task), &done);
        EXPECT_TRUE(settle(room));
        EXPECT_TRUE(waitUntil([&] { return done; }, 20'000));
        return await(std::move(wrapped));
    }
    void run(const QString &room, QCoro::Task<void> task)
    {
        auto finished = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await t;
            co_return true;
        };
        run(room, finished(std::move(task)));
    }

    /// The store's messages of a room, oldest first.
    QList<ChatMessage> stored(const QString &room)
    {
        QList<ChatMessage> out = await(LocalMessageStore::instance().loadMessages(room));
        std::reverse(out.begin(), out.end());
        return out;
    }
    static QList<qint64> seqsOf(const QList<ChatMessage> &messages)
    {
        QList<qint64> out;
        for (const ChatMessage &m : messages)
            out.append(m.roomSeq().value_or(-1));
        return out;
    }
    QList<qint64> deliveredSeqs(const QString &room) const
    {
        QList<qint64> out;
        for (const auto &[r, messages] : deliveries) {
            if (r == room)
                out += seqsOf(messages);
        }
        return out;
    }
    /// The request bodies the server got, oldest first.
    QList<Json> sent() const
    {
        QList<Json> out;
        for (const auto &call : fake::SyncRooms::of(*server).calls())
            out.append(call.inner);
        return out;
    }
    static QList<qint64> range(qint64 first, qint64 last)
    {
        QList<qint64> out;
        for (qint64 n = first; n <= last; ++n)
            out.append(n);
        return out;
    }

    qint64 uid = 0;
    int savesInFlight = 0;
    QList<std::pair<QString, QList<ChatMessage>>> deliveries;
};

} // namespace pm::test
