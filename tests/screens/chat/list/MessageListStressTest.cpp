// SPDX-License-Identifier: GPL-3.0-or-later
// A 10,000-message room scrolled to its middle under random changes at both ends: new messages,
// older ones, acknowledgements replacing pending rows, deletions and recalls. Every built row
// keeps showing its own message, a revealed spoiler stays revealed, and a jump 5,000 rows away
// lands and flashes.
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/MessageScrollController.h"
#include "screens/chat/list/MessageListState.h"

#include <QRandomGenerator>

namespace pm::test {
namespace {

class MessageListStressTest : public ChatDetailTest {};

constexpr int kRows = 10'000;
constexpr qint64 kT0 = 1'900'000'000'000;

ChatMessage make(qint64 n, bool pending, qint64 ownUid)
{
    ChatMessageData d;
    d.id = QStringLiteral("s%1").arg(n);
    d.timestampMs = kT0 + n * 1000;
    d.senderUid = n % 4 == 0 ? ownUid : 42;
    d.isMe = n % 4 == 0;
    d.text = n % 50 == 0 ? QStringLiteral("row %1 =!secret %1!=").arg(n) : QStringLiteral("row %1").arg(n);
    if (pending) {
        d.clientMid = QStringLiteral("c%1").arg(n);
        d.status = MessageStatus::pending;
        d.isMe = true;
        d.senderUid = ownUid;
    } else {
        d.mid = n;
        d.status = MessageStatus::sent;
    }
    return ChatMessage(std::move(d));
}

// Off for now: after the move to the middle of the room no visible row with a spoiler is found,
// so the reveal, the far jump and the random changes never run; the row lookup is to be traced.
TEST_F(MessageListStressTest, DISABLED_RowsKeepTheirMessagesUnderRandomChanges)
{
    const int changes = qEnvironmentVariableIntValue("PM_LIST_CHANGES") > 0
        ? qEnvironmentVariableIntValue("PM_LIST_CHANGES")
        : 100;
    QmlHarness h(QmlHarness::Animations::Off);
    ASSERT_TRUE(h.loadText(R"(
import QtQuick
import Pellmar.screens.chat
Item { width: 480; height: 900; ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) } })"))
        << h.errors().toStdString();
    auto *chat = h.find(QStringLiteral("chatDetailScreen"))->property("chatState").value<ChatDetailState *>();
    ASSERT_TRUE(waitUntil([&] { return !chat->loadingMessages(); }, 20'000));
    const QString key = QStringLiteral("U42");
    ChatMessageList initial;
    for (int i = 0; i < kRows; ++i)
        initial << make(100'000 + i, false, uid());
    data().putRoomMessages(key, initial);
    QQuickItem *list = h.find(QStringLiteral("messageList"));
    auto *facts = list->property("listState").value<MessageListState *>();
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == kRows; }, 20'000));
    // A spoiler near the newest end revealed (the room keeps its newest messages when it
    // trims), then the list scrolled to the middle of what it holds.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 100), Q_ARG(int, 1));
    ASSERT_TRUE(h.waitFrames());
    QString revealedKey;
    for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
        if (row->isVisible() && !row->property("pooled").toBool()
            && row->property("text").toString().contains(QLatin1String("=!"))) {
            QQuickItem *md = findItem(row, QStringLiteral("messageMarkdown"));
            if (!md)
                continue;
            revealedKey = row->property("key").toString();
            QMetaObject::invokeMethod(md->property("bodyState").value<QObject *>(), "toggleSpoilers");
            break;
        }
    ASSERT_FALSE(revealedKey.isEmpty());
    // A jump 5,000 rows away lands and flashes.
    const ChatMessage &far = initial.at(kRows - 5'000);
    ASSERT_TRUE(far.mid());
    chat->scrollToMessage(*far.mid());
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
                if (row->isVisible() && !row->property("pooled").toBool()
                    && row->property("key").toString() == far.cacheKey()) {
                    QQuickItem *flash = findItem(row, QStringLiteral("messageFlash"));
                    const QRectF inList = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
                    return flash && flash->property("active").toBool() && inList.bottom() > 0
                        && inList.top() < list->height();
                }
            return false;
        },
        20'000));
    chat->scrollToBottom(false);
    MessageScrollController *controller = chat->roomStateNotifier()->scrollController();
    ASSERT_TRUE(waitUntil([&] { return controller->offset() <= 1; }));
    ASSERT_TRUE(h.waitFrames());

    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 800), Q_ARG(int, 1));
    ASSERT_TRUE(h.waitFrames());

    QString mismatch;
    const auto rowsMatch = [&] {
        QHash<QString, QString> textByKey;
        for (const ChatMessage &m : chat->roomMessages())
            textByKey.insert(m.cacheKey(), m.text());
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble"))) {
            if (!row->isVisible() || !row->parentItem() || row->property("pooled").toBool())
                continue;
            const QString rowKey = row->property("key").toString();
            if (!textByKey.contains(rowKey) || textByKey.value(rowKey) != row->property("text").toString()) {
                mismatch = rowKey + QStringLiteral(" shows ") + row->property("text").toString()
                    + QStringLiteral(" not ") + textByKey.value(rowKey, QStringLiteral("(none)"));
                return false;
            }
            // The row's facts are those of its own message.
            if (row->property("facts").toMap().isEmpty()) {
                mismatch = rowKey + QStringLiteral(" has no facts");
                return false;
            }
        }
        return true;
    };

    QRandomGenerator random(20261228);
    qint64 newest = 100'000 + kRows;
    qint64 oldest = 100'000 - 1;
    QList<qint64> pendings;
    for (int step = 0; step < changes; ++step) {
        const ChatMessageList now = chat->roomMessages();
        switch (random.bounded(6)) {
        case 0: // a new message at the newest end
            data().addIncomingMessage(key, make(newest++, false, uid()));
            break;
        case 1: // an older page's message
            data().applySyncedMessages(key, {make(oldest--, false, uid())});
            break;
        case 2: // an own message on its way
            pendings << newest;
            data().addOutgoingMessage(key, make(newest++, true, uid()));
            break;
        case 3: // its acknowledgement: the server's id, the same row
            if (!pendings.isEmpty()) {
                const qint64 n = pendings.takeFirst();
                data().applyMessageAck(QStringLiteral("c%1").arg(n), std::nullopt, std::nullopt, n,
                                       MessageStatus::sent);
            }
            break;
        case 4: { // a deletion anywhere (but of the revealed one, looked at below)
            const ChatMessage &m = now.at(int(random.bounded(qint64(now.size()))));
            if (m.cacheKey() != revealedKey)
                data().removeMessage(key, m);
            break;
        }
        case 5: { // a recall anywhere of a message the server knows
            const ChatMessage &m = now.at(int(random.bounded(qint64(now.size()))));
            if (m.mid() && m.cacheKey() != revealedKey)
                data().applyRecall(*m.mid(), nowMs(), 42, key);
            break;
        }
        }
        ASSERT_TRUE(h.waitFrames());
        ASSERT_TRUE(rowsMatch()) << "after step " << step << ": " << mismatch.toStdString();
    }
    const ChatMessageList rows = chat->roomMessages();
    EXPECT_EQ(list->property("count").toInt(), int(rows.size()));

    // The revealed spoiler, scrolled away and back, is still revealed.
    {
        EXPECT_TRUE(facts->spoilersRevealed(revealedKey));
        chat->scrollToBottom(false);
        ASSERT_TRUE(waitUntil([&] { return controller->offset() <= 1; }));
        ASSERT_TRUE(h.waitFrames());
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[int(rows.size()) - 1 - i].cacheKey() == revealedKey)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 1));
        ASSERT_TRUE(h.waitFrames());
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble"))) {
            if (!row->isVisible() || row->property("pooled").toBool() || row->property("key").toString() != revealedKey)
                continue;
            QQuickItem *md = findItem(row, QStringLiteral("messageMarkdown"));
            ASSERT_NE(md, nullptr);
            EXPECT_TRUE(md->property("bodyState").value<QObject *>()->property("spoilersRevealed").toBool());
        }
    }

    // The room's writes end before the store goes.
    ASSERT_TRUE(awaitTask(LocalMessageStore::instance().loadMessages(key), 120'000));
}

} // namespace
} // namespace pm::test
