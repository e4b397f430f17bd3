// SPDX-License-Identifier: GPL-3.0-or-later
// The whole chat screen on the fake server: alice types and sends, bob answers over his own
// socket, both land in the list as their own rows, and the list scrolls through the room's
// history and back.
#include "ItemTree.h"
#include "QmlHarness.h"
#include "RealtimeTestClient.h"
#include "SendingFixture.h"
#include "screens/chat/RoomMessageListModel.h"

#include <QTest>

namespace pm::test {
namespace {

class MessageListEndToEndTest : public SendingTest {};

QQuickItem *rowOf(QmlHarness &h, const QString &text)
{
    for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
        if (row->isVisible() && !row->property("pooled").toBool() && row->property("text").toString() == text)
            return row;
    return nullptr;
}

TEST_F(MessageListEndToEndTest, SendReceiveAndScrollARoom)
{
    history().addMessages(room, 80, peer);
    auto bob = std::make_unique<RealtimeTestClient>(fake.server->tcpPort(), false);
    ASSERT_TRUE(bob->signIn(fake.server->publicKeyPem(),
                            RealtimeTestClient::passwordLogin(peer, QStringLiteral("bob-password"))));

    QmlHarness h(QmlHarness::Animations::Off);
    const QByteArray qml = "import QtQuick\nimport Pellmar.screens.chat\nItem { width: 480; height: 800\n"
                           "ChatDetailScreen { anchors.fill: parent; args: ({ roomId: \""
        + QString::number(peer).toUtf8() + "\" }) } }";
    ASSERT_TRUE(h.loadText(qml)) << h.errors().toStdString();
    auto *chat = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    ASSERT_TRUE(waitUntil([&] { return !chat->roomMessages().isEmpty() && !chat->loadingMessages(); }, 20'000));
    ASSERT_TRUE(waitUntil([&] { return chat->socketAuthenticated(); }, 20'000));
    QQuickItem *list = h.find(QStringLiteral("messageList"));

    // The row of a text, brought into view wherever the room's order puts it.
    const auto showRow = [&](const QString &text) -> QQuickItem * {
        QAbstractItemModel *model = chat->newestFirst();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(RoomMessageListModel::TextRole).toString() == text) {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 1));
                (void)h.waitFrames();
                return rowOf(h, text);
            }
        return nullptr;
    };

    // alice types and presses Enter: her row shows, and once the server has it, no status.
    QQuickItem *area = h.find(QStringLiteral("composerTextArea"));
    ASSERT_NE(area, nullptr);
    h.typeText(area, QStringLiteral("hello bob"));
    h.keyClick(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return showRow(QStringLiteral("hello bob")) != nullptr; }, 20'000));
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *row = showRow(QStringLiteral("hello bob"));
            return row && row->property("status").toString() == QLatin1String("MessageStatus.sent");
        },
        20'000));
    QQuickItem *pending = findItem(showRow(QStringLiteral("hello bob")), QStringLiteral("messagePending"));
    EXPECT_FALSE(pending && pending->isVisible());
    ASSERT_TRUE(bob->waitFor("MESSAGE.NEW"));

    // bob answers: his row shows with his name and no status of ours.
    Json content = Json::object();
    content["plain"] = "hello alice";
    content["send_to"] = userRoomKey(uid()).toStdString();
    content["quote"] = -1;
    bob->send(Json{{"type", "message.plain"}, {"content", content}, {"client_mid", "c42"}});
    ASSERT_TRUE(waitUntil([&] { return showRow(QStringLiteral("hello alice")) != nullptr; }, 20'000));
    QQuickItem *answer = showRow(QStringLiteral("hello alice"));
    EXPECT_FALSE(answer->property("isMe").toBool());
    QQuickItem *resend = findItem(answer, QStringLiteral("resendButton"));
    EXPECT_FALSE(resend && resend->isVisible());
    EXPECT_EQ(list->property("count").toInt(), int(chat->roomMessages().size()));

    // Scrolled to the oldest loaded rows and back: each built row shows its own message.
    const auto rowsMatch = [&] {
        const ChatMessageList messages = chat->roomMessages();
        QHash<QString, QString> textByKey;
        for (const ChatMessage &m : messages)
            textByKey.insert(m.cacheKey(), m.text());
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
            if (row->isVisible() && !row->property("pooled").toBool()
                && textByKey.value(row->property("key").toString()) != row->property("text"))
                return false;
        return true;
    };
    list->setProperty("contentY", list->property("originY"));
    ASSERT_TRUE(waitIdle(*chat));
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(rowsMatch());
    chat->scrollToBottom(false);
    ASSERT_TRUE(h.waitFrames());
    EXPECT_TRUE(rowsMatch());
    EXPECT_NE(showRow(QStringLiteral("hello alice")), nullptr);
}

} // namespace
} // namespace pm::test
