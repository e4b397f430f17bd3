// SPDX-License-Identifier: GPL-3.0-or-later
// A 10,000-message room scrolled to its middle under random changes at both ends: new messages,
// older ones, acknowledgements replacing pending rows, deletions and recalls. Every built row
// keeps showing its own message, a revealed spoiler stays revealed, a playing voice message plays
// on, and a jump 5,000 rows away lands and flashes.
#include "../../../services/media/MediaFixtures.h"
#include "ChatDetailFixture.h"
#include "ItemTree.h"
#include "QmlHarness.h"
#include "screens/chat/MessageScrollController.h"
#include "screens/chat/list/MessageListState.h"
#include "screens/chat/list/MessageRowFacts.h"
#include "services/media/MediaPlayer.h"
#include "views/media/VoiceBubbleState.h"

#include <QDir>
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

// An own voice message on its way, of a local recording.
ChatMessage voiceMessage(qint64 n, qint64 ownUid, const QString &path)
{
    ChatMessageData d = make(n, true, ownUid).data();
    d.text.clear();
    d.type = MessageType::audio;
    MessageMedia media;
    media.path = path;
    media.fileName = QStringLiteral("voice.wav");
    media.durationMs = 600'000;
    d.media = media;
    return ChatMessage(std::move(d));
}

// The list moved to a row the way a jump moves it: off the newest message first, or the rows
// settling their heights there would bring it back.
void showRow(QQuickItem *list, int row)
{
    QMetaObject::invokeMethod(list, "leaveNewest");
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1));
}

TEST_F(MessageListStressTest, RowsKeepTheirMessagesUnderRandomChanges)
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
    media::MediaPlayer::setAudioOutput("null");
    const QString wav = QDir(homePath()).filePath(QStringLiteral("voice.wav"));
    ASSERT_FALSE(makeWav(wav, 600.0).isEmpty());
    ChatMessageList initial;
    for (int i = 0; i < kRows; ++i)
        initial << (i == kRows - 98 ? voiceMessage(100'000 + i, uid(), wav) : make(100'000 + i, false, uid()));
    const QString voiceKey = initial.at(kRows - 98).cacheKey();
    data().putRoomMessages(key, initial);
    QQuickItem *list = h.find(QStringLiteral("messageList"));
    auto *facts = list->property("listState").value<MessageListState *>();
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == kRows; }, 20'000));
    // A spoiler near the newest end revealed (the room keeps its newest messages when it
    // trims), then the list scrolled to the middle of what it holds.
    showRow(list, 100);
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
    // A voice message beside it played.
    VoiceBubbleState *voice = nullptr;
    for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble")))
        if (row->isVisible() && !row->property("pooled").toBool() && row->property("key").toString() == voiceKey)
            if (QQuickItem *bubble = findItem(row, QStringLiteral("messageVoice")))
                voice = bubble->property("state").value<VoiceBubbleState *>();
    ASSERT_NE(voice, nullptr);
    voice->togglePlay();
    ASSERT_TRUE(waitUntil([&] { return voice->playing() && voice->position() > 0; }, 10'000));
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

    showRow(list, 800);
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
            const auto *rowFacts = row->property("facts").value<MessageRowFacts *>();
            if (!rowFacts || rowFacts->values().isEmpty()) {
                mismatch = rowKey + QStringLiteral(" has no facts");
                return false;
            }
            if (rowFacts->values() != facts->facts(rowKey)) {
                mismatch = rowKey + QStringLiteral(" shows stale facts");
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
            if (m.cacheKey() != revealedKey && m.cacheKey() != voiceKey)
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

    // The revealed spoiler and the playing voice message, scrolled away and back, are still
    // revealed and playing.
    {
        EXPECT_TRUE(facts->spoilersRevealed(revealedKey));
        chat->scrollToBottom(false);
        ASSERT_TRUE(waitUntil([&] { return controller->offset() <= 1; }));
        ASSERT_TRUE(h.waitFrames());
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[int(rows.size()) - 1 - i].cacheKey() == revealedKey)
                showRow(list, i);
        ASSERT_TRUE(h.waitFrames());
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble"))) {
            if (!row->isVisible() || row->property("pooled").toBool() || row->property("key").toString() != revealedKey)
                continue;
            QQuickItem *md = findItem(row, QStringLiteral("messageMarkdown"));
            ASSERT_NE(md, nullptr);
            EXPECT_TRUE(md->property("bodyState").value<QObject *>()->property("spoilersRevealed").toBool());
        }
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[int(rows.size()) - 1 - i].cacheKey() == voiceKey)
                showRow(list, i);
        ASSERT_TRUE(h.waitFrames());
        bool seen = false;
        for (QQuickItem *row : h.findAll(QStringLiteral("messageBubble"))) {
            if (!row->isVisible() || row->property("pooled").toBool() || row->property("key").toString() != voiceKey)
                continue;
            QQuickItem *bubble = findItem(row, QStringLiteral("messageVoice"));
            ASSERT_NE(bubble, nullptr);
            auto *shown = bubble->property("state").value<VoiceBubbleState *>();
            EXPECT_TRUE(shown->playing());
            EXPECT_GT(shown->position(), 0);
            seen = true;
        }
        EXPECT_TRUE(seen);
    }

    // The room's writes end before the store goes.
    ASSERT_TRUE(awaitTask(LocalMessageStore::instance().loadMessages(key), 120'000));
}

} // namespace
} // namespace pm::test
