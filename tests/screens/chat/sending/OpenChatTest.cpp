// SPDX-License-Identifier: GPL-3.0-or-later
// The open chat on the real screen: a tall text the server refuses shows why, stays where it was
// sent and never stops what comes later from showing, being read or scrolling; the chat in front
// raises no notification; the reconnect banner follows the socket.
#include "ItemTree.h"
#include "QmlHarness.h"
#include "RealtimeTestClient.h"
#include "SendingFixture.h"
#include "screens/chat/RoomMessageListModel.h"
#include "services/notifications/AppNotificationService.h"

#include <QGuiApplication>
#include <QWheelEvent>

namespace pm::test {
namespace {

class OpenChatTest : public SendingTest {
protected:
    ChatDetailState *load(QmlHarness &h)
    {
        const QByteArray qml = "import QtQuick\nimport Pellmar.screens.chat\nItem { width: 420; height: 640\n"
                               "ChatDetailScreen { anchors.fill: parent; args: ({ roomId: \""
            + room.toUtf8() + "\" }) } }";
        EXPECT_TRUE(h.loadText(qml)) << h.errors().toStdString();
        QQuickItem *screen = h.find(QStringLiteral("chatDetailScreen"));
        auto *state = screen ? screen->property("chatState").value<ChatDetailState *>() : nullptr;
        EXPECT_NE(state, nullptr);
        if (!state)
            return nullptr;
        EXPECT_TRUE(waitUntil(
            [&] { return state->socketAuthenticated() && !state->loadingMessages() && state->hasSummary(); }, 20'000));
        EXPECT_TRUE(h.waitFrames());
        return state;
    }
    /// bob on his own connection, speaking the client's protocol.
    std::unique_ptr<RealtimeTestClient> bobSession()
    {
        auto c = std::make_unique<RealtimeTestClient>(fake.server->tcpPort(), false);
        EXPECT_TRUE(c->signIn(fake.server->publicKeyPem(),
                              RealtimeTestClient::passwordLogin(peer, QStringLiteral("bob-password"))));
        return c;
    }
    void bobSays(RealtimeTestClient &bob, const QString &text, const QString &clientMid)
    {
        Json content = Json::object();
        content["plain"] = text.toStdString();
        content["send_to"] = userRoomKey(uid()).toStdString();
        content["quote"] = -1;
        bob.send(Json{{"type", "message.plain"}, {"content", content}, {"client_mid", clientMid.toStdString()}});
    }
    static QStringList shownOrder(ChatDetailState &chat)
    {
        QStringList out;
        QAbstractItemModel *model = chat.newestFirst();
        for (int i = 0; i < model->rowCount(); ++i)
            out.prepend(model->index(i, 0).data(RoomMessageListModel::TextRole).toString());
        return out;
    }
    static QQuickItem *rowOf(QmlHarness &h, const QString &text)
    {
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
            if (row->isVisible() && !row->property("pooled").toBool() && row->property("text").toString() == text)
                return row;
        return nullptr;
    }
    /// The row lies (at least partly) inside the list's viewport.
    static bool inView(QQuickItem *list, QQuickItem *row)
    {
        if (!row)
            return false;
        const QRectF box = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        return box.bottom() > 0 && box.top() < list->height();
    }
    static void wheel(QmlHarness &h, QQuickItem *list, int angleY)
    {
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent event(at, h.view().mapToGlobal(at.toPoint()), QPoint(), QPoint(0, angleY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&h.view(), &event);
    }
    qint64 unreadOf(const QString &key)
    {
        for (const ChatRoomSummary &r : data().rooms())
            if (r.key == key)
                return r.unreadCount;
        return 0;
    }
};

TEST_F(OpenChatTest, ATallRefusedTextStaysInPlaceAndLaterMessagesShowAreReadAndScroll)
{
    const std::unique_ptr<RealtimeTestClient> bob = bobSession();
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *chat = load(h);
    ASSERT_NE(chat, nullptr);
    QQuickItem *list = h.find(QStringLiteral("messageList"));
    ASSERT_NE(list, nullptr);

    // 20,000 characters: four times what the server takes.
    const QString tooLong = QStringLiteral("word ").repeated(4000).trimmed();
    chat->setComposerText(tooLong);
    ASSERT_TRUE(h.waitFrames());
    h.click(h.find(QStringLiteral("sendButton")));
    ASSERT_TRUE(waitUntil([&] { return !lastClientMid(room).isEmpty(); }, 20'000));
    const QString cm = lastClientMid(room);
    ASSERT_TRUE(waitStatus(room, cm, MessageStatus::failed));
    EXPECT_EQ(cached(room, cm)->ackError(), QStringLiteral("message_too_long"));
    EXPECT_EQ(center().socketArrivals(cm), 1);
    EXPECT_EQ(center().httpArrivals(cm), 0);
    EXPECT_EQ(center().storedCount(cm), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto m = awaitTask(
                               LocalMessageStore::instance().findMessageByKey(room, QStringLiteral("client:") + cm))
                               .value_or(std::nullopt);
            return m && m->status() == MessageStatus::failed && m->ackError() == QStringLiteral("message_too_long");
        },
        20'000));

    // The bubble says why, in the acknowledgement table's words; sending again cannot help,
    // so it offers no resend (and the bar counts nothing to retry), only the delete.
    ASSERT_TRUE(h.waitFrames());
    QQuickItem *refused = rowOf(h, tooLong);
    ASSERT_NE(refused, nullptr);
    QQuickItem *why = findItem(refused, QStringLiteral("messageFailure"));
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->property("text").toString(), QStringLiteral("Message is too long"));
    QQuickItem *resend = findItem(refused, QStringLiteral("resendButton"));
    EXPECT_FALSE(resend && resend->isVisible());
    EXPECT_NE(findItem(refused, QStringLiteral("sendRefusedMark")), nullptr);
    EXPECT_EQ(chat->failedCount(), 0);
    EXPECT_FALSE(h.find(QStringLiteral("failedMessagesBar"))->isVisible());

    // Ten messages come in while the chat is open and in front: each shows, after the refused
    // one, the newest in view, read, with no badge and no notification.
    QStringList live;
    for (int i = 0; i < 10; ++i) {
        live << QStringLiteral("live %1").arg(i);
        bobSays(*bob, live.last(), QStringLiteral("cb%1").arg(i));
        ASSERT_TRUE(waitUntil([&] { return shownOrder(*chat).contains(live.last()); }, 20'000)) << i;
    }
    ASSERT_TRUE(h.waitFrames());
    EXPECT_EQ(shownOrder(*chat), QStringList{tooLong} + live);
    EXPECT_TRUE(inView(list, rowOf(h, live.last())));
    const qint64 newestMid = *center().midOf(peer, QStringLiteral("cb9"));
    ASSERT_TRUE(waitUntil([&] { return !reads().isEmpty() && reads().last().second == newestMid; }, 20'000));
    EXPECT_EQ(reads().last().first, room);
    EXPECT_EQ(unreadOf(room), 0);
    EXPECT_TRUE(AppNotificationService::instance().toasts().isEmpty());

    // The wheel scrolls up into the tall bubble and through it, step by step, and back down.
    const auto wheelSteps = [&](int steps, int angle) {
        for (int i = 0; i < steps; ++i) {
            wheel(h, list, angle);
            if (!h.waitFrames(1))
                return false;
        }
        return true;
    };
    const double atNewest = list->property("contentY").toDouble();
    ASSERT_TRUE(wheelSteps(10, 120));
    const double up = list->property("contentY").toDouble();
    EXPECT_LT(up, atNewest - 400) << "the wheel moved the list by " << atNewest - up;
    EXPECT_TRUE(inView(list, rowOf(h, tooLong)));
    ASSERT_TRUE(wheelSteps(20, 120));
    const double through = list->property("contentY").toDouble();
    EXPECT_LT(through, up - 800) << "stuck inside the tall bubble";
    EXPECT_TRUE(inView(list, rowOf(h, tooLong)));
    ASSERT_TRUE(wheelSteps(10, -120));
    EXPECT_GT(list->property("contentY").toDouble(), through + 400);
    chat->scrollToBottom(false);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(inView(list, rowOf(h, live.last())));

    // Covered by another page the chat is not in front: a message alerts as usual.
    chat->deactivate();
    bobSays(*bob, QStringLiteral("while away"), QStringLiteral("cb10"));
    ASSERT_TRUE(waitUntil([&] { return !AppNotificationService::instance().toasts().isEmpty(); }, 20'000));
    EXPECT_EQ(AppNotificationService::instance().toasts().last().content.body, QStringLiteral("while away"));
}

TEST_F(OpenChatTest, TheReconnectBannerFollowsTheSocket)
{
    QmlHarness h(QmlHarness::Animations::Off);
    ChatDetailState *chat = load(h);
    ASSERT_NE(chat, nullptr);
    QQuickItem *banner = h.find(QStringLiteral("reconnectBanner"));
    ASSERT_NE(banner, nullptr);
    // Hidden it takes no room: the layout leaves it out, its own height is 0.
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->implicitHeight(), 0);

    for (int round = 0; round < 2; ++round) {
        socket().disconnect();
        ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && banner->height() > 0; }, 20'000)) << round;
        ASSERT_TRUE(h.waitFrames());
        EXPECT_EQ(findItem(banner, QStringLiteral("reconnectText"))->property("text").toString(),
                  QStringLiteral("Connection lost, reconnecting…"));
        ASSERT_TRUE(connectNow());
        ASSERT_TRUE(waitUntil([&] { return !banner->isVisible() && banner->implicitHeight() == 0; }, 20'000)) << round;
        ASSERT_TRUE(h.waitFrames());
        EXPECT_FALSE(banner->isVisible());
        EXPECT_EQ(banner->implicitHeight(), 0);
    }
    EXPECT_TRUE(h.errors().isEmpty()) << h.errors().toStdString();
}

} // namespace
} // namespace pm::test
